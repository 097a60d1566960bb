/*
 * Keeps at most one radio button on among siblings: SetValue turns the others off, and Clicked
 * goes through it before sending the message.
 */
#include "kit/interface/RadioButton.h"

BRadioButton::BRadioButton(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: MarkControl(frame, name, label, message, resizingMode, flags, kit::ControlKind::RadioButton)
{
}

BRadioButton::~BRadioButton() = default;

void BRadioButton::SetValue(int32 value)
{
	value = value != B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF;
	BControl::SetValue(value);
	if (value != B_CONTROL_ON)
		return;
	// Siblings may lie on both sides, so the walk goes back to the first before running forward
	// through them all.
	BView* first = this;
	while (BView* previous = first->PreviousSibling())
		first = previous;
	for (BView* sibling = first; sibling != nullptr; sibling = sibling->NextSibling()) {
		auto* radio = dynamic_cast<BRadioButton*>(sibling);
		if (radio != nullptr && radio != this)
			radio->BControl::SetValue(B_CONTROL_OFF);
	}
}

void BRadioButton::Clicked()
{
	if (Value() != B_CONTROL_OFF)
		return;
	SetValue(B_CONTROL_ON);
	Invoke();
}
