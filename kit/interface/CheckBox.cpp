#include "kit/interface/CheckBox.h"

#include <algorithm>
#include <cmath>

BCheckBox::BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags)
{
}

BCheckBox::~BCheckBox() = default;

void BCheckBox::Draw(BRect)
{
	kit::NativeControl control;
	control.kind = kit::ControlKind::CheckBox;
	control.state = NativeState() | (fPressed ? kit::kControlPressed : 0);
	control.value = Value();
	control.label = Label();
	DrawNativeControl(control, Bounds());
}

void BCheckBox::MouseDown(BPoint)
{
	if (!IsEnabled())
		return;
	SetTracking(true);
	fPressed = true;
	SetMouseEventMask(B_POINTER_EVENTS);
	Invalidate();
}

void BCheckBox::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (!IsTracking())
		return;
	bool inside = Bounds().Contains(where);
	if (inside != fPressed) {
		fPressed = inside;
		Invalidate();
	}
}

void BCheckBox::MouseUp(BPoint where)
{
	if (!IsTracking())
		return;
	SetTracking(false);
	fPressed = false;
	Invalidate();
	if (Bounds().Contains(where) && IsEnabled()) {
		SetValue(Value() == B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF);
		Invoke();
	}
}

void BCheckBox::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1 && bytes[0] == B_SPACE) {
		if (IsEnabled()) {
			SetValue(Value() == B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF);
			Invoke();
		}
		return;
	}
	BControl::KeyDown(bytes, numBytes);
}

void BCheckBox::GetPreferredSize(float* width, float* height)
{
	font_height fh;
	GetFontHeight(&fh);
	*width = std::ceil(StringWidth(Label())) + 22;
	*height = std::max(14.0f, std::ceil(fh.ascent + fh.descent + fh.leading)) + 2;
}
