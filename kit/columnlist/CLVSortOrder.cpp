/*
 * Keeps the ordered list of sort columns, in which a column stands at most once because additions
 * look it up first.
 */
#include "kit/columnlist/CLVSortOrder.h"

namespace {

CLVSortMode next_mode(CLVSortMode mode)
{
	return mode == CLV_SORT_ASCENDING ? CLV_SORT_DESCENDING : CLV_NO_SORT;
}

} // namespace

int32 CLVSortOrder::Find(int32 column) const
{
	for (size_t i = 0; i < fKeys.size(); i++) {
		if (fKeys[i].column == column)
			return int32(i);
	}
	return -1;
}

CLVSortMode CLVSortOrder::ModeOf(int32 column) const
{
	int32 index = Find(column);
	return index < 0 ? CLV_NO_SORT : fKeys[size_t(index)].mode;
}

void CLVSortOrder::SetSortKey(int32 column, CLVSortMode mode)
{
	fKeys.clear();
	if (mode != CLV_NO_SORT)
		fKeys.push_back({column, mode});
}

void CLVSortOrder::AddSortKey(int32 column, CLVSortMode mode)
{
	if (mode == CLV_NO_SORT || Find(column) >= 0)
		return;
	fKeys.push_back({column, mode});
}

void CLVSortOrder::SetMode(int32 column, CLVSortMode mode)
{
	int32 index = Find(column);
	if (index < 0) {
		AddSortKey(column, mode);
	} else if (mode == CLV_NO_SORT) {
		// Later keys move up: with keys 2, 5 and 7, taking out 2 makes 5 the primary key.
		fKeys.erase(fKeys.begin() + index);
	} else {
		fKeys[size_t(index)].mode = mode;
	}
}

void CLVSortOrder::Click(int32 column, bool extend)
{
	int32 index = Find(column);
	if (index < 0) {
		if (extend)
			AddSortKey(column);
		else
			SetSortKey(column);
		return;
	}
	// With keys 2 and 5, a plain click on 2 cycles it and leaves 5 in place, while a plain click
	// on 5 falls through and drops 2.
	if (index == 0 || extend) {
		SetMode(column, next_mode(fKeys[size_t(index)].mode));
		return;
	}
	// A plain click on a secondary key makes it the one key, as on any other column.
	SetSortKey(column);
}
