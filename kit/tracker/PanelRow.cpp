/*
 * Turns a folder entry into a list row. The constructor writes the cell texts once, while Compare
 * goes back to the entry's raw values, so sorting does not depend on how sizes and times are
 * worded.
 */
#include "kit/tracker/PanelRow.h"

#include <cstdio>
#include <strings.h>

#include "kit/support/QuantityText.h"

PanelRow::PanelRow(FolderEntry entry)
	:
	fEntry(std::move(entry))
{
	// A folder's name ends in a slash, so that folders stand out without icons.
	std::string name = fEntry.displayName;
	if (fEntry.isDirectory)
		name += '/';
	SetColumnContent(kNameColumn, name);
	SetColumnContent(kSizeColumn, fEntry.isDirectory ? std::string("-") : SizeText(fEntry.size));
	SetColumnContent(kModifiedColumn, TimeText(fEntry.modified));
}

int PanelRow::Compare(const CLVListItem* a, const CLVListItem* b, int32 column)
{
	const FolderEntry& x = static_cast<const PanelRow*>(a)->fEntry;
	const FolderEntry& y = static_cast<const PanelRow*>(b)->fEntry;
	switch (column) {
		case kSizeColumn: {
			// Folders count as -1, below an empty file's 0, and are equal among themselves.
			off_t sizeX = x.isDirectory ? -1 : x.size;
			off_t sizeY = y.isDirectory ? -1 : y.size;
			return sizeX < sizeY ? -1 : sizeX > sizeY;
		}
		case kModifiedColumn:
			return x.modified < y.modified ? -1 : x.modified > y.modified;
		default:
			return strcasecmp(x.displayName.c_str(), y.displayName.c_str());
	}
}

std::string PanelRow::SizeText(off_t size)
{
	return kit::size_text(int64(size));
}

std::string PanelRow::TimeText(time_t when)
{
	struct tm local;
	// A time that has no local calendar form leaves the cell empty.
	if (localtime_r(&when, &local) == nullptr)
		return "";
	// The format gives 16 characters for a four-digit year, as in "2026-12-22 03:16".
	char text[32];
	strftime(text, sizeof(text), "%Y-%m-%d %H:%M", &local);
	return text;
}
