#pragma once
// The chooser of the folder to extract into: a modal open panel of folders only, one at a
// time. "Select" sends "_RRC" with the folder; "Select Current Directory", left of Cancel,
// sends "curr" with the folder on display when it is pressed. The "Options" box right of
// the list holds "Overwrite files without warning" ("oall") and "Only extract selected
// files " ("osel"). Made, and shown, by the main window on its own thread and kept; the
// accessors lock the panel's window, so any thread may call them.

#include "kit/tracker/FilePanel.h"

class BButton;
class BCheckBox;
class BHandler;

class MiFilePanel : public BFilePanel {
public:
	// Builds the panel and shows it. startDir is not used: the panel starts in the home
	// folder, and the main window moves it with SetPanelDirectory.
	MiFilePanel(BHandler* target, bool withOptions, BRefFilter* filter, entry_ref* startDir);
	~MiFilePanel() override;

	// Keeps the current-directory button's message on the folder on display.
	void SelectionChanged() override;

	void SetOverAllChkbx(bool set);
	void SetOnlySelChkbx(bool set);
	void OverAllStatus(bool enabled);
	void OnlySelStatus(bool enabled);

private:
	// "curr" with "refs" set to the folder the panel shows.
	BMessage* CurrentDirMessage() const;

	BMessenger fWindowMessenger;
	BCheckBox* overAllChkbx = nullptr;
	BCheckBox* onlySelChkbx = nullptr;
	BButton* currentDirButton = nullptr;
};
