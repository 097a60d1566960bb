/*
 * Compares two rows' sort keys, stopping at the first difference; comparing with < avoids the
 * overflow a subtraction could cause.
 */
#include "kit/columnlist/CLVSortKey.h"

#include "kit/columnlist/CLVEasyItem.h"

int compare_sort_keys(const CLVSortKey& a, const CLVSortKey& b)
{
	if (a.rank != b.rank)
		return a.rank < b.rank ? -1 : 1;
	if (a.number != b.number)
		return a.number < b.number ? -1 : 1;
	return CLVEasyItem::CompareTexts(a.text, b.text);
}
