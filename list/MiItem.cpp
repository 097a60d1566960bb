/*
 * Turns the texts of one archive entry into the cells of a list row, and later reads those cells
 * back for sorting, tool tips and the entry's stored name. The constructor fills the cells in one
 * call, adding an extra one past the columns only when the shown name differs from the stored one.
 * EntryName looks in that extra cell first, and SortKey parses the cell texts again, so the row
 * keeps no separate numbers.
 */
#include "list/MiItem.h"

#include <string>
#include <string_view>

#include "list/BloqueTexto.h"
#include "list/ListingValues.h"
#include "list/MiCol.h"

namespace {

// Where each slot of the listing goes; the blanks before the name are never shown.
struct Placement {
	MiItem::Column column;
	BloqueTexto::Slot slot;
};
const Placement kPlacements[] = {
	{MiItem::kNameColumn, BloqueTexto::kName},
	{MiItem::kSizeColumn, BloqueTexto::kSize},
	{MiItem::kLengthColumn, BloqueTexto::kLength},
	{MiItem::kRatioColumn, BloqueTexto::kRatio},
	{MiItem::kDateColumn, BloqueTexto::kDate},
	{MiItem::kTimeColumn, BloqueTexto::kTime},
	{MiItem::kMethodColumn, BloqueTexto::kMethod},
	{MiItem::kCrcColumn, BloqueTexto::kCrc},
};

// The numeric order is the sort order: empty cells, then readable values, then other text.
enum Rank : int32 { kEmptyCell = 0, kValue = 1, kOtherText = 2 };

// Gives "" for a row of another type and for a cell without text, so callers never meet a null.
const char* text_of(const CLVListItem* item, int32 column)
{
	auto row = dynamic_cast<const CLVEasyItem*>(item);
	const char* text = row ? row->GetColumnContentText(column) : nullptr;
	return text ? text : "";
}

}

MiItem::MiItem(uint32 outlineLevel, bool superItem, bool expanded, const BBitmap* icon,
	const BloqueTexto* texts)
	:
	CLVEasyItem(outlineLevel, superItem, expanded, kMinHeight)
{
	if (texts == nullptr)
		return;
	// The one place beyond the columns is for kStoredNameCell; count takes it in only when it is
	// filled.
	CLVCellBlock::Cell cells[kColumnCount + 1];
	if (icon != nullptr)
		cells[kIconColumn] = {CLVCellBlock::kBitmap, {}, icon, kIconOffset};
	for (const Placement& placement : kPlacements)
		cells[placement.column] = {CLVCellBlock::kTruncatedText, texts->texto[placement.slot]};
	// A cross before a method unzip cannot uncompress (where a narrow column still shows
	// it): the entry is listed, never extracted.
	std::string method;
	// The marked text lives in a variable outside this block so that it still exists when
	// SetColumnContents reads the cells.
	if (texts->unsupported) {
		method = "\u2717 " + texts->texto[BloqueTexto::kMethod];
		cells[kMethodColumn].text = method;
	}
	int32 count = kColumnCount;
	if (!texts->shown.empty()) {
		cells[kNameColumn].text = texts->shown;
		cells[kStoredNameCell] = {CLVCellBlock::kText, texts->Name()};
		count++;
	}
	SetColumnContents(cells, count);
}

MiItem::~MiItem() = default;

// The null test matters: before the icons are made, a row without an icon would otherwise equal
// the null NameClash_MICN.
std::string MiItem::ToolTip(int32 column) const
{
	// The mark is the row's icon, so that an ordinary row holds nothing more for it.
	if ((column == kIconColumn || column == kNameColumn) && NameClash_MICN != nullptr
			&& GetColumnContentBitmap(kIconColumn) == NameClash_MICN)
		return kNameClashTip;
	return "";
}

const char* MiItem::EntryName() const
{
	const char* stored = GetColumnContentText(kStoredNameCell);
	if (stored != nullptr)
		return stored;
	const char* name = GetColumnContentText(kNameColumn);
	return name ? name : "";
}

const char* MiItem::EntryName(const CLVListItem* row)
{
	auto item = dynamic_cast<const MiItem*>(row);
	return item ? item->EntryName() : "";
}

void MiItem::SortKey(const CLVListItem* item, int32 column, CLVSortKey* key)
{
	key->text = text_of(item, column);
	std::string_view text(key->text);
	int64 value = 0;
	bool read;
	switch (column) {
		case kSizeColumn:
		case kLengthColumn:
			read = listing_values::ReadCount(text, &value);
			break;
		case kRatioColumn:
			read = listing_values::ReadRatio(text, &value);
			break;
		case kDateColumn: {
			read = listing_values::ReadDate(text, &value);
			int64 seconds = 0;
			listing_values::ReadTime(text_of(item, kTimeColumn), &seconds);
			// Day and time become one number: a day value of 2 with 3600 seconds gives 2 * 86400 +
			// 3600 = 176400. Only the date decides the rank, as the result of ReadTime is not
			// looked at.
			value = value * 86400 + seconds;
			break;
		}
		case kTimeColumn:
			read = listing_values::ReadTime(text, &value);
			break;
		default:
			// Name, Method and CRC-32 leave with just the text set; rank and number stay as the
			// caller passed them.
			return;
	}
	if (text.empty())
		key->rank = kEmptyCell;
	else if (read) {
		key->rank = kValue;
		key->number = value;
	} else
		key->rank = kOtherText;
}
