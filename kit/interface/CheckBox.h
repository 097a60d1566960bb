#pragma once
// A check box: a click (press and release over it) flips its value between 0 and 1 and
// invokes; so does the space bar when it has the focus.

#include "kit/interface/MarkControl.h"

class BCheckBox : public kit::MarkControl {
public:
	BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BCheckBox() override;

protected:
	void Clicked() override;
};
