/*
 * Pins down the edge rules of BRect and the ordering of BList through small worked cases.
 */
#include "kit/support/List.h"
#include "kit/support/Rect.h"

#include <gtest/gtest.h>

TEST(BRect, EdgesAreInclusive)
{
	BRect frame(0, 0, 31, 31);
	EXPECT_EQ(frame.Width(), 31);
	EXPECT_EQ(frame.IntegerWidth(), 31);
	EXPECT_TRUE(frame.Contains(BPoint(31, 31)));
	EXPECT_FALSE(frame.Contains(BPoint(32, 0)));
	EXPECT_TRUE(frame.Intersects(BRect(31, 31, 40, 40)));
	EXPECT_EQ(frame & BRect(10, 10, 50, 50), BRect(10, 10, 31, 31));
	EXPECT_FALSE(BRect().IsValid());
}

TEST(BList, KeepsOrderThroughEdits)
{
	int a = 1, b = 2, c = 3;
	BList list;
	list.AddItem(&b);
	list.AddItem(&a, 0);
	list.AddItem(&c);
	EXPECT_EQ(list.CountItems(), 3);
	EXPECT_EQ(list.IndexOf(&c), 2);
	// The int32 cast picks removal by index, which returns the item taken out.
	EXPECT_EQ(list.RemoveItem(int32(1)), &b);
	EXPECT_EQ(list.ItemAt(1), &c);
	EXPECT_EQ(list.ItemAt(5), nullptr);
	// The comparator receives pointers to the stored pointers, hence two dereferences; y - x sorts
	// descending, putting c with 3 first.
	list.SortItems([](const void* x, const void* y) {
		return **(int* const*)y - **(int* const*)x;
	});
	EXPECT_EQ(list.FirstItem(), &c);
}
