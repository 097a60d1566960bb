/*
 * Keeps the rows of a column list in one full-order vector and maintains beside it the selection,
 * the outline, the filter and the order of arrival. Counters for selected, collapsed and
 * filtered-out rows change together with the row flags, and let queries take short cuts when
 * nothing is hidden or selected. The lists of selected and visible indices are caches: changes
 * mark them dirty, and the next query that needs them rebuilds them. Arrival numbers given on
 * adding break ties in sorting and restore the unsorted order. A flat sort also records where each
 * arrival went, which SetFilter uses to walk rows in memory order.
 */
#include "kit/columnlist/CLVRowList.h"

#include <algorithm>
#include <cstdint>
#include <thread>

#include "kit/columnlist/CLVEasyItem.h"

namespace {

bool is_collapsed(const CLVListItem* item)
{
	return item->IsSuperItem() && !item->IsExpanded();
}

} // namespace

CLVListItem* CLVRowList::ItemAt(int32 index) const
{
	if (index < 0 || index >= CountItems())
		return nullptr;
	return fItems[size_t(index)];
}

int32 CLVRowList::IndexOf(const CLVListItem* item) const
{
	auto found = std::find(fItems.begin(), fItems.end(), item);
	return found == fItems.end() ? -1 : int32(found - fItems.begin());
}

// Expects the row to be in fItems already, and brings flags, counters and arrival number into step
// with that. Flags left from earlier use are cleared first, since a stale kSelected would have no
// share in fSelectedCount.
void CLVRowList::Assigned(CLVListItem* item)
{
	// Renumbering before the counter can wrap keeps later rows from getting small numbers and
	// sorting as the earliest arrivals.
	if (fNextSequence == UINT32_MAX)
		Renumber();
	item->fSequence = fNextSequence++;
	item->SetFlag(CLVListItem::kSelected | CLVListItem::kFilteredOut
		| CLVListItem::kSelectionKept, false);
	item->SetFlag(CLVListItem::kInList, true);
	if (is_collapsed(item))
		fCollapsed++;
	if (fFilter && !fFilter(item)) {
		item->SetFlag(CLVListItem::kFilteredOut, true);
		fFilteredOut++;
	}
	SelectionChanged();
}

// Numbers 5, 900 and 12 become 0, 2 and 1. The row being added takes part with whatever number it
// held, which is harmless because Assigned overwrites it with the next, highest number.
void CLVRowList::Renumber()
{
	// Keeps the order of arrival, in fewer numbers.
	std::vector<CLVListItem*> byArrival(fItems);
	std::sort(byArrival.begin(), byArrival.end(),
		[](const CLVListItem* a, const CLVListItem* b) { return a->fSequence < b->fSequence; });
	fNextSequence = 0;
	for (CLVListItem* item : byArrival)
		item->fSequence = fNextSequence++;
}

bool CLVRowList::AddItem(CLVListItem* item)
{
	if (item == nullptr || (item->fFlags & CLVListItem::kInList))
		return false;
	// Read before Assigned, which may hide the new row. If that row is the first one hidden,
	// fVisible does not yet list the others and has to be rebuilt, not appended to.
	bool wasHidden = Hidden();
	fItems.push_back(item);
	Assigned(item);
	// The new row is last both in arrival and in the list, so the recorded arrival order stays
	// right by growing at its end.
	if (fArrivalKnown) {
		fArrivalItems.push_back(item);
		fArrivalIndex.push_back(CountItems() - 1);
	}
	// A listing appends rows one by one while a filter may hide some: the visible rows
	// grow by the new one instead of being counted again.
	if (wasHidden && fCollapsed == 0 && !fVisibleDirty) {
		if (!item->IsFilteredOut())
			fVisible.push_back(CountItems() - 1);
	} else {
		OutlineChanged();
	}
	return true;
}

bool CLVRowList::AddItem(CLVListItem* item, int32 index)
{
	if (item == nullptr || index < 0 || index > CountItems()
		|| (item->fFlags & CLVListItem::kInList))
		return false;
	fItems.insert(fItems.begin() + index, item);
	Assigned(item);
	OutlineChanged();
	// The insertion moves the rows behind it, so the recorded indices no longer hold.
	ForgetArrival();
	// In arrival order the row takes the arrival place of its index: put at 1 among rows numbered
	// 0, 1, 2, it becomes 1 and the old 1 and 2 become 2 and 3. In a sorted list it keeps the
	// latest number, from Assigned.
	if (fArrivalOrder) {
		fNextSequence = 0;
		for (CLVListItem* row : fItems)
			row->fSequence = fNextSequence++;
	}
	return true;
}

CLVListItem* CLVRowList::RemoveItem(int32 index)
{
	CLVListItem* item = ItemAt(index);
	if (item == nullptr)
		return nullptr;
	// The counters are settled from the row's flags, so this and the next two steps must come
	// before the flags are cleared.
	SetSelected(item, false);
	if (is_collapsed(item))
		fCollapsed--;
	if (item->IsFilteredOut())
		fFilteredOut--;
	// The anchor and the current row are plain pointers; the caller may delete the row once it is
	// handed back.
	if (fAnchor == item)
		fAnchor = nullptr;
	if (fLead == item)
		fLead = nullptr;
	item->SetFlag(CLVListItem::kInList | CLVListItem::kFilteredOut
		| CLVListItem::kSelectionKept, false);
	fItems.erase(fItems.begin() + index);
	OutlineChanged();
	SelectionChanged();
	ForgetArrival();
	return item;
}

bool CLVRowList::RemoveItem(CLVListItem* item)
{
	int32 index = IndexOf(item);
	return index >= 0 && RemoveItem(index) != nullptr;
}

void CLVRowList::MakeEmpty()
{
	// The rows are not deleted, only released: AddItem refuses a row that still carries kInList.
	// The filter stays set and is asked about rows added afterwards.
	for (CLVListItem* item : fItems)
		item->SetFlag(CLVListItem::kSelected | CLVListItem::kInList | CLVListItem::kFilteredOut
			| CLVListItem::kSelectionKept, false);
	fItems.clear();
	fSelectedCount = 0;
	fAnchor = nullptr;
	fLead = nullptr;
	fCollapsed = 0;
	fFilteredOut = 0;
	fNextSequence = 0;
	fArrivalOrder = true;
	ForgetArrival();
	OutlineChanged();
	SelectionChanged();
}

// Flag and count change together here, and an unchanged state leaves the cache alone. Whether the
// row is visible is not checked; that is left to the callers.
void CLVRowList::SetSelected(CLVListItem* item, bool selected)
{
	if (item->IsSelected() == selected)
		return;
	item->SetFlag(CLVListItem::kSelected, selected);
	fSelectedCount += selected ? 1 : -1;
	SelectionChanged();
}

bool CLVRowList::Select(int32 index, bool extend)
{
	return Select(index, index, extend);
}

// The ends may come in either order and are clamped to the list: in five rows, 8 and -3 select
// rows 0 to 4. A range wholly outside the list, or an empty list, returns false and leaves the
// selection as it was.
bool CLVRowList::Select(int32 from, int32 to, bool extend)
{
	if (from > to)
		std::swap(from, to);
	from = std::max(from, 0);
	to = std::min(to, CountItems() - 1);
	if (from > to)
		return false;
	// Choosing one row that cannot be chosen changes nothing.
	if (from == to && Hidden() && VisiblePositionOf(from) < 0)
		return false;
	if (!fMultiple) {
		// One row only: the last of the range, as if it had been clicked.
		from = to;
		extend = false;
	}
	int32 before = fSelectedCount;
	bool changed = false;
	// Only rows outside the range are cleared, so selecting again what is already selected reports
	// no change. The scan ends early once no selected row is left.
	if (!extend && fSelectedCount > 0) {
		for (int32 i = 0; i < CountItems() && fSelectedCount > 0; i++) {
			if ((i < from || i > to) && fItems[size_t(i)]->IsSelected()) {
				SetSelected(fItems[size_t(i)], false);
				changed = true;
			}
		}
	}
	for (int32 i = from; i <= to; i++) {
		// A row hidden by the filter or under a collapsed super-row cannot be chosen.
		if (fItems[size_t(i)]->IsFilteredOut() || (fCollapsed > 0 && VisiblePositionOf(i) < 0))
			continue;
		SetSelected(fItems[size_t(i)], true);
	}
	// The count alone would miss a move: going from row 2 to row 5 leaves it at 1, but clearing
	// row 2 has set changed.
	return changed || fSelectedCount != before;
}

bool CLVRowList::Deselect(int32 index)
{
	CLVListItem* item = ItemAt(index);
	if (item == nullptr || !item->IsSelected())
		return false;
	SetSelected(item, false);
	return true;
}

bool CLVRowList::DeselectAll()
{
	if (fSelectedCount == 0)
		return false;
	for (CLVListItem* item : fItems)
		SetSelected(item, false);
	return true;
}

bool CLVRowList::IsItemSelected(int32 index) const
{
	CLVListItem* item = ItemAt(index);
	return item != nullptr && item->IsSelected();
}

// Rebuilds the ascending list of selected indices when it is stale, stopping as soon as
// fSelectedCount rows are found.
void CLVRowList::UpdateSelected() const
{
	if (!fSelectedDirty)
		return;
	fSelected.clear();
	fSelected.reserve(size_t(fSelectedCount));
	for (size_t i = 0; i < fItems.size() && fSelected.size() < size_t(fSelectedCount); i++) {
		if (fItems[i]->IsSelected())
			fSelected.push_back(int32(i));
	}
	fSelectedDirty = false;
}

int32 CLVRowList::CurrentSelection(int32 n) const
{
	if (n < 0 || n >= fSelectedCount)
		return -1;
	UpdateSelected();
	return fSelected[size_t(n)];
}

// A range click leaves the anchor in place, so later ones pivot on it: click 3, range to 6, then
// range to 1 ends with rows 1 to 3. Without an anchor, a range click acts as a plain or toggling
// one. The current row moves even when false is returned.
bool CLVRowList::ClickRow(int32 index, bool range, bool toggle)
{
	CLVListItem* item = ItemAt(index);
	if (item == nullptr)
		return false;
	if (!fMultiple)
		range = toggle = false;
	int32 anchor = fAnchor ? IndexOf(fAnchor) : -1;
	fLead = item;
	if (range && anchor >= 0)
		return Select(anchor, index, toggle);
	fAnchor = item;
	if (toggle) {
		if (item->IsSelected())
			return Deselect(index);
		return Select(index, true);
	}
	return Select(index, false);
}

bool CLVRowList::MoveToRow(int32 index, bool extend)
{
	CLVListItem* item = ItemAt(index);
	if (item == nullptr)
		return false;
	int32 anchor = fAnchor ? IndexOf(fAnchor) : -1;
	fLead = item;
	// The anchor stays while extending, and Select drops the rows outside the new range, which is
	// how moving back shrinks the selection.
	if (extend && fMultiple && anchor >= 0)
		return Select(anchor, index, false);
	fAnchor = item;
	return Select(index, false);
}

// Leaves fVisible empty when no row is hidden; readers must check Hidden() first and then use full
// indices directly.
void CLVRowList::UpdateVisible() const
{
	if (!fVisibleDirty)
		return;
	fVisible.clear();
	if (fCollapsed > 0) {
		bool hiding = false;
		uint32 hideBelow = 0;
		for (size_t i = 0; i < fItems.size(); i++) {
			const CLVListItem* item = fItems[i];
			// Everything deeper than the collapsed row is skipped. With levels 0, 1, 2, 0 and the
			// first row collapsed, rows 1 and 2 are passed over and row 3 ends the hiding. A
			// collapsed row that is filtered out still hides the rows under it.
			if (hiding && item->OutlineLevel() > hideBelow)
				continue;
			hiding = is_collapsed(item);
			hideBelow = item->OutlineLevel();
			if (!item->IsFilteredOut())
				fVisible.push_back(int32(i));
		}
	} else if (fFilteredOut > 0) {
		fVisible.reserve(fItems.size() - size_t(fFilteredOut));
		for (size_t i = 0; i < fItems.size(); i++) {
			if (!fItems[i]->IsFilteredOut())
				fVisible.push_back(int32(i));
		}
	}
	fVisibleDirty = false;
}

int32 CLVRowList::CountVisible() const
{
	if (!Hidden())
		return CountItems();
	UpdateVisible();
	return int32(fVisible.size());
}

int32 CLVRowList::VisibleAt(int32 position) const
{
	if (position < 0 || position >= CountVisible())
		return -1;
	if (!Hidden())
		return position;
	return fVisible[size_t(position)];
}

int32 CLVRowList::VisiblePositionOf(int32 index) const
{
	if (index < 0 || index >= CountItems())
		return -1;
	if (!Hidden())
		return index;
	UpdateVisible();
	// Binary search relies on fVisible being ascending, which both the rebuilds and the append in
	// AddItem preserve.
	auto found = std::lower_bound(fVisible.begin(), fVisible.end(), index);
	if (found == fVisible.end() || *found != index)
		return -1;
	return int32(found - fVisible.begin());
}

bool CLVRowList::Expand(int32 index)
{
	CLVListItem* item = ItemAt(index);
	if (item == nullptr || item->IsExpanded())
		return false;
	// Tested before SetExpanded, because is_collapsed reads the state about to change; Collapse
	// tests after it for the same reason.
	if (is_collapsed(item))
		fCollapsed--;
	item->SetExpanded(true);
	OutlineChanged();
	return true;
}

bool CLVRowList::Collapse(int32 index)
{
	CLVListItem* item = ItemAt(index);
	if (item == nullptr || !item->IsExpanded())
		return false;
	item->SetExpanded(false);
	if (is_collapsed(item)) {
		fCollapsed++;
		// The rows under this one are those that follow with a deeper level, up to the first at
		// its own level or above. For levels 1, 2, 3, 1, collapsing the first clears the next two.
		for (size_t i = size_t(index) + 1;
			i < fItems.size() && fItems[i]->OutlineLevel() > item->OutlineLevel(); i++)
			SetSelected(fItems[i], false);
	}
	OutlineChanged();
	return true;
}

void CLVRowList::ForgetArrival()
{
	fArrivalItems = {};
	fArrivalIndex = {};
	fArrivalKnown = false;
}

// Returns whether the selection changed, not whether the row's visibility did. It updates the flag
// and the count but not fVisible, which the caller must rebuild or mark dirty.
bool CLVRowList::SetFilteredOut(CLVListItem* item, bool out)
{
	if (item->IsFilteredOut() == out)
		return false;
	item->SetFlag(CLVListItem::kFilteredOut, out);
	fFilteredOut += out ? 1 : -1;
	if (out) {
		if (!item->IsSelected())
			return false;
		SetSelected(item, false);
		item->SetFlag(CLVListItem::kSelectionKept, true);
		return true;
	}
	if (!(item->fFlags & CLVListItem::kSelectionKept))
		return false;
	// Cleared before the single-selection test, so a row that loses its place to a newer choice
	// does not claim it again at a later filter change.
	item->SetFlag(CLVListItem::kSelectionKept, false);
	// One row at most in a single-selection list: the one chosen meanwhile stays.
	if (!fMultiple && fSelectedCount > 0)
		return false;
	SetSelected(item, true);
	return true;
}

namespace {

// Asks the filter about the rows, on several threads when there are many: a million names
// take the filter tens of milliseconds on one.
std::vector<uint8> ask_filter(const CLVRowFilter& accepts, const std::vector<CLVListItem*>& rows)
{
	// Bytes, not vector<bool>, whose packed bits could not be written by several threads at once.
	// Each answer sits at the same position as its row.
	std::vector<uint8> accepted(rows.size());
	auto work = [&](size_t from, size_t to) {
		// Rows a filter has thinned out lie far apart in memory: each is fetched ahead.
		const size_t kAhead = 16;
		for (size_t i = from; i < to; i++) {
			if (i + kAhead < to)
				__builtin_prefetch(rows[i + kAhead]);
			if (i + kAhead / 2 < to)
				rows[i + kAhead / 2]->Prefetch();
			accepted[i] = accepts(rows[i]);
		}
	};
	const size_t kRowsPerThread = 65536;
	// 200000 rows give four threads of 50000 rows each, if the machine has that many; up to 65536
	// rows stay on the calling thread. hardware_concurrency may return 0, hence the floor of 1.
	size_t threads = std::min<size_t>({std::max(1u, std::thread::hardware_concurrency()), 8,
		(rows.size() + kRowsPerThread - 1) / kRowsPerThread});
	if (threads <= 1) {
		work(0, rows.size());
		return accepted;
	}
	std::vector<std::thread> helpers;
	size_t share = (rows.size() + threads - 1) / threads;
	// The calling thread takes the first share itself. Shares are rounded up, so both ends are
	// clamped to the number of rows.
	for (size_t t = 1; t < threads; t++)
		helpers.emplace_back(work, std::min(rows.size(), t * share),
			std::min(rows.size(), (t + 1) * share));
	work(0, std::min(rows.size(), share));
	// The helpers work on this function's locals by reference, so they must finish before it
	// returns.
	for (std::thread& helper : helpers)
		helper.join();
	return accepted;
}

} // namespace

template <class Visit>
void CLVRowList::ForEachInArrivalOrder(const Visit& visit) const
{
	// Rows are made as they arrive, so in that order their memory is read front to back;
	// in a sorted list's order it is read anywhere, a miss of the cache a row.
	if (!fArrivalOrder && fArrivalKnown) {
		for (size_t k = 0; k < fArrivalIndex.size(); k++)
			visit(fArrivalItems[k], fArrivalIndex[k]);
	} else {
		for (int32 index = 0; index < CountItems(); index++)
			visit(fItems[size_t(index)], index);
	}
}

// Works in three steps: collect the rows whose answer may differ, ask the filter about them, then
// apply the answers and rebuild the visible rows. Rows not asked keep their state, so a change
// wrongly called narrower or wider leaves rows wrongly hidden or shown.
bool CLVRowList::SetFilter(CLVRowFilter accepts, CLVFilterChange change)
{
	fFilter = std::move(accepts);
	bool changed = false;
	if (!fFilter) {
		if (fFilteredOut > 0)
			ForEachInArrivalOrder([&](CLVListItem* item, int32) {
				changed |= SetFilteredOut(item, false);
			});
		OutlineChanged();
		return changed;
	}
	// The rows to ask: a narrower filter asks only those on show, a wider one only the
	// hidden ones. A few rows on show are taken from the visible rows, many in the order
	// their memory lies in.
	UpdateVisible();
	bool wasHidden = Hidden();
	std::vector<CLVListItem*> items;
	std::vector<int32> rows;
	if (change == CLV_FILTER_NARROWER && wasHidden && fCollapsed == 0
			&& fVisible.size() < fItems.size() / 8) {
		rows = fVisible;
		items.reserve(rows.size());
		for (int32 index : rows)
			items.push_back(fItems[size_t(index)]);
	} else {
		size_t expected = change == CLV_FILTER_WIDER ? size_t(fFilteredOut) : fItems.size();
		rows.reserve(expected);
		items.reserve(expected);
		ForEachInArrivalOrder([&](CLVListItem* item, int32 index) {
			bool out = item->IsFilteredOut();
			if (!(change == CLV_FILTER_NARROWER && out) && !(change == CLV_FILTER_WIDER && !out)) {
				items.push_back(item);
				rows.push_back(index);
			}
		});
	}
	std::vector<uint8> accepted = ask_filter(fFilter, items);
	// Applied on the calling thread after all answers are in, because this step changes the shared
	// counters and the selection.
	for (size_t i = 0; i < items.size(); i++)
		changed |= SetFilteredOut(items[i], !accepted[i]);
	// Rows under a collapsed super-row may pass the filter and still be hidden, so the answers
	// alone cannot give the visible rows; UpdateVisible does it later from the levels.
	if (fCollapsed > 0) {
		OutlineChanged();
		return changed;
	}
	// The rows on show, from what was on show and the answers, without reading a row.
	std::vector<uint8> shown(fItems.size(), 0);
	// A wider filter did not ask the rows already on show, so they are carried over. In the other
	// cases a row that was not asked was hidden and stays so.
	if (change == CLV_FILTER_WIDER) {
		if (wasHidden) {
			for (int32 index : fVisible)
				shown[size_t(index)] = 1;
		} else {
			std::fill(shown.begin(), shown.end(), 1);
		}
	}
	for (size_t i = 0; i < rows.size(); i++)
		shown[size_t(rows[i])] = accepted[i];
	fVisible.clear();
	fVisible.reserve(fItems.size() - size_t(fFilteredOut));
	for (size_t i = 0; i < shown.size(); i++)
		if (shown[i])
			fVisible.push_back(int32(i));
	fVisibleDirty = false;
	return changed;
}

// Chooses among three ways: back to arrival numbers without a key or a means to compare, a packed
// sort when all rows share one level and have sort keys, and a block sort otherwise.
void CLVRowList::Sort(const CLVSortOrder& order, CLVCompareFuncPtr compare,
	CLVSortKeyFuncPtr keys)
{
	if (keys == nullptr && compare == &CLVEasyItem::CompareItems)
		keys = &CLVEasyItem::TextSortKey;
	// The recorded indices describe the order about to be replaced; only SortFlat records new
	// ones.
	ForgetArrival();
	if (order.IsEmpty() || (compare == nullptr && keys == nullptr)) {
		std::stable_sort(fItems.begin(), fItems.end(),
			[](const CLVListItem* a, const CLVListItem* b) { return a->fSequence < b->fSequence; });
		fArrivalOrder = true;
	} else {
		// An empty list counts as flat without front() being called, since all_of then never runs
		// the test.
		bool flat = std::all_of(fItems.begin(), fItems.end(), [this](const CLVListItem* item) {
			return item->OutlineLevel() == fItems.front()->OutlineLevel();
		});
		if (flat && keys != nullptr) {
			SortFlat(order, keys);
		} else if (keys != nullptr) {
			SortRange(0, fItems.size(), order,
				[keys](const CLVListItem* a, const CLVListItem* b, int32 column) {
					CLVSortKey keyA, keyB;
					keys(a, column, &keyA);
					keys(b, column, &keyB);
					return compare_sort_keys(keyA, keyB);
				});
		} else {
			SortRange(0, fItems.size(), order, compare);
		}
		fArrivalOrder = false;
	}
	OutlineChanged();
	SelectionChanged();
}

namespace {

// A key's order packed into two words that compare as unsigned numbers: the rank and the
// number when the column holds numbers, else the first sixteen upper-cased bytes of the text.
// Rows whose words are equal are compared by their whole keys.
void pack_number(const CLVSortKey& key, uint64 words[2])
{
	// Flipping the top bit makes signed order match unsigned order: rank -1 becomes 0x7FFFFFFF,
	// just below rank 0 at 0x80000000.
	words[0] = uint64(uint32(key.rank) ^ 0x80000000u);
	words[1] = uint64(key.number) ^ (uint64(1) << 63);
}

void pack_text(const CLVSortKey& key, uint64 words[2])
{
	words[0] = words[1] = 0;
	const unsigned char* text = reinterpret_cast<const unsigned char*>(key.text);
	for (size_t byte = 0; byte < 16 && text[byte] != 0; byte++) {
		unsigned c = text[byte] >= 'a' && text[byte] <= 'z' ? text[byte] - ('a' - 'A') : text[byte];
		// The first byte goes to the top of the word, so comparing numbers compares text from the
		// left: "ab" packs to 0x4142000000000000. Unused bytes stay zero, which puts a shorter
		// text before a longer one that starts with it.
		words[byte / 8] |= uint64(c) << (56 - 8 * (byte % 8));
	}
}

} // namespace

// The keys are held until the sort is done, so text that keyOf points to must stay valid that
// long.
void CLVRowList::SortFlat(const CLVSortOrder& order, CLVSortKeyFuncPtr keyOf)
{
	const std::vector<CLVSortOrder::Key>& sortKeys = order.Keys();
	size_t keyCount = sortKeys.size();
	size_t count = fItems.size();
	// Each row's keys, read once; most comparisons touch only the packed words.
	struct Entry {
		uint64 words[2];
		uint32 sequence;
		uint32 row;
	};
	std::vector<CLVSortKey> keys(count * keyCount);
	bool numbers = false;
	for (size_t i = 0; i < count; i++) {
		for (size_t k = 0; k < keyCount; k++) {
			CLVSortKey& key = keys[i * keyCount + k];
			keyOf(fItems[i], sortKeys[k].column, &key);
			// pack_text reads the text without testing for null.
			if (key.text == nullptr)
				key.text = "";
		}
		const CLVSortKey& primary = keys[i * keyCount];
		// One row with a rank or number is enough to pack the whole column as numbers, since words
		// packed in different ways could not be compared.
		numbers = numbers || primary.rank != 0 || primary.number != 0;
	}
	std::vector<Entry> entries(count);
	for (size_t i = 0; i < count; i++) {
		Entry& entry = entries[i];
		if (numbers)
			pack_number(keys[i * keyCount], entry.words);
		else
			pack_text(keys[i * keyCount], entry.words);
		entry.sequence = fItems[i]->fSequence;
		entry.row = uint32(i);
	}
	bool descending = sortKeys[0].mode == CLV_SORT_DESCENDING;
	std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
		for (int half = 0; half < 2; half++) {
			if (a.words[half] != b.words[half])
				return descending ? a.words[half] > b.words[half] : a.words[half] < b.words[half];
		}
		// Starts again at the first key, because equal words may still hide a difference, such as
		// texts that part after sixteen bytes.
		for (size_t k = 0; k < keyCount; k++) {
			int result = compare_sort_keys(keys[a.row * keyCount + k], keys[b.row * keyCount + k]);
			if (result != 0)
				return sortKeys[k].mode == CLV_SORT_DESCENDING ? result > 0 : result < 0;
		}
		// std::sort is not stable; the arrival number settles ties, and does so in the same
		// direction for descending keys.
		return a.sequence < b.sequence;
	});
	std::vector<CLVListItem*> sorted(count);
	for (size_t i = 0; i < count; i++)
		sorted[i] = fItems[entries[i].row];
	fItems.swap(sorted);
	// The rows and where each went, in the order they came: for what walks every row.
	std::vector<int32> arrival;
	arrival.reserve(count);
	// With numbers dense enough, a table indexed by arrival number avoids a second sort. Sorted
	// rows numbered 2, 0, 1 fill the slots with 1, 2, 0: the first arrival now stands at index 1.
	// Numbers of removed rows stay -1 and are skipped. For 1000 rows the table is used up to 4064
	// numbers.
	if (fNextSequence <= 4 * count + 64) {
		std::vector<int32> slot(fNextSequence, -1);
		for (size_t i = 0; i < count; i++)
			slot[entries[i].sequence] = int32(i);
		for (int32 index : slot)
			if (index >= 0)
				arrival.push_back(index);
	} else {
		for (size_t i = 0; i < count; i++)
			arrival.push_back(int32(i));
		std::sort(arrival.begin(), arrival.end(), [&](int32 a, int32 b) {
			return entries[size_t(a)].sequence < entries[size_t(b)].sequence;
		});
	}
	fArrivalItems.resize(count);
	for (size_t k = 0; k < count; k++)
		fArrivalItems[k] = fItems[size_t(arrival[k])];
	fArrivalIndex.swap(arrival);
	fArrivalKnown = true;
}

// Sorts fItems from begin up to but not including end, innermost rows first, then moves whole
// blocks. Levels 0, 1, 1, 0 give the blocks 0 to 3 and 3 to 4, and the two rows inside the first
// are sorted by a call of their own.
template <class Compare>
void CLVRowList::SortRange(size_t begin, size_t end, const CLVSortOrder& order,
	const Compare& compare)
{
	// Each block is a row and the rows under it; blocks are sorted by their first rows.
	struct Block {
		size_t begin;
		size_t end;
	};
	std::vector<Block> blocks;
	for (size_t i = begin; i < end;) {
		size_t j = i + 1;
		while (j < end && fItems[j]->OutlineLevel() > fItems[i]->OutlineLevel())
			j++;
		if (j > i + 1)
			SortRange(i + 1, j, order, compare);
		blocks.push_back({i, j});
		i = j;
	}
	const std::vector<CLVSortOrder::Key>& keys = order.Keys();
	std::stable_sort(blocks.begin(), blocks.end(), [&](const Block& a, const Block& b) {
		const CLVListItem* itemA = fItems[a.begin];
		const CLVListItem* itemB = fItems[b.begin];
		for (const CLVSortOrder::Key& key : keys) {
			int result = compare(itemA, itemB, key.column);
			if (result != 0)
				return key.mode == CLV_SORT_DESCENDING ? result > 0 : result < 0;
		}
		return itemA->fSequence < itemB->fSequence;
	});
	// Built aside, since the blocks refer to places in fItems that must not be overwritten before
	// they are copied.
	std::vector<CLVListItem*> sorted;
	sorted.reserve(end - begin);
	for (const Block& block : blocks)
		sorted.insert(sorted.end(), fItems.begin() + long(block.begin), fItems.begin() + long(block.end));
	std::copy(sorted.begin(), sorted.end(), fItems.begin() + long(begin));
}
