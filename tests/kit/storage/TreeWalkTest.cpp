/*
 * Checks a folder walk against a plain recursive listing, then under strain: paths longer than the
 * system accepts, few free descriptors and a folder without permissions. The helper walk collects
 * the visited paths and expects success, while expected_walk builds the reference list from
 * readdir and lstat. Both read the same unchanged folder, so their orders can be compared directly
 * without sorting.
 */
#include "kit/storage/TreeWalk.h"

#include <algorithm>
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/TestSupport.h"

namespace {

using Paths = std::vector<std::string>;

// Without an enter function each folder is entered; with one, its answer decides, but the path is
// recorded first, so a declined folder still appears.
Paths walk(const std::string& folder, std::vector<kit::WalkProblem>* problems = nullptr,
	const std::function<bool(const kit::WalkedEntry&)>& enter = nullptr)
{
	Paths paths;
	EXPECT_EQ(kit::walk_tree(folder, [&](const kit::WalkedEntry& entry) {
		paths.push_back(entry.path);
		return enter ? enter(entry) : true;
	}, problems), B_OK);
	return paths;
}

// Every entry below folder in pre-order, each folder's names in the order the file system
// gives them.
Paths expected_walk(const std::string& folder)
{
	// The names are gathered and the directory closed before the recursion, so one descriptor is
	// in use at a time. A folder that cannot be opened gives an empty list.
	Paths paths;
	DIR* dir = opendir(folder.c_str());
	std::vector<std::string> names;
	while (dirent* entry = dir != nullptr ? readdir(dir) : nullptr)
		if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
			names.push_back(folder + "/" + entry->d_name);
	if (dir != nullptr)
		closedir(dir);
	for (const std::string& path : names) {
		paths.push_back(path);
		struct stat st;
		// lstat reports a link as a link, so a link to a folder is listed but not descended into.
		if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
			Paths below = expected_walk(path);
			paths.insert(paths.end(), below.begin(), below.end());
		}
	}
	return paths;
}

}

TEST(TreeWalk, VisitsEveryEntryInPreOrderWithoutFollowingLinks)
{
	ScratchFolder scratch;
	std::string tree = scratch.Folder("tree");
	scratch.File("tree/a.txt", "a");
	scratch.File("tree/sub/b.txt", "b");
	scratch.File("tree/sub/deeper/c.txt", "c");
	scratch.Folder("tree/empty");
	scratch.Folder("elsewhere/x");
	scratch.Link("tree/link", scratch / "elsewhere");
	std::vector<kit::WalkProblem> problems;
	Paths paths = walk(tree, &problems);
	EXPECT_EQ(paths, expected_walk(tree));
	// Seven entries: a.txt, sub, sub/b.txt, sub/deeper, sub/deeper/c.txt, empty and link. Nothing
	// from elsewhere counts, as the link is not followed.
	EXPECT_EQ(paths.size(), 7u);
	EXPECT_EQ(std::count(paths.begin(), paths.end(), tree + "/link"), 1);
	EXPECT_TRUE(problems.empty());
	// A folder the visit declines is listed, not entered.
	Paths declined = walk(tree, nullptr,
		[](const kit::WalkedEntry& entry) { return entry.name != "sub"; });
	EXPECT_EQ(std::count(declined.begin(), declined.end(), tree + "/sub/b.txt"), 0);
	EXPECT_EQ(std::count(declined.begin(), declined.end(), tree + "/sub"), 1);
	// The start must be a folder itself, not a link to one.
	EXPECT_NE(kit::walk_tree(tree + "/link", [](const kit::WalkedEntry&) { return true; },
		nullptr), B_OK);
}

TEST(TreeWalk, GoesDeeperThanPathsReachWithTwoDescriptors)
{
	ScratchFolder scratch;
	std::string top = scratch.Folder("top");
	std::string deepest = MakeFolderChain(top, 2100);
	ASSERT_GT(deepest.size(), 4096u);
	rlimit old;
	ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
	rlimit few = old;
	// Leaves room for just a few more descriptors, so a walk that held one open per level would
	// fail long before level 2100.
	few.rlim_cur = CountOpenDescriptors() + 3;
	ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
	std::vector<kit::WalkProblem> problems;
	Paths paths = walk(top, &problems);
	// Put back before the assertions, because a failing ASSERT returns at once and would leave the
	// low limit to later tests.
	setrlimit(RLIMIT_NOFILE, &old);
	// The 2100 folders below top and the leaf in the deepest one.
	ASSERT_EQ(paths.size(), 2101u);
	EXPECT_EQ(paths.back(), deepest + "/leaf");
	EXPECT_TRUE(problems.empty()) << problems[0].path.substr(0, 80);
	// The chain is gone back up whole: what follows it at the top is reached too.
	scratch.File("top/z.txt");
	paths = walk(top);
	EXPECT_EQ(std::count(paths.begin(), paths.end(), top + "/z.txt"), 1);
	EXPECT_EQ(paths.size(), 2102u);
	RemoveFolderChain(top);
}

TEST(TreeWalk, TellsWhatItCannotRead)
{
	ScratchFolder scratch;
	std::string tree = scratch.Folder("tree");
	scratch.File("tree/locked/inside");
	scratch.File("tree/open.txt");
	// The child running as nobody needs search permission on both folders to reach the entries
	// below.
	for (const std::string& path : {scratch.Path(), tree})
		chmod(path.c_str(), 0755);
	chmod((tree + "/locked").c_str(), 0);
	// Root reads any folder, so the walk runs as nobody in a child process.
	EXPECT_EXIT({
		if (geteuid() == 0 && setuid(65534) != 0)
			_exit(3);
		std::vector<kit::WalkProblem> problems;
		Paths paths;
		kit::walk_tree(tree, [&](const kit::WalkedEntry& entry) {
			paths.push_back(entry.path);
			return true;
		}, &problems);
		bool listed = std::count(paths.begin(), paths.end(), tree + "/locked") == 1
			&& std::count(paths.begin(), paths.end(), tree + "/open.txt") == 1;
		bool told = problems.size() == 1 && problems[0].path == tree + "/locked"
			&& problems[0].error == B_PERMISSION_DENIED;
		_exit(listed && told ? 0 : 1);
	}, ::testing::ExitedWithCode(0), "");
	// Permissions come back so that the contents can be removed when the scratch folder goes.
	chmod((tree + "/locked").c_str(), 0755);
}
