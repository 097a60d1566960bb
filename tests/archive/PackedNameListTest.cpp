/*
 * Checks a packed list of names with sizes against small hand-written cases and against a std::map
 * put through the same changes. The map serves as the model because std::string compares bytes as
 * unsigned, the order the list must keep. The random test fills both, changes both step by step,
 * then compares names and sizes and empties them from the front.
 */
#include "archive/PackedNameList.h"

#include <gtest/gtest.h>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;
using Sized = std::vector<std::pair<std::string, uint64>>;

Sized Contents(const PackedNameList& list)
{
	Sized out;
	list.ForEach([&out](std::string_view name, uint64 size) { out.emplace_back(name, size); });
	return out;
}

}

TEST(PackedNameList, KeepsByteOrderWithoutDuplicates)
{
	// Byte order puts "B" (0x42) before "a" (0x61), and "\x80" after "zz".
	struct Case {
		Strings inserted, expected;
	} cases[] = {
		{{"b", "a", "c", "b"}, {"a", "b", "c"}},
		{{"dir/", "dir"}, {"dir", "dir/"}},
		{{"dir/a", "dir/", "dir"}, {"dir", "dir/", "dir/a"}},
		{{"a", "B"}, {"B", "a"}},
		{{"\xe9t\xe9", "zz", "\x80", ""}, {"", "zz", "\x80", "\xe9t\xe9"}},
	};
	for (const Case& c : cases) {
		PackedNameList inserted, appended;
		for (const std::string& name : c.inserted) {
			inserted.Inserta(name);
			// Names arrive unsorted and repeated here too, so Append must find the place itself.
			appended.Append(name, name.size());
		}
		EXPECT_EQ(inserted.Names(), c.expected);
		EXPECT_EQ(appended.Names(), c.expected);
		EXPECT_EQ(inserted.CountItems(), int32(c.expected.size()));
		// Inserta is given no size, and one such name is enough to make the sizes unknown.
		EXPECT_FALSE(inserted.SizesKnown());
		EXPECT_TRUE(appended.SizesKnown());
	}
	PackedNameList list;
	for (const char* name : {"a", "b", "c", "d", "e"})
		list.Append(name, 1);
	list.Borra("c");
	list.Borra("missing");
	EXPECT_EQ(list.Names(), (Strings{"a", "b", "d", "e"}));
	EXPECT_TRUE(list.HasItem("a"));
	EXPECT_FALSE(list.HasItem("c"));
	list.LimpiaLista();
	EXPECT_TRUE(list.IsEmpty());
	EXPECT_FALSE(list.HasItem("a"));
	EXPECT_TRUE(list.Names().empty());
}

TEST(PackedNameList, AgreesWithASortedMapThroughManyChanges)
{
	// Names with long shared prefixes, names of a few kilobytes that fill a block alone, and
	// bytes above 0x7f, which sort after every ASCII byte.
	std::mt19937 random(13);
	auto name_of = [&random](uint32 pick) {
		switch (pick % 4) {
			case 0: return "d" + std::to_string(pick % 7) + "/entry-" + std::to_string(pick);
			case 1: return std::string(1000 + pick % 5000, char('a' + pick % 3));
			case 2: return std::string("\xc3\xa9/") + std::to_string(pick) + "\xff";
			default: return std::to_string(pick) + (pick % 2 ? "/" : "");
		}
	};
	std::map<std::string, uint64> expected;
	PackedNameList list;
	// Filled as a listing fills it, in ascending order with sizes.
	for (uint32 i = 0; i < 3000; i++)
		expected.emplace(name_of(i * 7919), i);
	for (const auto& [name, size] : expected)
		list.Append(name, size);
	list.ShrinkToFit();
	for (int step = 0; step < 20000; step++) {
		// The fill used multipliers 0 to 2999 and this draws from 0 to 5999, so steps meet both
		// present and absent names.
		std::string name = name_of(random() % 6000 * 7919);
		switch (random() % 4) {
			case 0:
				list.Borra(name);
				expected.erase(name);
				break;
			case 1:
				list.Inserta(name);
				// emplace leaves an existing key alone, so adding a name again must keep its first
				// size; a new one here counts as 0.
				expected.emplace(name, 0);
				break;
			case 2:
				list.Append(name, 5);
				expected.emplace(name, 5);
				break;
			default:
				ASSERT_EQ(list.HasItem(name), expected.count(name) == 1) << step;
		}
		ASSERT_EQ(list.CountItems(), int32(expected.size())) << step;
	}
	EXPECT_EQ(Contents(list), Sized(expected.begin(), expected.end()));
	while (!expected.empty()) {
		// The list goes first, because erasing from the map destroys the string passed here.
		list.Borra(expected.begin()->first);
		expected.erase(expected.begin());
	}
	EXPECT_TRUE(list.IsEmpty());
}
