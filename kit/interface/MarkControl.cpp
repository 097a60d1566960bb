/*
 * Follows a press from MouseDown to MouseUp. Tracking lasts for the whole press, while fPressed
 * says whether the pointer is over the control and only affects drawing. A release inside, or the
 * space bar, ends in the subclass's Clicked.
 */
#include "kit/interface/MarkControl.h"

#include <algorithm>
#include <cmath>

namespace kit {

MarkControl::MarkControl(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags, ControlKind kind)
	: BControl(frame, name, label, message, resizingMode, flags), fKind(kind)
{
}

void MarkControl::Draw(BRect)
{
	NativeControl control;
	control.kind = fKind;
	control.state = NativeState() | (fPressed ? kControlPressed : 0);
	control.value = Value();
	control.label = Label();
	DrawNativeControl(control, Bounds());
}

void MarkControl::MouseDown(BPoint)
{
	if (!IsEnabled())
		return;
	SetTracking(true);
	fPressed = true;
	// Without this mask a release outside the view could be missed and tracking would stay on.
	SetMouseEventMask(B_POINTER_EVENTS);
	Invalidate();
}

void MarkControl::MouseMoved(BPoint where, uint32, const BMessage*)
{
	if (!IsTracking())
		return;
	bool inside = Bounds().Contains(where);
	if (inside != fPressed) {
		fPressed = inside;
		Invalidate();
	}
}

void MarkControl::MouseUp(BPoint where)
{
	if (!IsTracking())
		return;
	SetTracking(false);
	fPressed = false;
	Invalidate();
	// Enabled is checked again because the control may have been disabled during the press.
	if (Bounds().Contains(where) && IsEnabled())
		Clicked();
}

void MarkControl::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1 && bytes[0] == B_SPACE) {
		if (IsEnabled())
			Clicked();
		return;
	}
	BControl::KeyDown(bytes, numBytes);
}

// A label 40.2 wide with 15-pixel lines gives 41 + 22 = 63 by 15 + 2 = 17; the height is never
// below 16.
void MarkControl::GetPreferredSize(float* width, float* height)
{
	*width = std::ceil(StringWidth(Label())) + 22;
	*height = std::max(14.0f, LineHeight()) + 2;
}

}
