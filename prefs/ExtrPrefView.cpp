/*
 * Builds a page of extraction options and a choice between the source file's folder and a fixed
 * one, keeping the values in fields of its own. Setters store a value and update the controls;
 * clicks arrive through target in MessageReceived(). The fixed folder makes a longer round:
 * "Select" leads to ChooseFolder(), whose panel replies to the window, and the reply handed on
 * here ends in SetExtrDir().
 */
#include "prefs/ExtrPrefView.h"

#include <cstdio>

#include "kit/app/AppDefs.h"
#include "kit/app/Message.h"
#include "kit/interface/Alert.h"
#include "kit/interface/Box.h"
#include "kit/interface/Button.h"
#include "kit/interface/CheckBox.h"
#include "kit/interface/RadioButton.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/TextView.h"
#include "kit/interface/Window.h"
#include "kit/storage/Entry.h"
#include "kit/storage/Path.h"
#include "kit/tracker/FilePanel.h"
#include "prefs/PrefControls.h"
#include "runner/MessageCodes.h"

using namespace pref_controls;

ExtrPrefView::ExtrPrefView(BRect frame, BHandler* target)
	:
	BView(frame, "_optsA_", B_FOLLOW_ALL_SIDES, B_WILL_DRAW),
	target(target)
{
	SetViewColor(217, 217, 217);
	BBox* options = AddBox(this, "Useful Options", BRect(15, 21, 245, 107), BPoint(5, 5));
	junkPathBox = AddCheckBox(options, "_tetra_", "Junk paths", BRect(9, 19, 174, 36),
		kMsgJunkPaths, target);
	junkFileBox = AddCheckBox(options, "_penta_", "Junk file attributes", BRect(9, 39, 174, 46),
		kMsgJunkFileAttributes, target);
	openFolderBox = AddCheckBox(options, "_hexa_", "Open destination folder after extraction",
		BRect(9, 59, 218, 66), kMsgOpenDestination, target);

	BBox* destination = AddBox(this, "Destination folder", BRect(15, 21, 245, 97),
		BPoint(5, 110));
	sameFolderRadio = AddRadioButton(destination, "_octa_", "Same directory as source file",
		BRect(9, 19, 200, 36), kMsgSameDirectory, target);
	otherFolderRadio = AddRadioButton(destination, "_nona_", "Use", BRect(9, 45, 47, 62),
		kMsgUseDirectory, target);
	folderField = new BTextControl(BRect(47, 45, 165, 62), "_deca_", nullptr, "/boot/home/",
		nullptr);
	folderField->SetDivider(0);
	folderField->TextView()->MakeEditable(false);
	folderField->TextView()->MakeSelectable(false);
	destination->AddChild(folderField);
	selectButton = new BButton(BRect(170, 45, 220, 62), "_enea_", "Select",
		new BMessage(kMsgSelectDirectory));
	if (target != nullptr)
		selectButton->SetTarget(target);
	destination->AddChild(selectButton);
	// The field and the button make room for the whole of "Use".
	float overlap = otherFolderRadio->Frame().right + 2 - folderField->Frame().left;
	// If "Use" ends at 60, overlap is 60 + 2 - 47 = 15: the field's left edge goes from 47 to 62
	// and the button's from 170 to 185. FitBoxes() comes after, so it meets them in their new
	// places.
	if (overlap > 0) {
		folderField->MoveBy(overlap, 0);
		selectButton->MoveBy(overlap, 0);
	}
	FitBoxes(options, destination);

	AddAcceptAndCancel(this, target);
	SetUseSameFolder(true);
}

ExtrPrefView::~ExtrPrefView()
{
	// The panel is no child view, so it has to be freed here; it is null if "Select" was not used.
	delete panel;
}

void ExtrPrefView::SetJunkPath(bool value)
{
	junkPath = value;
	SetMark(junkPathBox, value);
}

void ExtrPrefView::SetJunkFile(bool value)
{
	junkFile = value;
	SetMark(junkFileBox, value);
}

void ExtrPrefView::SetOpenFolder(bool value)
{
	openFolder = value;
	SetMark(openFolderBox, value);
}

void ExtrPrefView::SetUseSameFolder(bool value)
{
	useSameFolder = value;
	SetMark(value ? sameFolderRadio : otherFolderRadio, true);
	// Enabling a BTextControl also makes its text editable, hence the two calls that end this
	// method.
	folderField->SetEnabled(!value);
	selectButton->SetEnabled(!value);
	// Enabled or not, the path is shown, never typed into.
	folderField->TextView()->MakeEditable(false);
	folderField->TextView()->MakeSelectable(false);
}

void ExtrPrefView::SetExtrDir(entry_ref ref)
{
	extrDir = ref;
	// The field extrDir keeps the ref as given; only the path on show has its links followed. When
	// that fails, the ref's own path is shown instead.
	BEntry entry(&ref, true);
	BPath path;
	if (entry.InitCheck() == B_OK && entry.GetPath(&path) == B_OK)
		folderField->SetText(path.Path());
	else
		folderField->SetText(ref.Path().c_str());
}

// Reached only from a click, so that SetUseSameFolder() can load a value without the alert. Go()
// waits for the user, and the alert has one button, so the change cannot be refused.
void ExtrPrefView::ChooseSameFolder(bool value)
{
	BAlert* alert = new BAlert("title",
		"This change will take effect next time you start veskZip. ", "Accept", nullptr, nullptr,
		B_WIDTH_AS_USUAL, B_OFFSET_SPACING, B_STOP_ALERT);
	alert->SetShortcut(0, B_ESCAPE);
	alert->Go();
	SetUseSameFolder(value);
}

void ExtrPrefView::ChooseFolder()
{
	if (panel == nullptr) {
		// The panel gets no message of its own, so it replies with the default B_REFS_RECEIVED or
		// B_CANCEL.
		BMessenger window(Window());
		panel = new BFilePanel(B_OPEN_PANEL, &window, &extrDir, B_DIRECTORY_NODE, false, nullptr,
			nullptr, true, true);
		panel->SetButtonLabel(B_DEFAULT_BUTTON, "Select");
		if (BWindow* panelWindow = panel->Window()) {
			panelWindow->Lock();
			panelWindow->SetTitle("Default destination folder");
			panelWindow->Unlock();
		}
	} else {
		// The kept panel may still stand in a folder the user browsed to earlier, so it is sent
		// back to the current choice.
		panel->SetPanelDirectory(&extrDir);
	}
	panel->Show();
}

void ExtrPrefView::MessageReceived(BMessage* message)
{
	fputs("estoy aqui\n", stdout);
	switch (message->what) {
		case kMsgJunkPaths:
			TakeMark(message, junkPathBox, &junkPath);
			break;
		case kMsgJunkFileAttributes:
			TakeMark(message, junkFileBox, &junkFile);
			break;
		case kMsgOpenDestination:
			TakeMark(message, openFolderBox, &openFolder);
			break;
		case kMsgSameDirectory:
			ChooseSameFolder(true);
			break;
		case kMsgUseDirectory:
			ChooseSameFolder(false);
			break;
		case kMsgSelectDirectory:
			ChooseFolder();
			break;
		case B_REFS_RECEIVED: {
			entry_ref ref;
			// Only the first ref counts, as the panel allows a single choice; a message without
			// one changes nothing.
			if (message->FindRef("refs", &ref) == B_OK)
				SetExtrDir(ref);
			break;
		}
		case B_CANCEL:
			// The panel is kept for the next "Select"; it hid itself.
			break;
		default:
			BView::MessageReceived(message);
			break;
	}
}
