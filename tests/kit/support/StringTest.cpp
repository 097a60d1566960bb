/*
 * Checks BString's searching, editing, escaping and comparing on short literals whose results can
 * be followed by hand.
 */
#include "kit/support/String.h"

#include <gtest/gtest.h>

TEST(BString, EditsInPlace)
{
	BString s("docs/readme.txt");
	EXPECT_EQ(s.FindFirst('/'), 4);
	EXPECT_EQ(s.FindLast("e"), 10);
	EXPECT_EQ(s.FindFirst("zz"), -1);
	// The chained calls run left to right: "a/" goes in front, "~" behind, then the first two
	// bytes are removed again.
	s.Prepend("a/").Append("~").Remove(0, 2);
	EXPECT_STREQ(s.String(), "docs/readme.txt~");
	s.Truncate(4);
	EXPECT_STREQ(s.String(), "docs");
	s.ReplaceAll("o", "oo");
	EXPECT_STREQ(s.String(), "doocs");
	s.ReplaceAll('o', '0').ToUpper();
	EXPECT_STREQ(s.String(), "D00CS");
}

TEST(BString, EscapesEverySelectedByte)
{
	BString s("a[1]*?\\b");
	s.CharacterEscape("\\[]*?", '\\');
	EXPECT_STREQ(s.String(), "a\\[1\\]\\*\\?\\\\b");
}

TEST(BString, ComparesBytesAsUnsigned)
{
	EXPECT_LT(BString("B").Compare("a"), 0);
	EXPECT_LT(BString("dir").Compare("dir/"), 0);
	// 0xc3 is 195 unsigned, above 'z' at 122; as a signed char it would be -61 and sort first.
	EXPECT_GT(BString("\xc3\xa9").Compare("z"), 0);
	EXPECT_EQ(BString("ABC").ICompare("abc"), 0);
}
