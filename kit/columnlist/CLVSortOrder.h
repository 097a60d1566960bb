#pragma once
// The sort keys of a list: columns by index of creation, each ascending or descending,
// the first the primary key and each further one breaking the ties of those before it.
//
// A click on a sortable header cycles that column: a column not yet sorting becomes the
// only key, ascending; a click on the primary key turns it descending, and the next takes
// it out of the sort. With extend (shift held), a column not yet sorting is added as the
// last key instead, and a click on any key cycles that key in its place.

#include <vector>

#include "kit/columnlist/CLVColumn.h"

class CLVSortOrder {
public:
	struct Key {
		int32 column;
		CLVSortMode mode;
	};

	int32 CountKeys() const { return int32(fKeys.size()); }
	bool IsEmpty() const { return fKeys.empty(); }
	Key KeyAt(int32 index) const { return fKeys[size_t(index)]; }
	const std::vector<Key>& Keys() const { return fKeys; }
	// CLV_NO_SORT when the column is no key.
	CLVSortMode ModeOf(int32 column) const;

	// Makes column the only key, in the given mode (CLV_NO_SORT clears every key).
	void SetSortKey(int32 column, CLVSortMode mode = CLV_SORT_ASCENDING);
	// Adds column as the last key; a column that is already a key keeps its place.
	void AddSortKey(int32 column, CLVSortMode mode = CLV_SORT_ASCENDING);
	// CLV_NO_SORT takes the column out; another mode changes a key in its place, or adds it
	// as the last key.
	void SetMode(int32 column, CLVSortMode mode);
	void RemoveColumn(int32 column) { SetMode(column, CLV_NO_SORT); }
	void Clear() { fKeys.clear(); }

	void Click(int32 column, bool extend);

private:
	int32 Find(int32 column) const;

	std::vector<Key> fKeys;
};
