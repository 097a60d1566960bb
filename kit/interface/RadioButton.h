#pragma once
// A radio button: turning it on (by a click or SetValue(1)) turns off every radio button
// among its siblings, so that at most one of a parent's radio buttons is on. Clicking the
// button that is already on changes nothing and sends nothing.

#include "kit/interface/MarkControl.h"

class BRadioButton : public kit::MarkControl {
public:
	BRadioButton(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BRadioButton() override;

	void SetValue(int32 value) override;

protected:
	void Clicked() override;
};
