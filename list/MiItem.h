#pragma once
// One row of the contents list: the entry's icon and the eight texts of its listing line,
// each in its column (see Column). Flat: no row has rows under it. The row keeps its own
// copies of the texts, whole and byte for byte; the icon is shared, never copied or freed.
// Used on the list's window thread.

#include <string>

#include "kit/columnlist/CLVEasyItem.h"

class BBitmap;
struct BloqueTexto;

class MiItem final : public CLVEasyItem {
public:
	// The columns, by index of creation, whatever order the user drags them into.
	enum Column {
		kExpanderColumn, kIconColumn, kNameColumn, kSizeColumn, kLengthColumn, kRatioColumn,
		kDateColumn, kTimeColumn, kMethodColumn, kCrcColumn, kColumnCount
	};
	// A row whose name is shown in another form keeps the stored name in this cell, past
	// the columns, where nothing draws it.
	static constexpr int32 kStoredNameCell = kColumnCount;
	static constexpr float kMinHeight = 20;
	static constexpr float kIconOffset = 2;

	// Without texts the row has no content at all, not even the icon. Every text column of
	// a row made from texts holds a text, empty when the entry had none; the Method of an
	// entry unzip cannot uncompress has a cross before it.
	MiItem(uint32 outlineLevel, bool superItem, bool expanded, const BBitmap* icon,
		const BloqueTexto* texts);
	~MiItem() override;

	// The entry's stored name, byte for byte: the one to hand back to the archive handler.
	// Column 2's text, unless the row shows the name in a visible form.
	const char* EntryName() const;
	static const char* EntryName(const CLVListItem* row);

	// What a row sorts by: Size and Length by their numbers, Ratio by its per cent, Date by
	// the moment it names with Time (same row) breaking ties, Time by the time of day; Name,
	// Method and CRC-32 by the standard text order. A cell that is empty sorts first, one
	// that holds no number where one belongs sorts after the numbers, by its text.
	static void SortKey(const CLVListItem* item, int32 column, CLVSortKey* key);

	// Over the icon and the name of a row whose name another entry shows too, why it is
	// marked; "" for any other.
	std::string ToolTip(int32 column) const override;
	static constexpr const char* kNameClashTip = "Another entry shows this same name, and what "
		"is stored for them could not be read: this row is extracted only with the whole "
		"archive, and cannot be deleted alone.";
};
