/*
 * Makes an open panel for picking a destination folder, with a button for the folder on display
 * and, if asked for, a box of two extraction options. The constructor rearranges the window under
 * its lock, then shows the panel. The button's message carries the folder in "refs":
 * SelectionChanged() renews it, and the button replaces the folder once more at the press. The
 * setters work on controls that may not exist, so they test lock and pointer before touching one.
 */
#include "panels/MiFilePanel.h"

#include "kit/app/Application.h"
#include "kit/interface/Box.h"
#include "kit/interface/Button.h"
#include "kit/interface/CheckBox.h"
#include "kit/interface/Window.h"
#include "panels/PanelLayout.h"
#include "panels/PanelLock.h"
#include "runner/MessageCodes.h"

namespace {

// Sends the folder the panel shows at the moment it is pressed, not the one it showed at
// the last change of the selection: a user who opens a folder and selects nothing in it
// means that folder.
class CurrentDirButton final : public BButton {
public:
	CurrentDirButton(BRect frame, BFilePanel* panel, BMessage* message)
		:
		BButton(frame, "current dir button", "Select Current Directory", message,
			B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, B_WILL_DRAW | B_NAVIGABLE),
		fPanel(panel)
	{
	}

	status_t Invoke(BMessage* message) override
	{
		entry_ref folder;
		fPanel->GetPanelDirectory(&folder);
		// Replaces the ref in the button's own message before the base class sends it; this works
		// because CurrentDirMessage() has put a "refs" there. A message handed in by a caller is
		// left alone, and an invalid folder leaves the last one standing.
		if (message == nullptr && Message() != nullptr && folder.IsValid())
			Message()->ReplaceRef("refs", &folder);
		return BButton::Invoke(message);
	}

private:
	BFilePanel* fPanel;
};

}

MiFilePanel::MiFilePanel(BHandler* target, bool withOptions, BRefFilter* filter, entry_ref*)
	:
	BFilePanel(B_OPEN_PANEL, nullptr, nullptr, B_DIRECTORY_NODE, false, nullptr, filter, true,
		true),
	fWindowMessenger(Window())
{
	BMessenger targetMessenger = target ? BMessenger(target) : be_app_messenger;
	SetTarget(targetMessenger);
	if (PanelLock lock{fWindowMessenger}) {
		BWindow* window = Window();
		panel_layout::Enlarge(window);
		if (BView* cancel = window->FindView("cancel button")) {
			const char* label = "Select Current Directory";
			float width = cancel->StringWidth(label);
			BRect c = cancel->Frame();
			// Placed in Cancel's own parent, so both frames share coordinates: Cancel's left edge
			// at 400 and a label 130 wide give 215 to 385.
			currentDirButton = new CurrentDirButton(BRect(c.left - 15 - width - 40, c.top,
				c.left - 15, c.bottom), this, CurrentDirMessage());
			currentDirButton->SetTarget(targetMessenger);
			cancel->Parent()->AddChild(currentDirButton);
		}
		BView* list = window->FindView("PoseView");
		BView* vertical = window->FindView("VScrollBar");
		if (withOptions && list != nullptr && vertical != nullptr) {
			// Must come before the options box is placed, which goes by where the vertical bar
			// then stands.
			panel_layout::NarrowList(window);
			BRect frame = list->Frame();
			// The width comes from the list's height: 200 high gives a box 250 wide. Only the size
			// matters here, since AddOptionsBox() moves the box.
			frame.right = frame.left + list->Bounds().Height() + 50;
			frame.bottom = frame.top + vertical->Bounds().Height() + vertical->Bounds().Width();
			if (BBox* box = panel_layout::AddOptionsBox(window, frame)) {
				BView* background = window->ChildAt(0);
				const char* label = "Overwrite files without warning";
				overAllChkbx = new BCheckBox(BRect(20, 30, 20 + background->StringWidth(label), 55),
					"dada", label, new BMessage(kMsgOverwriteOnExtract), B_FOLLOW_LEFT);
				overAllChkbx->SetTarget(targetMessenger);
				box->AddChild(overAllChkbx);
				panel_layout::FitControl(overAllChkbx);
				onlySelChkbx = new BCheckBox(BRect(20, 65, 180, 90), "dada",
					"Only extract selected files ", new BMessage(kMsgOnlySelected), B_FOLLOW_LEFT);
				onlySelChkbx->SetTarget(targetMessenger);
				box->AddChild(onlySelChkbx);
				panel_layout::FitControl(onlySelChkbx);
				// Last, as it measures how far right the fitted check boxes reach.
				panel_layout::FitBox(window, box);
			}
		}
		window->SetTitle("Choose a destination folder");
	}
	SetButtonLabel(B_DEFAULT_BUTTON, "Select");
	// A destination is often a folder still to make.
	SetNewFolderButton(true);
	Show();
}

MiFilePanel::~MiFilePanel() = default;

BMessage* MiFilePanel::CurrentDirMessage() const
{
	auto* message = new BMessage(kMsgCurrentDirectory);
	entry_ref folder;
	GetPanelDirectory(&folder);
	message->AddRef("refs", &folder);
	return message;
}

void MiFilePanel::SelectionChanged()
{
	PanelLock lock(fWindowMessenger);
	// The new message is built only when there is a button to take it; the button owns it and
	// frees the one before.
	if (lock && currentDirButton != nullptr)
		currentDirButton->SetMessage(CurrentDirMessage());
}

void MiFilePanel::SetOverAllChkbx(bool set)
{
	PanelLock lock(fWindowMessenger);
	if (lock && overAllChkbx != nullptr)
		overAllChkbx->SetValue(set ? B_CONTROL_ON : B_CONTROL_OFF);
}

void MiFilePanel::SetOnlySelChkbx(bool set)
{
	PanelLock lock(fWindowMessenger);
	if (lock && onlySelChkbx != nullptr)
		onlySelChkbx->SetValue(set ? B_CONTROL_ON : B_CONTROL_OFF);
}

void MiFilePanel::OverAllStatus(bool enabled)
{
	PanelLock lock(fWindowMessenger);
	if (lock && overAllChkbx != nullptr)
		overAllChkbx->SetEnabled(enabled);
}

void MiFilePanel::OnlySelStatus(bool enabled)
{
	PanelLock lock(fWindowMessenger);
	if (lock && onlySelChkbx != nullptr)
		onlySelChkbx->SetEnabled(enabled);
}
