/*
 * Makes the controls of the preferences tabs and reads and sets their on/off state. Check boxes,
 * radio buttons and push buttons pass through one helper that attaches and fits them, while boxes
 * get their final width from a later pass, once their children are in.
 */
#include "prefs/PrefControls.h"

#include <algorithm>

#include "kit/app/Message.h"
#include "kit/interface/Box.h"
#include "kit/interface/Button.h"
#include "kit/interface/CheckBox.h"
#include "kit/interface/RadioButton.h"
#include "panels/PanelLayout.h"
#include "runner/MessageCodes.h"

namespace pref_controls {

namespace {

template<typename Control>
Control* add_control(BView* parent, Control* control, BHandler* target)
{
	if (target != nullptr)
		control->SetTarget(target);
	parent->AddChild(control);
	panel_layout::FitControl(control);
	return control;
}

BButton* add_button(BView* parent, const char* name, const char* label, uint32 code,
	BPoint where, BHandler* target)
{
	// Only the size of this rectangle, 69 by 20, survives the MoveTo. Before fitting, Cancel at x
	// 247 thus ends at 316, 9 short of Accept at 325.
	auto* button = new BButton(BRect(270, 30, 339, 50), name, label, new BMessage(code));
	button->MoveTo(where);
	return add_control(parent, button, target);
}

}

BBox* AddBox(BView* parent, const char* label, BRect frame, BPoint where)
{
	auto* box = new BBox(frame, "_tri_", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_FRAME_EVENTS,
		B_FANCY_BORDER);
	box->SetLabel(label);
	box->MoveTo(where);
	parent->AddChild(box);
	return box;
}

BCheckBox* AddCheckBox(BView* parent, const char* name, const char* label, BRect frame,
	uint32 code, BHandler* target)
{
	return add_control(parent, new BCheckBox(frame, name, label, new BMessage(code)), target);
}

BRadioButton* AddRadioButton(BView* parent, const char* name, const char* label, BRect frame,
	uint32 code, BHandler* target)
{
	return add_control(parent, new BRadioButton(frame, name, label, new BMessage(code)), target);
}

void FitBoxes(BBox* first, BBox* second)
{
	// As far from the right edge as the controls are from the left.
	const float spare = 9;
	panel_layout::WidenToChildren(first, spare);
	panel_layout::WidenToChildren(second, spare);
	// A hidden box follows the one on show; it never widens it.
	float width = first->Bounds().Width();
	if (!second->IsHidden())
		width = std::max(width, second->Bounds().Width());
	first->ResizeTo(width, first->Bounds().Height());
	// With widths 300 and 340 both boxes end at 340 when the second shows; when it is hidden they
	// stay 300 and 340, and a hidden 250 grows to 300.
	second->ResizeTo(std::max(width, second->Bounds().Width()), second->Bounds().Height());
}

void AddAcceptAndCancel(BView* parent, BHandler* target)
{
	BButton* accept = add_button(parent, "_uni_", "Accept", kMsgPrefsAccept, BPoint(325, 198),
		target);
	accept->MakeDefault(true);
	add_button(parent, "_bi_", "Cancel", kMsgPrefsCancel, BPoint(247, 198), target);
}

bool CameFrom(const BMessage* message, const BControl* control)
{
	// Only addresses are compared. The null test keeps a message without a source from matching a
	// control that was never made.
	return control != nullptr && message->GetPointer("source") == static_cast<const void*>(control);
}

void SetMark(BControl* control, bool value)
{
	control->SetValue(value ? B_CONTROL_ON : B_CONTROL_OFF);
}

void TakeMark(const BMessage* message, const BControl* control, bool* value)
{
	// Another sender leaves *value as it was, so one message can be offered to several controls in
	// turn.
	if (CameFrom(message, control))
		*value = control->Value() == B_CONTROL_ON;
}

}
