#include "list/NameFilter.h"

#include <gtest/gtest.h>

namespace {

struct Case {
	const char* typed;
	const char* name;
	bool matches;
};

const Case kCases[] = {
	// Anywhere in the name, letter case aside.
	{"read", "docs/README.md", true},
	{"DOCS/r", "docs/README.md", true},
	{"readme.txt", "docs/README.md", false},
	{"", "anything", true},
	// Stars: any run, "/" included; a star alone or repeated passes every name.
	{"src*.h", "src/kit/app/Looper.h", true},
	{"src*.h", "src/kit/app/Looper.cpp", false},
	{"a**b", "a/x/b", true},
	{"**", "x", true},
	{"*", "", true},
	// A question mark is one character, a whole UTF-8 one.
	{"f?le", "file.txt", true},
	{"f?le", "fle.txt", false},
	{"n?ve", "n\xc3\xa4ve", true},
	{"n??ve", "n\xc3\xa4ve", false},
	// Segments in order, each at its leftmost place.
	{"ab*ab", "xxabyyab", true},
	{"ab*ab", "xxab", false},
	{"b*a", "ab", false},
	// Beyond ASCII: simple lower case both ways.
	{"\xc3\x89t\xc3\xa9", "r\xc3\xa9sum\xc3\xa9s/\xc3\xa9t\xc3\xa9.txt", true},  // Été in résumés/été.txt
	{"\xc3\xa9t\xc3\xa9", "\xc3\x89T\xc3\x89.TXT", true},
	{"stra\xc3\x9f" "e", "STRASSE", false},
	// Bytes that are not UTF-8 stand for themselves.
	{"\xff", "a\xff" "b", true},
	{"\xff", "a\xfe" "b", false},
	{"a?b", "a\xff" "b", true},
};

}

TEST(NameFilter, MatchesByContainedTextCaseAndWildcards)
{
	for (const Case& c : kCases)
		EXPECT_EQ(NameFilter(c.typed).Matches(c.name), c.matches)
			<< '"' << c.typed << "\" on \"" << c.name << '"';
}

TEST(NameFilter, TellsWhenAFilterOnlyNarrowsOrWidensTheOneBefore)
{
	struct Step {
		const char* before;
		const char* after;
		bool narrower;
		bool wider;
	};
	const Step steps[] = {
		{"", "r", true, false},
		{"r", "re", true, false},
		{"re", "Rep", true, false},
		{"rep", "re", false, true},
		{"re", "", false, true},
		{"a*b", "xa*by", true, false},
		{"a*b", "ab", false, false},
		{"a?", "a", false, true},
		{"abc", "abc", true, true},
		{"abc", "abd", false, false},
	};
	for (const Step& step : steps) {
		NameFilter before(step.before), after(step.after);
		EXPECT_EQ(after.IsNarrowerThan(before), step.narrower) << step.before << " -> " << step.after;
		EXPECT_EQ(after.IsWiderThan(before), step.wider) << step.before << " -> " << step.after;
	}
}
