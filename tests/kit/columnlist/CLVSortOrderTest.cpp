/*
 * Checks the list of sort keys that header clicks and direct calls build up, apart from any rows.
 * The keys stand in order of importance, each a column with a direction, and a column appears at
 * most once. A plain click works on the primary key or starts over, while an extended one works on
 * a single key and leaves the others.
 */
#include "kit/columnlist/CLVSortOrder.h"

#include <gtest/gtest.h>

TEST(CLVSortOrder, HeaderClicksCycleAscendingDescendingOut)
{
	CLVSortOrder order;
	order.Click(3, false);
	EXPECT_EQ(order.ModeOf(3), CLV_SORT_ASCENDING);
	order.Click(3, false);
	EXPECT_EQ(order.ModeOf(3), CLV_SORT_DESCENDING);
	order.Click(3, false);
	EXPECT_EQ(order.ModeOf(3), CLV_NO_SORT);
	EXPECT_TRUE(order.IsEmpty());
}

TEST(CLVSortOrder, ExtendedClicksAddSecondaryKeysInOrder)
{
	CLVSortOrder order;
	order.Click(2, false);
	order.Click(4, true);
	order.Click(3, true);
	ASSERT_EQ(order.CountKeys(), 3);
	EXPECT_EQ(order.KeyAt(0).column, 2);
	EXPECT_EQ(order.KeyAt(1).column, 4);
	EXPECT_EQ(order.KeyAt(2).column, 3);

	// An extended click cycles a secondary key in its place.
	order.Click(4, true);
	EXPECT_EQ(order.KeyAt(1).mode, CLV_SORT_DESCENDING);
	order.Click(4, true);
	ASSERT_EQ(order.CountKeys(), 2);
	EXPECT_EQ(order.KeyAt(1).column, 3);

	// Taking out the primary key promotes the next.
	order.Click(2, false);
	order.Click(2, false);
	ASSERT_EQ(order.CountKeys(), 1);
	EXPECT_EQ(order.KeyAt(0).column, 3);
}

TEST(CLVSortOrder, PlainClickOnAnotherColumnReplacesTheKeys)
{
	CLVSortOrder order;
	order.Click(2, false);
	order.Click(5, true);
	// Column 5 was an ascending secondary key. The plain click does not turn it to descending but
	// starts afresh, with 5 as the sole key, ascending.
	order.Click(5, false);
	ASSERT_EQ(order.CountKeys(), 1);
	EXPECT_EQ(order.KeyAt(0).column, 5);
	EXPECT_EQ(order.KeyAt(0).mode, CLV_SORT_ASCENDING);
	order.Click(6, false);
	ASSERT_EQ(order.CountKeys(), 1);
	EXPECT_EQ(order.KeyAt(0).column, 6);
}

TEST(CLVSortOrder, SetModeAddsChangesAndRemoves)
{
	CLVSortOrder order;
	order.SetMode(7, CLV_SORT_DESCENDING);
	order.AddSortKey(2);
	// Column 7 is a key already, so this adds no second entry and leaves its descending mode
	// alone.
	order.AddSortKey(7);
	ASSERT_EQ(order.CountKeys(), 2);
	EXPECT_EQ(order.ModeOf(7), CLV_SORT_DESCENDING);
	order.SetMode(7, CLV_NO_SORT);
	EXPECT_EQ(order.CountKeys(), 1);
	// Setting a sole key with no direction empties the order, key 2 included.
	order.SetSortKey(9, CLV_NO_SORT);
	EXPECT_TRUE(order.IsEmpty());
}
