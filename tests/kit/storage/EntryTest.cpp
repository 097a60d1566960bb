/*
 * Checks BEntry, which stands for one name in a directory whether or not anything exists there.
 * Entries are made from paths, with or without following links, or from refs, and are then asked
 * for kind, name, size and parent, or removed, renamed and moved. Changes are verified on disk and
 * not just by the returned status.
 */
#include "kit/storage/Entry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/TestSupport.h"
#include "kit/storage/Directory.h"
#include "kit/storage/Path.h"

namespace {

enum class Kind { File, Directory, Link, Missing };

// The order matters. A missing entry has no kind, so existence is asked first; links come before
// directories so that a link is reported as such.
Kind kind_of(const BEntry& entry)
{
	if (!entry.Exists())
		return Kind::Missing;
	if (entry.IsSymLink())
		return Kind::Link;
	return entry.IsDirectory() ? Kind::Directory : Kind::File;
}

} // namespace

TEST(Entry, TellsKindsWithAndWithoutFollowingLinks)
{
	ScratchFolder tmp;
	WriteFile(tmp / "file", "data");
	MakeDir(tmp / "dir");
	ASSERT_EQ(symlink("file", (tmp / "to-file").c_str()), 0);
	ASSERT_EQ(symlink("dir", (tmp / "to-dir").c_str()), 0);
	// A link to a link, to show that following goes on to the end of the chain.
	ASSERT_EQ(symlink("to-dir", (tmp / "to-to-dir").c_str()), 0);
	// The last field is the path the entry should report, which differs from the name when a link
	// was followed: "to-to-dir" ends at "dir".
	struct Case {
		const char* name;
		bool traverse;
		Kind kind;
		const char* path;
	} cases[] = {
		{"file", false, Kind::File, "file"},
		{"dir", false, Kind::Directory, "dir"},
		{"to-file", false, Kind::Link, "to-file"},
		{"to-file", true, Kind::File, "file"},
		{"to-dir", true, Kind::Directory, "dir"},
		{"to-to-dir", true, Kind::Directory, "dir"},
		{"missing", false, Kind::Missing, "missing"},
		{"missing", true, Kind::Missing, "missing"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string(c.name) + (c.traverse ? " traversed" : ""));
		BEntry entry((tmp / c.name).c_str(), c.traverse);
		// A missing name still makes a valid entry, so this holds for those cases too.
		ASSERT_EQ(entry.InitCheck(), B_OK);
		EXPECT_EQ(kind_of(entry), c.kind);
		BPath path;
		ASSERT_EQ(entry.GetPath(&path), B_OK);
		EXPECT_EQ(std::string(path.Path()), tmp / c.path);
	}
}

TEST(Entry, DanglingOrLoopingLinkCannotBeFollowed)
{
	ScratchFolder tmp;
	ASSERT_EQ(symlink("nowhere", (tmp / "dangling").c_str()), 0);
	// A link to itself, which can never be resolved.
	ASSERT_EQ(symlink("loop", (tmp / "loop").c_str()), 0);
	EXPECT_EQ(BEntry((tmp / "dangling").c_str(), true).InitCheck(), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(BEntry((tmp / "loop").c_str(), true).InitCheck(), B_LINK_LIMIT);
	// The same link opens without trouble when it is not to be followed.
	BEntry link((tmp / "dangling").c_str());
	EXPECT_TRUE(link.IsSymLink());
}

TEST(Entry, GivesNameStatAndParent)
{
	ScratchFolder tmp;
	WriteFile(tmp / "-name with space", "12345");
	BEntry entry((tmp / "-name with space").c_str());
	char name[B_FILE_NAME_LENGTH];
	ASSERT_EQ(entry.GetName(name), B_OK);
	EXPECT_STREQ(name, "-name with space");
	off_t size = 0;
	ASSERT_EQ(entry.GetSize(&size), B_OK);
	// The length of "12345" as written above.
	EXPECT_EQ(size, 5);
	BEntry parent;
	ASSERT_EQ(entry.GetParent(&parent), B_OK);
	BPath path;
	parent.GetPath(&path);
	EXPECT_EQ(path.Path(), tmp.Path());
	BDirectory dir;
	ASSERT_EQ(entry.GetParent(&dir), B_OK);
	EXPECT_TRUE(dir.Contains(&entry));

	BEntry root("/");
	// The root is the special case: its name is a slash and it has no parent.
	ASSERT_EQ(root.GetName(name), B_OK);
	EXPECT_STREQ(name, "/");
	EXPECT_EQ(root.GetParent(&parent), B_ENTRY_NOT_FOUND);
}

TEST(Entry, RemovesFilesLinksAndEmptyDirectoriesOnly)
{
	ScratchFolder tmp;
	WriteFile(tmp / "file", "");
	MakeDir(tmp / "empty");
	MakeDir(tmp / "full");
	WriteFile(tmp / "full/x", "");
	// Leads to a directory that is not empty. Removing the link must take away the link alone,
	// which the check on full/x below confirms.
	ASSERT_EQ(symlink("full", (tmp / "link").c_str()), 0);
	for (const char* name : {"file", "empty", "link"}) {
		BEntry entry((tmp / name).c_str());
		EXPECT_EQ(entry.Remove(), B_OK) << name;
		EXPECT_FALSE(entry.Exists()) << name;
	}
	EXPECT_TRUE(BEntry((tmp / "full/x").c_str()).Exists());
	EXPECT_EQ(BEntry((tmp / "full").c_str()).Remove(), B_DIRECTORY_NOT_EMPTY);
	EXPECT_EQ(BEntry((tmp / "gone").c_str()).Remove(), B_ENTRY_NOT_FOUND);
}

TEST(Entry, RenamesWithoutReplacingUnlessAsked)
{
	ScratchFolder tmp;
	WriteFile(tmp / "a", "A");
	WriteFile(tmp / "b", "B");
	MakeDir(tmp / "dir");
	BEntry entry((tmp / "a").c_str());
	// The target exists and replacing was not asked for, so both files must stay as they are.
	EXPECT_EQ(entry.Rename("b"), B_FILE_EXISTS);
	EXPECT_EQ(ReadFile(tmp / "b"), "B");
	// The entry follows its file: it now answers to the new name, and the next rename starts from
	// "c".
	ASSERT_EQ(entry.Rename("c"), B_OK);
	char name[B_FILE_NAME_LENGTH];
	entry.GetName(name);
	EXPECT_STREQ(name, "c");
	// Now b may be replaced, and its content becomes that of the former a.
	ASSERT_EQ(entry.Rename("b", true), B_OK);
	EXPECT_EQ(ReadFile(tmp / "b"), "A");
	BDirectory dir((tmp / "dir").c_str());
	// Moving to a directory keeps the name, so the file ends up as dir/b.
	ASSERT_EQ(entry.MoveTo(&dir), B_OK);
	EXPECT_EQ(ReadFile(tmp / "dir/b"), "A");
	EXPECT_FALSE(BEntry((tmp / "b").c_str()).Exists());
}

TEST(Entry, RefusesRefsThatAreNotOneName)
{
	ScratchFolder tmp;
	// Refs filled in by hand, without get_ref_for_path() to tidy them. Each breaks a rule: a name
	// must be a single component and not "..", the directory must be absolute, and neither may be
	// empty.
	entry_ref withSlash(0, 0, "a/b", tmp.Path().c_str());
	entry_ref dotDot(0, 0, "..", tmp.Path().c_str());
	entry_ref relative(0, 0, "a", "relative/dir");
	entry_ref empty;
	for (const entry_ref* ref : {&withSlash, &dotDot, &relative, &empty})
		EXPECT_EQ(BEntry(ref).InitCheck(), B_BAD_VALUE) << ref->directoryPath << " " << ref->name;
}
