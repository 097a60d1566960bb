// Opening an archive: listing it with unzip and telling the window every entry.

#include <algorithm>
#include <numeric>

#include "archive/EncryptionProbe.h"
#include "archive/EntryNames.h"
#include "archive/NameSort.h"
#include "archive/ZipMiArch.h"
#include "archive/ZipPrograms.h"
#include "archive/ZipinfoLine.h"
#include "runner/MessageCodes.h"

namespace {

// A size of the listing, all digits; one too large for 64 bits is kept at the largest.
uint64 SizeOf(std::string_view digits)
{
	uint64 size = 0;
	for (char digit : digits) {
		uint64 next = size * 10 + uint64(digit - '0');
		if (next / 10 != size)
			return UINT64_MAX;
		size = next;
	}
	return size;
}

}

int32 ZipMiArch::openMiArch()
{
	entryNames.LimpiaLista();
	pendingList.LimpiaLista();
	fPendingAdds.clear();
	compressedCount = storedCount = fileCount = 0;
	archiveString = archivePath.Path() ? archivePath.Path() : "";
	fJoiner.Reset();
	fParser.Reset();
	fListed.clear();
	fListedNames.clear();
	fHeld.clear();
	fListingComplete = false;
	fLockedNames.clear();
	fAesNames.clear();
	fZipinfoLocked.clear();
	fZipinfoEnds.clear();
	fZipinfoNames.clear();
	fTotals = Totals();
	int64 rows = 0;
	const ZipPrograms& programs = Programs();
	if (!ProgramMissing(programs.unzip, "unzip", "VESKZIP_UNZIP")) {
		fZipRun = false;
		fRunFolder.clear();
		// Before the listing, so that each row carries its lock as it goes.
		if (ProbeEncryption(archiveString) == EncryptionProbe::kMaybe)
			ReadLocks();
		RunOutcome outcome = Run(programs.unzip, ListCommand(archiveString), kMsgListOutput,
			kMsgListError);
		if (const std::string* last = fJoiner.Flush())
			HandleListLine(*last + "\n");
		// 1 is a warning (an empty archive, say); the not-a-zip text has its own alert.
		if (!outcome.started || (outcome.status >= 2 && !fRunExplained))
			ReportFailure("unzip", outcome, outcome.status);
		rows = FinishListing();
	}
	PostToApp(kMsgCloseProgress);
	TellListingDone(rows);
	return 1;
}

void ZipMiArch::TellListingDone(int64 rows)
{
	fListedRows = rows;
	auto clamped = [](uint64 value) { return int64(std::min<uint64>(value, INT64_MAX)); };
	BMessage done(kMsgListingDone);
	done.AddInt64(kEntriesField, rows);
	done.AddInt64(kBytesField, clamped(fTotals.bytes));
	done.AddInt64(kPackedField, clamped(fTotals.packed));
	done.AddInt64(kLargestField, clamped(fTotals.largest));
	done.AddInt64(kLargestPackedField, clamped(fTotals.largestPacked));
	done.AddInt64(kEncryptedField, int64(fLockedNames.size() + fAesNames.size()));
	done.AddInt64(kAesField, int64(fAesNames.size()));
	SendToTarget(&done);
}

void ZipMiArch::HandleListLine(std::string_view piece)
{
	const std::string* line = fJoiner.Add(piece);
	if (line == nullptr)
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
	std::string_view name = entry->Name();
	bool held = MayHideStoredCharacters(name);
	uint64 length = SizeOf(entry->fields[ListingEntry::kLength]);
	uint64 packed = SizeOf(entry->fields[ListingEntry::kSize]);
	fTotals.bytes = length > UINT64_MAX - fTotals.bytes ? UINT64_MAX : fTotals.bytes + length;
	fTotals.packed = packed > UINT64_MAX - fTotals.packed ? UINT64_MAX : fTotals.packed + packed;
	fTotals.largest = std::max(fTotals.largest, length);
	fTotals.largestPacked = std::max(fTotals.largestPacked, packed);
	int32 lock = LockOf(*entry);
	fListed.push_back({fListedNames.size(), uint32(name.size()), held, uint8(lock), length});
	fListedNames.append(name);
	FillRow(&fRow, *entry, lock);
	// A name unzip may have shown in another form waits for its stored form.
	if (held)
		fHeld.push_back(fRow);
	else
		SendRow(&fRow, name);
	fRow.Recycle();
}

void ZipMiArch::FillRow(BMessage* row, const ListingEntry& entry, int32 lock)
{
	static const char* const kFieldNames[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8"};
	row->what = kMsgListingLine;
	// The short texts are ended on the stack; the name ends where its line does.
	char text[ListingEntry::kMaxColumn + 1];
	for (int i = 0; i < ListingEntry::kName; i++) {
		size_t length = entry.fields[i].copy(text, ListingEntry::kMaxColumn);
		text[length] = '\0';
		row->AddString(kFieldNames[i], text);
	}
	std::string_view name = entry.Name();
	if (name.data()[name.size()] == '\0')
		row->AddString(kFieldNames[ListingEntry::kName], name.data());
	else
		row->AddString(kFieldNames[ListingEntry::kName], std::string(name).c_str());
	if (lock != 0)
		row->AddInt32(kLockedField, lock);
}

void ZipMiArch::ReadLocks()
{
	fLocksJoiner.Reset();
	fZipinfoAgrees = true;
	RunOutcome outcome = Run(Programs().unzip, EncryptionListCommand(archiveString),
		kMsgLocksOutput, kMsgLocksError);
	if (const std::string* last = fLocksJoiner.Flush())
		HandleLocksLine(*last + "\n");
	// The listing that follows tells what went wrong; without zipinfo's word nothing is
	// marked, and a password unzip asks for is asked all the same.
	if (!outcome.started || outcome.status >= 2) {
		fZipinfoLocked.clear();
		fZipinfoEnds.clear();
		fZipinfoNames.clear();
	}
}

void ZipMiArch::HandleLocksLine(std::string_view piece)
{
	const std::string* line = fLocksJoiner.Add(piece);
	if (line == nullptr)
		return;
	if (std::optional<ZipinfoEntry> entry = ParseZipinfoLine(*line)) {
		fZipinfoLocked.push_back(entry->encrypted);
		fZipinfoNames.append(entry->name);
		fZipinfoEnds.push_back(uint32(fZipinfoNames.size()));
	}
}

int32 ZipMiArch::LockOf(const ListingEntry& entry)
{
	// unzip 6.0 shows AES, which it cannot read, as an unknown method.
	if (entry.fields[ListingEntry::kMethod] == "Unk:099")
		return kLockAes;
	size_t index = fListed.size();
	if (!fZipinfoAgrees || index >= fZipinfoLocked.size())
		return 0;
	size_t start = index == 0 ? 0 : fZipinfoEnds[index - 1];
	// Both list the entries in one order and show their names alike; once they differ,
	// nothing after is marked by position.
	if (std::string_view(fZipinfoNames).substr(start, fZipinfoEnds[index] - start)
			!= entry.Name()) {
		fZipinfoAgrees = false;
		return 0;
	}
	return fZipinfoLocked[index] ? kLockTraditional : 0;
}

void ZipMiArch::SendRow(BMessage* row, std::string_view name)
{
	if (HasInvisibleCharacters(name))
		row->AddString(kShownNameField, VisibleName(name).c_str());
	SendToTarget(row);
}

int64 ZipMiArch::FinishListing()
{
	if (!fHeld.empty()) {
		std::vector<std::string> stored = StoredNames();
		size_t held = 0;
		for (size_t i = 0; i < fListed.size(); i++) {
			if (!fListed[i].held)
				continue;
			BMessage& row = fHeld[held++];
			std::string name = row.GetString("8", "");
			if (!stored.empty()) {
				name = stored[i];
				fListed[i].offset = fListedNames.size();
				fListed[i].length = uint32(name.size());
				fListedNames += name;
				row.ReplaceString("8", name.c_str());
			}
			SendRow(&row, name);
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
	auto name_of = [this](const Listed& listed) {
		return std::string_view(fListedNames).substr(listed.offset, listed.length);
	};
	// Sorting once at the end costs n log n; inserting each name in order would cost n^2
	// for an archive whose entries are not in byte order. A name listed twice is kept once.
	entryNames.LimpiaLista();
	auto keep = [this, &name_of](const Listed& listed) {
		entryNames.Append(name_of(listed), listed.size);
	};
	auto before = [&name_of](const Listed& a, const Listed& b) { return name_of(a) < name_of(b); };
	if (std::is_sorted(fListed.begin(), fListed.end(), before)) {
		std::for_each(fListed.begin(), fListed.end(), keep);
	} else {
		for (uint32 i : SortedByName(uint32(fListed.size()),
				[this, &name_of](uint32 i) { return name_of(fListed[i]); }))
			keep(fListed[i]);
	}
	entryNames.ShrinkToFit();
	for (const Listed& listed : fListed) {
		if (listed.lock == 0)
			continue;
		(listed.lock == kLockAes ? fAesNames : fLockedNames).emplace_back(name_of(listed));
	}
	std::sort(fLockedNames.begin(), fLockedNames.end());
	std::sort(fAesNames.begin(), fAesNames.end());
	fZipinfoLocked.clear();
	fZipinfoLocked.shrink_to_fit();
	fZipinfoEnds.clear();
	fZipinfoEnds.shrink_to_fit();
	fZipinfoNames.clear();
	fZipinfoNames.shrink_to_fit();
	fListed.clear();
	fListed.shrink_to_fit();
	fListedNames.clear();
	fListedNames.shrink_to_fit();
	return rows;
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
		shown.push_back(fListedNames.substr(listed.offset, listed.length));
	std::string notes;
	notes.swap(fNotes);
	return StoredNamesFromNotes(notes, shown).value_or(std::vector<std::string>());
}
