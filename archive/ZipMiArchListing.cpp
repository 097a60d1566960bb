// Opening an archive: listing it with unzip and telling the window every entry.

#include <algorithm>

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
	fListedNames.clear();
	const ZipPrograms& programs = ZipPrograms::Get();
	if (!ProgramMissing(programs.unzip, "unzip", "VESKZIP_UNZIP")) {
		fZipRun = false;
		RunOutcome outcome = Run(programs.unzip, ListCommand(archiveString), kMsgListOutput,
			kMsgListError);
		FinishListing();
		// 1 is a warning (an empty archive, say); the not-a-zip text has its own alert.
		if (!outcome.started || (outcome.status >= 2 && !fRunExplained))
			ReportFailure("unzip", outcome, outcome.status);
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
	BMessage row(kMsgListingLine);
	static const char* const kFieldNames[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8"};
	for (int i = 0; i < ListingEntry::kFieldCount; i++)
		row.AddString(kFieldNames[i], entry->fields[i].c_str());
	SendToTarget(&row);
	fListedNames.push_back(std::move(entry->fields[ListingEntry::kName]));
}

void ZipMiArch::FinishListing()
{
	if (std::optional<std::string> last = fJoiner.Flush())
		HandleListLine(*last + "\n");
	// Sorting once at the end costs n log n; inserting each name in order would cost n^2
	// for an archive whose entries are not in byte order.
	std::sort(fListedNames.begin(), fListedNames.end());
	fListedNames.erase(std::unique(fListedNames.begin(), fListedNames.end()),
		fListedNames.end());
	entryNames.LimpiaLista();
	for (std::string& name : fListedNames)
		entryNames.AddItem(new BString(std::move(name)));
	fListedNames.clear();
	fListedNames.shrink_to_fit();
}
