// Changing the archive: adding files and deleting entries, each followed by a new listing.

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

#include "archive/SafeNames.h"
#include "archive/ZipMiArch.h"
#include "archive/ZipPrograms.h"
#include "archive/ProgressText.h"
#include "kit/storage/FindDirectory.h"
#include "kit/storage/Path.h"
#include "runner/MessageCodes.h"

namespace {

std::string LastComponent(const std::string& name)
{
	BString last(name.c_str());
	StrList::DameNombreSinPath(&last);
	return last.String();
}

}

int32 ZipMiArch::addFile()
{
	// Whole paths given by name join those of "Store full paths".
	for (int32 i = 0; i < pendingList.CountItems(); i++)
		fPendingAdds[""].insert(pendingList.StringAt(i)->String());
	pendingList.LimpiaLista();
	std::map<std::string, std::set<std::string>> pending;
	pending.swap(fPendingAdds);
	int32 n = 0;
	for (const auto& [folder, names] : pending)
		n += int32(names.size());
	std::vector<AddedFile> addList;
	BeginProgress(n, kProgressTypeAdding, kOperationAdd);
	bool yesToAll = false, noToAll = false;
	for (const auto& [folder, names] : pending) {
		for (const std::string& name : names) {
			// p is what the user chose, e the name it is stored under.
			std::string p = folder.empty() ? name : (folder == "/" ? "" : folder) + "/" + name;
			std::string e = folder.empty() ? name.substr(name[0] == '/' ? 1 : 0) : name;
			if (junkDirsFlag)
				e = LastComponent(e);
			if (overwriteAll)
				yesToAll = true;
			if (!entryNames.HasItem(e)) {
				addList.push_back({folder, name});
				entryNames.Inserta(e);
				continue;
			}
			int32 answer;
			if (yesToAll) {
				answer = kAnswerYesToAll;
			} else if (noToAll) {
				answer = kAnswerNoToAll;
			} else {
				answer = Dialogs()->AskOver(fTarget, p + " already exists in zip file"
					+ ". Do you want to overwrite it? ");
			}
			switch (answer) {
				case kAnswerYes:
				case kAnswerYesToAll:
					// The later file of the same name replaces the earlier one.
					if (junkDirsFlag) {
						auto same = std::find_if(addList.begin(), addList.end(),
							[&e](const AddedFile& file) { return LastComponent(file.name) == e; });
						if (same != addList.end())
							addList.erase(same);
					}
					addList.push_back({folder, name});
					if (answer == kAnswerYesToAll)
						yesToAll = true, noToAll = false;
					break;
				case kAnswerNo:
				case kAnswerNoToAll: {
					BMessage skipped(kMsgProgressStep);
					skipped.AddString(kProgressNameField, (p + " (skipped) ").c_str());
					PostToApp(&skipped);
					if (answer == kAnswerNoToAll)
						noToAll = true, yesToAll = false;
					break;
				}
				default:
					PostToApp(kMsgCloseProgress);
					TellOutcome(kOperationAdd, 0, true);
					return 0;
			}
		}
	}
	if (!addList.empty())
		AgnadeDeLista(addList);
	FinishChange();
	TellOutcome(kOperationAdd, fStepsDone);
	return 1;
}

void ZipMiArch::AgnadeDeLista(const std::vector<AddedFile>& files)
{
	const ZipPrograms& programs = Programs();
	if (files.empty() || ProgramMissing(programs.zip, "zip", "VESKZIP_ZIP"))
		return;
	// zip runs in each folder the files were chosen from, and finds the archive from there.
	std::string archive = AbsoluteArchivePath();
	std::map<std::string, std::vector<std::string>> byFolder;
	for (const AddedFile& file : files)
		byFolder[file.folder].push_back(file.name);
	AddOptions options;
	options.junkDirs = junkDirsFlag;
	options.makeOld = makeOldFlag;
	options.deleteFiles = delFilesFlag;
	options.noDirEntries = addDirsFlag;
	options.level = compressionLevel;
	options.encrypt = fEncrypt;
	// Asked once the paths are known, and forgotten once zip has it: Cancel adds nothing.
	if (fEncrypt && !AskEncryptPassword())
		return;
	std::vector<Command> commands;
	for (const auto& [folder, names] : byFolder)
		for (const std::vector<std::string>& run : SplitIntoRuns(names, Budget()))
			commands.push_back({AddCommand(options, archive, run), folder});
	fZipRun = true;
	fRunFolder.clear();
	fUseTerminal = fEncrypt;
	RunAll(programs.zip, "zip", commands, kMsgAddOutput, kMsgAddError);
	fUseTerminal = false;
	fEncryptPassword.Wipe();
}

void ZipMiArch::HandleAddLine(const std::string& line)
{
	if (std::optional<std::string> text = AddProgressText(line)) {
		fStepsDone++;
		BMessage step(kMsgProgressStep);
		step.AddString(kProgressNameField, text->c_str());
		PostToApp(&step);
		return;
	}
	// zip 3.0 prints its errors, this one included, on standard output.
	if (line.find("zip error") != std::string::npos
		|| line.find("zip warning") != std::string::npos
		|| line.find("zip I/O error") != std::string::npos)
		fErrorLines.Add(line);
	HandleAddError(line);
}

void ZipMiArch::HandleAddError(const std::string& text)
{
	if (!IsDuplicateNamesText(text))
		return;
	bool expected = false;
	if (!fRunExplained.compare_exchange_strong(expected, true))
		return;
	std::string shown = text.substr(text.find(kZipDuplicateNames) + 11);
	while (!shown.empty() && shown.back() == '\n')
		shown.pop_back();
	Dialogs()->Alert(ArchiveDialogs::kWarningAlert, shown);
}

int32 ZipMiArch::deleteFile()
{
	RefuseNameClashes(true);
	// Unshown entries must not go with a folder's pattern: its shown entries go by name.
	if (!fListingComplete)
		ExpandPendingFolders();
	int32 n = pendingList.CountItems();
	int64 before = fListedRows;
	BeginProgress(n, kProgressTypeExtracting, kOperationDelete);
	for (int32 i = 0; i < pendingList.CountItems(); i++)
		entryNames.Borra(*pendingList.StringAt(i));
	DeleteDeLista();
	pendingList.LimpiaLista();
	FinishChange();
	// What the new listing lacks is what zip removed, whatever each name stood for.
	TellOutcome(kOperationDelete, std::max<int64>(before - fListedRows, 0));
	return 1;
}

namespace {

// An empty folder of our own for zip to run in: zip tests each name against the files of
// its working folder, and a folder there of the entry's name changes what the name selects.
std::string MakeEmptyFolder()
{
	BPath temp;
	if (find_directory(B_COMMON_TEMP_DIRECTORY, &temp, true) != B_OK)
		return "";
	std::string pattern = std::string(temp.Path()) + "/zipdel-XXXXXX";
	if (mkdtemp(pattern.data()) == nullptr)
		return "";
	return pattern;
}

}

void ZipMiArch::DeleteDeLista()
{
	const ZipPrograms& programs = Programs();
	if (ProgramMissing(programs.zip, "zip", "VESKZIP_ZIP"))
		return;
	std::vector<std::string> patterns;
	std::string wholeFolder;  // the last folder that goes with all in it, "" for none
	for (int32 i = 0; i < pendingList.CountItems(); i++) {
		std::string name = pendingList.StringAt(i)->String();
		// The names below a folder come right after it: its pattern takes them too.
		if (!wholeFolder.empty() && name.compare(0, wholeFolder.size(), wholeFolder) == 0)
			continue;
		bool whole = fListingComplete && name.back() == '/';
		wholeFolder = whole ? name : "";
		for (std::string& pattern : ZipDeletePatterns(ZipName(name),
				[this](const std::string& entry) { return entryNames.HasItem(entry); }))
			patterns.push_back(whole ? pattern + "*" : std::move(pattern));
	}
	// No name, nothing to delete: zip would only fail with "Nothing to do!".
	if (patterns.empty())
		return;
	std::string folder = MakeEmptyFolder();
	// Removed also when the operation is ended during the run.
	struct RemoveFolder {
		const std::string& path;
		~RemoveFolder()
		{
			if (!path.empty())
				rmdir(path.c_str());
		}
	} removeFolder{folder};
	std::vector<Command> commands;
	for (const std::vector<std::string>& run : SplitIntoRuns(patterns, Budget()))
		commands.push_back({DeleteCommand(archiveString, run), folder});
	fZipRun = true;
	fRunFolder.clear();
	fDeleting = true;
	RunAll(programs.zip, "zip", commands, kMsgExtractError, kMsgExtractError);
	fDeleting = false;
}

std::string ZipMiArch::AbsoluteArchivePath() const
{
	std::string archive = archiveString;
	if (!archive.empty() && archive[0] != '/') {
		BPath absolute(archive.c_str(), nullptr, false);
		if (absolute.Path() != nullptr)
			archive = absolute.Path();
	}
	return archive;
}
