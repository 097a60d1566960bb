#include "archive/StrList.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Contents(const StrList& list)
{
	std::vector<std::string> out;
	for (int32 i = 0; i < list.CountItems(); i++)
		out.push_back(list.StringAt(i)->String());
	return out;
}

void Fill(StrList& list, const std::vector<std::string>& names)
{
	for (const std::string& name : names) {
		BString s(name.c_str());
		list.Inserta(&s);
	}
}

}

TEST(StrList, InsertsInByteOrderWithoutDuplicates)
{
	struct Case {
		std::vector<std::string> inserted, expected;
	} cases[] = {
		{{"b", "a", "c", "b"}, {"a", "b", "c"}},
		{{"dir/", "dir"}, {"dir", "dir/"}},
		{{"dir/a", "dir/", "dir"}, {"dir", "dir/", "dir/a"}},
		{{"a", "B"}, {"B", "a"}},
		{{"\xe9t\xe9", "zz", "\x80"}, {"zz", "\x80", "\xe9t\xe9"}},
		{{"e", "a", "c", "d", "b", "c", "a", "e"}, {"a", "b", "c", "d", "e"}},
	};
	for (const Case& c : cases) {
		StrList list;
		Fill(list, c.inserted);
		EXPECT_EQ(Contents(list), c.expected);
	}
}

TEST(StrList, FindsPositionsByBisection)
{
	StrList list;
	Fill(list, {"a", "b", "c", "d", "e"});
	for (int32 i = 0; i < 5; i++) {
		BString name(std::string(1, char('a' + i)).c_str());
		EXPECT_EQ(list.ItemPos(&name), i);
		EXPECT_TRUE(list.HasItem(&name));
	}
	for (const char* missing : {"", "0", "aa", "bb", "f", "E"}) {
		BString name(missing);
		EXPECT_EQ(list.ItemPos(&name), -1) << missing;
		EXPECT_FALSE(list.HasItem(&name)) << missing;
	}
	StrList empty;
	BString a("a");
	EXPECT_EQ(empty.ItemPos(&a), -1);
	StrList one;
	Fill(one, {"x"});
	BString x("x"), y("y");
	EXPECT_TRUE(one.HasItem(&x));
	EXPECT_FALSE(one.HasItem(&y));
	EXPECT_FALSE(one.HasItem(&a));
}

TEST(StrList, RemovesExactNamesAndByLastComponent)
{
	StrList list;
	Fill(list, {"a", "b", "c", "d", "e"});
	BString c("c"), z("z");
	list.Borra(&c);
	list.Borra(&z);
	EXPECT_EQ(Contents(list), (std::vector<std::string>{"a", "b", "d", "e"}));

	StrList paths;
	Fill(paths, {"a/x.txt", "b/x.txt", "x.txt/"});
	BString x("x.txt");
	paths.BorraEspecial(&x);
	EXPECT_EQ(Contents(paths), (std::vector<std::string>{"b/x.txt", "x.txt/"}));
	BString dir("x.txt/");
	paths.BorraEspecial(&dir);
	EXPECT_EQ(Contents(paths), (std::vector<std::string>{"b/x.txt"}));
}

TEST(StrList, EmptiesWholeOrFirstItems)
{
	StrList list;
	Fill(list, {"a", "b", "c", "d"});
	EXPECT_EQ(list.LimpiaLista(3), 1);
	EXPECT_EQ(Contents(list), (std::vector<std::string>{"d"}));
	EXPECT_EQ(list.LimpiaLista(5), 0);
	Fill(list, {"q"});
	list.LimpiaLista();
	EXPECT_TRUE(list.IsEmpty());
}

TEST(StrList, SortsItemsAddedOutOfOrder)
{
	StrList list;
	for (const char* name : {"c", "a", "b"})
		list.AddItem(new BString(name));
	list.SortItems();
	EXPECT_EQ(Contents(list), (std::vector<std::string>{"a", "b", "c"}));
	BString b("b");
	EXPECT_EQ(list.ItemPos(&b), 1);
}

TEST(StrList, ReducesPathsToTheirLastComponent)
{
	struct Case {
		const char* path;
		const char* expected;
	} cases[] = {
		{"a/b/c.txt", "c.txt"}, {"a/b/", "b/"}, {"c.txt", "c.txt"}, {"/", "/"}, {"", ""},
		{"/boot/home/a.txt", "a.txt"}, {"dir/", "dir/"},
	};
	for (const Case& c : cases) {
		BString s(c.path);
		StrList::DameNombreSinPath(&s);
		EXPECT_STREQ(s.String(), c.expected) << c.path;
	}
}
