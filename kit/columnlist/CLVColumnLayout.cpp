/*
 * Works out where a list's columns stand on screen. fColumns holds them in the order they were
 * added, and fOrder holds for each display position an index into fColumns. Adding, removing,
 * reordering and moving keep fOrder a permutation of those indexes with the CLV_LOCK_AT_BEGINNING
 * columns in front. Edges and header cells are computed afresh on each call, with hidden columns
 * taking no room and each shown one taking its width plus 1.
 */
#include "kit/columnlist/CLVColumnLayout.h"

#include <algorithm>

namespace {

bool locked(const CLVColumn* column)
{
	return column->Flags() & CLV_LOCK_AT_BEGINNING;
}

} // namespace

CLVColumn* CLVColumnLayout::ColumnAt(int32 index) const
{
	if (index < 0 || index >= CountColumns())
		return nullptr;
	return fColumns[size_t(index)];
}

int32 CLVColumnLayout::IndexOfColumn(const CLVColumn* column) const
{
	auto found = std::find(fColumns.begin(), fColumns.end(), column);
	return found == fColumns.end() ? -1 : int32(found - fColumns.begin());
}

CLVColumn* CLVColumnLayout::ColumnAtPosition(int32 position) const
{
	if (position < 0 || position >= CountColumns())
		return nullptr;
	return fColumns[size_t(fOrder[size_t(position)])];
}

int32 CLVColumnLayout::PositionOf(int32 index) const
{
	auto found = std::find(fOrder.begin(), fOrder.end(), index);
	return found == fOrder.end() ? -1 : int32(found - fOrder.begin());
}

int32 CLVColumnLayout::LockedCount() const
{
	// Counts the unbroken run of locked columns from the left, which is all of them as long as
	// they are kept in front.
	int32 count = 0;
	while (count < CountColumns() && locked(ColumnAtPosition(count)))
		count++;
	return count;
}

bool CLVColumnLayout::AddColumn(CLVColumn* column)
{
	if (column == nullptr || IndexOfColumn(column) >= 0)
		return false;
	int32 index = CountColumns();
	// With two locked columns among five, a new locked one takes position 2 and any other takes
	// position 5.
	int32 position = locked(column) ? LockedCount() : index;
	fColumns.push_back(column);
	fOrder.insert(fOrder.begin() + position, index);
	return true;
}

bool CLVColumnLayout::RemoveColumn(CLVColumn* column)
{
	int32 index = IndexOfColumn(column);
	if (index < 0)
		return false;
	fColumns.erase(fColumns.begin() + index);
	fOrder.erase(fOrder.begin() + PositionOf(index));
	// Later columns have slid down by one in fColumns, so their entries must follow: removing
	// index 1 from {2, 0, 1} leaves {2, 0}, which becomes {1, 0}.
	for (int32& entry : fOrder) {
		if (entry > index)
			entry--;
	}
	return true;
}

void CLVColumnLayout::MakeEmpty()
{
	fColumns.clear();
	fOrder.clear();
}

bool CLVColumnLayout::Valid(const std::vector<int32>& order) const
{
	if (order.size() != fColumns.size())
		return false;
	// The right size, every index in range and none seen twice together make the order a
	// permutation.
	std::vector<bool> seen(order.size(), false);
	bool pastLocked = false;
	for (int32 index : order) {
		if (index < 0 || index >= CountColumns() || seen[size_t(index)])
			return false;
		seen[size_t(index)] = true;
		if (!locked(fColumns[size_t(index)]))
			pastLocked = true;
		else if (pastLocked)
			return false;
	}
	// A column locked with its right neighbour must still have the same one.
	for (size_t i = 0; i < order.size(); i++) {
		int32 index = order[i];
		if (!(fColumns[size_t(index)]->Flags() & CLV_LOCK_WITH_RIGHT))
			continue;
		// PositionOf still reads the current order, so this compares old and new neighbours; -1
		// stands for none, so such a column at the right end must stay there.
		int32 before = PositionOf(index);
		int32 oldRight = before + 1 < CountColumns() ? fOrder[size_t(before + 1)] : -1;
		int32 newRight = i + 1 < order.size() ? order[i + 1] : -1;
		if (oldRight != newRight)
			return false;
	}
	return true;
}

bool CLVColumnLayout::SetDisplayOrder(const std::vector<int32>& order)
{
	if (!Valid(order))
		return false;
	fOrder = order;
	return true;
}

float CLVColumnLayout::ColumnLeft(int32 index) const
{
	float left = 0;
	for (int32 position = 0; position < CountColumns(); position++) {
		int32 current = fOrder[size_t(position)];
		if (current == index)
			return left;
		if (fColumns[size_t(current)]->IsShown())
			left += fColumns[size_t(current)]->Width() + 1;
	}
	// An index that is not in the order gets the right end of all shown columns.
	return left;
}

float CLVColumnLayout::TotalWidth() const
{
	float total = 0;
	for (const CLVColumn* column : fColumns)
		if (column->IsShown())
			total += column->Width() + 1;
	return total;
}

int32 CLVColumnLayout::ColumnAtX(float x) const
{
	float left = 0;
	for (int32 index : fOrder) {
		if (!fColumns[size_t(index)]->IsShown())
			continue;
		float right = left + fColumns[size_t(index)]->Width();
		// The unit after a column counts as its own: a column of width 20 at 0 takes x from 0 up
		// to, but not including, 21.
		if (x >= left && x < right + 1)
			return index;
		left = right + 1;
	}
	return -1;
}

std::vector<CLVColumnLayout::HeaderCell> CLVColumnLayout::HeaderCells() const
{
	std::vector<HeaderCell> cells;
	float left = 0;
	int32 first = 0;
	float cellLeft = 0;
	for (int32 position = 0; position < CountColumns(); position++) {
		const CLVColumn* column = ColumnAtPosition(position);
		if (!column->IsShown()) {
			// A hidden column never starts a cell, but one in the middle of a merged cell stays
			// within its range of positions.
			if (first == position)
				first = position + 1;
			continue;
		}
		float right = left + column->Width();
		// A merging column leaves the cell open for the next: widths 20 and 50 give one cell from
		// 0 to 71, which carries the index of the second column.
		bool merges = (column->Flags() & CLV_MERGE_WITH_RIGHT) && position + 1 < CountColumns();
		if (!merges) {
			cells.push_back({first, position, fOrder[size_t(position)], cellLeft, right});
			first = position + 1;
			cellLeft = right + 1;
		}
		left = right + 1;
	}
	return cells;
}

int32 CLVColumnLayout::HeaderCellAtX(float x, HeaderCell* cell) const
{
	std::vector<HeaderCell> cells = HeaderCells();
	for (size_t i = 0; i < cells.size(); i++) {
		if (x >= cells[i].left && x < cells[i].right + 1) {
			if (cell)
				*cell = cells[i];
			return int32(i);
		}
	}
	return -1;
}

void CLVColumnLayout::GroupOf(int32 position, int32* first, int32* last) const
{
	*first = *last = position;
	// The flag sits on the left column of a pair, so growing leftwards tests the neighbour and
	// growing rightwards tests the group's own last column.
	while (*first > 0 && (ColumnAtPosition(*first - 1)->Flags() & CLV_LOCK_WITH_RIGHT))
		(*first)--;
	while (*last + 1 < CountColumns() && (ColumnAtPosition(*last)->Flags() & CLV_LOCK_WITH_RIGHT))
		(*last)++;
}

bool CLVColumnLayout::CanMove(int32 index) const
{
	int32 position = PositionOf(index);
	if (position < 0)
		return false;
	int32 first, last;
	GroupOf(position, &first, &last);
	// One column that must stay put holds its whole group in place.
	for (int32 p = first; p <= last; p++) {
		const CLVColumn* column = ColumnAtPosition(p);
		if (column->Flags() & (CLV_NOT_MOVABLE | CLV_LOCK_AT_BEGINNING))
			return false;
	}
	return true;
}

bool CLVColumnLayout::MoveColumn(int32 index, int32 toPosition)
{
	if (!CanMove(index))
		return false;
	int32 first, last;
	GroupOf(PositionOf(index), &first, &last);
	std::vector<int32> group(fOrder.begin() + first, fOrder.begin() + last + 1);
	std::vector<int32> rest(fOrder.begin(), fOrder.begin() + first);
	rest.insert(rest.end(), fOrder.begin() + last + 1, fOrder.end());

	// Where the group lands among the others: positions past the group count as if it
	// were gone, so that dropping a column on its right neighbour swaps them.
	int32 target = toPosition;
	// Moving the first of four columns to position 1 gives 1 - 1 + 1 = 1 among the other three,
	// just after its old neighbour.
	if (toPosition > last)
		target = toPosition - int32(group.size()) + 1;
	else if (toPosition >= first)
		target = first;
	int32 lockedCount = 0;
	while (lockedCount < int32(rest.size()) && locked(fColumns[size_t(rest[size_t(lockedCount)])]))
		lockedCount++;
	// A position too far left lands right after the locked columns, one too far right at the end.
	target = std::clamp(target, lockedCount, int32(rest.size()));
	// Never between a column and the right neighbour it is locked to.
	while (target > 0 && target < int32(rest.size())
		&& (fColumns[size_t(rest[size_t(target - 1)])]->Flags() & CLV_LOCK_WITH_RIGHT))
		target++;
	rest.insert(rest.begin() + target, group.begin(), group.end());
	// A drop within the group's own span ends here, with the order unchanged.
	if (rest == fOrder)
		return false;
	fOrder = rest;
	return true;
}

bool CLVColumnLayout::CanResize(int32 index) const
{
	const CLVColumn* column = ColumnAt(index);
	return column != nullptr && !(column->Flags() & CLV_NOT_RESIZABLE);
}

bool CLVColumnLayout::ResizeColumn(int32 index, float width)
{
	if (!CanResize(index))
		return false;
	// CanResize has already refused an index without a column. The result is true even if SetWidth
	// raises the width to the minimum or finds it unchanged.
	ColumnAt(index)->SetWidth(width);
	return true;
}
