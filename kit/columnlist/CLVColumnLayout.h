#pragma once
// The columns of a list in their order of creation and their order of display, with the
// rules of the user's moves and resizes: a column locked at the beginning stays left of
// every other, a column locked with its right neighbour moves with it, a column that is not
// movable or not resizable refuses the gesture, and no width goes below its minimum.
// The layout does not own its columns. Positions are display positions; indices are
// indices of creation.

#include <vector>

#include "kit/columnlist/CLVColumn.h"

class CLVColumnLayout {
public:
	// A header cell: the columns first..last in display order share one header area,
	// whose label, sort and resizing are those of the last (owner) column.
	struct HeaderCell {
		int32 firstPosition;
		int32 lastPosition;
		int32 owner;  // index of creation
		float left;
		float right;
	};

	// Added at the end of the display order, or at the end of the locked columns when it
	// is locked at the beginning. False for nullptr or a column already here.
	bool AddColumn(CLVColumn* column);
	bool RemoveColumn(CLVColumn* column);
	void MakeEmpty();

	int32 CountColumns() const { return int32(fColumns.size()); }
	CLVColumn* ColumnAt(int32 index) const;
	int32 IndexOfColumn(const CLVColumn* column) const;
	CLVColumn* ColumnAtPosition(int32 position) const;
	int32 PositionOf(int32 index) const;
	const std::vector<int32>& DisplayOrder() const { return fOrder; }
	// Sets the display order as a list of indices of creation; false (and no change)
	// when it is not a permutation or breaks a lock.
	bool SetDisplayOrder(const std::vector<int32>& order);

	// Left edge of a column (index of creation) and the sum of all widths; the first
	// column starts at 0, and each is Width() + 1 pixels wide (its right edge inclusive).
	float ColumnLeft(int32 index) const;
	float ColumnRight(int32 index) const { return ColumnLeft(index) + ColumnAt(index)->Width(); }
	float TotalWidth() const;
	// The column whose area holds x, or -1.
	int32 ColumnAtX(float x) const;
	std::vector<HeaderCell> HeaderCells() const;
	// The header cell under x, or -1.
	int32 HeaderCellAtX(float x, HeaderCell* cell = nullptr) const;

	// The user's gestures. MoveColumn puts the column, with those locked to it, so that
	// it lands at the display position toPosition (counted in the order before the move),
	// as near as the locks allow. True when the order changed.
	bool MoveColumn(int32 index, int32 toPosition);
	// The first and last display positions of the columns that move with this one.
	void GroupOf(int32 position, int32* first, int32* last) const;
	bool CanMove(int32 index) const;
	bool CanResize(int32 index) const;
	// Sets the width, never below the minimum; false when the column refuses resizing.
	bool ResizeColumn(int32 index, float width);

private:
	int32 LockedCount() const;
	bool Valid(const std::vector<int32>& order) const;

	std::vector<CLVColumn*> fColumns;
	std::vector<int32> fOrder;
};
