/*
 * Holds one column's label, width and visibility and reports their changes to its owner. Until
 * Attach sets an owner, the setters only store their value, while the sort mode, which is asked of
 * the owner, reads as CLV_NO_SORT and ignores being set.
 */
#include "kit/columnlist/CLVColumn.h"

#include <algorithm>

CLVColumn::CLVColumn(const char* label, float width, uint32 flags, float minWidth)
	:
	fWidth(width),
	fMinWidth(std::max(0.0f, minWidth)),
	fFlags(flags)
{
	SetLabel(label);
	if (fFlags & CLV_EXPANDER) {
		// The expander's triangle needs exactly its own room; nothing else fits there.
		fFlags |= CLV_NOT_MOVABLE | CLV_NOT_RESIZABLE | CLV_LOCK_AT_BEGINNING;
		fWidth = fMinWidth = kExpanderWidth;
	}
	fWidth = std::max(fWidth, fMinWidth);
}

void CLVColumn::SetLabel(const char* label)
{
	fHasLabel = label != nullptr;
	fLabel = label ? label : "";
	if (fOwner)
		fOwner->ColumnChanged(this);
}

void CLVColumn::SetWidth(float width)
{
	width = std::max(width, fMinWidth);
	// Compared after clamping, so asking for less than the minimum on a column already at it
	// notifies nobody.
	if (width == fWidth)
		return;
	fWidth = width;
	if (fOwner)
		fOwner->ColumnChanged(this);
}

void CLVColumn::SetShown(bool shown)
{
	if (shown == fShown)
		return;
	fShown = shown;
	if (fOwner)
		fOwner->ColumnChanged(this);
}

CLVSortMode CLVColumn::SortMode() const
{
	return fOwner ? fOwner->ColumnSortMode(this) : CLV_NO_SORT;
}

void CLVColumn::SetSortMode(CLVSortMode mode)
{
	if (fOwner)
		fOwner->SetColumnSortMode(this, mode);
}

void CLVColumn::Attach(CLVColumnOwner* owner, ColumnListView* parent, int32 index)
{
	fOwner = owner;
	fParent = parent;
	fIndex = index;
}
