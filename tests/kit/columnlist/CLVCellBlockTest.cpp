/*
 * Checks CLVCellBlock, which keeps a row's cells, each empty, a text or a bitmap with an offset,
 * packed in one block of bytes. The tests set cells singly or through Assign(), then read them
 * back by column and count the heap bytes used. Since cells vary in size, much of the checking is
 * that changing one leaves the others whole.
 */
#include "kit/columnlist/CLVCellBlock.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Makes a distinct address to compare, with no bitmap behind it, so the result must not be
// dereferenced.
const BBitmap* fake_bitmap(uintptr_t value)
{
	return reinterpret_cast<const BBitmap*>(value);
}

} // namespace

TEST(CLVCellBlock, KeepsEachTextAndBitmapInItsColumn)
{
	CLVCellBlock cells;
	cells.SetText(2, "Name", true);
	cells.SetBitmap(1, fake_bitmap(0x1000), 2.0);
	// An empty text is still a text: column 4 reads back as "", while the unset column 0 gives
	// null. It also makes the count 5, the highest column plus one.
	cells.SetText(4, "", false);
	cells.SetText(2, "readme.txt", false);

	EXPECT_EQ(cells.CountCells(), 5);
	EXPECT_EQ(cells.KindAt(0), CLVCellBlock::kEmpty);
	EXPECT_EQ(cells.TextAt(0), nullptr);
	float offset = 0;
	EXPECT_EQ(cells.BitmapAt(1, &offset), fake_bitmap(0x1000));
	EXPECT_EQ(offset, 2.0f);
	EXPECT_EQ(cells.TextAt(1), nullptr);
	EXPECT_STREQ(cells.TextAt(2), "readme.txt");
	EXPECT_EQ(cells.KindAt(2), CLVCellBlock::kText);
	EXPECT_EQ(cells.TextLengthAt(2), 10u);
	EXPECT_EQ(cells.KindAt(3), CLVCellBlock::kEmpty);
	EXPECT_STREQ(cells.TextAt(4), "");
	// Reading past either end is allowed and finds an empty cell.
	EXPECT_EQ(cells.KindAt(9), CLVCellBlock::kEmpty);
	EXPECT_EQ(cells.TextAt(-1), nullptr);
}

TEST(CLVCellBlock, CopiesTheTextItIsGiven)
{
	std::string text = "original";
	CLVCellBlock cells;
	cells.SetText(0, text, true);
	// The new text has the same eight characters' length, so it would show through if the block
	// had kept only a pointer to the string.
	text.assign("changed!");
	EXPECT_STREQ(cells.TextAt(0), "original");
	EXPECT_EQ(cells.KindAt(0), CLVCellBlock::kTruncatedText);
}

TEST(CLVCellBlock, CostsItsTextsPlusAFewBytesPerCell)
{
	// A count, then per text a tag and a NUL; a long text a length too, an icon its
	// pointer.
	CLVCellBlock cells;
	size_t textBytes = 0;
	for (int32 i = 0; i < 9; i++) {
		std::string text = "text" + std::to_string(i);
		cells.SetText(i, text, true);
		textBytes += text.size();
	}
	// Nine texts of 5 bytes make 45, so the sum is 1 + 45 + 18 = 64 bytes.
	EXPECT_EQ(cells.HeapBytes(), 1 + textBytes + 9 * 2);
	std::string name(300, 'n');
	cells.SetText(9, name, true);
	// The long text adds a tag, two length bytes, 300 characters and a NUL, 304 bytes more, for
	// 368.
	EXPECT_EQ(cells.HeapBytes(), 1 + textBytes + 9 * 2 + 1 + 2 + 300 + 1);
	cells.SetBitmap(10, fake_bitmap(0x1000), 2.0);
	EXPECT_EQ(cells.HeapBytes(), 1 + textBytes + 9 * 2 + 1 + 2 + 300 + 1 + 1 + sizeof(void*));
}

TEST(CLVCellBlock, LongTextsAndOddOffsetsReadBackWhole)
{
	// Lengths and offsets on both sides of what fits in a cell's first byte.
	CLVCellBlock cells;
	std::vector<std::string> texts;
	// Each text repeats a letter of its own, so a read from a neighbouring cell would be noticed.
	for (size_t length : {0, 1, 30, 31, 127, 128, 16383, 16384, 70000})
		texts.push_back(std::string(length, char('a' + texts.size())));
	const float offsets[] = {0, 2, 30, 31, 2.5f, -4};
	int32 column = 0;
	for (const std::string& text : texts)
		cells.SetText(column++, text, false);
	for (float offset : offsets) {
		cells.SetBitmap(column, fake_bitmap(0x2000 + uintptr_t(column)), offset);
		column++;
	}
	column = 0;
	for (const std::string& text : texts) {
		EXPECT_EQ(cells.TextLengthAt(column), text.size());
		EXPECT_EQ(cells.TextAt(column++), text);
	}
	for (float offset : offsets) {
		// Starts at a value that is none of the offsets, so a call that leaves it unwritten fails
		// the check.
		float read = -100;
		EXPECT_EQ(cells.BitmapAt(column, &read), fake_bitmap(0x2000 + uintptr_t(column)));
		EXPECT_EQ(read, offset);
		column++;
	}
}

TEST(CLVCellBlock, AssignBuildsTheWholeRowAtOnce)
{
	CLVCellBlock cells;
	cells.SetText(0, "old", true);
	CLVCellBlock::Cell row[4];
	row[1].kind = CLVCellBlock::kBitmap;
	row[1].bitmap = fake_bitmap(0x3000);
	row[1].offset = 2;
	row[2].kind = CLVCellBlock::kTruncatedText;
	// The view ends before the NUL, so only its four characters belong to the cell.
	row[2].text = std::string_view("name\0after", 4);
	row[3].kind = CLVCellBlock::kBitmap;  // without a bitmap: empty
	cells.Assign(row, 4);
	EXPECT_EQ(cells.CountCells(), 4);
	EXPECT_EQ(cells.KindAt(0), CLVCellBlock::kEmpty);
	EXPECT_EQ(cells.BitmapAt(1), fake_bitmap(0x3000));
	EXPECT_STREQ(cells.TextAt(2), "name");
	EXPECT_EQ(cells.KindAt(2), CLVCellBlock::kTruncatedText);
	EXPECT_EQ(cells.KindAt(3), CLVCellBlock::kEmpty);
	// Assigning no cells gives the memory back as well as emptying the row.
	cells.Assign(nullptr, 0);
	EXPECT_EQ(cells.CountCells(), 0);
	EXPECT_EQ(cells.HeapBytes(), 0u);
}

TEST(CLVCellBlock, ClearingAndNegativeColumnsAreHarmless)
{
	CLVCellBlock cells;
	cells.SetText(-3, "ignored", true);
	EXPECT_EQ(cells.CountCells(), 0);
	// Clearing a column beyond the end must not add cells up to it.
	cells.Clear(4);
	EXPECT_EQ(cells.CountCells(), 0);
	cells.SetText(0, "a", true);
	cells.SetText(1, "b", true);
	cells.Clear(0);
	EXPECT_EQ(cells.TextAt(0), nullptr);
	EXPECT_STREQ(cells.TextAt(1), "b");
	// A null bitmap counts as no content, so it empties the cell and the text "b" is gone.
	cells.SetBitmap(1, nullptr, 0);
	EXPECT_EQ(cells.KindAt(1), CLVCellBlock::kEmpty);
}

TEST(CLVCellBlock, ReplacingACellMovesTheOthersIntact)
{
	CLVCellBlock cells;
	for (int32 i = 0; i < 6; i++)
		cells.SetText(i, "cell" + std::to_string(i), false);
	struct Case {
		int32 column;
		std::string text;
	};
	// The cases run in order on the same block: a cell grows, shrinks to nothing, the first and
	// last change size, and finally the row is extended.
	const Case cases[] = {
		{2, "a much longer text than before"},
		{2, ""},
		{0, "x"},
		{5, "the last one grows"},
		{9, "past the end"},
	};
	std::vector<std::string> expected = {"cell0", "cell1", "cell2", "cell3", "cell4", "cell5"};
	for (const Case& c : cases) {
		cells.SetText(c.column, c.text, true);
		// Setting column 9 in a row of six makes ten cells. Columns 6 to 8 are never set and read
		// as null, which the comparison below treats as an empty string.
		if (size_t(c.column) >= expected.size())
			expected.resize(size_t(c.column) + 1);
		expected[size_t(c.column)] = c.text;
		for (size_t i = 0; i < expected.size(); i++) {
			const char* text = cells.TextAt(int32(i));
			EXPECT_EQ(text ? std::string(text) : std::string(), expected[i]) << "after " << c.column;
		}
	}
	// A text taken from the block itself survives the block moving.
	cells.SetText(1, cells.TextAt(3), false);
	EXPECT_STREQ(cells.TextAt(1), "cell3");
	EXPECT_STREQ(cells.TextAt(3), "cell3");
}
