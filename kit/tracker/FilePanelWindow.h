#pragma once
// The window of a BFilePanel: its views, the folder on show, the user's gestures and the
// replies. Made and deleted by its panel; everything here runs on the window's thread with
// the window locked.

#include <memory>
#include <string>
#include <vector>

#include "kit/app/Messenger.h"
#include "kit/interface/Window.h"
#include "kit/tracker/FilePanel.h"
#include "kit/tracker/FolderListing.h"

class BButton;
class BCheckBox;
class BStringView;
class BTextControl;
class ColumnListView;
class CLVContainerView;
class PanelRow;

class FilePanelWindow final : public BWindow {
public:
	struct Settings {
		file_panel_mode mode;
		BMessenger target;
		uint32 nodeFlavors;
		bool multipleSelection;
		BRefFilter* filter;
		bool modal;
		bool hideWhenDone;
	};

	FilePanelWindow(BFilePanel* panel, const Settings& settings, const entry_ref* directory,
		const BMessage* message);
	~FilePanelWindow() override;

	void DispatchMessage(BMessage* message, BHandler* target) override;
	void MessageReceived(BMessage* message) override;
	void Hide() override;

	status_t SetFolder(const entry_ref& folder);
	const entry_ref& Folder() const { return fFolder; }
	void Reload();
	void SetTarget(BMessenger target) { fSettings.target = target; }
	BMessenger Target() const { return fSettings.target; }
	void SetMessage(const BMessage* message);
	void SetFilter(BRefFilter* filter);
	BRefFilter* Filter() const { return fSettings.filter; }
	void SetButtonLabel(file_panel_button button, const char* label);
	void SetSaveText(const char* text);
	void SetHideWhenDone(bool hide) { fSettings.hideWhenDone = hide; }
	bool HidesWhenDone() const { return fSettings.hideWhenDone; }
	void SetShowHidden(bool show);
	// The refs the panel would send for the current selection.
	std::vector<entry_ref> ChosenRefs() const;

	// Called by the list after every change of its selection.
	void ListSelectionChanged();
	// Opens the one folder selected in the list while the list has the focus; false when
	// that is not the case.
	bool OpenSelectedFolder();
	// Shows or hides "New Folder", which asks for a name and makes the folder in the one on
	// show, then selects it.
	void SetNewFolderButton(bool shown);
	// Enter in a save panel's name field: saves under the name typed, as the default button
	// would, when there is one. False when the field does not have the focus.
	bool SaveByNameField();

	// Rows shown at once when a folder is opened; the rest follow in batches.
	static constexpr size_t kFirstBatch = 100;
	static constexpr size_t kBatch = 100;
	static constexpr bigtime_t kBatchTime = 10000;

private:
	void BuildViews();
	void ContinueListing(int32 generation);
	void AddRows(size_t count);
	void UpdateCount();
	void UpdateControls();
	void Choose();
	void Save(const std::string& name, bool confirmed);
	void Cancel();
	void Open(const PanelRow* row);
	void ShowPathMenu();
	bool Accepts(const FolderEntry& entry) const;
	void Send(BMessage* message);
	// What the user typed in the path field and ended with Enter: a folder opens; a file
	// opens its folder and is chosen (open) or named (save); anything else is told.
	void GoToTyped(const std::string& typed);
	void AskFolderName();
	void MakeFolder(const std::string& name);
	// Selects the row of that name, listing on until it is found; false when it is not.
	bool SelectByName(const std::string& name);
	void Tell(const std::string& text);

	BFilePanel* fPanel;
	Settings fSettings;
	std::unique_ptr<BMessage> fMessage;
	entry_ref fFolder;
	status_t fFolderStatus = B_NO_INIT;
	bool fShowHidden = false;
	FolderListing fListing;
	int32 fGeneration = 0;
	std::vector<std::unique_ptr<PanelRow>> fRows;

	CLVContainerView* fBackground = nullptr;
	ColumnListView* fList = nullptr;
	BStringView* fCount = nullptr;
	BButton* fParentButton = nullptr;
	BButton* fPathButton = nullptr;
	BTextControl* fPathField = nullptr;
	BButton* fNewFolderButton = nullptr;
	BCheckBox* fHiddenBox = nullptr;
	BButton* fCancelButton = nullptr;
	BButton* fDefaultButton = nullptr;
	BTextControl* fNameField = nullptr;
};
