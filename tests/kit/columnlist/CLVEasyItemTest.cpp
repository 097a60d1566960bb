/*
 * Checks a row's cells one at a time: how two rows compare in a column, how texts and bitmaps are
 * stored and given back, and how a text is cut to a width. A cell holds a text or a bitmap, and
 * setting one replaces the other. The tests call the item and its static helpers directly; only
 * the cutting test needs views, to measure with.
 */
#include "kit/columnlist/CLVEasyItem.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "kit/columnlist/CLVContainerView.h"
#include "kit/columnlist/ColumnListView.h"
#include "kit/interface/Bitmap.h"
#include "kit/interface/View.h"

namespace {

// Reduces a comparison to -1, 0 or 1, so that the tests depend on its sign and not on its size.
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
		// The swapped call must give the opposite sign, or a sort could not rely on the
		// comparison.
		EXPECT_EQ(sign(CLVEasyItem::CompareItems(&b, &a, 2)), -expected) << c.b << " vs " << c.a;
	}
}

TEST(CLVEasyItem, BitmapColumnComparesEqual)
{
	CLVEasyItem a, b;
	// Made-up addresses: they serve only as values to store and hand back, so nothing on this path
	// may read through them.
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
	// Changing the caller's buffer must not reach the cell, which shows that the item holds a text
	// of its own.
	name[0] = 'X';
	EXPECT_STREQ(item.GetColumnContentText(2), "dir/file.txt");
	EXPECT_EQ(item.GetColumnContentText(3), nullptr);
	EXPECT_EQ(item.MinHeight(), 20.0f);
	// The cast selects the text overload; a null text leaves the cell with nothing to read back.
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

TEST(CLVEasyItem, FitTextKeepsTheLongestStartThatFits)
{
	// Measured by a plain view and by a list, which remembers widths: the same cuts.
	BView plain(BRect(0, 0, 99, 99), "plain", B_FOLLOW_NONE, 0);
	CLVContainerView* container = nullptr;
	auto list = new ColumnListView(BRect(0, 0, 99, 99), &container);
	// Deleting the container takes the list with it as its child, so the list has no owner of its
	// own here.
	std::unique_ptr<BView> owner(container);
	float advance = plain.StringWidth("a");
	ASSERT_GT(advance, 0);
	struct Case {
		std::string text;
		// Room is counted in widths of "a", and the expected cuts count on the other characters
		// and the ellipsis being as wide. With 6.5, five letters and the ellipsis make 6 and fit;
		// without an ellipsis six letters do. Room for exactly ten letters leaves the text whole,
		// and with 0.5 not even the ellipsis fits, so nothing is left. The two-byte letters must
		// be cut between characters, never inside one.
		float characters;  // room, in advances
		bool ellipsis;
		std::string fitted;
	};
	const std::string e = "\xe2\x80\xa6";
	const Case cases[] = {
		{"abcdefghij", 10, true, "abcdefghij"},
		{"abcdefghij", 6.5, true, "abcde" + e},
		{"abcdefghij", 6.5, false, "abcdef"},
		{"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 3.5, true, "\xc3\xa9\xc3\xa9" + e},
		{"abc", 0.5, true, ""},
		{"abc", 1, true, e},
		{"", 1, true, ""},
	};
	for (const Case& c : cases) {
		float width = c.characters * advance;
		EXPECT_EQ(CLVEasyItem::FitText(&plain, c.text.c_str(), width, c.ellipsis), c.fitted)
			<< c.text << " in " << c.characters;
		EXPECT_EQ(CLVEasyItem::FitText(list, c.text.c_str(), width, c.ellipsis), c.fitted)
			<< c.text << " in " << c.characters << " (list)";
	}
}
