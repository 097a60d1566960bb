#pragma once
// A row whose cells hold a text or a bitmap each. Texts are copied; bitmaps are not:
// the caller keeps a bitmap alive while any row shows it. Rows live in row memory (see
// CLVRowMemory.h): a row of eight short texts and an icon costs its texts and about fifty
// bytes, its own object included.

#include <string>
#include <string_view>

#include "kit/columnlist/CLVCellBlock.h"
#include "kit/columnlist/CLVListItem.h"
#include "kit/columnlist/CLVSortKey.h"

class BBitmap;

class CLVEasyItem : public CLVListItem {
public:
	explicit CLVEasyItem(uint32 outlineLevel = 0, bool superItem = false,
		bool expanded = false, float minHeight = 0.0);
	~CLVEasyItem() override;
	void Prefetch() const override { fCells.Prefetch(); }

	// Rows and the classes made from them come from row memory.
	static void* operator new(size_t size);
	static void operator delete(void* item, size_t size);

	// With truncate a text wider than its column is drawn shortened with an ellipsis;
	// without it, cut at the column's edge. text nullptr empties the cell.
	void SetColumnContent(int32 column, const char* text, bool truncate = true);
	void SetColumnContent(int32 column, std::string_view text, bool truncate = true);
	// The bitmap is drawn horizontalOffset pixels from the cell's left edge. Without copy
	// the row keeps only the pointer; with it, a copy of its own.
	void SetColumnContent(int32 column, const BBitmap* bitmap, float horizontalOffset = 2.0,
		bool copy = false);
	// nullptr when the cell holds no text.
	// Sets every cell at once (column i from cells[i]), replacing what the row held: the
	// cheap way to fill a new row. Bitmaps are not copied.
	void SetColumnContents(const CLVCellBlock::Cell* cells, int32 count);
	const char* GetColumnContentText(int32 column) const { return fCells.TextAt(column); }
	// The text with its length, without measuring it.
	std::string_view GetColumnContentView(int32 column) const { return fCells.TextViewAt(column); }
	const BBitmap* GetColumnContentBitmap(int32 column) const { return fCells.BitmapAt(column); }
	const CLVCellBlock& Cells() const { return fCells; }

	void DrawItemColumn(BView* owner, BRect cellRect, int32 column, bool complete) override;
	// A text's width with the room drawn around it; a bitmap's with its offset.
	float ContentWidth(const BView* owner, int32 column) const override;
	// Room between a cell's edges and its text.
	static constexpr float kTextInset = 4;

	// The longest start of text that fits width in the owner's font: with ellipsis the
	// cut text ends in "…" (U+2026). Cuts fall between UTF-8 characters.
	static std::string FitText(const BView* owner, const char* text, float width, bool ellipsis);

	// The standard comparison: the texts of the key column, upper-cased (ASCII letters),
	// compared byte by byte as unsigned. A cell without text (a bitmap, or nothing) counts
	// as an empty text, so a column of bitmaps compares equal. So "100" sorts before
	// "20", and case is ignored.
	static int CompareItems(const CLVListItem* item1, const CLVListItem* item2, int32 keyColumn);
	static int CompareTexts(const char* text1, const char* text2);
	// The same order as a sort key: the text of the column (see CLVSortKey.h).
	static void TextSortKey(const CLVListItem* item, int32 column, CLVSortKey* key);

private:
	void ReleaseCopy(int32 column);

	CLVCellBlock fCells;
};
