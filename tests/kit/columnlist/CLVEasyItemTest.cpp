#include "kit/columnlist/CLVEasyItem.h"

#include <gtest/gtest.h>

#include "kit/interface/Bitmap.h"

namespace {

int sign(int value)
{
	return (value > 0) - (value < 0);
}

} // namespace

TEST(CLVEasyItem, ComparesUpperCasedBytes)
{
	struct Case {
		const char* a;
		const char* b;
		int expected;
	};
	const Case cases[] = {
		{"100", "20", -1},           // numbers are texts
		{"readme", "README", 0},     // case ignored
		{"Zeta", "alpha", 1},
		{"abc", "abcd", -1},         // a prefix first
		{"", "a", -1},
		{"_x", "ax", 1},             // upper-cased: '_' (0x5f) after 'A' (0x41)
		{"\xc3\xa9", "z", 1},        // bytes above 0x7f sort after ASCII, unchanged
		{"10:30", "9:15", -1},
	};
	for (const Case& c : cases) {
		CLVEasyItem a, b;
		a.SetColumnContent(2, c.a);
		b.SetColumnContent(2, c.b);
		int expected = c.expected;
		EXPECT_EQ(sign(CLVEasyItem::CompareItems(&a, &b, 2)), expected) << c.a << " vs " << c.b;
		EXPECT_EQ(sign(CLVEasyItem::CompareItems(&b, &a, 2)), -expected) << c.b << " vs " << c.a;
	}
}

TEST(CLVEasyItem, BitmapColumnComparesEqual)
{
	CLVEasyItem a, b;
	a.SetColumnContent(1, reinterpret_cast<const BBitmap*>(0x10), 2.0);
	b.SetColumnContent(1, reinterpret_cast<const BBitmap*>(0x20), 2.0);
	EXPECT_EQ(CLVEasyItem::CompareItems(&a, &b, 1), 0);
	EXPECT_EQ(a.GetColumnContentText(1), nullptr);
	EXPECT_EQ(a.GetColumnContentBitmap(1), reinterpret_cast<const BBitmap*>(0x10));
}

TEST(CLVEasyItem, ReadsBackTheTextOfAColumn)
{
	CLVEasyItem item(0, false, false, 20.0);
	char name[] = "dir/file.txt";
	item.SetColumnContent(2, name, true);
	name[0] = 'X';
	EXPECT_STREQ(item.GetColumnContentText(2), "dir/file.txt");
	EXPECT_EQ(item.GetColumnContentText(3), nullptr);
	EXPECT_EQ(item.MinHeight(), 20.0f);
	item.SetColumnContent(2, static_cast<const char*>(nullptr));
	EXPECT_EQ(item.GetColumnContentText(2), nullptr);
}

TEST(CLVEasyItem, KeepsABitmapOrACopyOfIt)
{
	BBitmap icon(BRect(0, 0, 15, 15), B_CMAP8);
	CLVEasyItem shared, copied;
	shared.SetColumnContent(1, &icon, 2.0);
	copied.SetColumnContent(1, &icon, 2.0, true);
	EXPECT_EQ(shared.GetColumnContentBitmap(1), &icon);
	const BBitmap* copy = copied.GetColumnContentBitmap(1);
	ASSERT_NE(copy, nullptr);
	EXPECT_NE(copy, &icon);
	EXPECT_EQ(copy->Bounds(), icon.Bounds());
	// Replacing the copy frees it; a text takes its place.
	copied.SetColumnContent(1, "text");
	EXPECT_EQ(copied.GetColumnContentBitmap(1), nullptr);
}
