/*
 * Keeps a row's level and minimum height within the few bits that store them, and supplies the
 * answers of rows without a width or tooltip.
 */
#include "kit/columnlist/CLVListItem.h"

#include <algorithm>
#include <cmath>

CLVListItem::CLVListItem(uint32 outlineLevel, bool superItem, bool expanded, float minHeight)
	:
	fOutlineLevel(std::min(outlineLevel, kMaxOutlineLevel))
{
	SetMinHeight(minHeight);
	SetSuperItem(superItem);
	SetExpanded(expanded);
}

void CLVListItem::SetMinHeight(float height)
{
	// Also for a NaN, which compares false with everything.
	if (!(height > 0))
		height = 0;
	// Limited before the conversion, as the field has twelve bits: 17.2 becomes 18, 5000 becomes
	// 4095.
	fMinHeight = uint32(std::min(std::ceil(height), kMaxMinHeight));
}

float CLVListItem::ContentWidth(const BView*, int32) const
{
	return 0;
}

std::string CLVListItem::ToolTip(int32) const
{
	return "";
}
