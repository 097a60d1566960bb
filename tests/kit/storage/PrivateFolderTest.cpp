// The program's folders in the private temporary folder, on real files.

#include "kit/storage/PrivateFolder.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/TestSupport.h"

namespace {

const char* const kPrefix = "kit-test-files";

class PrivateFolderTest : public ::testing::Test {
protected:
	void TearDown() override { kit::remove_run_folder(kPrefix); }

	ScratchFolder fTemp;
	ScopedEnv fRuntime{"XDG_RUNTIME_DIR", fTemp.Path().c_str()};
};

mode_t mode_of(const std::string& path)
{
	struct stat st;
	return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}

TEST_F(PrivateFolderTest, UseFoldersAre0700InOneLockedRunFolderAndKeepEverythingInside)
{
	kit::PrivateFolder a, b;
	ASSERT_EQ(kit::make_use_folder(kPrefix, "open", &a), B_OK);
	ASSERT_EQ(kit::make_use_folder(kPrefix, "open", &b), B_OK);
	EXPECT_NE(a.Path(), b.Path());
	std::string run = a.Path().substr(0, a.Path().rfind('/'));
	EXPECT_EQ(run, b.Path().substr(0, b.Path().rfind('/')));
	EXPECT_EQ(run.rfind(fTemp.Path() + "/" + kPrefix + "-", 0), 0u) << run;
	EXPECT_EQ(mode_of(run), 0700u);
	EXPECT_EQ(mode_of(a.Path()), 0700u);
	EXPECT_EQ(std::filesystem::path(a.Path()).filename().string().rfind("open-", 0), 0u);

	// Folders made inside never pass "..", links or an absolute path.
	EXPECT_EQ(a.MakeFolders("docs/sub"), B_OK);
	EXPECT_EQ(mode_of(a.Path() + "/docs/sub"), 0700u);
	for (const char* bad : {"../x", "docs/../../x", "/tmp/x", "", "a//b", "./a"})
		EXPECT_EQ(a.MakeFolders(bad), B_BAD_VALUE) << bad;
	ScratchFolder outside;
	ASSERT_EQ(symlink(outside.Path().c_str(), (a.Path() + "/link").c_str()), 0);
	EXPECT_NE(a.MakeFolders("link/x"), B_OK);
	EXPECT_FALSE(std::filesystem::exists(outside / "x"));

	// Files are opened inside only, never through or at a link.
	int fd = a.OpenInside("docs/sub/f.txt", O_WRONLY | O_CREAT | O_EXCL);
	ASSERT_GE(fd, 0);
	ASSERT_EQ(write(fd, "hi", 2), 2);
	close(fd);
	EXPECT_EQ(ReadFile(a.Path() + "/docs/sub/f.txt"), "hi");
	WriteFile(outside / "secret", "s");
	EXPECT_LT(a.OpenInside("link/secret", O_RDONLY), 0);
	ASSERT_EQ(symlink((outside / "secret").c_str(), (a.Path() + "/file-link").c_str()), 0);
	EXPECT_LT(a.OpenInside("file-link", O_RDONLY), 0);
	EXPECT_LT(a.OpenInside("../" + std::filesystem::path(b.Path()).filename().string(),
		O_RDONLY), 0);

	// A copy takes a regular file's bytes, never a link's target.
	WriteFile(outside / "edited.txt", "new bytes");
	EXPECT_EQ(b.MakeFolders("dir"), B_OK);
	EXPECT_EQ(b.CopyInto("dir/edited.txt", (outside / "edited.txt").c_str()), B_OK);
	EXPECT_EQ(ReadFile(b.Path() + "/dir/edited.txt"), "new bytes");
	std::string link = outside.Link("via-link", outside / "edited.txt");
	EXPECT_EQ(b.CopyInto("other.txt", link.c_str()), B_NOT_ALLOWED);
	EXPECT_EQ(b.CopyInto("dir/edited.txt", (outside / "edited.txt").c_str()), B_FILE_EXISTS);

	// Removing takes everything inside, folders without write permission too, and nothing
	// a link inside names.
	std::string path = a.Path();
	ASSERT_EQ(chmod((path + "/docs/sub").c_str(), 0500), 0);
	EXPECT_EQ(a.Remove(), B_OK);
	EXPECT_FALSE(a.IsValid());
	EXPECT_FALSE(std::filesystem::exists(path));
	EXPECT_EQ(ReadFile(outside / "secret"), "s");
	EXPECT_TRUE(std::filesystem::exists(b.Path() + "/dir/edited.txt"));

	kit::remove_run_folder(kPrefix);
	EXPECT_FALSE(std::filesystem::exists(run));
}

TEST_F(PrivateFolderTest, OnlyRunFoldersNobodyHoldsAreStale)
{
	kit::PrivateFolder own;
	ASSERT_EQ(kit::make_use_folder(kPrefix, "open", &own), B_OK);
	// Left by a killed run: its lock file is there, locked by nobody.
	std::string killed = fTemp.Folder(std::string(kPrefix) + "-killed");
	WriteFile(killed + "/.lock", "");
	WriteFile(killed + "/open-abc/left.txt", "left");
	// Another run still going: it holds its lock.
	std::string running = fTemp.Folder(std::string(kPrefix) + "-running");
	WriteFile(running + "/.lock", "");
	int held = open((running + "/.lock").c_str(), O_RDWR | O_CLOEXEC);
	ASSERT_GE(held, 0);
	ASSERT_EQ(flock(held, LOCK_EX), 0);
	// Of another program, or a file of that name: not ours to take.
	std::string other = fTemp.Folder("someone-else-killed");
	WriteFile(fTemp / (std::string(kPrefix) + "-plain"), "a file");

	EXPECT_EQ(kit::remove_stale_run_folders(kPrefix), 1);
	EXPECT_FALSE(std::filesystem::exists(killed));
	EXPECT_TRUE(std::filesystem::exists(running));
	EXPECT_TRUE(std::filesystem::exists(own.Path()));
	EXPECT_TRUE(std::filesystem::exists(other));
	EXPECT_TRUE(std::filesystem::exists(fTemp / (std::string(kPrefix) + "-plain")));

	close(held);
	EXPECT_EQ(kit::remove_stale_run_folders(kPrefix), 1);
	EXPECT_FALSE(std::filesystem::exists(running));
	EXPECT_TRUE(std::filesystem::exists(own.Path()));
}
