/*
 * Checks the list of rows behind the view: arrival order, sorting, selection, collapsing and
 * filtering, all by row number and without drawing. Rows are added by raw pointer and stay owned
 * by the tests, and a sort moves the pointers while the rows carry their selection along. Two
 * numberings run side by side: the index in the full list, and the position among the rows that
 * are neither collapsed away nor filtered out. The filter tests also count how often a filter is
 * asked, because the hints given to SetFilter limit that work.
 */
#include "kit/columnlist/CLVRowList.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "kit/columnlist/CLVEasyItem.h"

namespace {

// Rows with a name in column 2 and a size in column 3, kept alive by the fixture.
class RowListTest : public ::testing::Test {
protected:
	CLVEasyItem* Add(const char* name, const char* size = "0", uint32 level = 0,
		bool superItem = false, bool expanded = true)
	{
		auto item = std::make_unique<CLVEasyItem>(level, superItem, expanded, 20.0);
		item->SetColumnContent(2, name);
		item->SetColumnContent(3, size);
		CLVEasyItem* raw = item.get();
		// Moving the unique_ptr leaves the row where it is on the heap, so the raw pointer taken
		// above stays good.
		fOwned.push_back(std::move(item));
		EXPECT_TRUE(fList.AddItem(raw));
		return raw;
	}

	std::vector<std::string> Names() const
	{
		std::vector<std::string> names;
		for (CLVListItem* item : fList.Items())
			names.push_back(static_cast<CLVEasyItem*>(item)->GetColumnContentText(2));
		return names;
	}

	std::vector<int32> Selected() const
	{
		std::vector<int32> selected;
		// CurrentSelection(n) gives the row number of the nth selected row and -1 past the last,
		// which ends the loop.
		for (int32 n = 0; fList.CurrentSelection(n) >= 0; n++)
			selected.push_back(fList.CurrentSelection(n));
		return selected;
	}

	void Sort() { fList.Sort(fOrder, &CLVEasyItem::CompareItems); }

	// Declared before fList, so the list is gone before the rows it points to are freed.
	std::vector<std::unique_ptr<CLVEasyItem>> fOwned;
	CLVRowList fList;
	CLVSortOrder fOrder;
};

int reverse_compare(const CLVListItem* a, const CLVListItem* b, int32 column)
{
	return -CLVEasyItem::CompareItems(a, b, column);
}

} // namespace

TEST_F(RowListTest, SortCycleOrdersAscendingDescendingThenArrival)
{
	Add("b"); Add("C"); Add("a");
	fOrder.Click(2, false);
	Sort();
	EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "C"}));
	fOrder.Click(2, false);
	Sort();
	EXPECT_EQ(Names(), (std::vector<std::string>{"C", "b", "a"}));
	// The third click takes the key out. Sorting with no keys brings back the order of arrival, so
	// the list has to remember it through the earlier sorts.
	fOrder.Click(2, false);
	Sort();
	EXPECT_EQ(Names(), (std::vector<std::string>{"b", "C", "a"}));
}

TEST_F(RowListTest, SecondaryKeysBreakTiesInTheOrderAdded)
{
	Add("x", "2"); Add("y", "1"); Add("x", "1"); Add("y", "2");
	fOrder.Click(2, false);
	fOrder.Click(3, true);
	// A second extended click on the same column turns its key from ascending to descending. Equal
	// names then run by size from high to low: x 2, x 1, y 2, y 1.
	fOrder.Click(3, true);  // size descending
	Sort();
	std::vector<std::string> sizes;
	for (CLVListItem* item : fList.Items())
		sizes.push_back(static_cast<CLVEasyItem*>(item)->GetColumnContentText(3));
	EXPECT_EQ(Names(), (std::vector<std::string>{"x", "x", "y", "y"}));
	EXPECT_EQ(sizes, (std::vector<std::string>{"2", "1", "2", "1"}));
}

TEST_F(RowListTest, SizesSortAsTextAndEqualRowsKeepTheirArrivalOrder)
{
	CLVEasyItem* first = Add("f1", "100");
	Add("f2", "20");
	CLVEasyItem* third = Add("f3", "100");
	fOrder.SetSortKey(3);
	Sort();
	EXPECT_EQ(Names(), (std::vector<std::string>{"f1", "f3", "f2"}));
	fOrder.SetSortKey(3, CLV_SORT_DESCENDING);
	Sort();
	// Descending is not the ascending result read backwards: f1 and f3 are equal at "100" and keep
	// their arrival order both ways. As text, "20" is greater than "100".
	EXPECT_EQ(Names(), (std::vector<std::string>{"f2", "f1", "f3"}));
	EXPECT_EQ(fList.ItemAt(1), first);
	EXPECT_EQ(fList.ItemAt(2), third);
}

TEST_F(RowListTest, AnotherComparisonGivesTheSameKindOfOrder)
{
	Add("b"); Add("a"); Add("c");
	fOrder.SetSortKey(2);
	// The key is ascending, so the reversed result comes from the comparison passed in alone.
	fList.Sort(fOrder, &reverse_compare);
	EXPECT_EQ(Names(), (std::vector<std::string>{"c", "b", "a"}));
}

TEST_F(RowListTest, RowAppendedWhileSortedGoesToTheEnd)
{
	Add("m"); Add("z");
	fOrder.SetSortKey(2);
	Sort();
	// Adding does not sort: the new row waits at the end until Sort is called again.
	Add("a");
	EXPECT_EQ(Names(), (std::vector<std::string>{"m", "z", "a"}));
	Sort();
	EXPECT_EQ(Names(), (std::vector<std::string>{"a", "m", "z"}));
}

TEST_F(RowListTest, SelectionWithExtendRangesAndNthSelected)
{
	for (const char* name : {"0", "1", "2", "3", "4", "5"})
		Add(name);
	EXPECT_EQ(fList.CurrentSelection(0), -1);
	EXPECT_TRUE(fList.Select(1));
	// The type of the second argument picks the overload: a bool extends the selection by one row,
	// while a number makes it the end of a range.
	EXPECT_TRUE(fList.Select(4, true));
	EXPECT_EQ(Selected(), (std::vector<int32>{1, 4}));
	EXPECT_TRUE(fList.Select(2, 3, true));
	EXPECT_EQ(Selected(), (std::vector<int32>{1, 2, 3, 4}));
	// The ends may come in either order; 5 to 3 selects 3, 4 and 5, and without extending it drops
	// 1 and 2.
	EXPECT_TRUE(fList.Select(5, 3, false));
	EXPECT_EQ(Selected(), (std::vector<int32>{3, 4, 5}));
	// False means that nothing changed, as both rows were selected already. The second DeselectAll
	// and the row out of range below answer false too.
	EXPECT_FALSE(fList.Select(4, 5, true));
	EXPECT_TRUE(fList.Deselect(4));
	EXPECT_EQ(Selected(), (std::vector<int32>{3, 5}));
	EXPECT_EQ(fList.CountSelected(), 2);
	EXPECT_TRUE(fList.DeselectAll());
	EXPECT_FALSE(fList.DeselectAll());
	EXPECT_EQ(fList.CurrentSelection(0), -1);
	EXPECT_FALSE(fList.Select(10));
	EXPECT_FALSE(fList.IsItemSelected(-1));
}

TEST_F(RowListTest, SelectionFollowsTheRowsWhenSorted)
{
	Add("c"); Add("a"); Add("b");
	fList.Select(0);  // "c"
	fOrder.SetSortKey(2);
	Sort();
	// The selection belongs to the row and not to the number: "c" was row 0 and is row 2 after the
	// sort.
	EXPECT_EQ(Selected(), (std::vector<int32>{2}));
}

TEST_F(RowListTest, ClicksSelectOneRangeOrToggle)
{
	for (const char* name : {"0", "1", "2", "3", "4"})
		Add(name);
	struct Step {
		int32 row;
		bool shift;
		bool control;
		std::vector<int32> selected;
	};
	// The steps build on one another. The control click that removes row 1 also makes it the
	// anchor, so the next click, on 2 with both keys, adds rows 1 to 2 to the {0, 4} left
	// standing.
	const Step steps[] = {
		{1, false, false, {1}},
		{3, true, false, {1, 2, 3}},     // shift: range from the anchor
		{0, true, false, {0, 1}},        // the anchor stays at 1
		{4, false, true, {0, 1, 4}},     // control adds and moves the anchor
		{1, false, true, {0, 4}},        // control removes
		{2, true, true, {0, 1, 2, 4}},   // both: adds the range from the anchor (1)
		{3, false, false, {3}},
	};
	for (const Step& step : steps) {
		fList.ClickRow(step.row, step.shift, step.control);
		EXPECT_EQ(Selected(), step.selected) << "click on " << step.row;
	}
}

TEST_F(RowListTest, SingleSelectionKeepsOneRow)
{
	for (const char* name : {"0", "1", "2"})
		Add(name);
	fList.SetMultipleSelection(false);
	fList.Select(0);
	fList.Select(2, true);
	// With multiple selection off, a request to extend replaces the selected row instead of adding
	// to it, and so does a click with both keys held.
	EXPECT_EQ(Selected(), (std::vector<int32>{2}));
	fList.ClickRow(1, true, true);
	EXPECT_EQ(Selected(), (std::vector<int32>{1}));
}

TEST_F(RowListTest, RemovingAndEmptyingLeaveNoStaleSelection)
{
	CLVEasyItem* a = Add("a");
	Add("b");
	Add("c");
	fList.Select(0, 2);
	EXPECT_EQ(fList.RemoveItem(0), a);
	// The rows behind the removed one move up and stay selected, so 1 and 2 now read as 0 and 1.
	EXPECT_EQ(Selected(), (std::vector<int32>{0, 1}));
	EXPECT_FALSE(a->IsSelected());
	EXPECT_TRUE(fList.AddItem(a));
	// A row can stand in the list once; adding it again is refused until it is removed or the list
	// is emptied, as the last check shows.
	EXPECT_FALSE(fList.AddItem(a));
	fList.MakeEmpty();
	EXPECT_EQ(fList.CountItems(), 0);
	EXPECT_EQ(fList.CountSelected(), 0);
	EXPECT_EQ(fList.CurrentSelection(0), -1);
	EXPECT_TRUE(fList.AddItem(a));
}

TEST_F(RowListTest, CollapsedRowsAreHiddenAndSortWithTheirParent)
{
	Add("zdir", "0", 0, true, true);
	Add("zb", "0", 1);
	Add("za", "0", 1);
	Add("adir", "0", 0, true, true);
	Add("ab", "0", 1);
	EXPECT_EQ(fList.CountVisible(), 5);
	fList.Select(1);
	// Collapsing row 0 hides rows 1 and 2, the deeper rows that follow it. The visible positions
	// 0, 1 and 2 then stand for rows 0, 3 and 4, the selected row 1 no longer counts, and a hidden
	// row cannot be selected.
	EXPECT_TRUE(fList.Collapse(0));
	EXPECT_EQ(fList.CountVisible(), 3);
	EXPECT_EQ(fList.VisibleAt(1), 3);
	EXPECT_EQ(fList.VisiblePositionOf(2), -1);
	EXPECT_EQ(fList.CountSelected(), 0);
	EXPECT_FALSE(fList.Select(2));

	fOrder.SetSortKey(2);
	Sort();
	// Sorting orders the rows of one level under their parent: adir keeps ab, and zdir takes its
	// two children along. The children are sorted although they are hidden, and zdir stays
	// collapsed at its new row, 2.
	EXPECT_EQ(Names(), (std::vector<std::string>{"adir", "ab", "zdir", "za", "zb"}));
	EXPECT_EQ(fList.VisibleAt(2), 2);
	EXPECT_EQ(fList.CountVisible(), 3);
	EXPECT_TRUE(fList.Expand(2));
	EXPECT_EQ(fList.CountVisible(), 5);
}

TEST_F(RowListTest, InsertingWhileInArrivalOrderKeepsThatPlaceWhenUnsorted)
{
	Add("a");
	Add("c");
	auto b = std::make_unique<CLVEasyItem>();
	b->SetColumnContent(2, "b");
	// An insert at an index also sets the row's place in the arrival order, so clearing the keys
	// later brings it back between "a" and "c".
	ASSERT_TRUE(fList.AddItem(b.get(), 1));
	fOrder.SetSortKey(2, CLV_SORT_DESCENDING);
	Sort();
	fOrder.Clear();
	Sort();
	EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
	// The row b belongs to this function and is freed before the fixture's list, so the list must
	// let go of it first.
	fList.MakeEmpty();
}

namespace {

// Sizes by value: an empty cell first, then numbers, then texts that are none.
void size_key(const CLVListItem* item, int32 column, CLVSortKey* key)
{
	const char* text = static_cast<const CLVEasyItem*>(item)->GetColumnContentText(column);
	key->text = text ? text : "";
	// An empty cell leaves rank and number as they came in and counts on those sorting before rank
	// 1.
	if (*key->text == '\0')
		return;
	char* end = nullptr;
	long long value = strtoll(key->text, &end, 10);
	// A text is a number only if strtoll read it to its end: "12x" stops at the x and gets rank 2.
	key->rank = *end == '\0' ? 1 : 2;
	key->number = key->rank == 1 ? value : 0;
}

} // namespace

TEST_F(RowListTest, KeysSortByRankNumberAndTextKeepingArrivalForTies)
{
	Add("a", "100"); Add("b", "20"); Add("c", ""); Add("d", "n/a"); Add("e", "-3");
	Add("f", "20"); Add("g", "N/A");
	fOrder.SetSortKey(3);
	fList.Sort(fOrder, nullptr, &size_key);
	// "b" and "f" tie at 20 and keep their arrival order. "n/a" and "N/A" tie as well, because the
	// texts of keys are compared without regard to case.
	EXPECT_EQ(Names(), (std::vector<std::string>{"c", "e", "b", "f", "a", "d", "g"}));
	fOrder.SetSortKey(3, CLV_SORT_DESCENDING);
	fList.Sort(fOrder, nullptr, &size_key);
	EXPECT_EQ(Names(), (std::vector<std::string>{"d", "g", "a", "b", "f", "e", "c"}));
	// A secondary key breaks the ties of the first; the keys win over a comparison given too.
	fOrder.SetSortKey(3);
	fOrder.AddSortKey(2, CLV_SORT_DESCENDING);
	fList.Sort(fOrder, &CLVEasyItem::CompareItems, &size_key);
	// The second key is also made by size_key. The names are no numbers, so they all get rank 2
	// and compare as texts; descending, they put "f" before "b" and "g" before "d".
	EXPECT_EQ(Names(), (std::vector<std::string>{"c", "e", "f", "b", "a", "g", "d"}));
	fOrder.Clear();
	fList.Sort(fOrder, nullptr, &size_key);
	EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g"}));
}

TEST_F(RowListTest, KeysSortRowsUnderTheirParent)
{
	Add("big", "0", 0, true, true);
	Add("x", "100", 1);
	Add("y", "9", 1);
	Add("small", "0", 0, true, true);
	fOrder.SetSortKey(3);
	fOrder.AddSortKey(2, CLV_SORT_DESCENDING);
	fList.Sort(fOrder, nullptr, &size_key);
	// Both parents have size 0, so the descending name puts "small" first. Under "big", 9 comes
	// before 100 by value, where a text comparison would put "100" first.
	EXPECT_EQ(Names(), (std::vector<std::string>{"small", "big", "y", "x"}));
}

namespace {

// A filter on column 2 that counts the rows it is asked about.
struct CountingFilter {
	std::string part;
	// Shared with the filters made from this object, so the test can read the count after the list
	// has taken its filter.
	std::shared_ptr<int> asked = std::make_shared<int>(0);

	CLVRowFilter Make() const
	{
		// Captures copies and not the object, so a filter made from a temporary CountingFilter
		// still works once that is gone.
		return [part = part, asked = asked](const CLVListItem* item) {
			(*asked)++;
			std::string name = static_cast<const CLVEasyItem*>(item)->GetColumnContentText(2);
			return name.find(part) != std::string::npos;
		};
	}
};

} // namespace

TEST_F(RowListTest, FilterShowsOnlyAcceptedRowsAndClearingShowsAllAgain)
{
	for (const char* name : {"alpha", "beta", "gamma", "delta", "alphabet"})
		Add(name);
	// False here, where no row was selected; the next test gets true when a selected row is
	// hidden.
	EXPECT_FALSE(fList.SetFilter(CountingFilter{"alpha"}.Make()));
	EXPECT_TRUE(fList.IsFiltered());
	EXPECT_EQ(fList.CountVisible(), 2);
	EXPECT_EQ(fList.CountFilteredOut(), 3);
	EXPECT_EQ(fList.VisibleAt(0), 0);
	// Positions count the shown rows and lead back to list indexes: "alphabet" is row 4 at
	// position 1. A position past the end and a row that is hidden both answer -1.
	EXPECT_EQ(fList.VisibleAt(1), 4);
	EXPECT_EQ(fList.VisibleAt(2), -1);
	EXPECT_EQ(fList.VisiblePositionOf(4), 1);
	EXPECT_EQ(fList.VisiblePositionOf(1), -1);

	fList.SetFilter(nullptr);
	EXPECT_FALSE(fList.IsFiltered());
	EXPECT_EQ(fList.CountVisible(), 5);
	EXPECT_EQ(fList.CountFilteredOut(), 0);
	EXPECT_EQ(fList.VisiblePositionOf(1), 1);
}

TEST_F(RowListTest, HiddenRowsKeepTheirSelectionAsideAndOnlyShownRowsAreChosen)
{
	for (const char* name : {"a1", "b1", "a2", "b2", "a3"})
		Add(name);
	fList.Select(0, 1);  // a1 b1
	EXPECT_TRUE(fList.SetFilter(CountingFilter{"a"}.Make()));
	// b1 is hidden: the selection calls see a1 alone.
	EXPECT_EQ(Selected(), (std::vector<int32>{0}));
	EXPECT_EQ(fList.CountSelected(), 1);
	// A range over every row chooses only the shown ones, and leaves b1's aside.
	fList.Select(0, 4);
	EXPECT_EQ(Selected(), (std::vector<int32>{0, 2, 4}));
	EXPECT_FALSE(fList.Select(1, 1));
	fList.Deselect(2);
	// Deselecting every row reaches only the shown ones.
	fList.SetFilter(nullptr);
	// Row 1 has its selection back from before the filter. Row 3 was hidden while the range was
	// chosen, so it was passed over, and row 2 was deselected by hand.
	EXPECT_EQ(Selected(), (std::vector<int32>{0, 1, 4}));
	fList.SetFilter(CountingFilter{"a"}.Make());
	fList.DeselectAll();
	fList.SetFilter(nullptr);
	EXPECT_EQ(Selected(), (std::vector<int32>{1}));

	// Removing or emptying forgets what was kept aside.
	fList.SetFilter(CountingFilter{"a"}.Make());
	// Row 1 is hidden and still has a selection set aside. Taken out of the list, the row must
	// carry neither mark with it.
	CLVListItem* removed = fList.RemoveItem(1);
	ASSERT_NE(removed, nullptr);
	EXPECT_FALSE(removed->IsFilteredOut());
	EXPECT_FALSE(removed->IsSelected());
	EXPECT_EQ(fList.CountFilteredOut(), 1);  // b2
	fList.SetFilter(nullptr);
	EXPECT_TRUE(Selected().empty());
	EXPECT_EQ(fList.CountItems(), 4);
}

TEST_F(RowListTest, NarrowerFiltersAskOnlyShownRowsAndWiderOnlyHiddenOnes)
{
	for (int i = 0; i < 100; i++)
		Add(("row" + std::to_string(i)).c_str());
	CountingFilter one{"1"};
	// A filter set without a hint is asked about every row once, 100 in all.
	fList.SetFilter(one.Make());
	EXPECT_EQ(*one.asked, 100);
	int shown = fList.CountVisible();  // 1, 10-19, 21, 31 ... 91: 19
	EXPECT_EQ(shown, 19);

	CountingFilter eleven{"11"};
	// The hint is the caller's promise that whatever passes now passed before. Names with "11" all
	// contain "1", so the 81 hidden rows need no asking.
	fList.SetFilter(eleven.Make(), CLV_FILTER_NARROWER);
	EXPECT_EQ(*eleven.asked, shown);
	EXPECT_EQ(fList.CountVisible(), 1);

	CountingFilter back{"1"};
	// The opposite promise: what is shown stays shown, so the one visible row is skipped and the
	// other 99 are asked.
	fList.SetFilter(back.Make(), CLV_FILTER_WIDER);
	EXPECT_EQ(*back.asked, 99);
	EXPECT_EQ(fList.CountVisible(), 19);
}

TEST_F(RowListTest, RowsAddedAndSortedWhileFilteredTakeTheirPlaceAmongTheShown)
{
	Add("b-x"); Add("a-y");
	CountingFilter x{"x"};
	fList.SetFilter(x.Make());
	EXPECT_EQ(fList.CountVisible(), 1);
	// Appended rows are asked as they come; the shown rows follow without a recount.
	Add("c-x"); Add("d-y"); Add("a-x");
	// Two questions when the filter was set and one for each of the three rows appended since.
	EXPECT_EQ(*x.asked, 5);
	EXPECT_EQ(fList.CountVisible(), 3);
	std::vector<std::string> shown;
	for (int32 p = 0; p < fList.CountVisible(); p++)
		shown.push_back(static_cast<CLVEasyItem*>(fList.ItemAt(fList.VisibleAt(p)))
			->GetColumnContentText(2));
	EXPECT_EQ(shown, (std::vector<std::string>{"b-x", "c-x", "a-x"}));

	fOrder.Click(2, false);
	Sort();
	shown.clear();
	for (int32 p = 0; p < fList.CountVisible(); p++)
		shown.push_back(static_cast<CLVEasyItem*>(fList.ItemAt(fList.VisibleAt(p)))
			->GetColumnContentText(2));
	EXPECT_EQ(shown, (std::vector<std::string>{"a-x", "b-x", "c-x"}));
	EXPECT_EQ(Names(), (std::vector<std::string>{"a-x", "a-y", "b-x", "c-x", "d-y"}));

	// Filters set on the sorted list, narrower, wider and new, and a row appended meanwhile:
	// the rows on show are always those that pass, in the list's order.
	auto shownNames = [this] {
		std::vector<std::string> names;
		for (int32 p = 0; p < fList.CountVisible(); p++)
			names.push_back(static_cast<CLVEasyItem*>(fList.ItemAt(fList.VisibleAt(p)))
				->GetColumnContentText(2));
		return names;
	};
	// Every name with an "x" also has a "-", so the wider hint holds; likewise "-y" is narrower
	// than "-". The filter "b" is neither and goes without a hint.
	fList.SetFilter(CountingFilter{"-"}.Make(), CLV_FILTER_WIDER);
	EXPECT_EQ(shownNames(), (std::vector<std::string>{"a-x", "a-y", "b-x", "c-x", "d-y"}));
	Add("b-y");
	fList.SetFilter(CountingFilter{"-y"}.Make(), CLV_FILTER_NARROWER);
	// "b-y" was appended after the sort and is the last row, so it follows "d-y" here.
	EXPECT_EQ(shownNames(), (std::vector<std::string>{"a-y", "d-y", "b-y"}));
	fList.SetFilter(CountingFilter{"b"}.Make());
	EXPECT_EQ(shownNames(), (std::vector<std::string>{"b-x", "b-y"}));
	fList.SetFilter(nullptr);
	EXPECT_EQ(fList.CountVisible(), 6);
}
