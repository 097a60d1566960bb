/*
 * Turns mouse presses and the Enter and Space keys into Invoke(), and draws the button natively
 * from its value, tracking and default state. A press runs from MouseDown() through MouseMoved()
 * to MouseUp(), with the value at 1 while the button looks pressed. Which button is the default is
 * the window's knowledge; fWantsDefault stands in for it while there is no window.
 */
#include "kit/interface/Button.h"

#include <algorithm>
#include <cmath>

#include "kit/interface/Window.h"

BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags)
{
}

BButton::~BButton() = default;

void BButton::Draw(BRect)
{
	kit::NativeControl control;
	control.kind = kit::ControlKind::Button;
	control.state = NativeState() | (Value() != 0 ? kit::kControlPressed : 0)
		| (IsDefault() ? kit::kControlDefault : 0);
	control.value = Value();
	control.label = Label();
	DrawNativeControl(control, Bounds());
}

void BButton::MouseDown(BPoint)
{
	if (!IsEnabled())
		return;
	SetTracking(true);
	SetValue(1);
	// Asks for pointer events outside the view too, so that the release is seen wherever it
	// happens.
	SetMouseEventMask(B_POINTER_EVENTS);
}

void BButton::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (IsTracking())
		SetValue(Bounds().Contains(where) ? 1 : 0);
}

void BButton::MouseUp(BPoint where)
{
	if (!IsTracking())
		return;
	SetTracking(false);
	SetValue(0);
	// Decided by where the press ends, so that subclasses with their own MouseMoved still
	// send nothing for a press released outside.
	if (Bounds().Contains(where) && IsEnabled())
		Invoke();
}

void BButton::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1 && (bytes[0] == B_ENTER || bytes[0] == B_SPACE)) {
		if (IsEnabled())
			Invoke();
		// A disabled button still consumes the key; it does not reach BControl::KeyDown().
		return;
	}
	BControl::KeyDown(bytes, numBytes);
}

void BButton::AttachedToWindow()
{
	BControl::AttachedToWindow();
	if (fWantsDefault)
		Window()->SetDefaultButton(this);
}

void BButton::DetachedFromWindow()
{
	// Keeps the window's answer, so that a default button claims the role again when it is next
	// attached.
	fWantsDefault = IsDefault();
	BControl::DetachedFromWindow();
}

void BButton::GetPreferredSize(float* width, float* height)
{
	*width = std::max(75.0f, std::ceil(StringWidth(Label())) + 24);
	*height = LineHeight() + 10;
}

void BButton::SetLabel(const char* label)
{
	BControl::SetLabel(label);
}

void BButton::MakeDefault(bool isDefault)
{
	BWindow* window = Window();
	if (window == nullptr) {
		fWantsDefault = isDefault;
		return;
	}
	if (isDefault)
		window->SetDefaultButton(this);
	else if (window->DefaultButton() == this)
		window->SetDefaultButton(nullptr);
}

bool BButton::IsDefault() const
{
	BWindow* window = Window();
	return window != nullptr ? window->DefaultButton() == this : fWantsDefault;
}

status_t BButton::Invoke(BMessage* message)
{
	return BControl::Invoke(message);
}
