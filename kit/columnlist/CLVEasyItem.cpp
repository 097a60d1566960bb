/*
 * Keeps a row's texts and bitmaps in fCells, and measures, draws and compares them from there. The
 * row deletes only the bitmaps it copied itself, so the setters release such a copy before they
 * overwrite its cell. Measuring and drawing use the same text inset and, inside a list, the same
 * remembered widths, so a column made as wide as ContentWidth shows its text uncut.
 */
#include "kit/columnlist/CLVEasyItem.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kit/columnlist/CLVRowMemory.h"
#include "kit/columnlist/ColumnListView.h"
#include "kit/interface/Bitmap.h"
#include "kit/interface/View.h"

namespace {

const char kEllipsis[] = "\xe2\x80\xa6";

// True for the UTF-8 bytes 10xxxxxx that continue a character: in c3 a9 the second byte masked
// with c0 gives 80, so only c3 starts a character.
bool is_continuation(char c)
{
	return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

} // namespace

CLVEasyItem::CLVEasyItem(uint32 outlineLevel, bool superItem, bool expanded, float minHeight)
	:
	CLVListItem(outlineLevel, superItem, expanded, minHeight)
{
}

CLVEasyItem::~CLVEasyItem()
{
	// A list of a million rows is emptied at once: most hold no bitmap of their own.
	if (!fCells.HoldsOwnedBitmap())
		return;
	for (int32 column = 0; column < fCells.CountCells(); column++)
		ReleaseCopy(column);
}

void* CLVEasyItem::operator new(size_t size)
{
	return kit::row_memory::Allocate(size);
}

// The destructor is virtual, so size is that of the class really deleted and matches what Allocate
// was given, for derived rows too.
void CLVEasyItem::operator delete(void* item, size_t size)
{
	kit::row_memory::Free(item, size);
}

// Call it before the cell changes, since kind and pointer are read from the cell. It leaves the
// old pointer in place, so the caller must overwrite the cell or be destroying the row.
void CLVEasyItem::ReleaseCopy(int32 column)
{
	if (fCells.KindAt(column) == CLVCellBlock::kOwnedBitmap)
		delete fCells.BitmapAt(column);
}

void CLVEasyItem::SetColumnContent(int32 column, const char* text, bool truncate)
{
	ReleaseCopy(column);
	if (text == nullptr)
		fCells.Clear(column);
	else
		fCells.SetText(column, text, truncate);
}

void CLVEasyItem::SetColumnContent(int32 column, std::string_view text, bool truncate)
{
	ReleaseCopy(column);
	fCells.SetText(column, text, truncate);
}

void CLVEasyItem::SetColumnContent(int32 column, const BBitmap* bitmap, float horizontalOffset,
	bool copy)
{
	// The row's own copy may be handed back here; releasing it first would delete the bitmap about
	// to be stored.
	if (bitmap != nullptr && bitmap == fCells.BitmapAt(column))
		return;
	ReleaseCopy(column);
	if (copy && bitmap != nullptr)
		fCells.SetBitmap(column, new BBitmap(*bitmap), horizontalOffset, true);
	else
		fCells.SetBitmap(column, bitmap, horizontalOffset);
}

void CLVEasyItem::SetColumnContents(const CLVCellBlock::Cell* cells, int32 count)
{
	if (fCells.HoldsOwnedBitmap()) {
		for (int32 column = 0; column < fCells.CountCells(); column++)
			ReleaseCopy(column);
	}
	// Nothing passed in is the row's to delete.
	bool owned = std::any_of(cells, cells + std::max(count, 0), [](const CLVCellBlock::Cell& cell) {
		return cell.kind == CLVCellBlock::kOwnedBitmap;
	});
	if (!owned) {
		fCells.Assign(cells, count);
		return;
	}
	// The caller's cells are const, so the kinds are changed in a copy. Marked as plain bitmaps,
	// they are left alone by ReleaseCopy and stay with the row that owns them, which must outlive
	// their use here.
	std::vector<CLVCellBlock::Cell> shared(cells, cells + count);
	for (CLVCellBlock::Cell& cell : shared) {
		if (cell.kind == CLVCellBlock::kOwnedBitmap)
			cell.kind = CLVCellBlock::kBitmap;
	}
	fCells.Assign(shared.data(), count);
}

// A text that is the start of another sorts first: "ab" against "ABC" matches twice, then 0 is
// less than 'C' and the result is -1. Being unsigned, bytes from 0x80 up sort after ASCII.
int CLVEasyItem::CompareTexts(const char* text1, const char* text2)
{
	const unsigned char* a = reinterpret_cast<const unsigned char*>(text1);
	const unsigned char* b = reinterpret_cast<const unsigned char*>(text2);
	for (;; a++, b++) {
		unsigned ca = *a >= 'a' && *a <= 'z' ? *a - ('a' - 'A') : *a;
		unsigned cb = *b >= 'a' && *b <= 'z' ? *b - ('a' - 'A') : *b;
		if (ca != cb)
			return ca < cb ? -1 : 1;
		if (ca == 0)
			return 0;
	}
}

int CLVEasyItem::CompareItems(const CLVListItem* item1, const CLVListItem* item2,
	int32 keyColumn)
{
	auto easy1 = dynamic_cast<const CLVEasyItem*>(item1);
	auto easy2 = dynamic_cast<const CLVEasyItem*>(item2);
	if (easy1 == nullptr || easy2 == nullptr)
		return 0;
	const char* text1 = easy1->GetColumnContentText(keyColumn);
	const char* text2 = easy2->GetColumnContentText(keyColumn);
	// A cell without text sorts as an empty text, so that the order stays consistent
	// when a column mixes texts and bitmaps.
	return CompareTexts(text1 ? text1 : "", text2 ? text2 : "");
}

void CLVEasyItem::TextSortKey(const CLVListItem* item, int32 column, CLVSortKey* key)
{
	auto easy = dynamic_cast<const CLVEasyItem*>(item);
	const char* text = easy ? easy->GetColumnContentText(column) : nullptr;
	key->text = text ? text : "";
}

std::string CLVEasyItem::FitText(const BView* owner, const char* text, float width,
	bool ellipsis)
{
	// A list remembers the widths of the texts it shows; measuring is the costly part of
	// drawing a row with the desktop's fonts.
	auto list = dynamic_cast<const ColumnListView*>(owner);
	auto measure = [&](const char* part, size_t length) {
		return list ? list->CachedStringWidth(part, int32(length))
			: owner->StringWidth(part, int32(length));
	};
	size_t length = strlen(text);
	float full = measure(text, length);
	if (full <= width)
		return std::string(text, length);
	float ellipsisWidth = ellipsis ? measure(kEllipsis, strlen(kEllipsis)) : 0;
	float room = width - ellipsisWidth;
	// Where the characters start.
	std::vector<size_t> starts;
	for (size_t i = 0; i < length; i++) {
		if (!is_continuation(text[i]))
			starts.push_back(i);
	}
	// The end of the text is added as a last entry, so that starts[n] is the length in bytes of
	// the first n characters for every n up to the whole text.
	starts.push_back(length);
	// A first guess from the average advance, then a character at a time: the prefix of
	// starts[fit] characters fits, the one after it does not.
	size_t characters = starts.size() - 1;
	size_t fit = 0;
	if (room > 0 && full > 0) {
		// Ten characters 100 wide with room for 46 give a guess of 4. The guess stops at one
		// character less than the whole, which is already known not to fit.
		fit = std::min(characters - 1, size_t(room / (full / float(characters))));
		if (measure(text, starts[fit]) <= room) {
			while (fit + 1 < characters && measure(text, starts[fit + 1]) <= room)
				fit++;
		} else {
			// Steps back before it measures, because the guess itself was just found too wide; it
			// stops at the first prefix that fits, or at none.
			while (fit > 0 && measure(text, starts[--fit]) > room) {
			}
		}
	}
	std::string fitted(text, starts[fit]);
	// When even the ellipsis is too wide, room was negative and fit stayed 0, so the result is
	// empty: width 8 with an ellipsis of 10 shows nothing.
	if (ellipsis && ellipsisWidth <= width)
		fitted += kEllipsis;
	return fitted;
}

float CLVEasyItem::ContentWidth(const BView* owner, int32 column) const
{
	float offset = 0;
	// Bounds are inclusive, hence the 1: a bitmap of 16 pixels has a Width() of 15 and at offset 2
	// needs 18.
	if (const BBitmap* bitmap = fCells.BitmapAt(column, &offset))
		return offset + bitmap->Bounds().Width() + 1;
	const char* text = fCells.TextAt(column);
	if (text == nullptr || *text == '\0')
		return 0;
	auto list = dynamic_cast<const ColumnListView*>(owner);
	int32 length = int32(fCells.TextLengthAt(column));
	float width = list ? list->CachedStringWidth(text, length) : owner->StringWidth(text, length);
	// The text fits a cell as wide as this (see DrawItemColumn).
	return std::ceil(width) + 2 * kTextInset;
}

void CLVEasyItem::DrawItemColumn(BView* owner, BRect cellRect, int32 column, bool)
{
	float offset = 0;
	if (const BBitmap* bitmap = fCells.BitmapAt(column, &offset)) {
		BRect bounds = bitmap->Bounds();
		float left = cellRect.left + offset;
		float top = cellRect.top + std::floor((cellRect.Height() - bounds.Height()) / 2);
		// Only the part inside the cell, since a display list has no clipping.
		float visible = std::min(bounds.Width(), cellRect.right - left);
		if (visible < 0)
			return;
		// Source and destination have the same size, so the bitmap is cut at the cell's right edge
		// and not scaled.
		BRect source(bounds.left, bounds.top, bounds.left + visible, bounds.bottom);
		BRect destination(left, top, left + visible, top + bounds.Height());
		// The owner draws other cells with the same state, so its mode is put back afterwards.
		drawing_mode mode = owner->DrawingMode();
		owner->SetDrawingMode(B_OP_OVER);
		owner->DrawBitmap(bitmap, source, destination);
		owner->SetDrawingMode(mode);
		return;
	}
	const char* text = fCells.TextAt(column);
	if (text == nullptr || *text == '\0')
		return;
	float room = cellRect.Width() - 2 * kTextInset;
	if (room <= 0)
		return;
	font_height height;
	owner->GetFontHeight(&height);
	// Centres ascent and descent together: in a height of 19 with ascent 12 and descent 3 the
	// baseline is 14 below the top, which leaves 2 above and 2 below the text.
	float baseline = cellRect.top
		+ std::floor((cellRect.Height() + height.ascent - height.descent) / 2);
	bool truncate = fCells.KindAt(column) == CLVCellBlock::kTruncatedText;
	std::string shown = FitText(owner, text, room, truncate);
	owner->DrawString(shown.c_str(), int32(shown.size()),
		BPoint(cellRect.left + kTextInset, baseline));
}
