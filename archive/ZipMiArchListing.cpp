// Opening an archive: listing it with unzip and telling the window every entry.

#include <algorithm>
#include <cstring>
#include <mutex>
#include <numeric>
#include <sys/stat.h>
#include <unordered_map>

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

// What each unzip extracts, learnt once per program for the life of the process.
struct AbilitiesCache {
	std::mutex mutex;
	std::vector<std::pair<std::string, std::unique_ptr<UnzipAbilities>>> known;

	const UnzipAbilities* Find(const std::string& unzip)
	{
		std::lock_guard lock(mutex);
		for (const auto& [program, abilities] : known)
			if (program == unzip)
				return abilities.get();
		return nullptr;
	}
	const UnzipAbilities* Add(const std::string& unzip, const std::string& text)
	{
		std::lock_guard lock(mutex);
		known.emplace_back(unzip, std::make_unique<UnzipAbilities>(text));
		return known.back().second.get();
	}
};

AbilitiesCache& Abilities()
{
	static AbilitiesCache* cache = new AbilitiesCache;
	return *cache;
}

}

namespace {

// What the path names when it is no file that could hold an archive; "" for a file, and for
// what cannot be looked at (unzip then says why it cannot open it).
std::string NotAFileText(const std::string& path)
{
	struct stat st;
	if (path.empty() || stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode))
		return "";
	const char* kind = S_ISDIR(st.st_mode) ? "a folder"
		: S_ISFIFO(st.st_mode) ? "a named pipe (FIFO)"
		: S_ISSOCK(st.st_mode) ? "a socket"
		: S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device" : "no file";
	return "\"" + VisibleName(path) + "\" cannot be opened as an archive: it is " + kind
		+ ", not a file.";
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
	fHeldFields.clear();
	fWaits = 0;
	fUnzipNames.clear();
	fZipNames.clear();
	fNameClashes.clear();
	fClashesPending.clear();
	fUnsupported.clear();
	fListingComplete = false;
	fLockedNames.clear();
	fAesNames.clear();
	fArchivePlaces.clear();
	fZipinfoLocked.clear();
	fZipinfoEnds.clear();
	fZipinfoNames.clear();
	fTotals = Totals();
	int64 rows = 0;
	// unzip, and the probe below, would wait for ever to open a FIFO nobody writes to.
	if (std::string text = NotAFileText(archiveString); !text.empty()) {
		childThread = -1;
		Abort(ArchiveDialogs::kStopAlert, text.c_str(), true);
		kill_thread(find_thread(nullptr));
		check_thread_killed();
	}
	const ZipPrograms& programs = Programs();
	if (!ProgramMissing(programs.unzip, "unzip", "VESKZIP_UNZIP")) {
		fAbilities = Abilities().Find(programs.unzip);
		fZipRun = false;
		fRunFolder.clear();
		// Before the listing, so that each row carries its lock as it goes.
		CentralDirectoryProbe probe = ProbeCentralDirectory(archiveString);
		if (probe.encryption == EncryptionProbe::kMaybe)
			ReadLocks();
		// A name shown in ASCII alone may be stored otherwise: the names pass runs then
		// even when no row waits for it, so that zip gets its stored name.
		fNamesMayDiffer = probe.otherNames;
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

bool ZipMiArch::KnowsMethod(std::string_view method, bool* extracts) const
{
	switch (SupportOf(method)) {
		case MethodSupport::kAlways:
			*extracts = true;
			return true;
		case MethodSupport::kNever:
			*extracts = false;
			return true;
		case MethodSupport::kIfBuilt:
			break;
	}
	if (fAbilities == nullptr)
		return false;
	*extracts = fAbilities->Extracts(method);
	return true;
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
	std::string_view name = entry->Name();
	uint64 length = SizeOf(entry->fields[ListingEntry::kLength]);
	uint64 packed = SizeOf(entry->fields[ListingEntry::kSize]);
	fTotals.bytes = length > UINT64_MAX - fTotals.bytes ? UINT64_MAX : fTotals.bytes + length;
	fTotals.packed = packed > UINT64_MAX - fTotals.packed ? UINT64_MAX : fTotals.packed + packed;
	fTotals.largest = std::max(fTotals.largest, length);
	fTotals.largestPacked = std::max(fTotals.largestPacked, packed);
	int32 lock = LockOf(*entry);
	Listed listed{fListedNames.size(), uint32(name.size()), 0, false, uint8(lock), length, 0};
	bool extracts = true;
	if (!KnowsMethod(entry->fields[ListingEntry::kMethod], &extracts))
		listed.waits |= kWaitsForAbilities;
	listed.unsupported = !extracts;
	// A name unzip may show in another form than it stores or writes it waits for both.
	if (MayShowOtherwise(name))
		listed.waits |= kWaitsForNames;
	if (fWaits != 0)
		listed.waits |= kWaitsForTurn;
	if (!entry->IsDirectory() && !listed.unsupported && !(listed.waits & kWaitsForAbilities))
		fileCount++;
	fListedNames.append(name);
	if (listed.waits == 0) {
		FillRow(&fRow, entry->fields, lock);
		AddName(&fRow, name);
		SendRow(&fRow, listed.unsupported, "");
		fRow.Recycle();
	} else {
		listed.fields = fHeldFields.size();
		for (int i = 0; i < ListingEntry::kName; i++) {
			fHeldFields.append(entry->fields[i].substr(0, ListingEntry::kMaxColumn));
			fHeldFields += '\0';
		}
		fWaits |= listed.waits;
	}
	fListed.push_back(listed);
}

void ZipMiArch::FillRow(BMessage* row, const std::string_view* fields, int32 lock)
{
	static const char* const kFieldNames[] = {"0", "1", "2", "3", "4", "5", "6", "7"};
	row->what = kMsgListingLine;
	// The short texts are ended on the stack.
	char text[ListingEntry::kMaxColumn + 1];
	for (int i = 0; i < ListingEntry::kName; i++) {
		size_t length = fields[i].copy(text, ListingEntry::kMaxColumn);
		text[length] = '\0';
		row->AddString(kFieldNames[i], text);
	}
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

void ZipMiArch::AddName(BMessage* row, std::string_view name)
{
	// A name that ends where its line does is ended there.
	if (name.data()[name.size()] == '\0')
		row->AddString("8", name.data());
	else
		row->AddString("8", std::string(name).c_str());
}

void ZipMiArch::SendRow(BMessage* row, bool unsupported, const std::string& shown)
{
	if (!shown.empty())
		row->AddString(kShownNameField, shown.c_str());
	if (unsupported)
		row->AddBool(kUnsupportedMethodField, true);
	SendToTarget(row);
}

int64 ZipMiArch::FinishListing()
{
	// Passes over the whole archive for what some rows wait for, each run only when one
	// does; then the waiting rows go, in listing order.
	if (fWaits & kWaitsForAbilities) {
		const UnzipAbilities* abilities = LearnAbilities();
		for (Listed& listed : fListed) {
			if (!(listed.waits & kWaitsForAbilities))
				continue;
			std::string_view method(fHeldFields.data() + listed.fields + strlen(
				fHeldFields.data() + listed.fields) + 1);
			// Without the answer, unzip itself tells at extraction.
			listed.unsupported = abilities != nullptr && !abilities->Extracts(method);
			std::string_view name = std::string_view(fListedNames).substr(listed.offset,
				listed.length);
			if (!listed.unsupported && (name.empty() || name.back() != '/'))
				fileCount++;
		}
	}
	std::vector<EntryForms> forms;
	if ((fWaits & kWaitsForNames) || fNamesMayDiffer)
		forms = NameForms();
	if (fWaits != 0 || !forms.empty())
		SendHeldRows(forms);
	fHeldFields.clear();
	fHeldFields.shrink_to_fit();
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
	for (const Listed& listed : fListed)
		if (listed.unsupported)
			fUnsupported.emplace_back(name_of(listed));
	std::sort(fUnsupported.begin(), fUnsupported.end());
	// Sorting once at the end costs n log n; inserting each name in order would cost n^2
	// for an archive whose entries are not in byte order. A name listed twice is kept once.
	entryNames.LimpiaLista();
	auto keep = [this, &name_of](const Listed& listed) {
		entryNames.Append(name_of(listed), listed.size);
	};
	auto before = [&name_of](const Listed& a, const Listed& b) { return name_of(a) < name_of(b); };
	bool sorted = std::is_sorted(fListed.begin(), fListed.end(), before);
	std::vector<uint32> order;
	if (!sorted)
		order = SortedByName(uint32(fListed.size()),
			[this, &name_of](uint32 i) { return name_of(fListed[i]); });
	auto place = [sorted, &order](size_t k) { return sorted ? uint32(k) : order[k]; };
	for (size_t k = 0; k < fListed.size(); k++)
		keep(fListed[place(k)]);
	entryNames.ShrinkToFit();
	for (const Listed& listed : fListed) {
		if (listed.lock == 0)
			continue;
		(listed.lock == kLockAes ? fAesNames : fLockedNames).emplace_back(name_of(listed));
	}
	std::sort(fLockedNames.begin(), fLockedNames.end());
	std::sort(fAesNames.begin(), fAesNames.end());
	// Where unzip, which asks for passwords in the archive's order, has got to when the user
	// cancels: only for archives that ask.
	fArchivePlaces.clear();
	if (!fLockedNames.empty()) {
		for (size_t k = 0; k < fListed.size(); k++) {
			// A name listed twice is one entry, first found at its first place.
			if (k > 0 && name_of(fListed[place(k)]) == name_of(fListed[place(k - 1)]))
				fArchivePlaces.back() = std::min(fArchivePlaces.back(), place(k));
			else
				fArchivePlaces.push_back(place(k));
		}
	}
	fArchivePlaces.shrink_to_fit();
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

void ZipMiArch::SendHeldRows(const std::vector<EntryForms>& forms)
{
	std::string_view all(fListedNames);
	// Without the stored names, rows that show one name stand for entries that no name
	// given to unzip or zip tells apart: how many show each.
	fNameClashes.clear();
	if (forms.empty() && (fWaits & kWaitsForNames)) {
		std::unordered_map<std::string_view, uint32> shownBy;
		for (const Listed& listed : fListed)
			if (listed.waits & kWaitsForNames)
				shownBy[all.substr(listed.offset, listed.length)]++;
		for (const auto& [name, count] : shownBy)
			if (count > 1)
				fNameClashes.emplace(std::string(name), count);
	}
	for (size_t i = 0; i < fListed.size(); i++) {
		Listed& listed = fListed[i];
		std::string_view shown = all.substr(listed.offset, listed.length);
		// A row sent already goes by its shown name, which zip may know otherwise (a DOS
		// name whose code page characters unzip showed as "+" or "-").
		if (listed.waits == 0) {
			if (!forms.empty() && forms[i].stored != shown)
				fZipNames.emplace(shown, forms[i].stored);
			continue;
		}
		std::string_view fields[ListingEntry::kName];
		const char* text = fHeldFields.data() + listed.fields;
		for (std::string_view& field : fields) {
			field = text;
			text += field.size() + 1;
		}
		FillRow(&fRow, fields, listed.lock);
		// The row goes by its stored name; unzip may know it otherwise.
		std::string name(shown);
		std::string unzipName(shown);
		if (!forms.empty()) {
			name = forms[i].stored;
			unzipName = forms[i].unzip;
			if (unzipName != name)
				fUnzipNames.emplace(name, unzipName);
			listed.offset = fListedNames.size();
			listed.length = uint32(name.size());
			fListedNames += name;
			all = fListedNames;
		}
		AddName(&fRow, name);
		if (!fNameClashes.empty() && fNameClashes.count(name) > 0)
			fRow.AddBool(kNameClashField, true);
		std::string display = DisplayName(unzipName);
		SendRow(&fRow, listed.unsupported, display != name ? display : "");
		fRow.Recycle();
		listed.waits = 0;
	}
}

const UnzipAbilities* ZipMiArch::LearnAbilities()
{
	const std::string& unzip = Programs().unzip;
	if (const UnzipAbilities* known = Abilities().Find(unzip))
		return fAbilities = known;
	fVersionText.clear();
	RunOutcome outcome = Run(unzip, {"-v"}, kMsgVersionOutput, kMsgVersionError);
	if (!outcome.started || outcome.status != 0)
		return nullptr;
	std::string text;
	text.swap(fVersionText);
	return fAbilities = Abilities().Add(unzip, text);
}

std::vector<EntryForms> ZipMiArch::NameForms()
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
	std::vector<std::string_view> shown;
	shown.reserve(fListed.size());
	for (const Listed& listed : fListed)
		shown.push_back(std::string_view(fListedNames).substr(listed.offset, listed.length));
	std::string notes;
	notes.swap(fNotes);
	return EntryFormsFromNotes(notes, shown).value_or(std::vector<EntryForms>());
}

std::string ZipMiArch::UnzipName(const std::string& rowName) const
{
	auto it = fUnzipNames.find(rowName);
	return it == fUnzipNames.end() ? rowName : it->second;
}

std::string ZipMiArch::ZipName(const std::string& rowName) const
{
	auto it = fZipNames.find(rowName);
	return it == fZipNames.end() ? rowName : it->second;
}

bool ZipMiArch::IsUnsupported(const std::string& rowName) const
{
	return std::binary_search(fUnsupported.begin(), fUnsupported.end(), rowName);
}
