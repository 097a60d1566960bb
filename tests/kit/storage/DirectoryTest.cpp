/*
 * Checks BDirectory against real files in a scratch folder: reading entries one by one, counting,
 * creating, looking up what lies below, and opening through links. The reading tests share one set
 * of awkward names, which populate() puts on disk and the results are compared with. Reading moves
 * a position kept in the object, so several checks depend on how far earlier calls have read.
 */
#include "kit/storage/Directory.h"

#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/TestSupport.h"
#include "kit/storage/Entry.h"
#include "kit/storage/File.h"
#include "kit/storage/Path.h"

namespace {

// Names that a careless reader might drop or alter: bytes that are not valid UTF-8, a leading
// dash, a hidden file, and "...", which begins like the two dot entries but is an ordinary name.
const std::set<std::string> kNames = {"file", "dir", "link", "with space", "-dash", "\xfe\xff",
	".hidden", "..."};

// The link points nowhere, so a reader that followed links would lose it. A failed assertion here
// leaves only this function; the caller goes on.
void populate(const ScratchFolder& tmp)
{
	for (const std::string& name : kNames) {
		if (name == "dir")
			MakeDir(tmp / name);
		else if (name == "link")
			ASSERT_EQ(symlink("nowhere", (tmp / name).c_str()), 0);
		else
			WriteFile(tmp / name, name);
	}
}

} // namespace

TEST(Directory, ReadsEachEntryOnceWithoutDotAndDotDot)
{
	ScratchFolder tmp;
	populate(tmp);
	BDirectory dir(tmp.Path().c_str());
	ASSERT_EQ(dir.InitCheck(), B_OK);
	// A multiset keeps duplicates, so an entry delivered twice makes the comparison fail.
	std::multiset<std::string> seen;
	BEntry entry;
	while (dir.GetNextEntry(&entry) == B_OK) {
		char name[B_FILE_NAME_LENGTH];
		ASSERT_EQ(entry.GetName(name), B_OK);
		seen.insert(name);
		BPath path;
		entry.GetPath(&path);
		EXPECT_EQ(std::string(path.Path()), tmp / name);
	}
	EXPECT_EQ(seen, std::multiset<std::string>(kNames.begin(), kNames.end()));
	// Asking again after the end gives the same answer.
	EXPECT_EQ(dir.GetNextEntry(&entry), B_ENTRY_NOT_FOUND);

	struct stat st;
	// A ref carries the device and inode of the directory that holds the entry, not those of the
	// entry itself, so one stat of the folder serves for every ref.
	ASSERT_EQ(stat(tmp.Path().c_str(), &st), 0);
	// The loop above has read to the end; without this the next one would find nothing.
	ASSERT_EQ(dir.Rewind(), B_OK);
	std::multiset<std::string> refs;
	entry_ref ref;
	while (dir.GetNextRef(&ref) == B_OK) {
		refs.insert(ref.name);
		EXPECT_EQ(ref.device, st.st_dev);
		EXPECT_EQ(ref.directory, st.st_ino);
		EXPECT_EQ(ref.directoryPath, tmp.Path());
	}
	EXPECT_EQ(refs, seen);
}

TEST(Directory, CountsWithoutMovingAndCopiesReadFromTheStart)
{
	ScratchFolder tmp;
	populate(tmp);
	BDirectory dir(tmp.Path().c_str());
	entry_ref first;
	// Moves the position by one, so that a count or a copy that started from here would come out
	// one short.
	ASSERT_EQ(dir.GetNextRef(&first), B_OK);
	EXPECT_EQ(dir.CountEntries(), int32(kNames.size()));
	BDirectory copy(dir);
	int32 inCopy = 0;
	entry_ref ref;
	while (copy.GetNextRef(&ref) == B_OK)
		inCopy++;
	EXPECT_EQ(inCopy, int32(kNames.size()));
	int32 rest = 0;
	while (dir.GetNextRef(&ref) == B_OK)
		rest++;
	// Of the 8 names one was read at the start, so 7 remain. Counting, and reading the copy, must
	// not have moved this object's position.
	EXPECT_EQ(rest, int32(kNames.size()) - 1);
	EXPECT_EQ(BDirectory(tmp.Path().c_str()).CountEntries(), int32(kNames.size()));
}

TEST(Directory, EmptyDirectoryHasNoEntries)
{
	ScratchFolder tmp;
	BDirectory dir(tmp.Path().c_str());
	entry_ref ref;
	EXPECT_EQ(dir.GetNextRef(&ref), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(dir.CountEntries(), 0);
}

TEST(Directory, CreatesDirectoriesAndFiles)
{
	ScratchFolder tmp;
	BDirectory dir(tmp.Path().c_str());
	BDirectory sub;
	ASSERT_EQ(dir.CreateDirectory("sub dir", &sub), B_OK);
	EXPECT_EQ(dir.CreateDirectory("sub dir", nullptr), B_FILE_EXISTS);
	BFile file;
	ASSERT_EQ(sub.CreateFile("new.zip", &file), B_OK);
	ASSERT_EQ(file.Write("abc", 3), 3);
	// Closes the file before it is read back by path.
	file.Unset();
	EXPECT_EQ(ReadFile(tmp / "sub dir/new.zip"), "abc");
	// With true as the last argument an existing file is refused and keeps its content. Without
	// it, as in the call further down, the file is opened and emptied.
	EXPECT_EQ(sub.CreateFile("new.zip", nullptr, true), B_FILE_EXISTS);
	EXPECT_EQ(ReadFile(tmp / "sub dir/new.zip"), "abc");
	ASSERT_EQ(sub.CreateFile("new.zip", nullptr), B_OK);
	EXPECT_EQ(ReadFile(tmp / "sub dir/new.zip"), "");
}

TEST(Directory, ContainsWhatLiesBelowIt)
{
	ScratchFolder tmp;
	MakeDir(tmp / "a");
	MakeDir(tmp / "a/b");
	WriteFile(tmp / "a/b/f", "");
	WriteFile(tmp / "outside", "");
	// The target is relative to the folder of the link, so a/l leads to a/b.
	ASSERT_EQ(symlink("b", (tmp / "a/l").c_str()), 0);
	BDirectory dir((tmp / "a").c_str());
	EXPECT_TRUE(dir.Contains("b"));
	EXPECT_TRUE(dir.Contains("b/f", B_FILE_NODE));
	EXPECT_FALSE(dir.Contains("b/f", B_DIRECTORY_NODE));
	// A link counts as a link and not as the directory it leads to.
	EXPECT_TRUE(dir.Contains("l", B_SYMLINK_NODE));
	EXPECT_FALSE(dir.Contains("l", B_DIRECTORY_NODE));
	EXPECT_TRUE(dir.Contains((tmp / "a/b/f").c_str()));
	// The file exists, but the path climbs out of the directory.
	EXPECT_FALSE(dir.Contains("../outside"));
	EXPECT_FALSE(dir.Contains((tmp / "outside").c_str()));
	EXPECT_FALSE(dir.Contains("missing"));
	// A directory does not contain itself.
	EXPECT_FALSE(dir.Contains((tmp / "a").c_str()));
}

TEST(Directory, KnowsTheRootOfAVolume)
{
	EXPECT_TRUE(BDirectory("/").IsRootDirectory());
	ScratchFolder tmp;
	BDirectory dir(tmp.Path().c_str());
	EXPECT_FALSE(dir.IsRootDirectory());
}

TEST(Directory, FollowsLinksAndRefusesFiles)
{
	ScratchFolder tmp;
	MakeDir(tmp / "real");
	WriteFile(tmp / "real/x", "");
	WriteFile(tmp / "file", "");
	ASSERT_EQ(symlink("real", (tmp / "link").c_str()), 0);
	BDirectory viaLink((tmp / "link").c_str());
	ASSERT_EQ(viaLink.InitCheck(), B_OK);
	BEntry entry;
	ASSERT_EQ(viaLink.GetNextEntry(&entry), B_OK);
	BPath path;
	entry.GetPath(&path);
	// The entry's path names the real folder, not the link it was opened through.
	EXPECT_EQ(std::string(path.Path()), tmp / "real/x");
	EXPECT_EQ(BDirectory((tmp / "file").c_str()).InitCheck(), B_NOT_A_DIRECTORY);
	EXPECT_EQ(BDirectory((tmp / "missing").c_str()).InitCheck(), B_ENTRY_NOT_FOUND);
}
