#pragma once
// The "Uncompressing" tab of the preferences window: its controls and its own copies of the
// values they edit, which reach the store only when the window accepts. Lives on the
// preferences window's thread; the window hands it its controls' messages, and the replies
// of the folder panel that "Select" opens.

#include "kit/interface/View.h"
#include "kit/storage/EntryRef.h"

class BButton;
class BCheckBox;
class BFilePanel;
class BRadioButton;
class BTextControl;

class ExtrPrefView : public BView {
public:
	// target: the preferences window, which the controls send to.
	ExtrPrefView(BRect frame, BHandler* target);
	~ExtrPrefView() override;

	void MessageReceived(BMessage* message) override;

	void SetJunkPath(bool value);
	bool GetJunkPath() const { return junkPath; }
	void SetJunkFile(bool value);
	bool GetJunkFile() const { return junkFile; }
	void SetOpenFolder(bool value);
	bool GetOpenFolder() const { return openFolder; }
	// On: "Same directory as source file", the folder field and "Select" disabled.
	void SetUseSameFolder(bool value);
	bool GetUseSameFolder() const { return useSameFolder; }
	// The field shows the folder's path, links followed.
	void SetExtrDir(entry_ref ref);
	entry_ref GetExtrDir() const { return extrDir; }

private:
	// The choice of "Same directory" or "Use", after the user has been told when it applies.
	void ChooseSameFolder(bool value);
	// Opens the folders-only panel aimed at this window.
	void ChooseFolder();

	BHandler* target;
	BCheckBox* junkPathBox;
	BCheckBox* junkFileBox;
	BCheckBox* openFolderBox;
	BRadioButton* sameFolderRadio;
	BRadioButton* otherFolderRadio;
	BTextControl* folderField;
	BButton* selectButton;
	BFilePanel* panel = nullptr;

	bool junkPath = false;
	bool junkFile = false;
	bool openFolder = false;
	bool useSameFolder = true;
	entry_ref extrDir;
};
