#include "kit/interface/RadioButton.h"

#include <algorithm>
#include <cmath>

BRadioButton::BRadioButton(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags)
{
}

BRadioButton::~BRadioButton() = default;

void BRadioButton::Draw(BRect)
{
	kit::NativeControl control;
	control.kind = kit::ControlKind::RadioButton;
	control.state = NativeState() | (fPressed ? kit::kControlPressed : 0);
	control.value = Value();
	control.label = Label();
	DrawNativeControl(control, Bounds());
}

void BRadioButton::SetValue(int32 value)
{
	value = value != B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF;
	BControl::SetValue(value);
	if (value != B_CONTROL_ON)
		return;
	BView* first = this;
	while (BView* previous = first->PreviousSibling())
		first = previous;
	for (BView* sibling = first; sibling != nullptr; sibling = sibling->NextSibling()) {
		auto* radio = dynamic_cast<BRadioButton*>(sibling);
		if (radio != nullptr && radio != this)
			radio->BControl::SetValue(B_CONTROL_OFF);
	}
}

void BRadioButton::MouseDown(BPoint)
{
	if (!IsEnabled())
		return;
	SetTracking(true);
	fPressed = true;
	SetMouseEventMask(B_POINTER_EVENTS);
	Invalidate();
}

void BRadioButton::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (!IsTracking())
		return;
	bool inside = Bounds().Contains(where);
	if (inside != fPressed) {
		fPressed = inside;
		Invalidate();
	}
}

void BRadioButton::MouseUp(BPoint where)
{
	if (!IsTracking())
		return;
	SetTracking(false);
	fPressed = false;
	Invalidate();
	// Clicking the button that is already on changes nothing and sends nothing.
	if (Bounds().Contains(where) && IsEnabled() && Value() == B_CONTROL_OFF) {
		SetValue(B_CONTROL_ON);
		Invoke();
	}
}

void BRadioButton::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1 && bytes[0] == B_SPACE) {
		if (IsEnabled() && Value() == B_CONTROL_OFF) {
			SetValue(B_CONTROL_ON);
			Invoke();
		}
		return;
	}
	BControl::KeyDown(bytes, numBytes);
}

void BRadioButton::GetPreferredSize(float* width, float* height)
{
	font_height fh;
	GetFontHeight(&fh);
	*width = std::ceil(StringWidth(Label())) + 22;
	*height = std::max(14.0f, std::ceil(fh.ascent + fh.descent + fh.leading)) + 2;
}
