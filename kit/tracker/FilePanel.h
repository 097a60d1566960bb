#pragma once
// The open and save panels: a window of its own in which the user walks the folder tree
// and picks entries (open) or a folder and a name (save), reported to the target as a
// message. Open sends B_REFS_RECEIVED ("_RRC") with one "refs" per chosen entry; save sends
// B_SAVE_REQUESTED ("SAVE") with "directory" (entry_ref) and "name" (string), after asking
// before an existing file of that name would be replaced; Cancel, or closing the window,
// sends B_CANCEL ("_CNC") with "old_what" (the message the panel would have sent).
//
// The panel object belongs to its creator's thread; its window is a looper of its own.
// Every call locks the window. The hooks SelectionChanged and WasHidden run on the window's
// thread with it locked. The panel does not own its target or its filter.
//
// The window's views, found by name: "PoseView" (the list of entries, a ColumnListView with
// the columns Name, Size and Modified), "TitleView" (its header), "CountVw" (the entry
// count, left of the horizontal bar), "HScrollBar", "VScrollBar", "cancel button", "default
// button", in save mode "text view" (the name field), and "parent button", "path field" (the
// folder on show, which the user may type or paste a path into and end with Enter; Ctrl+L
// takes the keyboard there), "path menu" (the ancestors, home and the root), "hidden box"
// (show hidden entries) and "new folder button". Typing a name's first letters in the list
// selects that entry; Escape cancels.

#include "kit/app/Messenger.h"
#include "kit/storage/EntryRef.h"
#include "kit/storage/StorageDefs.h"
#include "kit/tracker/RefFilter.h"

class BDirectory;
class BEntry;
class BMessage;
class BWindow;
class FilePanelWindow;

enum file_panel_mode {
	B_OPEN_PANEL,
	B_SAVE_PANEL,
};

enum file_panel_button {
	B_CANCEL_BUTTON,
	B_DEFAULT_BUTTON,
};

class BFilePanel {
public:
	// target nullptr: the application. directory nullptr: the user's home folder.
	// nodeFlavors 0: files. message nullptr: the mode's standard message; the panel
	// copies it.
	BFilePanel(file_panel_mode mode = B_OPEN_PANEL, BMessenger* target = nullptr,
		const entry_ref* directory = nullptr, uint32 nodeFlavors = 0,
		bool allowMultipleSelection = true, BMessage* message = nullptr,
		BRefFilter* filter = nullptr, bool modal = false, bool hideWhenDone = true);
	virtual ~BFilePanel();

	// Showing again reads the folder again.
	void Show();
	void Hide();
	bool IsShowing() const;
	// nullptr once the window is gone (the application closes it when it quits); every
	// other call then does nothing.
	BWindow* Window() const;

	// Hooks, on the window's thread.
	virtual void SelectionChanged();
	virtual void WasHidden();
	// Sends what the panel reports; the default sends message to messenger.
	virtual void SendMessage(const BMessenger* messenger, BMessage* message);

	void SetTarget(BMessenger target);
	void GetTarget(BMessenger* target) const;
	void SetMessage(BMessage* message);
	void SetRefFilter(BRefFilter* filter);
	BRefFilter* RefFilter() const;
	void SetButtonLabel(file_panel_button button, const char* label);
	void SetSaveText(const char* text);
	void SetHideWhenDone(bool hideWhenDone);
	bool HidesWhenDone() const;
	void SetShowHidden(bool show);
	// A "New Folder" button at the bottom left, hidden unless asked for.
	void SetNewFolderButton(bool shown);

	status_t SetPanelDirectory(const entry_ref* directory);
	status_t SetPanelDirectory(const BEntry* entry);
	status_t SetPanelDirectory(const BDirectory* directory);
	status_t SetPanelDirectory(const char* path);
	void GetPanelDirectory(entry_ref* directory) const;
	// Reads the folder again.
	void Refresh();

	file_panel_mode PanelMode() const { return fMode; }
	uint32 NodeFlavors() const { return fNodeFlavors; }

	// The chosen entries, in list order, from the start (Rewind).
	status_t GetNextSelectedRef(entry_ref* ref);
	void Rewind() { fNextSelected = 0; }

private:
	file_panel_mode fMode;
	uint32 fNodeFlavors;
	FilePanelWindow* fWindow;
	BMessenger fWindowMessenger;
	int32 fNextSelected = 0;
	bool fShownBefore = false;
};
