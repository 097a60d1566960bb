#pragma once
// The chooser of the files and folders to add to the open archive: a modal open panel
// taking several files and folders at once, with an "Options" box right of its list that
// holds "Overwrite files without warning" and the "Compression Level" slider. The choice
// goes to the target as "_RRC" with one "refs" per entry, the box as "oala", the slider as
// "SLMV" each time the user changes it. Made hidden and kept by the main window, on whose
// thread it is made; the accessors lock the panel's window, so any thread may call them.

#include "kit/tracker/FilePanel.h"
#include "kit/support/SupportDefs.h"

class BCheckBox;
class BHandler;
class BSlider;

class AddPanel : public BFilePanel {
public:
	// target gets every message. startDir is not used: the panel starts in the home folder.
	AddPanel(BHandler* target, bool withOptions, BRefFilter* filter, entry_ref* startDir);
	~AddPanel() override;

	void SetOverAllChkbx(bool set);
	void OverAllStatus(bool enabled);

	// What the options show, so that the add runs with exactly that: the slider's level
	// (kDefaultLevel until the user moves it, the level the archive handler starts with)
	// and whether the overwrite box is set. Without options, kDefaultLevel and false.
	int32 CompressionLevel() const;
	bool OverwriteAll() const;
	// "Encrypt with password": zip then asks for a password as the add starts.
	bool Encrypt() const;
	void SetEncrypt(bool encrypt);

	static constexpr int32 kDefaultLevel = 9;

private:
	BMessenger fWindowMessenger;
	BCheckBox* overAllChkbx = nullptr;
	BSlider* levelSlider = nullptr;
	BCheckBox* encryptChkbx = nullptr;
};
