#include "archive/NameSort.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Sorted(const std::vector<std::string>& names)
{
	std::vector<std::string> out;
	for (uint32 i : SortedByName(uint32(names.size()), [&](uint32 i) {
			return std::string_view(names[i]); }))
		out.push_back(names[i]);
	return out;
}

}

TEST(NameSort, OrdersAsAByteComparisonOfWholeNames)
{
	// Few letters and lengths around the eight bytes read at a time, so that names share long
	// starts and end at, before and after each boundary; bytes above 0x7f sort last.
	std::mt19937 random(7);
	std::vector<std::string> names;
	for (int i = 0; i < 5000; i++) {
		std::string name(random() % 34, 'a');
		for (char& c : name)
			c = "ab/\xe9"[random() % 4];
		names.push_back(name);
	}
	// Equal names longer than many steps of eight bytes, and one that differs at its end.
	names.insert(names.end(), 3, std::string(100000, 'x'));
	names.push_back(std::string(99999, 'x') + "w");
	std::vector<std::string> expected = names;
	std::sort(expected.begin(), expected.end());
	EXPECT_EQ(Sorted(names), expected);
	EXPECT_TRUE(Sorted({}).empty());
	EXPECT_EQ(Sorted({"b", "", "a/", "a"}), (std::vector<std::string>{"", "a", "a/", "b"}));
}
