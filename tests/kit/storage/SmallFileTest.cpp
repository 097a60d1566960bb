/*
 * Checks that small files are read, replaced and kept private without following links, using real
 * entries in a scratch folder. Each test lays out its entries, makes one call after another and
 * compares the returned status with what is on disk afterwards. The listings from names_in matter
 * as much as the contents: they show that a replacement leaves no temporary file beside the
 * target, whether it succeeded or ran out of space.
 */
#include "kit/storage/SmallFile.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kit/storage/FindDirectory.h"
#include "tests/support/TestSupport.h"

namespace {

// Sorted because directory_iterator promises no order and the callers compare with a literal list.
std::vector<std::string> names_in(const std::string& folder)
{
	std::vector<std::string> names;
	for (const auto& entry : std::filesystem::directory_iterator(folder))
		names.push_back(entry.path().filename().string());
	std::sort(names.begin(), names.end());
	return names;
}

} // namespace

TEST(SmallFile, ReadsOnlyARegularFileOfTheUsersOwn)
{
	ScratchFolder scratch;
	// The explicit length 3 keeps the zero byte; built from the bare literal, the string would end
	// after "a".
	std::string own = scratch.File("own", std::string("a\0b", 3));
	scratch.Link("link", own);
	scratch.Folder("folder");
	ASSERT_EQ(mkfifo((scratch / "fifo").c_str(), 0600), 0);
	struct Case {
		const char* name;
		status_t status;
	} cases[] = {
		{"own", B_OK},
		{"link", B_NOT_ALLOWED},
		{"folder", B_NOT_ALLOWED},
		// A FIFO nobody writes to would hold a plain open for ever.
		{"fifo", B_NOT_ALLOWED},
		{"missing", B_ENTRY_NOT_FOUND},
	};
	for (const Case& c : cases) {
		// A refused read must leave the caller's string alone, so it starts with a value no case
		// yields.
		std::string data = "untouched";
		EXPECT_EQ(read_own_file((scratch / c.name).c_str(), 100, &data), c.status) << c.name;
		EXPECT_EQ(data, c.status == B_OK ? std::string("a\0b", 3) : "untouched") << c.name;
	}
	std::string data;
	// The file holds 3 bytes, so a limit of 2 refuses the whole read instead of returning the
	// first two.
	EXPECT_EQ(read_own_file(own.c_str(), 2, &data), B_BAD_DATA);
	// Giving a file to another user takes root, so the owner check runs only there.
	if (geteuid() == 0) {
		ASSERT_EQ(chown(own.c_str(), 4242, 4242), 0);
		EXPECT_EQ(read_own_file(own.c_str(), 100, &data), B_NOT_ALLOWED);
	}
}

TEST(SmallFile, ReplacesTheContentInOneStepWithoutFollowingALink)
{
	ScratchFolder scratch;
	std::string path = scratch / "settings";
	ASSERT_EQ(replace_file(path.c_str(), "first", 5), B_OK);
	EXPECT_EQ(ReadFile(path), "first");
	struct stat st;
	ASSERT_EQ(stat(path.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0600u);
	ASSERT_EQ(replace_file(path.c_str(), "second", 6), B_OK);
	EXPECT_EQ(ReadFile(path), "second");

	std::string elsewhere = scratch.File("elsewhere", "theirs");
	std::string link = scratch.Link("link", elsewhere);
	ASSERT_EQ(replace_file(link.c_str(), "mine", 4), B_OK);
	EXPECT_EQ(ReadFile(elsewhere), "theirs");
	EXPECT_EQ(ReadFile(link), "mine");
	// lstat looks at the entry itself; stat would report a regular file even if the link were
	// still there.
	ASSERT_EQ(lstat(link.c_str(), &st), 0);
	EXPECT_TRUE(S_ISREG(st.st_mode));
	EXPECT_EQ(names_in(scratch.Path()), (std::vector<std::string>{"elsewhere", "link", "settings"}));

	// The new file beside a name as long as the file system allows still has a name.
	std::string longest = scratch / std::string(255, 'n');
	ASSERT_EQ(replace_file(longest.c_str(), "long", 4), B_OK);
	EXPECT_EQ(ReadFile(longest), "long");
}

TEST(SmallFile, AFullDiskLeavesTheOldFileAsItWas)
{
	SmallDisk disk(64 * 1024);
	if (!disk.Mounted())
		GTEST_SKIP() << disk.Why();
	std::string path = disk / "settings";
	ASSERT_EQ(replace_file(path.c_str(), "old", 3), B_OK);
	disk.Fill("filler");
	// Four times the size of the whole disk, so it could not fit even without the filler.
	std::string big(256 * 1024, 'x');
	EXPECT_EQ(replace_file(path.c_str(), big.data(), big.size()), B_DEVICE_FULL);
	EXPECT_EQ(ReadFile(path), "old");
	EXPECT_EQ(names_in(disk.Path()), (std::vector<std::string>{"filler", "settings"}));
}

TEST(SmallFile, APrivateDirectoryIsMadeOrRefused)
{
	ScratchFolder scratch;
	std::string made = scratch / "made";
	ASSERT_EQ(create_private_directory(made.c_str()), B_OK);
	struct stat st;
	ASSERT_EQ(stat(made.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0700u);
	EXPECT_EQ(create_private_directory(made.c_str()), B_OK);
	MakeDir(scratch / "open", 0755);
	EXPECT_EQ(create_private_directory((scratch / "open").c_str()), B_NOT_ALLOWED);
	scratch.Link("link", made);
	// The link leads to "made", which passes on its own, so the refusal is due to the link.
	EXPECT_EQ(create_private_directory((scratch / "link").c_str()), B_NOT_ALLOWED);
	EXPECT_EQ(create_private_directory((scratch / "no/such").c_str()), B_ENTRY_NOT_FOUND);
}
