// Extracting: the whole archive, a list of entries, and the questions before replacing.

#include <algorithm>
#include <sys/stat.h>

#include "archive/SafeNames.h"
#include "archive/ZipMiArch.h"
#include "archive/ZipPrograms.h"
#include "archive/ProgressText.h"
#include "kit/app/Roster.h"
#include "kit/storage/EntryRef.h"
#include "runner/MessageCodes.h"

int32 ZipMiArch::extractTo()
{
	// Only files print a progress line; directories are "creating:" lines.
	BeginProgress(fileCount, kProgressTypeExtracting);
	const ZipPrograms& programs = ZipPrograms::Get();
	if (!ProgramMissing(programs.unzip, "unzip", "VESKZIP_UNZIP")) {
		fZipRun = false;
		RunAll(programs.unzip, "unzip",
			{ExtractAllCommand(archiveString, lowercaseFlag, DestinationPath())},
			kMsgExtractOutput, kMsgExtractError);
	}
	PostToApp(kMsgCloseProgress);
	return 1;
}

void ZipMiArch::ExtraeDeLista(StrList* names)
{
	std::vector<std::string> wanted;
	for (int32 i = 0; i < names->CountItems(); i++)
		wanted.push_back(names->StringAt(i)->String());
	names->LimpiaLista();
	const ZipPrograms& programs = ZipPrograms::Get();
	if (wanted.empty() || ProgramMissing(programs.unzip, "unzip", "VESKZIP_UNZIP"))
		return;

	// unzip matches every name against every entry, and one command line holds about
	// 2 MiB: name every entry and it is the whole archive; name most and it is the rest left
	// out; else the names go over as many runs as their size needs.
	std::vector<std::string> all;
	all.reserve(size_t(entryNames.CountItems()));
	for (int32 i = 0; i < entryNames.CountItems(); i++)
		all.push_back(entryNames.StringAt(i)->String());
	std::vector<std::string> unknown, excluded;
	std::set_difference(wanted.begin(), wanted.end(), all.begin(), all.end(),
		std::back_inserter(unknown));
	std::set_difference(all.begin(), all.end(), wanted.begin(), wanted.end(),
		std::back_inserter(excluded));
	size_t budget = Budget();
	auto cost = [](const std::string& name) { return ArgumentCost(UnzipEntryPattern(name)); };
	size_t excludedCost = 0;
	for (const std::string& name : excluded)
		excludedCost += cost(name);

	std::vector<Arguments> commands;
	std::string dest = DestinationPath();
	if (unknown.empty() && excluded.empty()) {
		commands.push_back(ExtractNamesCommand(archiveString, junkPathFlag, {}, dest));
	} else if (unknown.empty() && excluded.size() < wanted.size() && excludedCost <= budget) {
		commands.push_back(ExtractAllButCommand(archiveString, junkPathFlag, excluded, dest));
	} else {
		// Whole folders go as one pattern each: fewer names to match against every entry.
		std::vector<std::string> patterns;
		if (unknown.empty())
			patterns = UnzipSelection(wanted, all);
		else
			for (const std::string& name : wanted)
				patterns.push_back(UnzipEntryPattern(name));
		for (const std::vector<std::string>& run : SplitIntoRuns(patterns, budget))
			commands.push_back(ExtractPatternsCommand(archiveString, junkPathFlag, run, dest));
	}
	fZipRun = false;
	RunAll(programs.unzip, "unzip", commands, kMsgExtractOutput, kMsgExtractError);
}

namespace {

bool ExistsIn(const std::string& folder, std::string name)
{
	while (name.size() > 1 && name.back() == '/')
		name.pop_back();
	struct stat st;
	return lstat((folder + "/" + name).c_str(), &st) == 0;
}

}

int32 ZipMiArch::unarchFile()
{
	int32 files = 0;
	for (int32 i = 0; i < pendingList.CountItems(); i++)
		if (!pendingList.StringAt(i)->EndsWith("/"))
			files++;
	BeginProgress(files, kProgressTypeExtracting);
	StrList extractList, scheduled;
	bool yesToAll = false, noToAll = false;
	std::string dest = DestinationPath();
	for (int32 i = 0; i < pendingList.CountItems(); i++) {
		const BString* entry = pendingList.StringAt(i);
		BString t(*entry);
		if (junkPathFlag)
			StrList::DameNombreSinPath(&t);
		bool clashOnDisk = ExistsIn(dest, t.String());
		bool clashInRun = scheduled.HasItem(&t);
		if ((!clashOnDisk && !clashInRun) || yesToAll) {
			extractList.Inserta(entry);
			scheduled.Inserta(&t);
			continue;
		}
		if (noToAll)
			continue;
		std::string question;
		if (clashInRun) {
			question = std::string("You are going to extract another entry with the name :")
				+ t.String() + ".Do you want to replace it?";
		} else {
			question = std::string(t.EndsWith("/") ? "The directory " : "The file ")
				+ t.String() + " already exists. Do you want to replace it?";
		}
		PostToApp(kMsgStopAnimation);
		int32 answer = Dialogs()->Ask(question);
		switch (answer) {
			case kAnswerYes:
			case kAnswerYesToAll:
				if (clashInRun)
					extractList.BorraEspecial(&t);
				else
					scheduled.Inserta(&t);
				extractList.Inserta(entry);
				if (answer == kAnswerYesToAll)
					yesToAll = true;
				break;
			case kAnswerNo:
				break;
			case kAnswerNoToAll:
				noToAll = true;
				break;
			default:
				pendingList.LimpiaLista();
				PostToApp(kMsgCloseProgress);
				return 0;
		}
		PostToApp(kMsgPlayAnimation);
		// The progress window counts files only, as unzip prints lines for files only.
		if (answer > kAnswerYesToAll && !t.EndsWith("/")) {
			BMessage skipped(kMsgProgressStep);
			skipped.AddString(kProgressNameField, t.String());
			PostToApp(&skipped);
		}
	}
	if (!extractList.IsEmpty())
		ExtraeDeLista(&extractList);
	pendingList.LimpiaLista();
	PostToApp(kMsgCloseProgress);
	OpenFolder();
	return 1;
}

void ZipMiArch::OpenFolder()
{
	if (!openFolderFlag || destPath.empty())
		return;
	struct stat st;
	if (stat(destPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
		return;
	entry_ref ref;
	if (get_ref_for_path(destPath.c_str(), &ref) != B_OK)
		return;
	BMessage refs(B_REFS_RECEIVED);
	refs.AddRef("refs", &ref);
	be_roster->Launch(B_FILE_MANAGER_SIGNATURE, &refs);
}

void ZipMiArch::HandleExtractLine(const std::string& line)
{
	if (std::optional<std::string> text = ExtractProgressText(line)) {
		BMessage step(kMsgProgressStep);
		step.AddString(kProgressNameField, text->c_str());
		PostToApp(&step);
		return;
	}
	if (line.find("error") != std::string::npos || line.find("caution") != std::string::npos
		|| line.find("warning") != std::string::npos)
		fErrorLines.Add(line);
}

void ZipMiArch::HandleExtractError(const std::string& text)
{
	// Deleting gives zip's two streams this code too; zip's lines that matter name errors.
	bool complete = !text.empty() && text.back() == '\n';
	if (!fZipRun)
		fErrorLines.AddErrorSoFar(text);
	else if (complete && (text.find("error") != std::string::npos
		|| text.find("warning") != std::string::npos))
		fErrorLines.Add(text);
	if (IsDiskFullText(text) && !alertShown) {
		PostToApp(kMsgStopAnimation);
		Abort(ArchiveDialogs::kWarningAlert, "Write error. Disk full?", false);
	}
}
