/*
 * Checks where find_directory() places the user's home, settings and temporary directories,
 * steered by environment variables that each test sets for its own scope. The temporary directory
 * gets the closest look: it must be a real directory, owned by the user and closed to others,
 * whether it is found or newly made. Anything else already standing under its name must be
 * refused, not repaired or used.
 */
#include "kit/storage/FindDirectory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/TestSupport.h"
#include "kit/storage/Path.h"

namespace {

// The name expected below the temporary folder. It carries the effective user id, so each user
// gets a separate one: id 1000 gives "veskzip-1000".
std::string private_name()
{
	return "veskzip-" + std::to_string(geteuid());
}

} // namespace

TEST(FindDirectory, UserAndSettingsDirectoriesFollowTheEnvironment)
{
	ScratchFolder tmp;
	ScopedEnv home("HOME", tmp.Path().c_str());
	BPath path;
	ASSERT_EQ(find_directory(B_USER_DIRECTORY, &path), B_OK);
	EXPECT_EQ(path.Path(), tmp.Path());
	{
		ScopedEnv config("XDG_CONFIG_HOME", nullptr);
		// The last argument asks for the directory to be created, and the mode is checked because
		// settings are to be private to the user.
		ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path, true), B_OK);
		EXPECT_EQ(std::string(path.Path()), tmp / ".config");
		struct stat st;
		ASSERT_EQ(stat(path.Path(), &st), 0);
		EXPECT_EQ(st.st_mode & 0777, 0700u);
	}
	{
		ScopedEnv config("XDG_CONFIG_HOME", (tmp / "cfg").c_str());
		// Creation is not asked for here, and the test never makes cfg itself; the path is given
		// all the same.
		ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path), B_OK);
		EXPECT_EQ(std::string(path.Path()), tmp / "cfg");
	}
	{
		// The XDG rules ignore a relative value.
		ScopedEnv config("XDG_CONFIG_HOME", "relative");
		ASSERT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &path), B_OK);
		EXPECT_EQ(std::string(path.Path()), tmp / ".config");
	}
}

TEST(FindDirectory, MakesAPrivateTemporaryDirectory)
{
	ScratchFolder tmp;
	ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
	ScopedEnv tmpdir("TMPDIR", tmp.Path().c_str());
	// The first round has to create the directory, the second finds it there and must accept it.
	for (int call = 0; call < 2; call++) {
		BPath path;
		ASSERT_EQ(find_directory(B_COMMON_TEMP_DIRECTORY, &path), B_OK);
		EXPECT_EQ(std::string(path.Path()), tmp / private_name());
		struct stat st;
		// lstat() does not follow links, so a link in place of the directory would be noticed.
		ASSERT_EQ(lstat(path.Path(), &st), 0);
		EXPECT_TRUE(S_ISDIR(st.st_mode));
		EXPECT_EQ(st.st_mode & 0777, 0700u);
		EXPECT_EQ(st.st_uid, geteuid());
	}
}

TEST(FindDirectory, PrefersAPrivateRuntimeDirectory)
{
	ScratchFolder tmp;
	// One folder closed to others and one they may read. The first is used as it stands; with the
	// second, the search must fall back to a private folder below TMPDIR.
	MakeDir(tmp / "run", 0700);
	MakeDir(tmp / "shared", 0755);
	ScopedEnv tmpdir("TMPDIR", tmp.Path().c_str());
	BPath path;
	{
		ScopedEnv runtime("XDG_RUNTIME_DIR", (tmp / "run").c_str());
		ASSERT_EQ(find_directory(B_COMMON_TEMP_DIRECTORY, &path), B_OK);
		EXPECT_EQ(std::string(path.Path()), tmp / "run");
	}
	{
		ScopedEnv runtime("XDG_RUNTIME_DIR", (tmp / "shared").c_str());
		ASSERT_EQ(find_directory(B_COMMON_TEMP_DIRECTORY, &path), B_OK);
		EXPECT_EQ(std::string(path.Path()), tmp / private_name());
	}
}

TEST(FindDirectory, RefusesAPlantedTemporaryDirectory)
{
	// Each case puts something unsuitable where the directory is expected. The functions capture
	// nothing, so they fit a plain function pointer.
	struct Case {
		const char* what;
		void (*plant)(const std::string& path, const std::string& decoy);
	} cases[] = {
		{"open to the group and others",
			[](const std::string& path, const std::string&) { MakeDir(path, 0777); }},
		{"readable by others",
			[](const std::string& path, const std::string&) { MakeDir(path, 0704); }},
		{"a link to a private directory",
			[](const std::string& path, const std::string& decoy) {
				// The link's target would itself be acceptable, so a refusal can come only from
				// the link.
				MakeDir(decoy, 0700);
				ASSERT_EQ(symlink(decoy.c_str(), path.c_str()), 0);
			}},
		{"a plain file",
			[](const std::string& path, const std::string&) { WriteFile(path, ""); }},
	};
	ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		// A fresh folder for each case, so that nothing planted earlier is in the way.
		ScratchFolder tmp;
		ScopedEnv tmpdir("TMPDIR", tmp.Path().c_str());
		c.plant(tmp / private_name(), tmp / "decoy");
		BPath path;
		EXPECT_EQ(find_directory(B_COMMON_TEMP_DIRECTORY, &path), B_NOT_ALLOWED);
	}
}

TEST(FindDirectory, RefusesATemporaryDirectoryOfAnotherOwner)
{
	// Changing the owner of a directory to someone else takes root's rights.
	if (geteuid() != 0)
		GTEST_SKIP() << "only root can plant a directory of another owner";
	ScratchFolder tmp;
	ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
	ScopedEnv tmpdir("TMPDIR", tmp.Path().c_str());
	std::string planted = tmp / private_name();
	// The mode is right, which leaves the owner as the sole reason for refusal.
	MakeDir(planted, 0700);
	ASSERT_EQ(chown(planted.c_str(), 65534, 65534), 0);
	BPath path;
	EXPECT_EQ(find_directory(B_COMMON_TEMP_DIRECTORY, &path), B_NOT_ALLOWED);
}
