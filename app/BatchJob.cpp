/*
 * Carries out a batch command line as a chain of messages on the looper's own thread. NextArchive
 * opens an archive with a fresh handler, the engine's messages lead through ListingDone and
 * Extract or Add to OperationDone, and EndArchive posts kNextArchive to start over until the paths
 * run out. fPhase holds the step that is awaited, and a message that doesn't fit it or comes from
 * another handler is dropped. Failures are added up in fFailures, from which the exit status is
 * taken, so one bad archive doesn't stop the rest.
 */
#include "app/BatchJob.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "app/ChosenFiles.h"
#include "app/ExtractHere.h"
#include "app/ZipWindow.h"
#include "archive/ZipMiArch.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Application.h"
#include "kit/kernel/OS.h"
#include "kit/storage/EntryRef.h"
#include "panels/MiFilePanel.h"
#include "panels/TDirFilter.h"
#include "prefs/PrefDefaults.h"
#include "prefs/Preference.h"
#include "runner/MessageCodes.h"

namespace {

constexpr uint32 kNextArchive = FourCC("bNXT");

// The path made absolute, its folder's links resolved but not a link at its end: a file is
// extracted beside the link the user chose, not beside what it leads to.
std::string absolute_path(const std::string& given)
{
	std::string path = given;
	// With /home/ann as the current folder, "a.zip" becomes "/home/ann/a.zip". An empty path
	// counts as relative too, so path[0] is read only when there is one.
	if (path.empty() || path[0] != '/') {
		char here[PATH_MAX];
		if (getcwd(here, sizeof here) == nullptr)
			return given;
		path = std::string(here) + "/" + path;
	}
	// A "/" at the end would leave the name after the last slash empty. The size check keeps "/"
	// itself.
	while (path.size() > 1 && path.back() == '/')
		path.pop_back();
	size_t slash = path.rfind('/');
	std::string folder = slash == 0 ? "/" : path.substr(0, slash);
	std::string name = path.substr(slash + 1);
	char resolved[PATH_MAX];
	// "." and ".." are no names inside their folder, so such a path stays as joined. The same goes
	// for a path whose folder cannot be resolved; the caller's own stat or mkdir then gives the
	// error.
	if (name == "." || name == ".." || realpath(folder.c_str(), resolved) == nullptr)
		return path;
	std::string real = resolved;
	return (real == "/" ? "" : real) + "/" + name;
}

std::string name_of(const std::string& path)
{
	// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole string is the name.
	return path.substr(path.rfind('/') + 1);
}

std::string folder_of(const std::string& path)
{
	size_t slash = path.rfind('/');
	return slash == 0 ? "/" : path.substr(0, slash);
}

TDirFilter& dir_filter()
{
	// Made at the first call and kept until the program ends, so the pointer given to the panel
	// stays good for as long as the panel lives.
	static TDirFilter filter;
	return filter;
}

}

// #pragma mark - Dialogs

int32 BatchJob::TellingDialogs::Ask(const std::string& question)
{
	return fShown->Ask(question);
}

// Counts the alert, tells it under the current archive's name, then passes it on to be shown.
// ListingDone and OperationDone compare the count with fAlertsBefore to learn whether an archive
// went wrong.
void BatchJob::TellingDialogs::Alert(AlertKind kind, const std::string& text)
{
	fAlerts++;
	std::string archive;
	{
		// Only the copy is made under the lock. Holding it while the alert is shown would block
		// NextArchive, which takes the same lock to set the name.
		std::lock_guard lock(fJob->fTellMutex);
		archive = fJob->fTelling;
	}
	fJob->Tell(archive, text);
	fShown->Alert(kind, text);
}

// #pragma mark - The job

BatchJob::BatchJob(const CommandLine& line, ArchiveDialogs* dialogs)
	: BLooper("batch"),
	  fLine(line),
	  fDialogs(this, dialogs),
	  fSettings(std::make_unique<Preference>(ZipWindow::kSettingsId))
{
	SeedDefaults(fSettings.get());
	fSettings->Load();
}

BatchJob::~BatchJob()
{
	// Set only when the job goes while an archive is under way; EndArchive clears the pointer
	// after retiring, so no handler is retired twice.
	if (fHandler != nullptr)
		MiArch::Retire(fHandler);
}

void BatchJob::Start()
{
	Run();
	PostMessage(kNextArchive);
}

void BatchJob::Tell(const std::string& archive, const std::string& reason)
{
	// With an archive the line reads "veskzip: a.zip: not a file"; without one the middle part is
	// left out.
	std::string line = "veskzip: " + (archive.empty() ? "" : archive + ": ") + reason;
	if (fSink) {
		fSink(line);
		return;
	}
	fprintf(stderr, "%s\n", line.c_str());
	fflush(stderr);
}

// Ends the archive as well as telling why, so callers must return straight after: fHandler is null
// by then.
void BatchJob::Fail(const std::string& reason)
{
	Tell(name_of(fArchive), reason);
	EndArchive(true);
}

// A retired handler's messages may still be queued when the next archive is under way. Comparing
// tokens keeps them from moving the wrong archive on. A message without the field leaves false.
bool BatchJob::FromCurrent(const BMessage& message) const
{
	int32 sender = -1;
	return fHandler != nullptr && message.FindInt32(ZipMiArch::kSenderField, &sender) == B_OK
		&& sender == fHandler->Token();
}

std::string BatchJob::FolderOfArchive() const
{
	return folder_of(fArchive);
}

void BatchJob::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kNextArchive:
			NextArchive();
			break;
		case kMsgListingDone:
			if (fPhase == kListing && FromCurrent(*message))
				ListingDone();
			break;
		case kMsgOperationDone:
			if (fPhase == kOperating && FromCurrent(*message))
				OperationDone(*message);
			break;
		case kMsgAbortOperation:
			if (FromCurrent(*message))
				Abandon(*message);
			break;
		// The folder panel: "Select", "Select Current Directory", or Cancel.
		case B_REFS_RECEIVED:
		case kMsgCurrentDirectory: {
			entry_ref folder;
			// Only a choice that is being waited for counts; a second one, when extraction has
			// already begun, is ignored.
			if (fPhase != kChoosing || message->FindRef("refs", &folder) != B_OK)
				break;
			if (fPanel != nullptr)
				fPanel->Hide();
			Extract(folder.Path());
			break;
		}
		case B_CANCEL:
			if (fPhase == kChoosing) {
				Tell(name_of(fArchive), "no folder was chosen to extract into");
				EndArchive(true);
			}
			break;
		default:
			// The rows and the notices of the listing are the window's business.
			break;
	}
}

void BatchJob::NextArchive()
{
	// Reached once more after the last archive, which is when the application is asked to quit.
	if (fNext >= fLine.paths.size()) {
		be_app_messenger.SendMessage(B_QUIT_REQUESTED);
		return;
	}
	bool adding = fLine.mode == CommandLine::kAddTo;
	fArchive = absolute_path(adding ? fLine.archive : fLine.paths[fNext]);
	// An add takes all its paths in one go, so fNext jumps to the end: with three files it goes
	// from 0 to 3, where extraction goes 1, 2, 3.
	fNext = adding ? fLine.paths.size() : fNext + 1;
	{
		std::lock_guard lock(fTellMutex);
		fTelling = name_of(fArchive);
	}
	struct stat st;
	bool exists = stat(fArchive.c_str(), &st) == 0;
	int error = exists ? 0 : errno;
	// Only an add may name an archive that isn't there, and only for ENOENT. Other errors, such as
	// a folder that may not be searched, don't show that it is missing.
	if (!exists && (!adding || error != ENOENT)) {
		Fail(strerror(error));
		return;
	}
	if (exists && !S_ISREG(st.st_mode)) {
		Fail("not a file");
		return;
	}
	fHandler = new ZipMiArch(this, &fDialogs);
	// Mind the case: setJunkPath takes kPrefJunkPath, while SetJunkPath below takes
	// kPrefJunkPathComp.
	fHandler->setJunkPath(fSettings->GetBool(kPrefJunkPath, false));
	fHandler->setJunkFile(fSettings->GetBool(kPrefJunkFile, false));
	fHandler->setOpenFolder(fSettings->GetBool(kPrefOpenFolder, false));
	fHandler->SetJunkPath(fSettings->GetBool(kPrefJunkPathComp, false));
	fHandler->SetMakeOld(fSettings->GetBool(kPrefMakeOld, true));
	fHandler->SetDelFiles(fSettings->GetBool(kPrefDelFiles, false));
	fHandler->SetAddDirs(fSettings->GetBool(kPrefAddDirs, false));
	fHandler->SetFreshen(fSettings->GetBool(kPrefFreshen, false));
	fHandler->SetStoreFullPaths(fSettings->GetBool(kPrefStoreFullPaths, false));
	fHandler->SetFilePath(fArchive.c_str());
	// The count runs on over the whole job, so its value here is what this archive's alerts are
	// measured against.
	fAlertsBefore = fDialogs.Alerts();
	if (!exists) {
		// zip would add ".zip" to a name without one and write another file than named.
		if (name_of(fArchive).find('.') == std::string::npos) {
			Fail("a new archive's name needs an extension, such as .zip");
			return;
		}
		// There is nothing to list in a new archive, so the listing phase is skipped.
		fHandler->createMiArch(BString(fArchive.c_str()));
		Add();
		return;
	}
	fPhase = kListing;
	fHandler->GoOpen();
}

void BatchJob::ListingDone()
{
	// An alert during the listing doesn't stop an add, but OperationDone still counts it, as
	// fAlertsBefore is unchanged.
	if (fLine.mode == CommandLine::kAddTo) {
		Add();
		return;
	}
	// Both conditions matter. With an alert but some names, what was listed is still extracted;
	// with neither, the archive is simply empty and Extract ends it as a success.
	if (fDialogs.Alerts() > fAlertsBefore && fHandler->EntryNames().Names().empty()) {
		// The alert told what was wrong.
		EndArchive(true);
		return;
	}
	switch (fLine.mode) {
		case CommandLine::kExtractHere: {
			// For /home/ann/x.zip holding only photos/..., the target stays /home/ann; with a
			// loose file it becomes /home/ann/x.
			std::string top = extract_here::SingleTopFolder(fHandler->EntryNames().Names());
			std::string folder = FolderOfArchive();
			if (top.empty()) {
				std::string error;
				folder = extract_here::MakeFolderFor(folder, name_of(fArchive), &error);
				if (folder.empty()) {
					Fail(error);
					return;
				}
			}
			Extract(folder);
			break;
		}
		case CommandLine::kExtractTo: {
			std::string folder = absolute_path(fLine.folder);
			// Makes the last level only, so a missing parent is an error. EEXIST is also what a
			// plain file of that name gives, hence the stat below, which accepts a link to a
			// folder.
			if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
				Fail("cannot make the folder " + folder + ": " + strerror(errno));
				return;
			}
			struct stat st;
			if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
				Fail(folder + " is not a folder");
				return;
			}
			Extract(folder);
			break;
		}
		default:
			ChooseFolder();
			break;
	}
}

void BatchJob::ChooseFolder()
{
	fPhase = kChoosing;
	// The panel is made at the first question and only hidden after a choice, so later archives
	// use it again.
	if (fPanel == nullptr)
		fPanel = std::make_unique<MiFilePanel>(this, false, &dir_filter(), nullptr);
	entry_ref start;
	// Starts in the archive's folder if that is preferred, else in the saved folder, else in the
	// default one.
	if (fSettings->GetBool(kPrefUseSameFolder, true)) {
		get_ref_for_path(FolderOfArchive().c_str(), &start);
	} else if (fSettings->FindRef(kPrefExtrDir, &start) != B_OK) {
		start = DefaultExtrDir();
	}
	fPanel->SetPanelDirectory(&start);
	fPanel->Show();
}

void BatchJob::Extract(const std::string& folder)
{
	// Every entry is handed to the engine by name, so an empty list means there is no work and the
	// archive ends without a failure.
	std::vector<std::string> names = fHandler->EntryNames().Names();
	if (names.empty()) {
		EndArchive(false);
		return;
	}
	fHandler->SetDirectorio(folder.c_str());
	for (const std::string& name : names) {
		BString entry(name.c_str());
		fHandler->AddItemLista(&entry);
	}
	fPhase = kOperating;
	fHandler->GoUnarchFile();
}

void BatchJob::Add()
{
	BMessage refs(B_REFS_RECEIVED);
	bool missing = false;
	for (const std::string& given : fLine.paths) {
		std::string path = absolute_path(given);
		struct stat st;
		entry_ref ref;
		// lstat looks at a link itself, so a link that leads nowhere can still be added.
		if (lstat(path.c_str(), &st) != 0) {
			Tell(given, strerror(errno));
			missing = true;
			continue;
		}
		if (get_ref_for_path(path.c_str(), &ref) != B_OK) {
			Tell(given, "cannot be read");
			missing = true;
			continue;
		}
		refs.AddRef("refs", &ref);
	}
	// Counts once however many paths are missing, and the others are still added. The exit status
	// only asks whether the count is above 0.
	if (missing)
		fFailures++;
	// Parse refuses an add without paths, so nothing is left here only when each path was missing.
	// That is already counted, hence false.
	if (!refs.HasRef("refs")) {
		EndArchive(false);
		return;
	}
	for (const ChosenFolder& chosen : chosen_files(refs))
		fHandler->AddItemsFrom(chosen.folder, chosen.names);
	fPhase = kOperating;
	fHandler->GoAddFile();
}

void BatchJob::OperationDone(const BMessage& message)
{
	// A message without an outcome is taken as done.
	int32 outcome = message.GetInt32(kOutcomeField, kOutcomeDone);
	if (outcome == kOutcomeStopped)
		Tell(name_of(fArchive), message.GetInt32(kOperationField, 0) == kOperationAdd
			? "the add was cancelled" : "the extraction was cancelled");
	// An operation that finished still fails if an alert came at any time since the archive was
	// opened: 2 alerts before and 3 now make a failure.
	EndArchive(outcome != kOutcomeDone || fDialogs.Alerts() > fAlertsBefore);
}

void BatchJob::Abandon(const BMessage& message)
{
	// As the main window does: the engine's threads of the run are ended and waited for.
	thread_id operation = -1, child = -1;
	message.FindInt32(kThreadIdField, 0, &operation);
	message.FindInt32(kThreadIdField, 1, &child);
	// Both threads are ended and waited for before EndArchive retires the handler, so neither is
	// still running by then.
	kill_thread(child);
	kill_thread(operation);
	wait_for_thread(child, nullptr);
	wait_for_thread(operation, nullptr);
	be_app_messenger.SendMessage(kMsgCloseProgress);
	EndArchive(true);
}

void BatchJob::EndArchive(bool failed)
{
	if (failed)
		fFailures++;
	// Null when the archive failed before its handler was made.
	if (fHandler != nullptr) {
		MiArch::Retire(fHandler);
		fHandler = nullptr;
	}
	fPhase = kIdle;
	// Posted rather than called, so the current step returns before the next archive starts and a
	// long list doesn't nest calls.
	PostMessage(kNextArchive);
}
