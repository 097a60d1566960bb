#include "kit/storage/HeldFolder.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/TestSupport.h"

namespace {

using Strings = std::vector<std::string>;

Strings TreeOfNames(const std::string& root)
{
	Strings names;
	for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
		names.push_back(entry.path().string().substr(root.size() + 1));
	std::sort(names.begin(), names.end());
	return names;
}

// Every case runs with openat2 and with the walk a kernel without it gets.
class HeldFolderTest : public testing::TestWithParam<bool> {
protected:
	void SetUp() override { HeldFolder::WalkOnlyForTests(GetParam()); }
	void TearDown() override { HeldFolder::WalkOnlyForTests(false); }
};

// A folder "held" that links lead out of, to "victim" beside it, whose files must never change.
struct Planted {
	Planted()
	{
		scratch.File("victim/target.txt", "precious");
		scratch.File("victim/deep/other.txt", "also precious");
		scratch.File("held/a/b/file", "mine");
		scratch.File("held/plain", "mine too");
		scratch.Link("held/out", "../victim");
		scratch.Link("held/a/abs", scratch / "victim");
		scratch.Link("held/a/target.txt", "../../victim/target.txt");
		victim = TreeSnapshot(scratch / "victim");
		EXPECT_EQ(held.SetTo((scratch / "held").c_str()), B_OK);
	}

	ScratchFolder scratch;
	Strings victim;
	HeldFolder held;
};

}

INSTANTIATE_TEST_SUITE_P(Resolvers, HeldFolderTest, testing::Bool(),
	[](const testing::TestParamInfo<bool>& info) { return info.param ? "Walk" : "Openat2"; });

TEST_P(HeldFolderTest, TellsWhatStandsInTheWayAndNeverFollowsALink)
{
	Planted p;
	struct Case {
		const char* name;
		status_t status;
		mode_t kind;  // of what Look finds
	} cases[] = {
		{"a", B_OK, S_IFDIR},
		{"a/b/file", B_OK, S_IFREG},
		{"a/b/", B_OK, S_IFDIR},
		{"out", B_OK, S_IFLNK},
		{"out/", B_OK, S_IFLNK},
		{"out/target.txt", B_LINK_LIMIT, 0},
		{"a/abs/deep/other.txt", B_LINK_LIMIT, 0},
		{"plain/x", B_NOT_A_DIRECTORY, 0},
		{"missing/x", B_ENTRY_NOT_FOUND, 0},
		{"a/missing", B_ENTRY_NOT_FOUND, 0},
		{"../victim/target.txt", B_BAD_VALUE, 0},
		{"a/../out", B_BAD_VALUE, 0},
		{"a/./b", B_BAD_VALUE, 0},
		{"a//b", B_BAD_VALUE, 0},
		{"/etc/passwd", B_BAD_VALUE, 0},
		{"a/b//", B_BAD_VALUE, 0},
	};
	for (const Case& c : cases) {
		struct stat st = {};
		EXPECT_EQ(p.held.Look(c.name, &st), c.status) << c.name;
		if (c.status == B_OK) {
			EXPECT_EQ(st.st_mode & S_IFMT, c.kind) << c.name;
		}
		HeldFolder sub;
		EXPECT_EQ(sub.SetTo(p.held, c.name) == B_OK, c.kind == S_IFDIR) << c.name;
	}
	// The names it holds, and which are folders: a link to one is not.
	Strings names;
	std::vector<bool> folders;
	ASSERT_EQ(p.held.ReadNames(&names, &folders), B_OK);
	std::vector<std::pair<std::string, bool>> kinds;
	for (size_t i = 0; i < names.size(); i++)
		kinds.push_back({names[i], folders[i]});
	std::sort(kinds.begin(), kinds.end());
	EXPECT_EQ(kinds, (std::vector<std::pair<std::string, bool>>{{"a", true}, {"out", false},
		{"plain", false}}));
	EXPECT_EQ(TreeSnapshot(p.scratch / "victim"), p.victim);
}

TEST_P(HeldFolderTest, RemovesTreesWithoutFollowingTheLinksInThem)
{
	Planted p;
	// Through a link: refused. The link itself, with or without a "/": only the link goes.
	EXPECT_EQ(p.held.Remove("out/target.txt"), B_LINK_LIMIT);
	EXPECT_EQ(p.held.Remove("out/"), B_OK);
	EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(p.scratch / "held/out")));
	// A folder holding links to the victim, a link to one of its files among them.
	EXPECT_EQ(p.held.Remove("a/"), B_OK);
	EXPECT_EQ(p.held.Remove("nothing/here"), B_OK);
	EXPECT_EQ(p.held.Remove("plain/x"), B_NOT_A_DIRECTORY);
	// The kind-bound removals leave what is of the other kind.
	p.scratch.File("held/f", "file");
	p.scratch.Folder("held/g/h");
	EXPECT_EQ(p.held.Unlink("g"), B_IS_A_DIRECTORY);
	EXPECT_EQ(p.held.RemoveFolder("f"), B_NOT_A_DIRECTORY);
	EXPECT_EQ(p.held.RemoveFolder("out2"), B_OK);
	EXPECT_EQ(p.held.Unlink("f"), B_OK);
	EXPECT_EQ(p.held.RemoveFolder("g/"), B_OK);
	Strings left;
	ASSERT_EQ(p.held.ReadNames(&left), B_OK);
	EXPECT_EQ(left, Strings{"plain"});
	EXPECT_EQ(p.held.RemoveContents(), B_OK);
	ASSERT_EQ(p.held.ReadNames(&left), B_OK);
	EXPECT_EQ(left, Strings{});
	EXPECT_EQ(TreeSnapshot(p.scratch / "victim"), p.victim);
}

TEST_P(HeldFolderTest, RemovesAFileOnlyWhileItIsTheOneSeen)
{
	Planted p;
	struct stat seen;
	ASSERT_EQ(p.held.Look("a/b/file", &seen), B_OK);
	// Put back by somebody else under the same name: another file, which stays.
	std::string path = p.scratch / "held/a/b/file";
	ASSERT_EQ(rename(path.c_str(), (p.scratch / "held/moved").c_str()), 0);
	p.scratch.File("held/a/b/file", "theirs");
	EXPECT_EQ(p.held.UnlinkIfSame("a/b/file", seen), B_NOT_ALLOWED);
	EXPECT_EQ(ReadFile(path), "theirs");
	// A link to the file seen is not the file.
	p.scratch.Link("held/to-moved", p.scratch / "held/moved");
	EXPECT_EQ(p.held.UnlinkIfSame("to-moved", seen), B_NOT_ALLOWED);
	EXPECT_EQ(p.held.UnlinkIfSame("out/target.txt", seen), B_LINK_LIMIT);
	EXPECT_EQ(p.held.UnlinkIfSame("moved", seen), B_OK);
	EXPECT_FALSE(std::filesystem::exists(p.scratch / "held/moved"));
	EXPECT_EQ(p.held.UnlinkIfSame("moved", seen), B_OK);
	EXPECT_EQ(TreeSnapshot(p.scratch / "victim"), p.victim);
}

TEST_P(HeldFolderTest, RemovesATreeDeeperThanItsDescriptorsWouldReach)
{
	ScratchFolder scratch;
	std::string deep;
	for (int i = 0; i < 300; i++)
		deep += "d/";
	std::filesystem::create_directories(scratch / ("tree/" + deep));
	WriteFile(scratch / ("tree/" + deep + "leaf"), "x");
	WriteFile(scratch / "tree/d/beside", "y");
	HeldFolder folder;
	ASSERT_EQ(folder.SetTo(scratch.Path().c_str()), B_OK);
	struct rlimit old;
	getrlimit(RLIMIT_NOFILE, &old);
	struct rlimit few = old;
	few.rlim_cur = 64;
	ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
	status_t removed = folder.Remove("tree");
	setrlimit(RLIMIT_NOFILE, &old);
	EXPECT_EQ(removed, B_OK);
	EXPECT_FALSE(std::filesystem::exists(scratch / "tree"));
}

TEST_P(HeldFolderTest, AHeldFolderStaysItselfWhenItsNameIsTakenOver)
{
	Planted p;
	p.scratch.File("held/c/file", "mine");
	HeldFolder a, c;
	ASSERT_EQ(a.SetTo(p.held, "a"), B_OK);
	ASSERT_EQ(c.SetTo(p.held, "c"), B_OK);
	// Someone who may write the folder above renames each and puts a link in its place;
	// one of them is moved out of the folder altogether.
	std::filesystem::rename(p.scratch / "held/a", p.scratch / "held/moved");
	std::filesystem::rename(p.scratch / "held/c", p.scratch / "away");
	p.scratch.Link("held/a", "../victim");
	p.scratch.Link("held/c", "../victim");
	HeldFolder still;
	EXPECT_EQ(still.SetTo(p.held, "a"), B_LINK_LIMIT);
	// The one held goes under its new name; what now bears its old one stays.
	EXPECT_EQ(p.held.RemoveHeld("a", a), B_OK);
	EXPECT_FALSE(std::filesystem::exists(p.scratch / "held/moved"));
	EXPECT_TRUE(std::filesystem::is_symlink(p.scratch / "held/a"));
	// One that is no longer here is emptied, and said to be elsewhere.
	EXPECT_EQ(p.held.RemoveHeld("c", c), B_NOT_ALLOWED);
	EXPECT_EQ(TreeOfNames(p.scratch / "away"), Strings{});
	EXPECT_TRUE(std::filesystem::is_symlink(p.scratch / "held/c"));
	EXPECT_EQ(TreeSnapshot(p.scratch / "victim"), p.victim);
	// Gone already: nothing to do.
	std::filesystem::remove(p.scratch / "away");
	EXPECT_EQ(p.held.RemoveHeld("c", c), B_OK);
}

TEST_P(HeldFolderTest, MovesBetweenTwoHeldFoldersOnlyBeneathThem)
{
	Planted p;
	p.scratch.File("there/old", "old");
	p.scratch.Folder("there/folder");
	p.scratch.Link("there/out", "../victim");
	HeldFolder there;
	ASSERT_EQ(there.SetTo((p.scratch / "there").c_str()), B_OK);
	struct Case {
		const char* from;
		const char* to;
		bool exclusive;
		status_t status;
	} cases[] = {
		{"plain", "old", false, B_OK},                 // a file replaces a file
		{"a/b/file", "folder", false, B_IS_A_DIRECTORY},  // never a folder
		{"a/b", "old", false, B_NOT_A_DIRECTORY},       // nor a folder a file
		{"a/b", "out/b", false, B_LINK_LIMIT},          // nothing through a link
		{"a/b", "old", true, B_FILE_EXISTS},
		{"out/target.txt", "stolen", false, B_LINK_LIMIT},
		{"a/b", "new/b", true, B_ENTRY_NOT_FOUND},
		{"a/b", "b", true, B_OK},
		{"out", "out-link", true, B_OK},                // a link moves itself
	};
	for (const Case& c : cases)
		EXPECT_EQ(p.held.MoveTo(c.from, there, c.to, c.exclusive), c.status)
			<< c.from << " -> " << c.to;
	EXPECT_EQ(ReadFile(p.scratch / "there/old"), "mine too");
	EXPECT_EQ(ReadFile(p.scratch / "there/b/file"), "mine");
	EXPECT_TRUE(std::filesystem::is_symlink(p.scratch / "there/out-link"));
	EXPECT_EQ(TreeSnapshot(p.scratch / "victim"), p.victim);
}

TEST_P(HeldFolderTest, MakesFoldersButNoneThroughALink)
{
	Planted p;
	EXPECT_EQ(p.held.MakeFolders("x/y/z/", 0755), B_OK);
	EXPECT_TRUE(std::filesystem::is_directory(p.scratch / "held/x/y/z"));
	EXPECT_EQ(p.held.MakeFolders("x/y", 0755), B_OK);
	EXPECT_EQ(p.held.MakeFolders("out/new", 0755), B_LINK_LIMIT);
	EXPECT_EQ(p.held.MakeFolders("plain/new", 0755), B_NOT_A_DIRECTORY);
	EXPECT_EQ(TreeSnapshot(p.scratch / "victim"), p.victim);
	struct timespec times[2] = {{1000, 0}, {2000, 0}};
	EXPECT_EQ(p.held.SetTimes("x/y", times), B_OK);
	struct stat st;
	ASSERT_EQ(p.held.Look("x/y", &st), B_OK);
	EXPECT_EQ(st.st_mtim.tv_sec, 2000);
	EXPECT_EQ(p.held.SetTimes("out/target.txt", times), B_LINK_LIMIT);
}

TEST_P(HeldFolderTest, MakesAPrivateFolderOfItsOwn)
{
	ScratchFolder scratch;
	HeldFolder folder, made, second;
	ASSERT_EQ(folder.SetTo(scratch.Path().c_str()), B_OK);
	// Whatever the umask lets through, nobody else gets in.
	mode_t oldMask = umask(0);
	std::string name, secondName;
	status_t status = folder.MakePrivateFolder(".private-", &made, &name);
	umask(0277);
	status_t secondStatus = folder.MakePrivateFolder(".private-", &second, &secondName);
	umask(oldMask);
	ASSERT_EQ(status, B_OK);
	ASSERT_EQ(secondStatus, B_OK);
	EXPECT_NE(name, secondName);
	EXPECT_EQ(name.rfind(".private-", 0), 0u);
	EXPECT_EQ(name.size(), std::string(".private-").size() + 6);
	for (const std::string& n : {name, secondName}) {
		struct stat st;
		ASSERT_EQ(lstat((scratch / n).c_str(), &st), 0);
		EXPECT_EQ(st.st_mode & 07777, 0700u) << n;
		EXPECT_EQ(st.st_uid, geteuid());
	}
	EXPECT_EQ(folder.MakePrivateFolder("a/b", &made, &name), B_BAD_VALUE);
}

TEST_P(HeldFolderTest, OpensFilesInsideButNeverThroughOrAtALink)
{
	Planted p;
	status_t status = B_ERROR;
	int fd = p.held.OpenFile("a/b/file", O_RDONLY, 0600, &status);
	ASSERT_GE(fd, 0);
	EXPECT_EQ(status, B_OK);
	char bytes[8] = {};
	EXPECT_EQ(read(fd, bytes, sizeof bytes), 4);
	close(fd);
	EXPECT_STREQ(bytes, "mine");
	fd = p.held.OpenFile("a/new.txt", O_WRONLY | O_CREAT | O_EXCL, 0600, &status);
	ASSERT_GE(fd, 0);
	close(fd);
	EXPECT_TRUE(std::filesystem::exists(p.scratch / "held/a/new.txt"));
	struct Case {
		const char* name;
		int flags;
		status_t status;
	};
	const Case cases[] = {
		{"out/target.txt", O_RDONLY, B_LINK_LIMIT},
		{"a/target.txt", O_RDONLY, B_LINK_LIMIT},
		{"a/target.txt", O_WRONLY | O_TRUNC, B_LINK_LIMIT},
		{"../victim/target.txt", O_RDONLY, B_BAD_VALUE},
		{"/etc/passwd", O_RDONLY, B_BAD_VALUE},
		{"a/missing", O_RDONLY, B_ENTRY_NOT_FOUND},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(p.held.OpenFile(c.name, c.flags, 0600, &status), -1) << c.name;
		EXPECT_EQ(status, c.status) << c.name;
	}
	EXPECT_EQ(TreeSnapshot(p.scratch / "victim"), p.victim);
}

TEST_P(HeldFolderTest, RemovesFoldersTheirOwnerMayNotWriteTo)
{
	// An archive's folder restored without write permission for its owner. Root writes
	// anywhere, so the removal runs as nobody, in a folder of nobody's, in a child.
	EXPECT_EXIT({
		if (geteuid() == 0 && setuid(65534) != 0)
			_exit(3);
		char folder[] = "/tmp/held-test-XXXXXX";
		if (mkdtemp(folder) == nullptr)
			_exit(4);
		std::string base = folder;
		if (mkdir((base + "/locked").c_str(), 0700) != 0
				|| mkdir((base + "/locked/inner").c_str(), 0700) != 0)
			_exit(5);
		WriteFile(base + "/locked/inner/file", "x");
		chmod((base + "/locked/inner").c_str(), 0500);
		chmod((base + "/locked").c_str(), 0555);
		HeldFolder held;
		bool removed = held.SetTo(folder) == B_OK && held.Remove("locked") == B_OK
			&& !std::filesystem::exists(base + "/locked");
		rmdir(folder);
		_exit(removed ? 0 : 1);
	}, ::testing::ExitedWithCode(0), "");
}
