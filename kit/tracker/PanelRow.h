#pragma once
// One entry in a file panel's list: the entry itself and its three cells, Name, Size and
// Modified. Compare orders by name (case ignored), size (folders first) or time, instead
// of by the cells' texts.

#include "kit/columnlist/CLVEasyItem.h"
#include "kit/tracker/FolderListing.h"

class PanelRow final : public CLVEasyItem {
public:
	enum { kNameColumn = 0, kSizeColumn = 1, kModifiedColumn = 2 };

	explicit PanelRow(FolderEntry entry);

	const FolderEntry& Entry() const { return fEntry; }

	static int Compare(const CLVListItem* a, const CLVListItem* b, int32 column);
	// "12 bytes", "3.4 KiB", "1.2 MiB" ...
	static std::string SizeText(off_t size);
	static std::string TimeText(time_t when);

private:
	FolderEntry fEntry;
};
