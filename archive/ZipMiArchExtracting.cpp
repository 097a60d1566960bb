// Extracting: the whole archive, a list of entries, and the questions before replacing.

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

#include "archive/DestinationGuard.h"
#include "archive/EntryNames.h"
#include "archive/ExtractionCost.h"
#include "archive/SafeNames.h"
#include "archive/StagingFolder.h"
#include "archive/StagingJournal.h"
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

struct DiskRoom {
	FreeRoom room;
	uint64 block = 4096;
};

DiskRoom RoomIn(const HeldFolder& folder)
{
	DiskRoom disk;
	struct statvfs st;
	if (!folder.IsValid() || fstatvfs(folder.Descriptor(), &st) != 0)
		return disk;
	disk.room.bytes = uint64(st.f_bavail) * st.f_frsize;
	disk.room.inodes = uint64(st.f_favail);
	// Some file systems make inodes as they go and count none.
	disk.room.inodesCounted = st.f_files != 0;
	if (st.f_frsize > 0)
		disk.block = st.f_frsize;
	return disk;
}

// The text that tells which folders held copies left behind, and how many.
std::string LeftBehindText(const std::vector<std::pair<std::string, size_t>>& cleaned)
{
	size_t copies = 0;
	for (const auto& [folder, count] : cleaned)
		copies += count;
	std::string text = copies == 1
		? "An extraction that did not finish had left a hidden copy of its archive in the "
		  "folder \"" + VisibleName(cleaned.front().first) + "\". It has been removed."
		: "Extractions that did not finish had left " + std::to_string(copies) + " hidden "
		  "copies of their archives";
	if (copies == 1)
		return text;
	if (cleaned.size() == 1)
		return text + " in the folder \"" + VisibleName(cleaned.front().first) + "\". They "
			"have been removed.";
	text += " in these folders. They have been removed.";
	for (const auto& [folder, count] : cleaned)
		text += "\n" + VisibleName(folder);
	return text;
}

}

void ZipMiArch::ExtractEntries(std::vector<std::string> wanted, ExtractOptions options)
{
	const ZipPrograms& programs = Programs();
	if (ProgramMissing(programs.unzip, "unzip", "VESKZIP_UNZIP"))
		return;
	SortNames(&wanted);
	std::vector<std::string> all = entryNames.Names();
	// Patterns stand for what the user saw only when every entry was seen and chosen from.
	bool known = fListingComplete && std::includes(all.begin(), all.end(), wanted.begin(),
		wanted.end());
	fZipRun = false;
	fLeftOut.clear();
	fNotExtractable.clear();
	fAesLeftOut.clear();
	fDamaged.clear();
	fFirstFailure = true;
	HeldFolder destination;
	if (destination.SetTo(DestinationPath().c_str()) == B_OK) {
		std::vector<std::string> removed = StagingFolder::RemoveLeftBehind(destination);
		if (!removed.empty())
			Dialogs()->Alert(ArchiveDialogs::kInfoAlert,
				LeftBehindText({{DestinationPath(), removed.size()}}));
	}
	BeginReadingLocked();
	// unzip would skip these and fail at its end; the others are extracted all the same.
	std::erase_if(wanted, [this](const std::string& name) {
		if (!IsUnsupported(name))
			return false;
		bool aes = std::binary_search(fAesNames.begin(), fAesNames.end(), name);
		(aes ? fAesLeftOut : fNotExtractable).push_back(UnzipName(name));
		return true;
	});
	// From here on the names are the ones unzip knows.
	all = UnzipNames(all);
	bool staged = known && wanted.size() != all.size()
		&& ChooseStaging(wanted, all, options, destination);
	wanted = UnzipNames(wanted);
	if (known && wanted.size() == all.size()) {
		fLastWay = kAutomaticWay;
		ExtractAll(all, options);
	} else if (staged) {
		fLastWay = kStagedWay;
		ExtractStaged(wanted, all, destination);
	} else {
		fLastWay = kByNamesWay;
		ExtractByNames(wanted, known ? all : std::vector<std::string>(), options);
	}
	// unzip gives up on an entry after three wrong passwords, and a wrong one may decrypt it
	// to rubbish; the user has not given up, until Cancel.
	for (;;) {
		std::vector<std::string> retry;
		{
			std::lock_guard lock(fPasswordMutex);
			retry.swap(fRetry);
			if (fPasswordCancelled) {
				for (const std::string& name : retry)
					fSkipped.push_back({name, "no password was given for them"});
				retry.clear();
			}
		}
		if (retry.empty())
			break;
		ExtractByNames(retry, {}, options);
	}
	EndReadingLocked();
	ReportLeftOut();
	ReportSkipped();
	ReportDamaged();
}

void ZipMiArch::RemoveLeftBehind(ArchiveDialogs* dialogs)
{
	std::vector<std::pair<std::string, size_t>> cleaned;
	std::vector<std::string> looked;
	for (const std::string& folder : StagingJournal::Folders()) {
		HeldFolder held;
		if (held.SetTo(folder.c_str()) != B_OK) {
			// Gone, or not there now (a stick not plugged in): looked for again next time,
			// unless it is gone for good.
			if (access(folder.c_str(), F_OK) != 0 && errno == ENOENT)
				looked.push_back(folder);
			continue;
		}
		std::vector<std::string> removed = StagingFolder::RemoveLeftBehind(held);
		if (!removed.empty())
			cleaned.push_back({folder, removed.size()});
		looked.push_back(folder);
	}
	StagingJournal::Forget(looked);
	if (!cleaned.empty())
		(dialogs ? dialogs : DefaultArchiveDialogs())->Alert(ArchiveDialogs::kInfoAlert,
			LeftBehindText(cleaned));
}

void ZipMiArch::SortNames(std::vector<std::string>* names)
{
	std::sort(names->begin(), names->end());
	names->erase(std::unique(names->begin(), names->end()), names->end());
}

std::vector<std::string> ZipMiArch::UnzipNames(std::vector<std::string> names) const
{
	if (fUnzipNames.empty())
		return names;
	for (std::string& name : names)
		name = UnzipName(name);
	SortNames(&names);
	return names;
}

bool ZipMiArch::ChooseStaging(const std::vector<std::string>& wanted,
	const std::vector<std::string>& all, ExtractOptions options, const HeldFolder& destination)
{
	// wanted: the rows' names, in the order of entryNames; all: as unzip knows them.
	if (fExtractionWay != kAutomaticWay)
		return fExtractionWay == kStagedWay && !options.junkPaths && destination.IsValid();
	// unzip would ask for the passwords of entries nobody chose.
	if (!fLockedNames.empty())
		return false;
	// Staging lets unzip write every entry, and it would fail on those it cannot.
	if (options.junkPaths || options.lowercase || !entryNames.SizesKnown()
		|| !fUnsupported.empty() || !destination.IsValid())
		return false;
	DiskRoom disk = RoomIn(destination);
	ExtractionPart part;
	part.entries = all.size();
	part.wanted = wanted.size();
	part.patterns = NamingPatterns(wanted, all);
	size_t w = 0;
	std::string lastFolder;
	entryNames.ForEach([&](std::string_view name, uint64 size) {
		part.bytes += (size + disk.block - 1) / disk.block * disk.block;
		if (w < wanted.size() && wanted[w] == name) {
			part.wantedBytes += size;
			w++;
		}
		// Entries come in order, so a folder's are together: each folder counted once,
		// listed or not.
		size_t slash = name.rfind('/', name.size() > 1 ? name.size() - 2 : 0);
		std::string_view folder = slash == std::string_view::npos ? "" : name.substr(0, slash);
		if (!folder.empty() && folder != lastFolder) {
			lastFolder = std::string(folder);
			part.folders++;
		}
	});
	if (SecondsStaged(part) >= SecondsByNames(part))
		return false;
	// The whole archive is written: never where it could fill the disk or its inodes.
	if (!StagingFits(part, disk.room))
		return false;
	// Each wanted entry is found again under its own name.
	return std::all_of(all.begin(), all.end(), IsPlainEntryName);
}

size_t ZipMiArch::NamingPatterns(const std::vector<std::string>& wanted,
	const std::vector<std::string>& all) const
{
	std::vector<std::string> excluded;
	std::set_difference(all.begin(), all.end(), wanted.begin(), wanted.end(),
		std::back_inserter(excluded));
	size_t named = UnzipSelection(wanted, all).size();
	if (excluded.size() >= wanted.size())
		return named;
	size_t rest = UnzipSelection(excluded, all).size();
	return std::min(named, rest);
}

void ZipMiArch::ExtractAll(const std::vector<std::string>& all, ExtractOptions options)
{
	// One run; the links are looked at as it starts.
	std::string dest = DestinationPath();
	HeldFolder destination;
	destination.SetTo(dest.c_str());
	DestinationGuard guard(destination);
	std::vector<std::string> beyond = guard.BeyondLinks(all, options.junkPaths,
		options.lowercase);
	fLeftOut.insert(fLeftOut.end(), beyond.begin(), beyond.end());
	Arguments command;
	if (beyond.empty()) {
		command = options.junkPaths ? ExtractNamesCommand(archiveString, options, {}, dest)
			: ExtractAllCommand(archiveString, options.lowercase, dest);
	} else {
		std::vector<std::string> patterns;
		for (const std::string& name : beyond)
			patterns.push_back(UnzipEntryPattern(name));
		command = ExtractAllButCommand(archiveString, options, patterns, dest);
	}
	fRunFolder = dest;
	RunExtraction(command, all, options);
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
		std::vector<std::string> patterns;
		for (const SelectionGroup& group : UnzipSelection(excluded, all))
			patterns.push_back(group.pattern);
		size_t cost = 0;
		for (const std::string& pattern : patterns)
			cost += ArgumentCost(pattern);
		if (excluded.size() < wanted.size() && cost <= budget) {
			HeldFolder destination;
			destination.SetTo(dest.c_str());
			DestinationGuard guard(destination);
			std::vector<std::string> beyond = guard.BeyondLinks(wanted, options.junkPaths,
				options.lowercase);
			fLeftOut.insert(fLeftOut.end(), beyond.begin(), beyond.end());
			for (const std::string& name : beyond)
				patterns.push_back(UnzipEntryPattern(name));
			fRunFolder = dest;
			RunExtraction(ExtractAllButCommand(archiveString, options, patterns, dest), wanted,
				options);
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
		HeldFolder destination;
		destination.SetTo(dest.c_str());
		DestinationGuard guard(destination);
		std::vector<std::string> runPatterns;
		std::vector<std::string> runNames;
		for (size_t i = 0; i < run.size(); i++, next++) {
			const SelectionGroup& group = groups[next];
			std::vector<std::string> names(wanted.begin() + long(group.first),
				wanted.begin() + long(group.first + group.count));
			if (fUseTerminal)
				runNames.insert(runNames.end(), names.begin(), names.end());
			std::vector<std::string> beyond = guard.BeyondLinks(names, options.junkPaths,
				options.lowercase);
			if (beyond.empty()) {
				runPatterns.push_back(group.pattern);
				continue;
			}
			fLeftOut.insert(fLeftOut.end(), beyond.begin(), beyond.end());
			for (const std::string& name : names)
				if (std::find(beyond.begin(), beyond.end(), name) == beyond.end())
					runPatterns.push_back(UnzipEntryPattern(name));
		}
		if (runPatterns.empty())
			continue;
		fRunFolder = dest;
		RunExtraction(ExtractPatternsCommand(archiveString, options, runPatterns, dest),
			runNames, options);
	}
}

void ZipMiArch::ExtractStaged(const std::vector<std::string>& wanted,
	const std::vector<std::string>& all, const HeldFolder& destination)
{
	std::string dest = DestinationPath();
	// Noted before the folder is made, so that a kill at any moment leaves it found.
	struct Noted {
		std::string folder;
		explicit Noted(std::string f) : folder(std::move(f)) { StagingJournal::Add(folder); }
		~Noted() { StagingJournal::Remove(folder); }
	} noted(dest);
	StagingFolder staging(destination);
	if (!staging.IsValid()) {
		ExtractByNames(wanted, all, {});
		return;
	}
	// unzip writes into the folder held, whatever its path now leads to. Quiet: a line for
	// each entry costs unzip more than a third of its time; the progress window counts the
	// entries once they are in place instead. What it fails to write there is found below and
	// named to it, so only that run's failures are told.
	fRunFolder = ".";
	Arguments command = ExtractAllCommand(archiveString, false, ".");
	command.insert(command.begin() + 1, "-q");
	fNotedEntries.clear();
	fEntryNotes.clear();
	fNoteKept.clear();
	fQuietDamaged.clear();
	RunOutcome outcome = Run(Programs().unzip, command, kMsgExtractOutput, kMsgExtractError,
		"", staging.Folder().Descriptor());
	if (!outcome.started) {
		fFirstFailure = false;
		ReportFailure("unzip", outcome, outcome.status);
		return;
	}
	// Quiet, unzip names each damaged entry itself; only the wanted ones are the user's.
	std::unordered_set<std::string> shown;
	for (const std::string& name : wanted)
		shown.insert(VisibleName(name));
	std::erase_if(fQuietDamaged, [&shown](const std::string& note) {
		size_t colon = note.rfind(": bad CRC ");
		return colon == std::string::npos || shown.count(note.substr(0, colon)) == 0;
	});
	NoteDamaged();
	// Each wanted entry's size, to check it in place by; wanted holds the names unzip knows,
	// which only some archives give other than the rows'.
	std::vector<uint64> sizes;
	if (entryNames.SizesKnown() && fUnzipNames.empty()) {
		size_t w = 0;
		entryNames.ForEach([&](std::string_view name, uint64 size) {
			if (w < wanted.size() && wanted[w] == name) {
				sizes.push_back(size);
				w++;
			}
		});
	} else if (entryNames.SizesKnown()) {
		std::unordered_map<std::string, uint64> sizeOf;
		entryNames.ForEach([&](std::string_view name, uint64 size) {
			sizeOf.emplace(UnzipName(std::string(name)), size);
		});
		for (const std::string& name : wanted) {
			auto it = sizeOf.find(name);
			if (it == sizeOf.end())
				break;
			sizes.push_back(it->second);
		}
	}
	if (sizes.size() != wanted.size())
		sizes.clear();
	StagingFolder::Outcome moved = staging.MoveInto(destination, {wanted, sizes, all});
	fLeftOut.insert(fLeftOut.end(), moved.beyondLink.begin(), moved.beyondLink.end());
	for (const std::string& name : moved.placed) {
		if (name.back() == '/')
			continue;
		BMessage step(kMsgProgressStep);
		step.AddString(kProgressNameField, ShortenedProgressName(dest + "/" + name).c_str());
		PostToApp(&step);
	}
	// What staging could not put in place, naming it writes as naming would have.
	if (!moved.missing.empty())
		ExtractByNames(moved.missing, all, {});
}

void ZipMiArch::RunExtraction(const Arguments& command, const std::vector<std::string>& names,
	ExtractOptions options)
{
	fNotedEntries.clear();
	fEntryNotes.clear();
	fNoteKept.clear();
	fQuietDamaged.clear();
	fRunOptions = options;
	RunOutcome outcome = Run(Programs().unzip, command, kMsgExtractOutput, kMsgExtractError);
	NoteDamaged();
	// unzip fails from 2 on; one warning for the first failure no text of its explained.
	if (fFirstFailure && (!outcome.started || (outcome.status >= 2 && !fRunExplained))) {
		fFirstFailure = false;
		ReportFailure("unzip", outcome, outcome.status);
	}
	if (fUseTerminal)
		GoOnAfterCancel(names);
}

namespace {

std::string NameList(std::vector<std::string> names)
{
	std::sort(names.begin(), names.end());
	names.erase(std::unique(names.begin(), names.end()), names.end());
	constexpr size_t kShown = 10;
	std::string text;
	for (size_t i = 0; i < names.size() && i < kShown; i++)
		text += "\n" + DisplayName(names[i]);
	if (names.size() > kShown)
		text += "\n... and " + std::to_string(names.size() - kShown) + " more";
	return text;
}

}

namespace {

const char* const kBadCrc = "bad CRC ";
// What unzip says, after a bad CRC of an encrypted entry, on a line of its own.
const char* const kMayBeWrongPassword = "(may instead be incorrect password)";
// How unzip's words begin when the data of an entry could not be uncompressed.
const char* const kInvalidData = "invalid compressed data";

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

std::optional<std::string> ZipMiArch::DataFailureWords(const std::string& note)
{
	size_t at = std::min(note.find(kBadCrc), note.find(kInvalidData));
	if (at == std::string::npos)
		return std::nullopt;
	return Tidied(note.substr(at));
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
		std::optional<std::string> words = DataFailureWords(fEntryNotes[i]);
		if (!words)
			continue;
		// The rubbish a wrong password makes of an encrypted entry is not damage.
		if (paired && RubbishOfWrongPassword(fNotedEntries[i], *words, fNoteKept[i]))
			continue;
		if (words->rfind(kBadCrc, 0) != 0)
			continue;
		anyBad = true;
		if (paired)
			fDamaged.push_back(VisibleName(fNotedEntries[i]) + ": " + *words);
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
			"beyond a link, which extracting never follows." + NameList(fLeftOut);
	if (!fNotExtractable.empty())
		text += std::string(text.empty() ? "" : "\n\n") + "These entries were not extracted: "
			"unzip cannot uncompress their method." + NameList(fNotExtractable);
	if (!fAesLeftOut.empty())
		text += std::string(text.empty() ? "" : "\n\n") + "These entries were not extracted: "
			"they are encrypted with AES, which unzip cannot read." + NameList(fAesLeftOut);
	if (!text.empty())
		Dialogs()->Alert(ArchiveDialogs::kWarningAlert, text);
	fLeftOut.clear();
	fNotExtractable.clear();
	fAesLeftOut.clear();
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
// there. A folder it never replaces: it writes into one that is there. What lies beyond a
// link is never looked at: the entry is left out.
bool ReplacesIn(const HeldFolder& folder, const std::vector<std::string>& paths)
{
	for (const std::string& path : paths) {
		struct stat st;
		if (folder.Look(path, &st) == B_OK && !S_ISDIR(st.st_mode))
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
	RefuseNameClashes(false);
	ExpandPendingFolders();
	int32 files = 0;
	for (int32 i = 0; i < pendingList.CountItems(); i++) {
		const BString* entry = pendingList.StringAt(i);
		if (!entry->EndsWith("/") && !IsUnsupported(entry->String()))
			files++;
	}
	BeginProgress(files, kProgressTypeExtracting, kOperationExtract);
	StrList extractList, scheduled;
	bool yesToAll = false, noToAll = false;
	HeldFolder dest;
	dest.SetTo(DestinationPath().c_str());
	for (int32 i = 0; i < pendingList.CountItems(); i++) {
		const BString* entry = pendingList.StringAt(i);
		// Left out, and said so, when the extraction runs.
		if (IsUnsupported(entry->String())) {
			extractList.Inserta(entry);
			continue;
		}
		// Where unzip writes it: it drops control characters and ".." parts, among others.
		std::vector<std::string> paths = UnzipDiskPaths(UnzipName(entry->String()), junkPathFlag,
			false);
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
		std::string shown = DisplayName(t.String());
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
		std::vector<std::string> paths = UnzipDiskPaths(UnzipName(list->StringAt(i)->String()),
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
	// The hint unzip adds to a bad CRC goes with the words it follows.
	if (text.find_first_not_of(' ') == text.find(kMayBeWrongPassword)) {
		if (!fEntryNotes.empty() && fEntryNotes.back().find(kBadCrc) != std::string::npos)
			fEntryNotes.back() += text;
		return;
	}
	fEntryNotes.push_back(text);
	if (bad != std::string::npos)
		fRunExplained = true;
	std::lock_guard lock(fPasswordMutex);
	fNoteKept.push_back(fUseTerminal ? fLastKept : -1);
	// Whatever unzip decrypted last may have been decrypted with a wrong password.
	if (fUseTerminal && (bad != std::string::npos || text.find(kInvalidData) != std::string::npos))
		fAnswerSpoiled = true;
}

void ZipMiArch::HandleExtractError(const std::string& text)
{
	// Deleting gives zip's two streams this code too; zip's lines that matter name errors.
	bool complete = !text.empty() && text.back() == '\n';
	if (!fZipRun)
		fErrorLines.AddErrorSoFar(text);
	if (fZipRun && complete && (text.find("error") != std::string::npos
		|| text.find("warning") != std::string::npos))
		fErrorLines.Add(text);
	// A skipped entry's line is no note of the entry whose name was printed last.
	if (!fZipRun && complete && !NoteSkipped(text))
		NoteEntryError(text);
	if (!fZipRun && IsDiskFullText(text, fRunFolder) && !alertShown) {
		PostToApp(kMsgStopAnimation);
		Abort(ArchiveDialogs::kWarningAlert, "Write error. Disk full?", false);
	}
}
