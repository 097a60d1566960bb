#pragma once
// The save panel in which the user names a new archive and picks its folder: modal,
// folders and zip archives listed, "Create" sends "SAVE" with "directory" and "name", and it
// stays up until the main window hides it, since a name without ".zip" is sent back to the
// user. "Show add dialog", left of Cancel, says whether the add panel follows ("ADLG" when
// clicked). Made hidden and kept by the main window, which calls Show, CheckName and
// ShowAddDialog on its own thread.

#include "kit/support/String.h"
#include "kit/tracker/FilePanel.h"

class BCheckBox;
class BHandler;

class CreatePanel : public BFilePanel {
public:
	CreatePanel(BHandler* target, BRefFilter* filter);
	~CreatePanel() override;

	// Every showing starts with an empty name and the box set.
	virtual void Show();
	// True when name ends in ".zip" (any letter case). Otherwise warns the user and waits
	// until the warning is dismissed, appends ".zip" to name, puts it into the panel's name
	// field and returns false.
	bool CheckName(BString* name);
	// Whether "Show add dialog" is set; false when the panel has no such box.
	bool ShowAddDialog();
	// "Encrypt with password": what is added to the new archive is encrypted (off at each
	// showing).
	bool Encrypt();

private:
	BMessenger fWindowMessenger;
	BCheckBox* addDialogChkbx = nullptr;
	BCheckBox* encryptChkbx = nullptr;
};
