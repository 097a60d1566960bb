#pragma once
// Orders a listing's names by byte, for the names list that is built once a listing ends. The
// names of an archive not listed in order lie all over memory, and a sort that compares them
// whole fetches two of them at every comparison; this one sorts keys of eight bytes of each
// name held beside its index, then each run of equal keys by the next eight bytes.

#include <algorithm>
#include <string_view>
#include <vector>

#include "kit/support/SupportDefs.h"

namespace name_sort {

struct Keyed {
	uint64 key;
	uint32 index;
};

// Bytes depth to depth + 7 of the name, the first the highest; past its end, zeros.
inline uint64 KeyAt(std::string_view name, size_t depth)
{
	uint64 key = 0;
	for (size_t i = depth; i < depth + 8; i++)
		key = key << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
	return key;
}

}

// The indices 0 to count - 1 in the ascending byte order of name_of(index). Names hold no NUL;
// one that does may come out of order, never lost.
template <class NameOf>
std::vector<uint32> SortedByName(uint32 count, NameOf name_of)
{
	using name_sort::Keyed;
	std::vector<Keyed> items(count);
	for (uint32 i = 0; i < count; i++)
		items[i].index = i;
	struct Range {
		size_t from, to, depth;
	};
	std::vector<Range> ranges{{0, count, 0}};
	while (!ranges.empty()) {
		Range range = ranges.back();
		ranges.pop_back();
		for (size_t i = range.from; i < range.to; i++)
			items[i].key = name_sort::KeyAt(name_of(items[i].index), range.depth);
		std::sort(items.begin() + long(range.from), items.begin() + long(range.to),
			[](const Keyed& a, const Keyed& b) { return a.key < b.key; });
		for (size_t run = range.from; run < range.to;) {
			size_t end = run + 1;
			while (end < range.to && items[end].key == items[run].key)
				end++;
			// A last byte of zero: every name of the run ends here, and they are equal.
			if (end - run > 1 && (items[run].key & 0xff) != 0)
				ranges.push_back({run, end, range.depth + 8});
			run = end;
		}
	}
	std::vector<uint32> order(count);
	for (uint32 i = 0; i < count; i++)
		order[i] = items[i].index;
	return order;
}
