#pragma once
// The "Compressing" tab of the preferences window: its controls and its own copies of the
// values they edit, which reach the store only when the window accepts. "freshen" has no
// control on show (its box is hidden) but is kept and saved like the rest. Lives on the
// preferences window's thread, which hands it its controls' messages.

#include "kit/interface/View.h"

class BCheckBox;
class BRadioButton;

class ComprPrefView : public BView {
public:
	// target: the preferences window, which the controls send to.
	ComprPrefView(BRect frame, BHandler* target);
	~ComprPrefView() override;

	void MessageReceived(BMessage* message) override;

	void SetJunkPath(bool value);
	bool GetJunkPath() const { return junkPath; }
	void SetMakeOld(bool value);
	bool GetMakeOld() const { return makeOld; }
	void SetDelFiles(bool value);
	bool GetDelFiles() const { return delFiles; }
	void SetAddDirs(bool value);
	bool GetAddDirs() const { return addDirs; }
	// On: "Update changed entries "; off: "Update changed entries and add new ones".
	void SetFreshen(bool value);
	bool GetFreshen() const { return freshen; }
	void SetStoreFullPaths(bool value);
	bool GetStoreFullPaths() const { return storeFullPaths; }

private:
	BHandler* target;
	BCheckBox* junkPathBox;
	BCheckBox* makeOldBox;
	BCheckBox* delFilesBox;
	BCheckBox* addDirsBox;
	BCheckBox* fullPathsBox;
	BRadioButton* addNewRadio;
	BRadioButton* freshenRadio;

	bool junkPath = false;
	bool makeOld = true;
	bool delFiles = false;
	bool addDirs = false;
	bool freshen = false;
	bool storeFullPaths = false;
};
