#pragma once
// The rows of a ColumnListView with their selection, outline, filter and order, apart from
// any drawing. Indices are those of the full list; rows under a collapsed super-row, and
// rows the filter refuses, are in the full list but not among the visible rows. The list
// does not own its rows. Used on the list's window thread only.

#include <functional>
#include <vector>

#include "kit/columnlist/CLVListItem.h"
#include "kit/columnlist/CLVSortKey.h"
#include "kit/columnlist/CLVSortOrder.h"

typedef int (*CLVCompareFuncPtr)(const CLVListItem* item1, const CLVListItem* item2,
	int32 keyColumn);

// Whether a row is shown. It may be called from several threads at once, on different rows.
using CLVRowFilter = std::function<bool(const CLVListItem* item)>;
// How a filter differs from the one before it, which decides which rows must be asked:
// a narrower one refuses every row the one before refused (only the rows shown are asked),
// a wider one accepts every row the one before accepted (only the hidden rows are asked).
enum CLVFilterChange { CLV_FILTER_NEW, CLV_FILTER_NARROWER, CLV_FILTER_WIDER };

class CLVRowList {
public:
	int32 CountItems() const { return int32(fItems.size()); }
	CLVListItem* ItemAt(int32 index) const;
	int32 IndexOf(const CLVListItem* item) const;
	const std::vector<CLVListItem*>& Items() const { return fItems; }

	// A row is added at the end of the full list even while the list is sorted; it takes
	// its place only when the list is sorted again. False for a row already in a list.
	bool AddItem(CLVListItem* item);
	bool AddItem(CLVListItem* item, int32 index);
	CLVListItem* RemoveItem(int32 index);
	bool RemoveItem(CLVListItem* item);
	void MakeEmpty();

	// Selection. Without multiple selection a new selection always replaces the old one.
	// Each returns true when the selection changed.
	void SetMultipleSelection(bool multiple) { fMultiple = multiple; }
	bool MultipleSelection() const { return fMultiple; }
	bool Select(int32 index, bool extend = false);
	bool Select(int32 from, int32 to, bool extend = false);
	bool Deselect(int32 index);
	bool DeselectAll();
	bool IsItemSelected(int32 index) const;
	// The index of the n-th selected row counting from 0, or -1 past the last.
	int32 CurrentSelection(int32 n = 0) const;
	int32 CountSelected() const { return fSelectedCount; }
	// A click on a row: alone it selects only that row; range (shift) selects from the
	// last row clicked alone (the anchor) to this one; toggle (control) adds or removes this
	// row; both add the range to the selection. The row clicked becomes the current row.
	bool ClickRow(int32 index, bool range, bool toggle);
	// The keyboard's move to a row: alone it selects only that row, which becomes the
	// anchor; with extend, the selection becomes the rows from the anchor to this one, so
	// that moving back takes rows off again. Either way the row becomes the current row.
	bool MoveToRow(int32 index, bool extend);
	// The row the keyboard is at (the last clicked or moved to), or -1.
	int32 CurrentRow() const { return fLead ? IndexOf(fLead) : -1; }
	int32 AnchorRow() const { return fAnchor ? IndexOf(fAnchor) : -1; }

	// Outline.
	int32 CountVisible() const;
	// The full index of the visible row at position, or -1.
	int32 VisibleAt(int32 position) const;
	// The visible position of a row, or -1 while it is hidden under a collapsed row.
	int32 VisiblePositionOf(int32 index) const;
	// Collapsing a row deselects the rows it hides. True when something changed.
	bool Expand(int32 index);
	bool Collapse(int32 index);

	// Filter. A row the filter refuses is hidden as a collapsed row's are, and while hidden
	// it cannot be selected: a selected row keeps its selection aside, unseen by every
	// selection call, and is selected again when it shows. Rows added later are asked as
	// they come. An empty filter shows every row. True when the selection changed.
	bool SetFilter(CLVRowFilter accepts, CLVFilterChange change = CLV_FILTER_NEW);
	bool IsFiltered() const { return bool(fFilter); }
	// Rows the filter hides.
	int32 CountFilteredOut() const { return fFilteredOut; }

	// Sorts by the keys; with no key, the rows return to their order of arrival. Rows that
	// compare equal keep their order of arrival; a super-row carries the rows under it,
	// which are sorted among themselves. The rows compare by their sort keys when a key
	// function is given, else by the comparison (the standard text comparison sorts as fast
	// as its keys would).
	void Sort(const CLVSortOrder& order, CLVCompareFuncPtr compare,
		CLVSortKeyFuncPtr keys = nullptr);

private:
	void Assigned(CLVListItem* item);
	void Renumber();
	void SelectionChanged() { fSelectedDirty = true; }
	void OutlineChanged() { fVisibleDirty = true; }
	void SetSelected(CLVListItem* item, bool selected);
	void UpdateVisible() const;
	bool Hidden() const { return fCollapsed > 0 || fFilteredOut > 0; }
	// Hides or shows a row for the filter; true when the selection changed.
	bool SetFilteredOut(CLVListItem* item, bool out);
	template <class Visit>
	void ForEachInArrivalOrder(const Visit& visit) const;
	void ForgetArrival();
	void UpdateSelected() const;
	void SortFlat(const CLVSortOrder& order, CLVSortKeyFuncPtr keys);
	template <class Compare>
	void SortRange(size_t begin, size_t end, const CLVSortOrder& order, const Compare& compare);

	std::vector<CLVListItem*> fItems;
	bool fMultiple = true;
	int32 fSelectedCount = 0;
	CLVListItem* fAnchor = nullptr;
	CLVListItem* fLead = nullptr;
	uint32 fNextSequence = 0;
	// True while the rows stand in their order of arrival, so that a row put at an index
	// can be given its place in that order.
	bool fArrivalOrder = true;
	int32 fCollapsed = 0;  // super-rows in the list that are collapsed
	CLVRowFilter fFilter;
	int32 fFilteredOut = 0;
	// While sorted: every row and its index, in the order of arrival, when the sort knew it.
	std::vector<CLVListItem*> fArrivalItems;
	std::vector<int32> fArrivalIndex;
	bool fArrivalKnown = false;

	mutable std::vector<int32> fSelected;
	mutable bool fSelectedDirty = false;
	mutable std::vector<int32> fVisible;
	mutable bool fVisibleDirty = false;
};
