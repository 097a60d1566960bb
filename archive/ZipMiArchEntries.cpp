// Entries in hand: one entry extracted for the desktop's application, and its changed bytes
// put back under its own name.

#include "archive/EntryNames.h"
#include "archive/SafeNames.h"
#include "archive/ZipMiArch.h"
#include "kit/storage/PrivateFolder.h"
#include "runner/MessageCodes.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void ZipMiArch::EntryFailed(const std::string& text)
{
	BMessage failed(kMsgEntryFailed);
	failed.AddInt32(kCookieField, fEntryRequest.cookie);
	failed.AddString(kNameField, fEntryRequest.name.c_str());
	failed.AddString(kTextField, text.c_str());
	SendToTarget(&failed);
}

int32 ZipMiArch::openEntry()
{
	const std::string name = fEntryRequest.name;
	const std::string shown = VisibleName(name);
	const ZipPrograms& programs = Programs();
	if (ProgramMissing(programs.unzip, "unzip", "VESKZIP_UNZIP")) {
		EntryFailed("");
		return 0;
	}
	kit::PrivateFolder folder;
	if (kit::PrivateFolder::Open(fEntryRequest.path.c_str(), &folder) != B_OK) {
		EntryFailed("The folder to open " + shown + " in could not be used.");
		return 0;
	}
	// Without its folders: the file keeps its name, and no part of the name can lead
	// anywhere but into the folder, which is empty and the program's own.
	fZipRun = false;
	fRunFolder = folder.Path();
	fRunOptions = {true, false};
	BeginReadingLocked();
	RunOutcome outcome;
	// Asked again, until Cancel, after three wrong passwords or rubbish from a wrong one.
	do {
		fEntryNotes.clear();
		fNoteKept.clear();
		outcome = Run(programs.unzip, ExtractNamesCommand(archiveString, {true, false}, {name},
			folder.Path()), kMsgOpenOutput, kMsgExtractError);
	} while (fUseTerminal && AskAgainForOpened(name));
	EndReadingLocked();
	// The password's question was cancelled: nothing to open, and nothing to tell.
	if (!TakeCancelledAt().empty()) {
		EntryFailed("");
		return 0;
	}
	for (const std::string& path : UnzipDiskPaths(name, true, false)) {
		int fd = folder.OpenInside(path, O_RDONLY | O_NONBLOCK);
		struct stat st;
		bool regular = fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
		if (fd >= 0)
			close(fd);
		if (regular) {
			BMessage ready(kMsgEntryReady);
			ready.AddInt32(kCookieField, fEntryRequest.cookie);
			ready.AddString(kNameField, name.c_str());
			ready.AddString(kPathField, (folder.Path() + "/" + path).c_str());
			SendToTarget(&ready);
			return 1;
		}
		struct stat there;
		if (folder.Folder().Look(path, &there) == B_OK) {
			EntryFailed(shown + " is not a plain file (it is a link or a folder), so it is not "
				"opened.");
			return 0;
		}
	}
	std::string text = "unzip did not write " + shown + ", so it is not opened.";
	if (!outcome.started)
		text = "The program \"unzip\" could not be started, so " + shown + " is not opened.";
	else if (std::string lines = fErrorLines.Text(); !lines.empty())
		text += "\n\n" + lines;
	EntryFailed(text);
	return 0;
}

bool ZipMiArch::AskAgainForOpened(const std::string& name)
{
	// One entry is written: whatever unzip found damaged is of it.
	std::vector<std::string> written = UnzipDiskPaths(UnzipName(name), true, false);
	for (size_t i = 0; i < fEntryNotes.size() && !written.empty(); i++) {
		std::optional<std::string> words = DataFailureWords(fEntryNotes[i]);
		if (words) {
			RubbishOfWrongPassword(written.front(), *words, fNoteKept[i]);
			break;
		}
	}
	std::lock_guard lock(fPasswordMutex);
	bool again = !fRetry.empty() && !fPasswordCancelled;
	fRetry.clear();
	return again;
}

int32 ZipMiArch::updateEntry()
{
	const std::string name = fEntryRequest.name;
	const std::string shown = VisibleName(name);
	const ZipPrograms& programs = Programs();
	fFailed = false;
	if (ProgramMissing(programs.zip, "zip", "VESKZIP_ZIP"))
		return 0;
	// zip stores a file under the path it is given, less what it drops: a name it would
	// store otherwise cannot be put back as itself.
	if (!IsPlainEntryName(name) || name.back() == '/') {
		Dialogs()->Alert(ArchiveDialogs::kWarningAlert, "The changed " + shown + " cannot be "
			"put back in the archive: zip would store it under another name.");
		return 0;
	}
	kit::PrivateFolder scratch;
	status_t status = kit::make_use_folder(kHandedFilesPrefix, "update", &scratch);
	size_t slash = name.rfind('/');
	if (status == B_OK && slash != std::string::npos)
		status = scratch.MakeFolders(name.substr(0, slash));
	if (status == B_OK)
		status = scratch.CopyInto(name, fEntryRequest.path.c_str());
	if (status != B_OK) {
		scratch.Remove();
		Dialogs()->Alert(ArchiveDialogs::kWarningAlert, "The changed " + shown + " could not be "
			"read to put it back in the archive: " + std::string(strerror_status(status)) + ".");
		return 0;
	}
	// Removed also when the operation is ended during the run.
	struct RemoveScratch {
		kit::PrivateFolder& folder;
		~RemoveScratch() { folder.Remove(); }
	} removeScratch{scratch};
	BeginProgress(1, kProgressTypeAdding, kOperationUpdate);
	std::string archive = AbsoluteArchivePath();
	AddOptions options;
	options.junkDirs = false;
	options.makeOld = makeOldFlag;
	options.deleteFiles = false;
	options.noDirEntries = true;
	options.level = compressionLevel;
	// An encrypted entry goes back encrypted, with the password the user gives for it.
	options.encrypt = std::binary_search(fLockedNames.begin(), fLockedNames.end(), name);
	if (options.encrypt && !AskEncryptPassword()) {
		PostToApp(kMsgCloseProgress);
		return 0;
	}
	fStepsDone = 0;
	fZipRun = true;
	fRunFolder.clear();
	fUseTerminal = options.encrypt;
	RunAll(programs.zip, "zip", {{AddCommand(options, archive, {name}), scratch.Path()}},
		kMsgAddOutput, kMsgAddError);
	fUseTerminal = false;
	fEncryptPassword.Wipe();
	FinishChange();
	TellOutcome(kOperationUpdate, fFailed ? 0 : 1);
	return 1;
}

int32 ZipMiArch::extractInto()
{
	// What the folders' rows stand for, as an extraction of them takes.
	pendingList.LimpiaLista();
	for (const std::string& name : fDragNames) {
		BString entry(name.c_str());
		pendingList.Inserta(&entry);
	}
	fDragNames.clear();
	ExpandPendingFolders();
	std::vector<std::string> wanted;
	int32 files = 0;
	for (int32 i = 0; i < pendingList.CountItems(); i++) {
		wanted.push_back(pendingList.StringAt(i)->String());
		if (wanted.back().back() != '/')
			files++;
	}
	pendingList.LimpiaLista();
	fFailed = false;
	BeginProgress(files, kProgressTypeExtracting, kOperationExtract);
	SetDirectorio(fEntryRequest.path.c_str());
	if (!wanted.empty())
		ExtractEntries(wanted, {false, false});
	PostToApp(kMsgCloseProgress);
	BMessage ready(kMsgDragFilesReady);
	ready.AddInt32(kCookieField, fEntryRequest.cookie);
	SendToTarget(&ready);
	return 1;
}
