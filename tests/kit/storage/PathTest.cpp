/*
 * Builds BPath objects from text, from a directory and a leaf, and by appending, and compares the
 * resulting strings. An absolute path in normal form is kept as it is, even if nothing exists
 * there. Other forms are resolved on disk, so the folders they name must exist.
 */
#include "kit/storage/Path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/TestSupport.h"
#include "kit/storage/Directory.h"

TEST(Path, KeepsANormalPathAsGivenEvenWhenMissing)
{
	BPath path("/no/such/dir/file.zip");
	ASSERT_EQ(path.InitCheck(), B_OK);
	EXPECT_STREQ(path.Path(), "/no/such/dir/file.zip");
	EXPECT_STREQ(path.Leaf(), "file.zip");
	BPath parent;
	ASSERT_EQ(path.GetParent(&parent), B_OK);
	EXPECT_STREQ(parent.Path(), "/no/such/dir");
}

TEST(Path, ResolvesOtherFormsAgainstTheFileSystem)
{
	ScratchFolder tmp;
	MakeDir(tmp / "a");
	ASSERT_EQ(symlink("a", (tmp / "l").c_str()), 0);
	// "b" is never created: the last part may be missing. Normalizing replaces a link among the
	// folders, so "l/b" becomes "a/b", but a link as the last part stays "l".
	struct Case {
		std::string path;
		const char* leaf;
		bool normalize;
		std::string expected;
	} cases[] = {
		{tmp / "a/", nullptr, false, tmp / "a"},
		{tmp / "a/./b", nullptr, false, tmp / "a/b"},
		{tmp / "a/../a/b", nullptr, false, tmp / "a/b"},
		{tmp.Path(), "a/b", false, tmp / "a/b"},
		{tmp / "l/b", nullptr, true, tmp / "a/b"},
		{tmp / "l/b", nullptr, false, tmp / "l/b"},
		{tmp / "l", nullptr, true, tmp / "l"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.path);
		BPath path(c.path.c_str(), c.leaf, c.normalize);
		ASSERT_EQ(path.InitCheck(), B_OK);
		EXPECT_EQ(path.Path(), c.expected);
	}
	// The "." forces a lookup, which fails on the missing folder.
	EXPECT_EQ(BPath((tmp / "missing/./x").c_str()).InitCheck(), B_ENTRY_NOT_FOUND);
}

TEST(Path, AppendsAndRefusesAbsoluteLeaves)
{
	ScratchFolder tmp;
	BPath path(tmp.Path().c_str());
	ASSERT_EQ(path.Append("x y"), B_OK);
	EXPECT_EQ(std::string(path.Path()), tmp / "x y");
	EXPECT_EQ(path.Append("/etc"), B_BAD_VALUE);
	// A refused leaf also discards the path held so far.
	EXPECT_EQ(path.Path(), nullptr);
	EXPECT_EQ(BPath("").InitCheck(), B_BAD_VALUE);
	EXPECT_EQ(BPath().InitCheck(), B_NO_INIT);
}

TEST(Path, BuildsFromADirectoryAndALeaf)
{
	ScratchFolder tmp;
	BDirectory dir(tmp.Path().c_str());
	BPath path(&dir, "leaf");
	ASSERT_EQ(path.InitCheck(), B_OK);
	EXPECT_EQ(std::string(path.Path()), tmp / "leaf");
}

TEST(Path, RootHasEmptyLeafAndNoParent)
{
	BPath root("/");
	ASSERT_EQ(root.InitCheck(), B_OK);
	EXPECT_STREQ(root.Leaf(), "");
	BPath parent;
	EXPECT_EQ(root.GetParent(&parent), B_ENTRY_NOT_FOUND);
	BPath top("/tmp");
	ASSERT_EQ(top.GetParent(&parent), B_OK);
	EXPECT_STREQ(parent.Path(), "/");
}
