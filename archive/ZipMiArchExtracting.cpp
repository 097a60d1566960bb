// Extracting: the whole archive, a list of entries, and the questions before replacing.

#include <algorithm>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unordered_set>

#include "archive/DestinationGuard.h"
#include "archive/EntryNames.h"
#include "archive/SafeNames.h"
#include "archive/StagingFolder.h"
#include "archive/ZipMiArch.h"
#include "archive/ProgressText.h"
#include "kit/app/Roster.h"
#include "kit/storage/EntryRef.h"
#include "runner/MessageCodes.h"

int32 ZipMiArch::extractTo()
{
	// Only files print a progress line; directories are "creating:" lines.
	BeginProgress(fileCount, kProgressTypeExtracting, kOperationExtract);
	std::vector<std::string> all = entryNames.Names();
	ExtractEntries(all, {false, lowercaseFlag});
	PostToApp(kMsgCloseProgress);
	TellOutcome(kOperationExtract, fStepsDone);
	return 1;
}

void ZipMiArch::ExtraeDeLista(StrList* names)
{
	std::vector<std::string> wanted;
	for (int32 i = 0; i < names->CountItems(); i++)
		wanted.push_back(names->StringAt(i)->String());
	names->LimpiaLista();
	if (!wanted.empty())
		ExtractEntries(wanted, {junkPathFlag, false});
}

namespace {

// What extracting costs, in seconds, as measured with unzip 6.0 on a 100,000-entry archive
// of small files: unzip tries each name against each entry (4.7 to 8.7 ns a time, as the
// machine is idle or busy), and an entry written costs about twice one removed. Whole
// folders are moved at once, so moving costs little.
constexpr double kMatchSeconds = 8e-9;    // one entry against one name
constexpr double kEntrySeconds = 40e-6;   // one entry written
constexpr double kByteSeconds = 2e-9;     // one byte written
constexpr double kRemoveSeconds = 20e-6;  // one staged entry removed
constexpr double kMoveSeconds = 5e-6;     // one staged entry put in place and counted

uint64 FreeBytes(const std::string& folder)
{
	struct statvfs st;
	if (statvfs(folder.c_str(), &st) != 0)
		return 0;
	return uint64(st.f_bavail) * st.f_frsize;
}

}

void ZipMiArch::ExtractEntries(std::vector<std::string> wanted, ExtractOptions options)
{
	const ZipPrograms& programs = Programs();
	if (ProgramMissing(programs.unzip, "unzip", "VESKZIP_UNZIP"))
		return;
	std::sort(wanted.begin(), wanted.end());
	wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
	std::vector<std::string> all = entryNames.Names();
	// Patterns stand for what the user saw only when every entry was seen and chosen from.
	bool known = fListingComplete && std::includes(all.begin(), all.end(), wanted.begin(),
		wanted.end());
	fZipRun = false;
	fLeftOut.clear();
	fBlocked.clear();
	fDamaged.clear();
	fFirstFailure = true;
	// An archive with encrypted entries is read with a terminal on which unzip asks for
	// their passwords.
	fUseTerminal = !fLockedNames.empty();
	{
		std::lock_guard lock(fPasswordMutex);
		fPasswordCancelled = false;
		fSkipped.clear();
		fRetry.clear();
	}
	if (known && wanted.size() == all.size()) {
		ExtractAll(all, options);
	} else if (known && ChooseStaging(wanted, all, options)) {
		ExtractStaged(wanted, all);
	} else {
		ExtractByNames(wanted, known ? all : std::vector<std::string>(), options);
	}
	// unzip gives up on an entry after three wrong passwords; the user has not, until Cancel.
	for (;;) {
		std::vector<std::string> retry;
		{
			std::lock_guard lock(fPasswordMutex);
			retry.swap(fRetry);
		}
		if (retry.empty())
			break;
		ExtractByNames(retry, {}, options);
	}
	{
		std::lock_guard lock(fPasswordMutex);
		if (fFreshGiven) {
			fPasswords.push_back(std::move(fFresh));
			fFreshGiven = false;
		}
	}
	fUseTerminal = false;
	ReportLeftOut();
	ReportSkipped();
	ReportDamaged();
}

bool ZipMiArch::ChooseStaging(const std::vector<std::string>& wanted,
	const std::vector<std::string>& all, ExtractOptions options)
{
	if (fExtractionWay != kAutomaticWay)
		return fExtractionWay == kStagedWay && !options.junkPaths;
	// unzip would ask for the passwords of entries nobody chose.
	if (!fLockedNames.empty())
		return false;
	if (options.junkPaths || options.lowercase || !entryNames.SizesKnown())
		return false;
	double n = double(all.size()), k = double(wanted.size());
	uint64 allBytes = 0, wantedBytes = 0;
	size_t w = 0;
	entryNames.ForEach([&](std::string_view name, uint64 size) {
		allBytes += size;
		if (w < wanted.size() && wanted[w] == name) {
			wantedBytes += size;
			w++;
		}
	});
	double byNames = n * std::min(k, n - k) * kMatchSeconds + k * kEntrySeconds
		+ double(wantedBytes) * kByteSeconds;
	double staged = n * kEntrySeconds + double(allBytes) * kByteSeconds
		+ (n - k) * kRemoveSeconds + k * kMoveSeconds;
	if (staged >= byNames)
		return false;
	// The unwanted entries are written too: never where they could fill the disk.
	uint64 extra = allBytes - wantedBytes + uint64(n - k) * 4096 + (uint64(64) << 20);
	if (FreeBytes(DestinationPath()) < extra)
		return false;
	// Each wanted entry is found again under its own name.
	return std::all_of(all.begin(), all.end(), IsPlainEntryName);
}

void ZipMiArch::ExtractAll(const std::vector<std::string>& all, ExtractOptions options)
{
	// One run; the links are looked at as it starts.
	std::string dest = DestinationPath();
	DestinationGuard guard(dest);
	std::vector<std::string> outside = guard.Outside(all, options.junkPaths, options.lowercase);
	fLeftOut.insert(fLeftOut.end(), outside.begin(), outside.end());
	Arguments command;
	if (outside.empty()) {
		command = options.junkPaths ? ExtractNamesCommand(archiveString, options, {}, dest)
			: ExtractAllCommand(archiveString, options.lowercase, dest);
	} else {
		std::vector<std::string> patterns;
		for (const std::string& name : outside)
			patterns.push_back(UnzipEntryPattern(name));
		command = ExtractAllButCommand(archiveString, options, patterns, dest);
	}
	fRunFolder = dest;
	RunExtraction(command);
}

void ZipMiArch::ExtractByNames(const std::vector<std::string>& wanted,
	const std::vector<std::string>& all, ExtractOptions options)
{
	std::string dest = DestinationPath();
	size_t budget = Budget();
	// Most entries wanted: name the rest instead, in one run, if they fit.
	if (!all.empty()) {
		std::vector<std::string> excluded;
		std::set_difference(all.begin(), all.end(), wanted.begin(), wanted.end(),
			std::back_inserter(excluded));
		size_t cost = 0;
		for (const std::string& name : excluded)
			cost += ArgumentCost(UnzipEntryPattern(name));
		if (excluded.size() < wanted.size() && cost <= budget) {
			DestinationGuard guard(dest);
			std::vector<std::string> outside = guard.Outside(wanted, options.junkPaths,
				options.lowercase);
			fLeftOut.insert(fLeftOut.end(), outside.begin(), outside.end());
			excluded.insert(excluded.end(), outside.begin(), outside.end());
			std::vector<std::string> patterns;
			for (const std::string& name : excluded)
				patterns.push_back(UnzipEntryPattern(name));
			fRunFolder = dest;
			RunExtraction(ExtractAllButCommand(archiveString, options, patterns, dest));
			return;
		}
	}
	// Whole folders go as one pattern each: fewer names to match against every entry.
	std::vector<SelectionGroup> groups;
	if (!all.empty()) {
		groups = UnzipSelection(wanted, all);
	} else {
		for (size_t i = 0; i < wanted.size(); i++)
			groups.push_back({UnzipEntryPattern(wanted[i]), i, 1});
	}
	std::vector<std::string> patterns;
	for (const SelectionGroup& group : groups)
		patterns.push_back(group.pattern);
	size_t next = 0;
	for (const std::vector<std::string>& run : SplitIntoRuns(patterns, budget)) {
		// Links are looked at as each run starts: an earlier run may have made one.
		DestinationGuard guard(dest);
		std::vector<std::string> runPatterns;
		for (size_t i = 0; i < run.size(); i++, next++) {
			const SelectionGroup& group = groups[next];
			std::vector<std::string> names(wanted.begin() + long(group.first),
				wanted.begin() + long(group.first + group.count));
			std::vector<std::string> outside = guard.Outside(names, options.junkPaths,
				options.lowercase);
			if (outside.empty()) {
				runPatterns.push_back(group.pattern);
				continue;
			}
			fLeftOut.insert(fLeftOut.end(), outside.begin(), outside.end());
			for (const std::string& name : names)
				if (std::find(outside.begin(), outside.end(), name) == outside.end())
					runPatterns.push_back(UnzipEntryPattern(name));
		}
		if (runPatterns.empty())
			continue;
		fRunFolder = dest;
		RunExtraction(ExtractPatternsCommand(archiveString, options, runPatterns, dest));
	}
}

void ZipMiArch::ExtractStaged(const std::vector<std::string>& wanted,
	const std::vector<std::string>& all)
{
	std::string dest = DestinationPath();
	StagingFolder staging(dest);
	if (staging.Path().empty()) {
		ExtractByNames(wanted, all, {});
		return;
	}
	fRunFolder = staging.Path();
	// Quiet: a line for each entry costs unzip more than a third of its time. The progress
	// window counts the entries once they are in place instead.
	Arguments command = ExtractAllCommand(archiveString, false, staging.Path());
	command.insert(command.begin() + 1, "-q");
	RunExtraction(command);
	// Links are looked at as each entry is put in place.
	DestinationGuard guard(dest);
	StagingFolder::Moved moved = staging.MoveInto(guard, wanted, all);
	fLeftOut.insert(fLeftOut.end(), moved.outside.begin(), moved.outside.end());
	fBlocked.insert(fBlocked.end(), moved.blocked.begin(), moved.blocked.end());
	std::vector<std::string> missed = moved.outside;
	missed.insert(missed.end(), moved.blocked.begin(), moved.blocked.end());
	std::sort(missed.begin(), missed.end());
	for (const std::string& name : wanted) {
		if (name.back() == '/' || std::binary_search(missed.begin(), missed.end(), name))
			continue;
		BMessage step(kMsgProgressStep);
		step.AddString(kProgressNameField, ShortenedProgressName(dest + "/" + name).c_str());
		PostToApp(&step);
	}
}

void ZipMiArch::RunExtraction(const Arguments& command)
{
	fNotedEntries.clear();
	fEntryNotes.clear();
	fQuietDamaged.clear();
	RunOutcome outcome = Run(Programs().unzip, command, kMsgExtractOutput, kMsgExtractError);
	NoteDamaged();
	// unzip fails from 2 on; one warning for the first failure no text of its explained.
	if (fFirstFailure && (!outcome.started || (outcome.status >= 2 && !fRunExplained))) {
		fFirstFailure = false;
		ReportFailure("unzip", outcome, outcome.status);
	}
}

namespace {

std::string NameList(std::vector<std::string> names)
{
	std::sort(names.begin(), names.end());
	names.erase(std::unique(names.begin(), names.end()), names.end());
	constexpr size_t kShown = 10;
	std::string text;
	for (size_t i = 0; i < names.size() && i < kShown; i++)
		text += "\n" + VisibleName(names[i]);
	if (names.size() > kShown)
		text += "\n... and " + std::to_string(names.size() - kShown) + " more";
	return text;
}

}

namespace {

const char* const kBadCrc = "bad CRC ";

// unzip's words, without the blanks it lines them up with: "bad CRC 2852b9f2 (should be
// 7305d95a)".
std::string Tidied(const std::string& text)
{
	std::string out;
	for (char c : text) {
		if (c == '\n' || c == '\r')
			continue;
		if (c == ' ' && (out.empty() || out.back() == ' '))
			continue;
		out += c;
	}
	while (!out.empty() && out.back() == ' ')
		out.pop_back();
	return out;
}

}

void ZipMiArch::NoteDamaged()
{
	for (const std::string& damaged : fQuietDamaged)
		fDamaged.push_back(damaged);
	// Each note ended the line of one entry, in the same order; when that cannot be told,
	// the entries are named without unzip's words.
	bool paired = fNotedEntries.size() == fEntryNotes.size();
	bool anyBad = false;
	for (size_t i = 0; i < fEntryNotes.size(); i++) {
		size_t bad = fEntryNotes[i].find(kBadCrc);
		if (bad == std::string::npos)
			continue;
		anyBad = true;
		if (paired && i < fNotedEntries.size())
			fDamaged.push_back(VisibleName(fNotedEntries[i]) + ": "
				+ Tidied(fEntryNotes[i].substr(bad)));
	}
	if (anyBad && !paired)
		for (const std::string& entry : fNotedEntries)
			fDamaged.push_back(VisibleName(entry));
}

void ZipMiArch::ReportDamaged()
{
	if (fDamaged.empty())
		return;
	std::string text;
	if (fDamaged.size() == 1) {
		const std::string& only = fDamaged.front();
		size_t colon = only.rfind(": bad CRC ");
		std::string name = colon == std::string::npos ? only : only.substr(0, colon);
		text = "The extracted copy of \"" + name + "\" is damaged: it failed its check"
			+ (colon == std::string::npos ? std::string() : ", " + only.substr(colon + 2))
			+ ". It was kept in the destination folder.";
	} else {
		text = "The extracted copies of these entries are damaged: each failed its check. "
			"They were kept in the destination folder.";
		constexpr size_t kShown = 10;
		for (size_t i = 0; i < fDamaged.size() && i < kShown; i++)
			text += "\n" + fDamaged[i];
		if (fDamaged.size() > kShown)
			text += "\n... and " + std::to_string(fDamaged.size() - kShown) + " more";
	}
	fDamaged.clear();
	Dialogs()->Alert(ArchiveDialogs::kWarningAlert, text);
}

void ZipMiArch::ReportLeftOut()
{
	std::string text;
	if (!fLeftOut.empty())
		text = "These entries were not extracted: their place in the destination folder lies "
			"beyond a link that leads outside it." + NameList(fLeftOut);
	if (!fBlocked.empty())
		text += std::string(text.empty() ? "" : "\n\n") + "These entries were not extracted: "
			"something of another kind is in their place." + NameList(fBlocked);
	if (!text.empty())
		Dialogs()->Alert(ArchiveDialogs::kWarningAlert, text);
	fLeftOut.clear();
	fBlocked.clear();
}

void ZipMiArch::ReportSkipped()
{
	std::vector<Skipped> skipped;
	{
		std::lock_guard lock(fPasswordMutex);
		skipped.swap(fSkipped);
	}
	// One paragraph per reason, in the order the reasons first came.
	std::vector<std::string> reasons;
	for (const Skipped& entry : skipped)
		if (std::find(reasons.begin(), reasons.end(), entry.reason) == reasons.end())
			reasons.push_back(entry.reason);
	std::string text;
	for (const std::string& reason : reasons) {
		std::vector<std::string> names;
		for (const Skipped& entry : skipped)
			if (entry.reason == reason)
				names.push_back(entry.name);
		text += std::string(text.empty() ? "" : "\n\n") + "These entries were not extracted: "
			+ reason + "." + NameList(names);
	}
	if (text.empty())
		return;
	fFailed = true;
	Dialogs()->Alert(ArchiveDialogs::kWarningAlert, text);
}

namespace {

// Whether unzip would replace a file (or a link) in folder when it writes the file entry
// there. A folder it never replaces: it writes into one that is there.
bool ReplacesIn(const std::string& folder, const std::vector<std::string>& paths)
{
	for (const std::string& path : paths) {
		struct stat st;
		if (lstat((folder + "/" + path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
			return true;
	}
	return false;
}

}

void ZipMiArch::ExpandPendingFolders()
{
	std::unordered_set<std::string_view> folders;
	std::vector<std::string> names;
	for (int32 i = 0; i < pendingList.CountItems(); i++) {
		names.push_back(pendingList.StringAt(i)->String());
		if (names.back().back() == '/')
			folders.insert(pendingList.StringAt(i)->String());
	}
	if (folders.empty())
		return;
	// One pass over the entries, each looked for by its folders, from the outermost.
	std::vector<std::string> below;
	entryNames.ForEach([&](std::string_view name, uint64) {
		for (size_t slash = name.find('/'); slash != std::string_view::npos
				&& slash + 1 < name.size(); slash = name.find('/', slash + 1)) {
			if (folders.count(name.substr(0, slash + 1))) {
				below.emplace_back(name);
				break;
			}
		}
	});
	if (below.empty())
		return;
	std::vector<std::string> all;
	all.reserve(names.size() + below.size());
	std::merge(names.begin(), names.end(), below.begin(), below.end(), std::back_inserter(all));
	all.erase(std::unique(all.begin(), all.end()), all.end());
	pendingList.LimpiaLista();
	// In order: each goes to the end at once.
	for (const std::string& name : all) {
		BString item(name.c_str());
		pendingList.Inserta(&item);
	}
}

int32 ZipMiArch::unarchFile()
{
	ExpandPendingFolders();
	int32 files = 0;
	for (int32 i = 0; i < pendingList.CountItems(); i++)
		if (!pendingList.StringAt(i)->EndsWith("/"))
			files++;
	BeginProgress(files, kProgressTypeExtracting, kOperationExtract);
	StrList extractList, scheduled;
	bool yesToAll = false, noToAll = false;
	std::string dest = DestinationPath();
	for (int32 i = 0; i < pendingList.CountItems(); i++) {
		const BString* entry = pendingList.StringAt(i);
		// Where unzip writes it: it drops control characters and ".." parts, among others.
		std::vector<std::string> paths = UnzipDiskPaths(entry->String(), junkPathFlag, false);
		if (paths.empty())
			continue;
		BString t(paths.front().c_str());
		// A folder's entry replaces nothing and clashes with nothing: it is never asked about.
		if (entry->EndsWith("/")) {
			extractList.Inserta(entry);
			continue;
		}
		bool clashOnDisk = ReplacesIn(dest, paths);
		bool clashInRun = scheduled.HasItem(&t);
		if ((!clashOnDisk && !clashInRun) || yesToAll) {
			extractList.Inserta(entry);
			scheduled.Inserta(&t);
			continue;
		}
		if (noToAll)
			continue;
		std::string shown = VisibleName(t.String());
		std::string question;
		if (clashInRun) {
			question = "You are going to extract another entry with the name :" + shown
				+ ".Do you want to replace it?";
		} else {
			question = "The file " + shown + " already exists. Do you want to replace it?";
		}
		PostToApp(kMsgStopAnimation);
		int32 answer = Dialogs()->AskOver(fTarget, question);
		switch (answer) {
			case kAnswerYes:
			case kAnswerYesToAll:
				if (clashInRun)
					RemoveScheduled(&extractList, t.String());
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
				TellOutcome(kOperationExtract, fStepsDone, true);
				return 0;
		}
		PostToApp(kMsgPlayAnimation);
		// The progress window counts the skipped file, as unzip's line for it never comes.
		if (answer > kAnswerYesToAll) {
			BMessage skipped(kMsgProgressStep);
			skipped.AddString(kProgressNameField, shown.c_str());
			PostToApp(&skipped);
		}
	}
	if (!extractList.IsEmpty())
		ExtraeDeLista(&extractList);
	pendingList.LimpiaLista();
	PostToApp(kMsgCloseProgress);
	OpenFolder();
	TellOutcome(kOperationExtract, fStepsDone);
	return 1;
}

void ZipMiArch::RemoveScheduled(StrList* list, const std::string& target) const
{
	// The earlier entry that goes to the same place gives way to the later one.
	for (int32 i = 0; i < list->CountItems(); i++) {
		std::vector<std::string> paths = UnzipDiskPaths(list->StringAt(i)->String(),
			junkPathFlag, false);
		if (!paths.empty() && paths.front() == target) {
			delete static_cast<BString*>(list->RemoveItem(i));
			return;
		}
	}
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
	std::vector<std::string> pieces = SplitExtractLine(line);
	bool progress = false;
	for (size_t i = 0; i < pieces.size(); i++) {
		std::optional<std::string> text = ExtractProgressText(pieces[i]);
		if (!text)
			continue;
		progress = true;
		fStepsDone++;
		BMessage step(kMsgProgressStep);
		step.AddString(kProgressNameField, text->c_str());
		PostToApp(&step);
		// An entry whose line another entry's text goes on, or that ends the output without
		// a newline: unzip said something of it on standard error.
		if (i + 1 < pieces.size() || line.empty() || line.back() != '\n') {
			std::string name = ExtractedName(pieces[i]);
			std::string prefix = fRunFolder + "/";
			if (name.compare(0, prefix.size(), prefix) == 0)
				name.erase(0, prefix.size());
			fNotedEntries.push_back(name);
		}
	}
	if (progress)
		return;
	if (line.find("error") != std::string::npos || line.find("caution") != std::string::npos
		|| line.find("warning") != std::string::npos)
		fErrorLines.Add(line);
}

void ZipMiArch::NoteEntryError(const std::string& text)
{
	// What unzip says of the entry whose name it printed last goes on that entry's line:
	//   " bad CRC 2852b9f2  (should be 7305d95a)\n"
	// and quiet, it names the entry itself:
	//   "/out/dir/a.txt  bad CRC 2852b9f2  (should be 7305d95a)\n"
	std::string prefix = fRunFolder + "/";
	size_t bad = text.rfind(std::string(" ") + kBadCrc);
	if (!fRunFolder.empty() && bad != std::string::npos
			&& text.compare(0, prefix.size(), prefix) == 0) {
		std::string name = text.substr(prefix.size(), bad - prefix.size());
		while (!name.empty() && name.back() == ' ')
			name.pop_back();
		fQuietDamaged.push_back(VisibleName(name) + ": " + Tidied(text.substr(bad + 1)));
		fRunExplained = true;
		return;
	}
	if (text[0] != ' ')
		return;
	fEntryNotes.push_back(text);
	if (bad != std::string::npos)
		fRunExplained = true;
}

void ZipMiArch::HandleExtractError(const std::string& text)
{
	// Deleting gives zip's two streams this code too; zip's lines that matter name errors.
	bool complete = !text.empty() && text.back() == '\n';
	if (!fZipRun)
		fErrorLines.AddErrorSoFar(text);
	if (!fZipRun && complete)
		NoteSkipped(text);
	else if (complete && (text.find("error") != std::string::npos
		|| text.find("warning") != std::string::npos))
		fErrorLines.Add(text);
	if (!fZipRun && complete)
		NoteEntryError(text);
	if (!fZipRun && IsDiskFullText(text, fRunFolder) && !alertShown) {
		PostToApp(kMsgStopAnimation);
		Abort(ArchiveDialogs::kWarningAlert, "Write error. Disk full?", false);
	}
}
