#pragma once
// What a row sorts by in one column, read once per sort instead of once per comparison: the
// fast way to sort a long list. Keys compare by rank, then by number, then by text (ASCII
// letters upper-cased, bytes compared unsigned), so a column can sort numbers by value and
// keep apart the cells that hold none: an empty cell and a text that is no number take ranks
// of their own.

#include "kit/support/SupportDefs.h"

class CLVListItem;

struct CLVSortKey {
	int32 rank = 0;
	int64 number = 0;
	// The row's own text, valid while the row is unchanged; never null.
	const char* text = "";
};

// Fills in the key of a row in a column (index of creation). The key starts as the default.
typedef void (*CLVSortKeyFuncPtr)(const CLVListItem* item, int32 column, CLVSortKey* key);

// Negative, zero or positive as a sorts before, with or after b.
int compare_sort_keys(const CLVSortKey& a, const CLVSortKey& b);
