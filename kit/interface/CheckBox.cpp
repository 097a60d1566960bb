/*
 * On each click that MarkControl reports, flips the value first and then invokes, so the source
 * control already holds its new value.
 */
#include "kit/interface/CheckBox.h"

BCheckBox::BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: MarkControl(frame, name, label, message, resizingMode, flags, kit::ControlKind::CheckBox)
{
}

BCheckBox::~BCheckBox() = default;

void BCheckBox::Clicked()
{
	// Any value other than 0 counts as on, so 2 also goes to 0.
	SetValue(Value() == B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF);
	Invoke();
}
