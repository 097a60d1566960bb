#pragma once
// What both tabs of the preferences window are built of: titled boxes, check boxes and
// radio buttons that send to the window, and the "Accept" and "Cancel" pair. Each control
// is made at its frame and then grown, never moved, to what its label needs.

#include "kit/support/Rect.h"
#include "kit/support/SupportDefs.h"

class BBox;
class BCheckBox;
class BControl;
class BHandler;
class BMessage;
class BRadioButton;
class BView;

namespace pref_controls {

// A box "_tri_" with a fancy border, made at frame and moved to where.
BBox* AddBox(BView* parent, const char* label, BRect frame, BPoint where);
BCheckBox* AddCheckBox(BView* parent, const char* name, const char* label, BRect frame,
	uint32 code, BHandler* target);
BRadioButton* AddRadioButton(BView* parent, const char* name, const char* label, BRect frame,
	uint32 code, BHandler* target);
// Widens both boxes of a tab to one width, at which every label of either fits (a hidden
// second box only to its own).
void FitBoxes(BBox* first, BBox* second);
// "_uni_" "Accept" (the default button) and "_bi_" "Cancel", at the bottom right.
void AddAcceptAndCancel(BView* parent, BHandler* target);

// Whether the message names control as its "source".
bool CameFrom(const BMessage* message, const BControl* control);
// A check mark set or cleared.
void SetMark(BControl* control, bool value);
// When the message came from the control, *value becomes whether it is now set.
void TakeMark(const BMessage* message, const BControl* control, bool* value);

}
