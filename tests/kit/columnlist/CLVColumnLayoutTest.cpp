/*
 * Checks the geometry and the ordering rules of a column layout, with no window and no drawing.
 * The fixture builds ten columns and hands the layout raw pointers to them; the tests then ask it
 * for edges, header cells and orders. A column is named by the index at which it was added, while
 * a separate display order says where it stands, so many checks compare index with position. Each
 * shown column takes its width plus one pixel, which explains the sums below.
 */
#include "kit/columnlist/CLVColumnLayout.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// The columns of the archive contents list: expander, icon, then eight sortable texts,
// "Method" locked to "CRC-32".
class ColumnLayoutTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		Add(nullptr, 20, CLV_EXPANDER | CLV_MERGE_WITH_RIGHT, 20);
		Add(nullptr, 20, CLV_NOT_MOVABLE | CLV_NOT_RESIZABLE | CLV_LOCK_AT_BEGINNING
			| CLV_MERGE_WITH_RIGHT, 20);
		Add("Name", 108, CLV_SORT_KEYABLE, 50);
		Add("Size", 60, CLV_SORT_KEYABLE, 20);
		Add("Length", 60, CLV_SORT_KEYABLE, 20);
		Add("Ratio", 40, CLV_SORT_KEYABLE, 20);
		Add("Date", 50, CLV_SORT_KEYABLE, 20);
		Add("Time", 40, CLV_SORT_KEYABLE, 20);
		Add("Method", 50, CLV_SORT_KEYABLE | CLV_LOCK_WITH_RIGHT, 20);
		Add("CRC-32", 55, CLV_SORT_KEYABLE, 20);
	}

	void Add(const char* label, float width, uint32 flags, float minWidth)
	{
		fColumns.push_back(std::make_unique<CLVColumn>(label, width, flags, minWidth));
		ASSERT_TRUE(fLayout.AddColumn(fColumns.back().get()));
	}

	// Declared before fLayout and so destroyed after it: these columns outlive the layout that
	// points to them.
	std::vector<std::unique_ptr<CLVColumn>> fColumns;
	CLVColumnLayout fLayout;
};

} // namespace

TEST_F(ColumnLayoutTest, ColumnsStandInTheOrderAdded)
{
	EXPECT_EQ(fLayout.DisplayOrder(), (std::vector<int32>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
	// Expander and icon take 20 + 1 pixels each, so Name starts at 42. The extra pixel belongs to
	// the column on its left: 41.5 lies past the icon's own 20 pixels (21 to 41) and still answers
	// 1.
	EXPECT_EQ(fLayout.ColumnLeft(2), 42.0f);
	EXPECT_EQ(fLayout.ColumnAtX(41.5), 1);
	EXPECT_EQ(fLayout.ColumnAtX(42), 2);
	EXPECT_EQ(fLayout.ColumnAtX(-1), -1);
	EXPECT_EQ(fLayout.TotalWidth(), 20 + 20 + 108 + 60 + 60 + 40 + 50 + 40 + 50 + 55 + 10.0f);
	EXPECT_EQ(fColumns[0]->Label(), nullptr);
	EXPECT_STREQ(fColumns[2]->Label(), "Name");
}

TEST_F(ColumnLayoutTest, MergedHeadersJoinTheNextColumn)
{
	std::vector<CLVColumnLayout::HeaderCell> cells = fLayout.HeaderCells();
	// Column 0 merges into 1 and 1 into 2, so ten columns give eight cells. The first runs from 0
	// to 150 and is owned by Name, the last of the three.
	ASSERT_EQ(cells.size(), 8u);
	EXPECT_EQ(cells[0].owner, 2);
	EXPECT_EQ(cells[0].left, 0.0f);
	EXPECT_EQ(cells[0].right, 42.0f + 108);
	EXPECT_EQ(cells[1].owner, 3);
	CLVColumnLayout::HeaderCell cell;
	EXPECT_EQ(fLayout.HeaderCellAtX(10, &cell), 0);
	EXPECT_EQ(cell.owner, 2);
}

TEST_F(ColumnLayoutTest, ResizingStopsAtTheMinimumWidth)
{
	EXPECT_TRUE(fLayout.ResizeColumn(2, 10));
	EXPECT_EQ(fColumns[2]->Width(), 50.0f);
	EXPECT_TRUE(fLayout.ResizeColumn(3, 75));
	EXPECT_EQ(fColumns[3]->Width(), 75.0f);
	EXPECT_FALSE(fLayout.ResizeColumn(1, 60));
	// Column 0 carries no CLV_NOT_RESIZABLE flag, yet the expander refuses a new width as well.
	EXPECT_FALSE(fLayout.ResizeColumn(0, 60));
	EXPECT_EQ(fColumns[0]->Width(), 20.0f);
}

TEST_F(ColumnLayoutTest, MovesObeyTheLocks)
{
	struct Case {
		int32 column;
		// A position in the display order, not a column index; the two agree here because each
		// case starts from the order of adding.
		int32 to;
		bool moved;
		std::vector<int32> order;
	};
	const Case cases[] = {
		{4, 2, true, {0, 1, 4, 2, 3, 5, 6, 7, 8, 9}},   // Length before Name
		{3, 0, true, {0, 1, 3, 2, 4, 5, 6, 7, 8, 9}},   // never before the locked ones
		{1, 5, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},  // the icon column stays
		{0, 5, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},  // the expander stays
		{8, 2, true, {0, 1, 8, 9, 2, 3, 4, 5, 6, 7}},   // Method takes CRC-32 along
		{9, 2, true, {0, 1, 8, 9, 2, 3, 4, 5, 6, 7}},   // and CRC-32 takes Method
		{2, 3, true, {0, 1, 3, 2, 4, 5, 6, 7, 8, 9}},   // dropped on its neighbour: swapped
		{2, 8, true, {0, 1, 3, 4, 5, 6, 7, 8, 9, 2}},   // never between Method and CRC-32
		{2, 2, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
	};
	for (const Case& c : cases) {
		// A fresh layout for each case, since a move changes the order the next case would start
		// from. The column objects are shared.
		CLVColumnLayout layout;
		for (auto& column : fColumns)
			layout.AddColumn(column.get());
		EXPECT_EQ(layout.MoveColumn(c.column, c.to), c.moved) << c.column << " to " << c.to;
		EXPECT_EQ(layout.DisplayOrder(), c.order) << c.column << " to " << c.to;
	}
}

TEST_F(ColumnLayoutTest, DisplayOrderIsCheckedAgainstTheLocks)
{
	// The refused orders, in turn: Name stands before the locked icon, CRC-32 comes before Method,
	// columns are missing, and 2 appears twice while 3 is absent. The order accepted below keeps
	// 0, 1 in front and 8, 9 together.
	EXPECT_FALSE(fLayout.SetDisplayOrder({0, 2, 1, 3, 4, 5, 6, 7, 8, 9}));
	EXPECT_FALSE(fLayout.SetDisplayOrder({0, 1, 2, 3, 4, 5, 6, 7, 9, 8}));
	EXPECT_FALSE(fLayout.SetDisplayOrder({0, 1, 2, 3}));
	EXPECT_FALSE(fLayout.SetDisplayOrder({0, 1, 2, 2, 4, 5, 6, 7, 8, 9}));
	EXPECT_TRUE(fLayout.SetDisplayOrder({0, 1, 8, 9, 7, 6, 5, 4, 3, 2}));
	EXPECT_EQ(fLayout.PositionOf(2), 9);
	EXPECT_EQ(fLayout.ColumnAtPosition(2), fColumns[8].get());
}

TEST_F(ColumnLayoutTest, LockedColumnAddedLateGoesToTheBeginning)
{
	CLVColumn late("Late", 30, CLV_LOCK_AT_BEGINNING);
	ASSERT_TRUE(fLayout.AddColumn(&late));
	// Index and position part here: the column gets the next index, 10, but stands at position 2,
	// right behind the two already locked at the beginning.
	EXPECT_EQ(fLayout.PositionOf(10), 2);
	EXPECT_TRUE(fLayout.RemoveColumn(fColumns[3].get()));
	EXPECT_EQ(fLayout.CountColumns(), 10);
	// Removing column 3 moves later indexes down by one, so the late column is now 9; its position
	// stays 2, as Size stood behind it.
	EXPECT_EQ(fLayout.ColumnAt(9), &late);
	EXPECT_EQ(fLayout.PositionOf(9), 2);
}

TEST_F(ColumnLayoutTest, AHiddenColumnTakesNoRoomAndKeepsItsPlaceAndWidth)
{
	float total = fLayout.TotalWidth();
	float length = fLayout.ColumnLeft(4);
	fColumns[3]->SetShown(false);  // Size
	// Size gives back its 60 pixels and the one that follows it. Length moves from 212 to 151.
	EXPECT_EQ(fLayout.TotalWidth(), total - 61);
	EXPECT_EQ(fLayout.ColumnLeft(4), length - 61);
	EXPECT_EQ(fLayout.ColumnAtX(length - 61), 4) << "where Size stood is Length's now";
	std::vector<CLVColumnLayout::HeaderCell> cells = fLayout.HeaderCells();
	ASSERT_EQ(cells.size(), 7u);
	for (const CLVColumnLayout::HeaderCell& cell : cells)
		EXPECT_NE(cell.owner, 3);
	EXPECT_EQ(cells[1].owner, 4);
	EXPECT_EQ(cells[1].left, length - 61);
	EXPECT_EQ(fLayout.DisplayOrder(), (std::vector<int32>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
	fColumns[3]->SetShown(true);
	EXPECT_EQ(fLayout.TotalWidth(), total);
	EXPECT_EQ(fColumns[3]->Width(), 60);
	EXPECT_EQ(fLayout.HeaderCells().size(), 8u);
}
