#pragma once
// The zip archive handler: runs unzip and zip through command runners, one operation at a
// time on a thread of its own, and tells the main window (target) and the application (the
// progress window) what happens. The window owns it and calls the setters and Go... on its
// own thread; the runner's readers call MessageReceived on theirs, each stream touching its
// own state. Delete it only through MiArch::Retire.
//
// What goes wrong is told through the handler's ArchiveDialogs, as a warning alert whose text
// stands on its own, so that the window has nothing to do but let it show (the dialogs block
// the engine's thread that tells, never the window's):
//   - rows unzip announced but that could not be read: "unzip lists N entries in this
//     archive, but M of them could not be read and are not shown. ..." (after the listing;
//     only the shown entries are then ever extracted, each by its own name);
//   - entries left out of an extraction, in one alert per extraction: "These entries were not
//     extracted: their place in the destination folder lies beyond a link, which extracting
//     never follows.", followed by up to ten names in their visible form;
//   - hidden copies that staged extractions of a process that no longer runs left in the
//     destination, removed as an extraction starts (an info alert): "An extraction that did
//     not finish had left a hidden copy of its archive in the folder "...". It has been
//     removed." (or how many copies, and in which folders);
//   - a question zip or unzip asked, which nothing answers (their input ends at their start,
//     so they take their default at once): "The program "unzip" asked "..." and, as nothing
//     here answers it, went on as it does without an answer.";
//   - a progress window that did not open within its wait (10 s): "The progress window did
//     not open; the operation goes on without it." (the operation then goes on).
// Rows whose name holds characters that show as nothing carry the visible form in the field
// kShownNameField ("shown") of "inls"; field "8" is always the stored name, the one to hand
// back to AddItemLista.

#include <atomic>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "archive/ArchiveDialogs.h"
#include "archive/EntryNames.h"
#include "archive/ErrorTexts.h"
#include "archive/LineJoiner.h"
#include "archive/ListingParser.h"
#include "archive/MiArch.h"
#include "archive/PackedNameList.h"
#include "archive/StrList.h"
#include "archive/TestReport.h"
#include "archive/UnzipMethods.h"
#include "archive/ZipCommands.h"
#include "archive/ZipPrograms.h"
#include "kit/app/Messenger.h"
#include "kit/kernel/OS.h"
#include "kit/storage/Directory.h"
#include "kit/storage/HeldFolder.h"
#include "kit/storage/Path.h"

class HiloHandler;

// The prefix of the folders of each run that hold the files handed to the desktop's
// applications and the files put back from them (kit/storage/PrivateFolder.h).
inline constexpr const char* kHandedFilesPrefix = "veskzip-files";

class ZipMiArch final : public MiArch {
public:
	// target: the window that receives "inls", "uPdT" and "aniq". dialogs: who asks the
	// user, the program's own dialogs when null.
	explicit ZipMiArch(BHandler* target, ArchiveDialogs* dialogs = nullptr);
	~ZipMiArch() override;

	void MessageReceived(BMessage* message) override;

	// In every message to the target: the handler's token (int32), by which a window tells
	// the rows and notices of a handler it has dropped, which may still be on their way.
	static constexpr const char* kSenderField = "sender";

	void SetFilePath(const char* path);
	void SetDirectorio(const char* path);
	BDirectory* GetDirectory() { return &destDir; }
	int32 createMiArch(BString name) override;
	void SetCompressionLevel(int level) { compressionLevel = level; }
	void OverwriteAllAdding(bool flag) { overwriteAll = flag; }
	int32 setOptions(bool first, bool lowercase, bool third) override;
	void onlyUpdate(bool flag) override { onlyUpdateFlag = flag; }
	void addPath(bool flag) override { addPathFlag = flag; }
	// A name for the next operation: an entry name to extract or delete, or the whole path
	// of a file to add, stored under that path.
	void AddItemLista(const BString* name);
	// Moves every name of the list (BString*, front first) into the pending names.
	void AddItemLista(BList* names);
	// Files to add that were chosen in folder, each named relative to it: stored under that
	// name, as zip running in folder sees it (under folder/name with "Store full paths").
	// Calls for several folders make one add.
	void AddItemsFrom(const std::string& folder, const std::vector<std::string>& names);
	static void LimpiaLista(BList* list);
	static int32 LimpiaLista(BList* list, int32 count);
	static void DameNombreSinPath(BString* path) { StrList::DameNombreSinPath(path); }
	BList* getListing() override { return &listing; }
	void QuitaAlarma() { alertShown = false; }

	// How a part of the archive is extracted: by naming it to unzip, or by letting unzip write
	// all of it into a folder of the handler's own inside the destination and moving the part
	// into place; automatic chooses by the cost of each and the room on the disk.
	enum ExtractionWay { kAutomaticWay, kByNamesWay, kStagedWay };
	void SetExtractionWay(ExtractionWay way) { fExtractionWay = way; }
	// How the last extraction of a part went: staged, or by names (automatic for a whole
	// archive).
	ExtractionWay LastExtractionWay() const { return fLastWay; }
	// Removes the hidden copies that staged extractions of a process that no longer runs left
	// in the folders the staging journal (StagingJournal) names, and tells the user once what
	// was removed. For the program's start; blocks while it removes.
	static void RemoveLeftBehind(ArchiveDialogs* dialogs);
	// Bytes of names one run may carry; the system's safe budget when 0.
	void SetNameBudget(size_t bytes) { fNameBudget = bytes; }
	// The application (progress window) messages go to; be_app when not set.
	void SetApplication(const BMessenger& application) { fApplication = application; }
	// How long an operation waits for the progress window before it goes on without.
	void SetProgressWindowWait(bigtime_t wait) { fProgressWait = wait; }
	// The programs to run; those of the environment (ZipPrograms::Get) when not set.
	void SetPrograms(const ZipPrograms& programs) { fPrograms = programs; fOwnPrograms = true; }

	// Starters: each spawns its operation thread and returns at once.
	thread_id GoOpen();
	thread_id GoAddFile();
	thread_id GoExtractTo();
	thread_id GoUnarchFile();
	thread_id GoDeleteFile();
	// Tests every entry with unzip -t, the progress window following, and sends the target
	// kMsgTestResult; nothing is written.
	thread_id GoTestArchive();
	// Extracts exactly the entry, without its folders, into folder (the program's own,
	// empty) and tells the target kMsgEntryReady with the file written, a regular file inside
	// folder, or kMsgEntryFailed: for the desktop's application to open. No progress window.
	thread_id GoOpenEntry(const std::string& name, const std::string& folder, int32 cookie);
	// Puts the bytes of the regular file at source back in the archive under the entry's
	// name, with zip run in a folder of its own that holds the name's folders, then lists
	// the archive again and tells kMsgOperationDone (kOperationUpdate). zip replaces the
	// archive only once it has written the new one whole.
	thread_id GoUpdateEntry(const std::string& name, const std::string& source);
	// Extracts the entries named, each folder's with everything below it, with their
	// folders into folder (the program's own, empty), the progress window following, and
	// tells the target kMsgDragFilesReady with the cookie: for a drop that took them.
	thread_id GoExtractInto(const std::vector<std::string>& names, const std::string& folder,
		int32 cookie);
	// Whether an operation of this handler is under way.
	bool IsBusy() const { return HasThreads(); }
	static status_t LanzaOpenMiArch(void* handler);
	static status_t LanzaAgnadeFile(void* handler);
	static status_t LanzaExtractTo(void* handler);
	static status_t LanzaUnarchFile(void* handler);
	static status_t LanzaDeleteFile(void* handler);
	static status_t LanzaTestArchive(void* handler);
	static status_t LanzaOpenEntry(void* handler);
	static status_t LanzaUpdateEntry(void* handler);
	static status_t LanzaExtractInto(void* handler);

	int32 openMiArch() override;
	int32 addFile() override;
	int32 extractTo() override;
	int32 unarchFile() override;
	int32 deleteFile() override;
	int32 testArchive();
	int32 openEntry();
	int32 updateEntry();
	int32 extractInto();
	// The failures a test result names at most; the rest are counted.
	static constexpr int32 kMaxTestFailures = 10000;
	// Extracts the named entries (every name of the list; the list ends empty).
	void ExtraeDeLista(StrList* names);
	// A file to add: the folder zip runs in ("" for a whole path) and its name there.
	struct AddedFile {
		std::string folder;
		std::string name;
	};
	void AgnadeDeLista(const std::vector<AddedFile>& files);
	void DeleteDeLista();
	void OpenFolder();

	void WaitForThreads() override;
	// Ends the operation under way, for a window that quits, closes or replaces its archive:
	// its child program is killed with its process group and its threads are told to end
	// (a child one of them starts meanwhile is killed when they are waited for). Returns at
	// once; WaitForThreads (so Retire) waits for the
	// threads and then removes the temporary file of a zip killed mid-run, which zip leaves
	// in the archive's folder. The archive itself stays as it was before the run, since zip
	// puts its new copy in place only at its end.
	void EndOperation();

	// Adding: whether zip encrypts what it adds; the password is asked (twice) as the add
	// starts and forgotten at its end.
	void SetEncrypt(bool encrypt) { fEncrypt = encrypt; }
	bool Encrypts() const { return fEncrypt; }
	// How many passwords unzip accepted for this archive are kept (for tests).
	size_t KeptPasswords();

	// Read-only views for the window and for tests.
	const StrList& PendingNames() const { return pendingList; }
	const PackedNameList& EntryNames() const { return entryNames; }
	int32 CompressedCount() const { return compressedCount; }
	int32 StoredCount() const { return storedCount; }
	int32 FileCount() const { return fileCount; }
	// Of the last listing, sorted: encrypted entries unzip reads with a password, and AES ones.
	const std::vector<std::string>& LockedNames() const { return fLockedNames; }
	const std::vector<std::string>& AesNames() const { return fAesNames; }
	bool AlertShown() const { return alertShown; }
	thread_id OperationThread() const { return opThread; }
	const std::string& ArchiveString() const { return archiveString; }
	// Every command line run so far (the program path first), oldest first.
	std::vector<Arguments> CommandsRun() const;

private:
	struct RunOutcome {
		bool started = false;
		status_t status = 0;
	};

	thread_id Start(thread_func entry, const char* name);
	bool HasThreads() const override;
	// A runner left by an operation thread that was killed during its run.
	void ReapOrphanRunner();
	// Runs one child to its end through a new runner; the operation thread waits meanwhile.
	// folder, when given, is where the child starts; folderFd, when not -1, the folder it
	// starts in, held (folder is then unused).
	RunOutcome Run(const std::string& program, const Arguments& args, uint32 outCode,
		uint32 errCode, const std::string& folder = "", int folderFd = -1);
	// A command line and the folder its child starts in ("" for ours).
	struct Command {
		Arguments args;
		std::string folder;
	};
	// Runs the commands one after another; one warning for the first failed run that no
	// text of the program explained (unzip fails from 2 on, zip from 1).
	void RunAll(const std::string& program, const char* name,
		const std::vector<Command>& commands, uint32 outCode, uint32 errCode);
	// zip runs in the folders files are added from, and finds the archive from there.
	std::string AbsoluteArchivePath() const;
	// After an add or a delete: close the progress, tell the window, list again.
	void FinishChange();
	// Shows one warning for a failed run that no text of the program has explained.
	void ReportFailure(const char* program, const RunOutcome& outcome, int32 firstFailure);
	bool ProgramMissing(const std::string& path, const char* name, const char* variable);
	void PostToApp(BMessage* message);
	void PostToApp(uint32 command);
	// Takes the message's fields: it is empty afterwards.
	void SendToTarget(BMessage* message);
	void BeginProgress(int32 count, uint32 type, int32 operation);
	// Whether the progress window opened within its time.
	bool WaitForProgressWindow();
	// Keeps a question the program asked, to tell the user after the run.
	void NotePrompt(const std::string& text);
	// The reader-side abort: one alert, then "aniq".
	void Abort(ArchiveDialogs::AlertKind kind, const char* text, bool opening);
	ArchiveDialogs* Dialogs() const;
	std::string DestinationPath() const;
	size_t Budget() const { return fNameBudget ? fNameBudget : NameBudget(); }

	const ZipPrograms& Programs() const { return fOwnPrograms ? fPrograms : ZipPrograms::Get(); }
	void HandleListLine(std::string_view piece);
	// Fills row with the "inls" fields 0 to 7 of an entry and its lock; AddName adds its name.
	static void FillRow(BMessage* row, const std::string_view* fields, int32 lock);
	static void AddName(BMessage* row, std::string_view name);
	// Which entries are encrypted, from zipinfo, for an archive whose flags say some may be.
	void ReadLocks();
	void HandleLocksLine(std::string_view piece);
	// The lock of the listing's next entry (kLock... or 0).
	int32 LockOf(const ListingEntry& entry);
	// Sends a row; shown, when not empty, is how the list shows its name.
	void SendRow(BMessage* row, bool unsupported, const std::string& shown);
	// The passes over the whole archive that some rows wait for, then the rows held back and
	// the names list; returns how many rows were sent. Each pass runs only when a row needs
	// what it finds, so that an ordinary archive is listed by unzip alone.
	int64 FinishListing();
	// "lsdn": the listing has ended, with its totals.
	void TellListingDone(int64 rows);
	// "opdn": the operation has ended; an extraction names its destination.
	void TellOutcome(int32 operation, int64 entries, bool stopped = false);
	// Whether unzip extracts the method; whether that is known yet (build-dependent methods
	// wait for LearnAbilities).
	bool KnowsMethod(std::string_view method, bool* extracts) const;
	// What the unzip run extracts: `unzip -v` without an archive, once per program.
	const UnzipAbilities* LearnAbilities();
	// Both forms of every listed entry's name, in listing order, from zipnote; empty when
	// they cannot be had.
	std::vector<EntryForms> NameForms();
	void SendHeldRows(const std::vector<EntryForms>& forms);
	// The forms of the row names that unzip or zip know otherwise.
	std::string UnzipName(const std::string& rowName) const;
	std::string ZipName(const std::string& rowName) const;
	bool IsUnsupported(const std::string& rowName) const;
	void HandleAddLine(const std::string& line);
	void HandleAddError(const std::string& text);
	// Extracts the entries: every entry, a part named to unzip, or a part staged.
	void ExtractEntries(std::vector<std::string> wanted, ExtractOptions options);
	// Counts a pending name given for a row whose name several rows show.
	void NotePendingClash(const char* name);
	// Takes out of the pending names each that several rows show when not all of those rows
	// were chosen (nor a folder above them), and tells the user which.
	void RefuseNameClashes(bool deleting);
	static void SortNames(std::vector<std::string>* names);
	// The names, as unzip knows them, sorted.
	std::vector<std::string> UnzipNames(std::vector<std::string> names) const;
	bool ChooseStaging(const std::vector<std::string>& wanted,
		const std::vector<std::string>& all, ExtractOptions options,
		const HeldFolder& destination);
	// How many patterns naming the wanted entries gives unzip, the way ExtractByNames names
	// them (the wanted ones, or the rest when they are fewer), whole folders as one each.
	size_t NamingPatterns(const std::vector<std::string>& wanted,
		const std::vector<std::string>& all) const;
	void ExtractAll(const std::vector<std::string>& all, ExtractOptions options);
	// all: every entry, when the wanted ones may be named by their folders; else empty.
	void ExtractByNames(const std::vector<std::string>& wanted,
		const std::vector<std::string>& all, ExtractOptions options);
	void ExtractStaged(const std::vector<std::string>& wanted,
		const std::vector<std::string>& all, const HeldFolder& destination);
	// names: the entries the run extracts, as unzip knows them (only needed in terminal mode).
	void RunExtraction(const Arguments& command, const std::vector<std::string>& names,
		ExtractOptions options);
	// One warning for the entries an extraction left out, then none are kept.
	void ReportLeftOut();
	// After a run: which entries unzip found damaged, from what each reader kept.
	void NoteDamaged();
	// unzip's words in a note that says an entry's data failed its check or could not be
	// uncompressed ("bad CRC ... (should be ...)"), without the blanks it lines them up with.
	static std::optional<std::string> DataFailureWords(const std::string& note);
	// After a run that opened the entry: whether to run again, the user having been asked
	// again for its password.
	bool AskAgainForOpened(const std::string& name);
	// One warning naming the damaged entries of an extraction, then none are kept.
	void ReportDamaged();
	void RemoveScheduled(StrList* list, const std::string& target) const;
	// A folder's row stands for the folder and everything in it: puts every listed entry
	// below each pending folder among the pending names.
	void ExpandPendingFolders();
	void HandleExtractLine(const std::string& line);
	void HandleTestLine(const std::string& line);
	// After a test that a password's Cancel ended: the entries it did not reach.
	void TestAfterCancel();
	void EntryFailed(const std::string& text);
	void HandleExtractError(const std::string& text);
	// Keeps what unzip said, in a complete error line, of the entry it extracts.
	void NoteEntryError(const std::string& text);

	StrList pendingList;
	// The files of the next add by the folder zip runs in, "" for whole paths.
	std::map<std::string, std::set<std::string>> fPendingAdds;
	PackedNameList entryNames;
	BDirectory destDir;
	BPath archivePath;
	std::string destPath;
	std::atomic<thread_id> opThread{-1};
	std::atomic<thread_id> childThread{-1};
	std::string archiveString;
	bool onlyUpdateFlag = false;
	bool overwriteAll = false;
	bool addPathFlag = false;
	int32 compressionLevel = 9;
	BHandler* target;
	std::atomic<HiloHandler*> runner{nullptr};
	int32 compressedCount = 0;
	int32 storedCount = 0;
	int32 fileCount = 0;
	std::atomic<bool> alertShown{false};

	BList listing;
	ArchiveDialogs* fDialogs;
	BMessenger fApplication;
	BMessenger fTarget;
	// Output reader state of a listing.
	LineJoiner fJoiner;
	ListingParser fParser;
	// The entries of the listing under way, in listing order, their names one after another
	// in fListedNames; the names go to entryNames once the listing has ended.
	enum Wait : uint8 {
		kWaitsForNames = 1,      // the stored form of its name (NameForms)
		kWaitsForAbilities = 2,  // whether unzip extracts its method (LearnAbilities)
		kWaitsForTurn = 4,       // rows go in the archive's order, after one that waits
	};
	struct Listed {
		size_t offset;
		uint32 length;
		uint8 waits;  // Wait bits; 0 once the row is sent
		bool unsupported;  // of a method unzip does not extract
		uint8 lock;  // kLockTraditional, kLockAes or 0
		uint64 size;
		size_t fields;  // a waiting row's texts 0 to 7 in fHeldFields, each ended by a NUL
	};
	std::vector<Listed> fListed;
	std::string fListedNames;
	std::string fHeldFields;
	uint8 fWaits = 0;  // what any row waits for
	bool fNamesMayDiffer = false;  // the central directory holds names that may
	// zipinfo's entries, in listing order: whether each is encrypted, and its shown name.
	LineJoiner fLocksJoiner;
	std::vector<bool> fZipinfoLocked;
	std::vector<uint32> fZipinfoEnds;
	std::string fZipinfoNames;
	bool fZipinfoAgrees = true;
	// The stored names of the encrypted entries that unzip can read, and of those it cannot
	// (AES), sorted; of the last listing.
	std::vector<std::string> fLockedNames;
	std::vector<std::string> fAesNames;
	// For an archive with such entries: each entry's place in the archive, in the order of
	// entryNames.
	std::vector<uint32> fArchivePlaces;
	// Filled for every entry and sent as a copy, which is of exactly the size it needs.
	BMessage fRow;
	std::string fNotes;
	std::string fVersionText;
	const UnzipAbilities* fAbilities = nullptr;
	// Of the last listing, read by the operations: the names unzip and zip know otherwise
	// than their rows (few: converted names), and the rows of methods unzip cannot extract.
	std::unordered_map<std::string, std::string> fUnzipNames;
	// Names that rows of several entries show, whose stored names could not be read: how
	// many rows show each, and how many of those rows the pending names came from.
	std::unordered_map<std::string, uint32> fNameClashes;
	std::unordered_map<std::string, uint32> fClashesPending;
	std::unordered_map<std::string, std::string> fZipNames;
	std::vector<std::string> fUnsupported;  // sorted
	// The sums and largest of the lengths and sizes listed, and the rows of the last listing.
	struct Totals {
		uint64 bytes = 0;
		uint64 packed = 0;
		uint64 largest = 0;
		uint64 largestPacked = 0;
	};
	Totals fTotals;
	int64 fListedRows = 0;
	// Of the current operation: files written or added as the program reported them (its
	// reader threads count), and whether an alert told of a failure.
	std::atomic<int64> fStepsDone{0};
	std::atomic<bool> fFailed{false};
	// Every entry unzip announced was read and shown.
	bool fListingComplete = false;
	ZipPrograms fPrograms;
	bool fOwnPrograms = false;
	ExtractionWay fExtractionWay = kAutomaticWay;
	std::atomic<ExtractionWay> fLastWay{kAutomaticWay};
	bigtime_t fProgressWait = 10'000'000;
	// Of the current run: an abort ended it; a question the program asked (error reader,
	// read by the operation thread once the readers ended).
	std::atomic<bool> fRunAborted{false};
	std::string fPrompt;
	std::string fPromptSoFar;
	bool fDeleting = false;
	// Of the current extraction: entries left out, and whether a failure was told yet.
	std::vector<std::string> fLeftOut;
	std::vector<std::string> fNotExtractable;
	std::vector<std::string> fAesLeftOut;
	// Of the current run: the entries unzip said something of on standard error, by their
	// place in the destination, in order (output reader); what it said of such entries, in
	// order, and the damaged entries it named itself when quiet (error reader). Of the
	// extraction: each damaged entry with unzip's words.
	std::vector<std::string> fNotedEntries;
	std::vector<std::string> fEntryNotes;
	// For each note, the kept password unzip had as it was made (-1 for none, or a typed one).
	std::vector<long> fNoteKept;
	std::vector<std::string> fQuietDamaged;
	std::vector<std::string> fDamaged;
	bool fFirstFailure = true;
	// Of the test under way (output reader, then the operation thread).
	std::unique_ptr<TestReport> fTestReport;
	// The entry to open or put back, set before its thread starts.
	struct EntryRequest {
		std::string name;
		std::string path;  // the folder to open it in, or the file to put back
		int32 cookie = 0;
	};
	EntryRequest fEntryRequest;
	std::vector<std::string> fDragNames;

	// Whether a text of the program explained the current run's failure already.
	std::atomic<bool> fRunExplained{false};
	bool fZipRun = false;
	// The folder unzip writes into in the current run, "" when it writes none.
	std::string fRunFolder;
	ErrorLines fErrorLines;
	mutable std::mutex fCommandsMutex;
	std::vector<Arguments> fCommands;
	// Scratch folder for `zip -d`, which must run where no file can match a name.
	size_t fNameBudget = 0;
	// Every operation thread started, so that retiring waits for each, even for one that a
	// second operation's start replaced in opThread.
	mutable std::mutex fThreadsMutex;
	std::vector<thread_id> fOperationThreads;

	// Passwords (ZipMiArchPasswords.cpp). unzip and zip ask on their error stream and read the
	// answer from their terminal; the error reader answers there, asking the user when no
	// password kept fits. A password unzip accepted is kept while the archive stays open.
	// Whether the text was a password question (or its line's end) and was handled.
	bool HandlePasswordPrompt(const std::string& text);
	// An error line "skipping: NAME  REASON" of unzip (true): kept for ReportSkipped.
	bool NoteSkipped(const std::string& line);
	// One alert for the entries an extraction skipped, then none are kept.
	void ReportSkipped();
	// Before an operation that reads entries, and before each run in terminal mode.
	void BeginPasswordExtraction();
	void BeginPasswordRun();
	// Around the runs of unzip that read entries: with a terminal, and the passwords' state
	// of one extraction, when some are encrypted.
	void BeginReadingLocked();
	void EndReadingLocked();
	// After a run in terminal mode: the password typed last opened its entry unless unzip
	// found something damaged after it, and is kept or wiped.
	void SettleTypedPassword();
	// Cancel: the run ends where unzip asks, before it tries the empty password, which it
	// takes an empty answer for.
	void EndRunAt(HiloHandler* current);
	// Whether the copy unzip wrote at written (in the run's folder) and found damaged, in
	// words, is an encrypted entry decrypted with a wrong password that passed the one-byte
	// check: then the copy is removed, and the entry asked for again or told as not
	// extracted. The same rubbish twice is the entry's own damage (false).
	// kept: the kept password unzip had then, or -1; it is never offered to that entry again.
	bool RubbishOfWrongPassword(const std::string& written, const std::string& words,
		long kept);
	// Removes the copy at written, only when this run wrote it.
	void RemoveRubbish(const std::string& written);
	// After a run that Cancel ended: of its entries (names, as unzip knows them), those after
	// the one asked for are extracted by name when plain and told as not extracted when
	// encrypted.
	void GoOnAfterCancel(const std::vector<std::string>& names);
	// The entry Cancel ended the last run at (its row name), or "", and then forgets it.
	std::string TakeCancelledAt();
	// Every row's name in the archive's order; empty when that order is not known.
	std::vector<std::string> RowsInArchiveOrder() const;
	bool AskEncryptPassword();
	std::mutex fPasswordMutex;
	std::vector<SecretBuffer> fPasswords;
	SecretBuffer fFresh;
	bool fFreshGiven = false;
	// Of the run: the entry unzip asks for (its row name), unzip's current password when it is
	// a kept one (-1 otherwise), whether the user typed the last answer, whether unzip found
	// an entry damaged since, and the entry Cancel ended the run at.
	std::string fAskedEntry;
	long fLastKept = -1;
	bool fLastTyped = false;
	bool fAnswerSpoiled = false;
	std::string fCancelledAt;
	timespec fRunStarted{};
	// Of the extraction, by row name: the kept passwords each entry was given; entries whose
	// copy came out as rubbish, which are asked of the user, the words to ask with and the
	// words of their last rubbish.
	std::map<std::string, std::set<size_t>> fOfferedTo;
	// While the archive stays open: the kept passwords that made rubbish of an entry.
	std::map<std::string, std::set<size_t>> fNotFor;
	std::set<std::string> fAskUserFor;
	std::map<std::string, std::string> fVerdictFor;
	std::map<std::string, std::string> fLastRubbish;
	// Entries to ask for again, in a run of their own (as unzip knows them).
	std::vector<std::string> fRetry;
	bool fPasswordCancelled = false;
	bool fUseTerminal = false;
	// How the run under way extracts, for finding an entry by the name it was written under.
	ExtractOptions fRunOptions;
	bool fEncrypt = false;
	SecretBuffer fEncryptPassword;
	struct Skipped {
		std::string name;
		std::string reason;
	};
	std::vector<Skipped> fSkipped;

	// Ending (ZipMiArchEnding.cpp).
	struct ZipTemporary {
		std::string path;
		dev_t device;
		ino_t inode;
	};
	// Kills the child, noting first the temporary files of a zip.
	void EndChild(thread_id child);
	void RemoveZipTemporaries();
	std::atomic<bool> fEnding{false};
	std::mutex fTemporariesMutex;
	std::vector<ZipTemporary> fZipTemporaries;
};
