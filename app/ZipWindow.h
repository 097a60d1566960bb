#pragma once
// The main window: the menus, the toolbar, the contents list of the open archive and the
// status line; every command, drop, panel reply and engine message is handled here, and the
// archive actions start the archive handler's operations. Made by the application on its
// thread, then run on its own; the handler, the panels and the settings are the window's.
// A handler the window drops or replaces has its operation ended and is retired, never
// deleted, so that no thread of it reaches freed memory.

#include <memory>
#include <string>
#include <vector>

#include "kit/interface/Window.h"
#include "kit/kernel/OS.h"
#include "kit/storage/EntryRef.h"
#include "kit/support/String.h"

class AddPanel;
class BBox;
class BFilePanel;
class BMenuBar;
class BStringView;
class BTN;
class CreatePanel;
class MiCol;
class OpenedEntries;
class MiFilePanel;
class Preference;
class StatusLine;
class ZipMiArch;

class ZipWindow final : public BWindow {
public:
	// Builds the window, loads the settings and shows it with the archive commands disabled.
	ZipWindow();
	~ZipWindow() override;

	void MessageReceived(BMessage* message) override;
	// Ends the running operation, asks the application to quit and says yes.
	bool QuitRequested() override;
	void FrameResized(float width, float height) override;

	// The archive actions; on the window's thread (or with it locked).
	void AbreArchivo(entry_ref ref);
	// Turns *name into the new archive's full path.
	void CreateFile(entry_ref folder, BString* name);
	// Walks the chosen folders on a thread of their own; the add starts when the walk ends.
	void AddFiles(BMessage* reply);
	void ExtractFile(entry_ref folder);
	void UnarchFile(entry_ref folder);
	void UnarchFiles(entry_ref folder);
	void BorraSeleccion();
	void ChangeMenus(bool enable);
	void CargaPreferencias();
	// Frees the panels and settings of every window gone; for the application, once it has
	// quit all its windows.
	static void FreeLeftovers();

	static const BRect windowFrame;
	static constexpr const char* kTitle = "VeskZip 0.9";
	// After a created archive's name until an add writes it.
	static constexpr const char* kNewArchiveMark = " (new, empty)";
	static constexpr const char* kSettingsId = "application/x-vnd.Be-veskZip";

	// Which panel was shown last, and so how its reply is read.
	enum PanelPurpose : int32 {
		kNoPanel = 0,
		kExtractPanel = 1,
		kOpenPanel = 2,
		kExtractSelectionPanel = 4,
		kCreatePanel = 6,
		kAddPanel = 7,
	};

	// For tests: what the window holds.
	ZipMiArch* ArchiveHandler() const { return archiveHandler; }
	int32 PanelPurposeShown() const { return panelPurpose; }
	MiCol* ContentsList() const { return contentsList; }
	StatusLine* Status() const { return statusLine; }
	const OpenedEntries& Opened() const { return *fOpened; }

private:
	void BuildMenus();
	void BuildToolbar();
	// Empties the list and puts the archive commands and the title back.
	void CloseArchive();
	// Ends the handler's running operation and retires it.
	void DropHandler();
	// The walk of added folders has ended: the add starts, and what it missed is told.
	void FilesWalked(BMessage* message);
	// Ends the walks under way, whose results nobody wants any more.
	void EndWalks();
	void ReadReply(BMessage* reply);
	void CreateFromReply(BMessage* reply);
	void Abandon(BMessage* message);
	void ShowExtractPanel(bool selectionOnly);
	void OpenDropped(BMessage* message);
	void HandPanelOptionsToHandler();
	// Once an add has written the created archive, it is shown as any other.
	void CheckWritten();
	void ListingDone(const BMessage* message);
	// Remembers, in the settings, the folder an extraction goes into.
	void NoteDestination(const entry_ref& folder);
	void OperationDone(const BMessage* message);
	// Whether the engine's message comes from a handler the window no longer holds.
	bool FromDroppedHandler(const BMessage* message) const;
	// What the status line tells of the list: while the list is filtered, how many rows it
	// shows, else the summary of its listing.
	void SetListSummary(const std::string& summary);
	void ShowStatus();
	// Entries in hand (ZipWindowEntries.cpp). A double click or Enter on one file row opens
	// its entry with the desktop's application; false when the invocation is not that.
	bool OpenInvokedEntry(const BMessage* invocation);
	void EntryMessage(BMessage* message);
	// A drop took the entries dragged out of the list: the engine writes them, then the
	// drop gets them.
	void DragWanted(int32 drag);
	void DragFilesReady(int32 drag);
	// Files dropped that are not only archives: added to the archive open, or, with none,
	// to a new one the create panel names. False for a drop that opens an archive.
	bool AddDropped(BMessage* drop);

	ZipMiArch* archiveHandler = nullptr;
	std::vector<thread_id> fWalks;
	Preference* settings = nullptr;
	bool overwriteOnExtract = false;
	bool onlySelected = false;
	bool junkPath = false;
	bool junkFile = false;
	bool openFolderAfter = false;
	bool useSameFolder = true;
	entry_ref extrDir;
	bool junkPathComp = false;
	bool makeOld = true;
	bool delFiles = false;
	bool addDirs = false;
	bool freshen = false;
	bool storeFullPaths = false;
	BBox* backgroundBox = nullptr;
	BTN* toolbarButtons[6] = {};
	BMenuBar* menuBar = nullptr;
	MiCol* contentsList = nullptr;
	BBox* toolbarBox = nullptr;
	BBox* statusBox = nullptr;
	BStringView* statusText = nullptr;
	// The create panel asked for encryption: the next add panel starts with it set.
	bool encryptNextAdd = false;
	// The detail beside statusText, which it also fills: what the listing holds, the
	// result of the last operation.
	StatusLine* statusLine = nullptr;
	BFilePanel* openPanel = nullptr;
	MiFilePanel* extractPanel = nullptr;
	AddPanel* addPanel = nullptr;
	CreatePanel* createPanel = nullptr;
	int32 panelPurpose = kNoPanel;
	// The folder that holds the open archive, where "Same directory as source file" points
	// the extraction panel.
	entry_ref archiveFolder;
	std::string fListSummary;
	bigtime_t fStatusShown = 0;
	std::unique_ptr<OpenedEntries> fOpened;
	// A drop that waits for the create panel to name its archive; empty for none.
	BMessage fDroppedFiles;
	// In "crfl" posted for a drop (bool).
	static constexpr const char* kForDropField = "for drop";
	// The path of an archive created here that no add has written yet, "" for none: there
	// is nothing to extract or delete.
	std::string unwrittenArchive;
	// Where the last extraction went (setting "lastextrdir"); invalid before the first.
	entry_ref lastExtrDir;
};
