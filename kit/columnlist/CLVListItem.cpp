#include "kit/columnlist/CLVListItem.h"

CLVListItem::CLVListItem(uint32 outlineLevel, bool superItem, bool expanded, float minHeight)
	:
	fOutlineLevel(outlineLevel),
	fMinHeight(minHeight)
{
	SetSuperItem(superItem);
	SetExpanded(expanded);
}
