/*
 * Turns the kit's save panel into one for naming a zip archive. The constructor rearranges the
 * panel's window under its lock and adds two check boxes; Show() resets them, two query methods
 * read them, and CheckName() judges the name and can write a corrected one back. If Cancel or the
 * background view is not found, the box pointers stay null, so code that uses a box later tests
 * its pointer first, under the lock.
 */
#include "panels/CreatePanel.h"

#include "kit/app/Application.h"
#include "kit/interface/Alert.h"
#include "kit/interface/CheckBox.h"
#include "kit/interface/Window.h"
#include "panels/PanelLayout.h"
#include "panels/PanelLock.h"
#include "panels/ZipFilter.h"
#include "runner/MessageCodes.h"

CreatePanel::CreatePanel(BHandler* target, BRefFilter* filter)
	:
	BFilePanel(B_SAVE_PANEL, nullptr, nullptr, B_DIRECTORY_NODE, false, nullptr, filter, true,
		true),
	fWindowMessenger(Window())
{
	BMessenger targetMessenger = target ? BMessenger(target) : be_app_messenger;
	SetTarget(targetMessenger);
	if (PanelLock lock{fWindowMessenger}) {
		BWindow* window = Window();
		panel_layout::Enlarge(window);
		if (auto create = dynamic_cast<BControl*>(window->FindView("default button")))
			create->SetEnabled(false);
		BView* cancel = window->FindView("cancel button");
		BView* background = window->ChildAt(0);
		if (cancel != nullptr && background != nullptr) {
			const char* label = "Show add dialog";
			float width = cancel->StringWidth(label);
			BRect c = cancel->Frame();
			// With Cancel's left edge at 300 and a label 90 wide the box spans 175 to 285, 15
			// short of Cancel; the fit below grows it leftwards, so that gap stays.
			addDialogChkbx = new BCheckBox(BRect(c.left - 15 - width - 20, c.top, c.left - 15,
				c.bottom - 10), "dada", label, new BMessage(kMsgShowAddDialog),
				// Beside Cancel, which follows the right edge, whatever the window's width.
				B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, B_WILL_DRAW | B_NAVIGABLE);
			addDialogChkbx->SetTarget(targetMessenger);
			background->AddChild(addDialogChkbx);
			panel_layout::FitControl(addDialogChkbx, true);
			const char* encrypt = "Encrypt with password";
			float encryptWidth = cancel->StringWidth(encrypt);
			BRect shown = addDialogChkbx->Frame();
			// At the window's left edge, the window widened to make room for it.
			window->ResizeBy(encryptWidth + 45, 0);
			// A text 120 wide widens the window by 165 and puts this box at 10 to 155. With no
			// message a click sends nothing; Encrypt() reads the mark when asked.
			encryptChkbx = new BCheckBox(BRect(10, shown.top, 10 + encryptWidth + 25,
				shown.bottom), "_encrypt_", encrypt, nullptr, B_FOLLOW_LEFT | B_FOLLOW_BOTTOM,
				B_WILL_DRAW | B_NAVIGABLE);
			background->AddChild(encryptChkbx);
			panel_layout::FitControl(encryptChkbx);
		}
		window->SetTitle("Create Zip File");
	}
	SetButtonLabel(B_DEFAULT_BUTTON, "Create");
	SetHideWhenDone(false);
}

CreatePanel::~CreatePanel() = default;

void CreatePanel::Show()
{
	// Reset before the base class shows the panel, so the last archive's choices do not reappear.
	if (PanelLock lock{fWindowMessenger}) {
		SetSaveText("");
		if (addDialogChkbx != nullptr)
			addDialogChkbx->SetValue(B_CONTROL_ON);
		if (encryptChkbx != nullptr)
			encryptChkbx->SetValue(B_CONTROL_OFF);
	}
	BFilePanel::Show();
}

bool CreatePanel::CheckName(BString* name)
{
	if (name == nullptr)
		return false;
	if (ZipFilter::HasZipSuffix(name->String()))
		return true;
	BAlert* alert = new BAlert("title", "Filename must end with .zip", "Ok", nullptr, nullptr,
		B_WIDTH_AS_USUAL, B_OFFSET_SPACING, B_WARNING_ALERT);
	alert->SetShortcut(0, B_ESCAPE);
	alert->Go();
	*name << ".zip";
	// The suffix is appended, not exchanged: "a.txt" becomes "a.txt.zip", which passes when the
	// user presses Create again.
	SetSaveText(name->String());
	return false;
}

bool CreatePanel::Encrypt()
{
	PanelLock lock(fWindowMessenger);
	return lock && encryptChkbx != nullptr && encryptChkbx->Value() == B_CONTROL_ON;
}

bool CreatePanel::ShowAddDialog()
{
	PanelLock lock(fWindowMessenger);
	return lock && addDialogChkbx != nullptr && addDialogChkbx->Value() == B_CONTROL_ON;
}
