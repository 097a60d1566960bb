// Opening an archive: listing it with unzip and telling the window every entry.

#include <algorithm>
#include <numeric>

#include "archive/EntryNames.h"
#include "archive/ZipMiArch.h"
#include "archive/ZipPrograms.h"
#include "runner/MessageCodes.h"

int32 ZipMiArch::openMiArch()
{
	entryNames.LimpiaLista();
	pendingList.LimpiaLista();
	compressedCount = storedCount = fileCount = 0;
	archiveString = archivePath.Path() ? archivePath.Path() : "";
	fJoiner.Reset();
	fParser.Reset();
	fListed.clear();
	fHeld.clear();
	fEntrySizes.clear();
	fListingComplete = false;
	const ZipPrograms& programs = Programs();
	if (!ProgramMissing(programs.unzip, "unzip", "VESKZIP_UNZIP")) {
		fZipRun = false;
		fRunFolder.clear();
		RunOutcome outcome = Run(programs.unzip, ListCommand(archiveString), kMsgListOutput,
			kMsgListError);
		if (std::optional<std::string> last = fJoiner.Flush())
			HandleListLine(*last + "\n");
		// 1 is a warning (an empty archive, say); the not-a-zip text has its own alert.
		if (!outcome.started || (outcome.status >= 2 && !fRunExplained))
			ReportFailure("unzip", outcome, outcome.status);
		FinishListing();
	}
	PostToApp(kMsgCloseProgress);
	return 1;
}

void ZipMiArch::HandleListLine(const std::string& piece)
{
	std::optional<std::string> line = fJoiner.Add(piece);
	if (!line)
		return;
	std::optional<ListingEntry> entry = fParser.Feed(*line);
	if (!entry)
		return;
	if (entry->IsStored())
		storedCount++;
	else
		compressedCount++;
	if (!entry->IsDirectory())
		fileCount++;
	uint64 size = std::strtoull(entry->fields[ListingEntry::kLength].c_str(), nullptr, 10);
	// A name unzip may have shown in another form waits for its stored form.
	if (MayHideStoredCharacters(entry->Name())) {
		fListed.push_back({entry->Name(), size, true});
		fHeld.push_back(std::move(*entry));
		return;
	}
	SendRow(*entry);
	fListed.push_back({std::move(entry->fields[ListingEntry::kName]), size, false});
}

void ZipMiArch::SendRow(const ListingEntry& entry)
{
	BMessage row(kMsgListingLine);
	static const char* const kFieldNames[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8"};
	for (int i = 0; i < ListingEntry::kFieldCount; i++)
		row.AddString(kFieldNames[i], entry.fields[i].c_str());
	if (HasInvisibleCharacters(entry.Name()))
		row.AddString(kShownNameField, VisibleName(entry.Name()).c_str());
	SendToTarget(&row);
}

void ZipMiArch::FinishListing()
{
	if (!fHeld.empty()) {
		std::vector<std::string> stored = StoredNames();
		size_t held = 0;
		for (size_t i = 0; i < fListed.size(); i++) {
			if (!fListed[i].held)
				continue;
			ListingEntry& entry = fHeld[held++];
			if (!stored.empty())
				fListed[i].name = entry.fields[ListingEntry::kName] = stored[i];
			SendRow(entry);
		}
		fHeld.clear();
	}
	int64 rows = int64(fListed.size());
	int64 announced = fParser.Announced();
	int64 unread = announced >= 0 ? std::max<int64>(announced - rows, 0) : fParser.Unreadable();
	fListingComplete = unread == 0;
	if (!fListingComplete) {
		std::string text = "unzip lists " + (announced >= 0 ? std::to_string(announced)
			: std::string("more")) + " entries in this archive, but " + std::to_string(unread)
			+ " of them could not be read and are not shown. Only the entries shown are "
			"extracted, each by its own name.";
		Dialogs()->Alert(ArchiveDialogs::kWarningAlert, text);
	}
	// Sorting once at the end costs n log n; inserting each name in order would cost n^2
	// for an archive whose entries are not in byte order.
	std::sort(fListed.begin(), fListed.end(),
		[](const Listed& a, const Listed& b) { return a.name < b.name; });
	fListed.erase(std::unique(fListed.begin(), fListed.end(),
		[](const Listed& a, const Listed& b) { return a.name == b.name; }), fListed.end());
	entryNames.LimpiaLista();
	fEntrySizes.clear();
	fEntrySizes.reserve(fListed.size());
	for (Listed& listed : fListed) {
		fEntrySizes.push_back(listed.size);
		entryNames.AddItem(new BString(std::move(listed.name)));
	}
	fListed.clear();
	fListed.shrink_to_fit();
}

std::vector<std::string> ZipMiArch::StoredNames()
{
	// The walk needs every entry's shown name in order; an unread line breaks the order.
	const std::string& zipnote = Programs().zipnote;
	if (zipnote.empty() || fParser.Unreadable() > 0)
		return {};
	fNotes.clear();
	fZipRun = true;
	RunOutcome outcome = Run(zipnote, {archiveString}, kMsgNotesOutput, kMsgNotesError);
	if (!outcome.started || outcome.status != 0)
		return {};
	std::vector<std::string> shown;
	shown.reserve(fListed.size());
	for (const Listed& listed : fListed)
		shown.push_back(listed.name);
	std::string notes;
	notes.swap(fNotes);
	return StoredNamesFromNotes(notes, shown).value_or(std::vector<std::string>());
}
