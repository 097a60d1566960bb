/*
 * Checks how get_ref_for_path() splits a path into a directory and a leaf name. The directory part
 * must exist and is resolved fully, links included, while the leaf is kept as it is and may be
 * missing. The tests cover odd names, different spellings of one path, relative paths, the root
 * and paths that must be refused.
 */
#include "kit/storage/EntryRef.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/TestSupport.h"
#include "kit/storage/Entry.h"
#include "kit/storage/Path.h"

TEST(GetRefForPath, RoundTripsNamesOfAnyBytes)
{
	ScratchFolder tmp;
	struct stat dir;
	ASSERT_EQ(stat(tmp.Path().c_str(), &dir), 0);
	// File names are plain bytes here: some are not valid UTF-8, and others could be taken for
	// options, blanks or dot entries.
	const char* names[] = {"plain.zip", "with space", "-leading-dash", "--", "\xff\xfe\x80 latin1",
		"tab\there", "caf\xc3\xa9", " ", "a.b.c."};
	for (const char* name : names) {
		SCOPED_TRACE(name);
		std::string path = tmp / name;
		WriteFile(path, "x");
		entry_ref ref;
		ASSERT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
		EXPECT_EQ(ref.name, name);
		EXPECT_EQ(ref.directoryPath, tmp.Path());
		EXPECT_EQ(ref.device, dir.st_dev);
		EXPECT_EQ(ref.directory, dir.st_ino);
		EXPECT_EQ(ref.Path(), path);
		EXPECT_STREQ(BPath(&ref).Path(), path.c_str());
		BEntry entry(&ref);
		EXPECT_TRUE(entry.Exists());
		// Goes the whole way round, from path to ref to entry and back, and must arrive at an
		// equal ref.
		entry_ref back;
		ASSERT_EQ(entry.GetRef(&back), B_OK);
		EXPECT_EQ(back, ref);
	}
}

TEST(GetRefForPath, NormalisesDotsSlashesAndDirectoryLinks)
{
	ScratchFolder tmp;
	MakeDir(tmp / "dir");
	MakeDir(tmp / "dir/sub");
	ASSERT_EQ(symlink((tmp / "dir").c_str(), (tmp / "link").c_str()), 0);
	const std::string expected = tmp / "dir/sub/x";
	// Doubled slashes, single and double dots, a linked folder and a trailing slash must all lead
	// to the same ref. The leaf x is never created, so the folders alone have to settle the
	// result.
	const std::string spellings[] = {tmp / "dir//sub/./x", tmp / "dir/sub/../sub/x",
		tmp / "link/sub/x", tmp / "dir/sub/x/", tmp / "./dir/sub/x"};
	for (const std::string& spelling : spellings) {
		SCOPED_TRACE(spelling);
		entry_ref ref;
		ASSERT_EQ(get_ref_for_path(spelling.c_str(), &ref), B_OK);
		EXPECT_EQ(ref.Path(), expected);
	}
	entry_ref up;
	// With ".." as the leaf the path is resolved first: dir/sub/.. is dir, which lies in the
	// scratch folder.
	ASSERT_EQ(get_ref_for_path((tmp / "dir/sub/..").c_str(), &up), B_OK);
	EXPECT_EQ(up.directoryPath, tmp.Path());
	EXPECT_EQ(up.name, "dir");
	// A link at the leaf names the link, not its target.
	entry_ref link;
	ASSERT_EQ(get_ref_for_path((tmp / "link").c_str(), &link), B_OK);
	EXPECT_EQ(link.name, "link");
}

TEST(GetRefForPath, TakesRelativePathsFromTheWorkingDirectory)
{
	ScratchFolder tmp;
	// With a null buffer getcwd() allocates the result, which is freed below.
	char* old = getcwd(nullptr, 0);
	ASSERT_EQ(chdir(tmp.Path().c_str()), 0);
	entry_ref ref;
	// The status is kept and checked later. An assertion failing here would leave the whole
	// process in the scratch folder for the tests that follow.
	status_t status = get_ref_for_path("-x", &ref);
	ASSERT_EQ(chdir(old), 0);
	free(old);
	ASSERT_EQ(status, B_OK);
	EXPECT_EQ(ref.Path(), tmp / "-x");
}

TEST(GetRefForPath, RootIsSlashWithNameDot)
{
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path("/", &ref), B_OK);
	// The root has no parent to be named in, so it stands as its own directory with the name ".",
	// and Path() leaves the dot out.
	EXPECT_EQ(ref.directoryPath, "/");
	EXPECT_EQ(ref.name, ".");
	EXPECT_EQ(ref.Path(), "/");
	entry_ref dotted;
	ASSERT_EQ(get_ref_for_path("/tmp/..", &dotted), B_OK);
	EXPECT_EQ(dotted, ref);
}

TEST(GetRefForPath, RejectsWhatCannotBeAnEntry)
{
	ScratchFolder tmp;
	WriteFile(tmp / "file", "");
	entry_ref ref;
	EXPECT_EQ(get_ref_for_path((tmp / "missing/x").c_str(), &ref), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(get_ref_for_path((tmp / "file/x").c_str(), &ref), B_NOT_A_DIRECTORY);
	EXPECT_EQ(get_ref_for_path("", &ref), B_BAD_VALUE);
	EXPECT_EQ(get_ref_for_path(nullptr, &ref), B_BAD_VALUE);
	// 300 bytes are more than the 255 that common file systems allow for one name.
	EXPECT_EQ(get_ref_for_path((tmp / std::string(300, 'n')).c_str(), &ref), B_NAME_TOO_LONG);
	// A missing leaf in an existing directory is a valid, abstract entry.
	EXPECT_EQ(get_ref_for_path((tmp / "missing").c_str(), &ref), B_OK);
}
