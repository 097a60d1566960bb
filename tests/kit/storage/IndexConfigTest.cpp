/*
 * Feeds text to the parser of index names per mount point, then looks the names up again by the
 * device number of a volume. The parser tests call parse_index_config directly. The lookup tests
 * put a file in a scratch folder, point KIT_INDEX_CONFIG or XDG_CONFIG_HOME at it through
 * ScopedEnv, and call fs_index_names while that variable is still in scope.
 */
#include "kit/storage/IndexConfig.h"

#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/TestSupport.h"
#include "kit/storage/Path.h"
#include "kit/storage/Volume.h"

namespace {

using Names = std::vector<std::string>;

dev_t device_of(const std::string& path)
{
	struct stat st;
	EXPECT_EQ(stat(path.c_str(), &st), 0);
	return st.st_dev;
}

// The mount point of the volume that holds path.
std::string mount_root_of(std::string path)
{
	// Climbs one parent at a time. It relies on "/" counting as a volume root, since "/" has no
	// parent to go on to.
	while (!is_volume_root(path.c_str())) {
		BPath parent;
		EXPECT_EQ(BPath(path.c_str()).GetParent(&parent), B_OK);
		path = parent.Path();
	}
	return path;
}

} // namespace

TEST(IndexConfig, ParsesLinesCommentsAndEscapes)
{
	// A backslash with three octal digits is one byte: \040 is a space and \043 a "#" that starts
	// no comment. \999 and \04 are no such escapes and stay as written. An escaped zero byte in
	// the mount point drops the whole line, but in a name only that name.
	struct Case {
		const char* text;
		std::vector<index_config_line> expected;
	} cases[] = {
		{"", {}},
		{"# only a comment\n\n   \n", {}},
		{"/ name size\n", {{"/", {"name", "size"}}}},
		{"/mnt/a\tx  y # trailing comment\r\n/mnt/b z", {{"/mnt/a", {"x", "y"}}, {"/mnt/b", {"z"}}}},
		{"/media/my\\040disk a\\040b c\\043d\n", {{"/media/my disk", {"a b", "c#d"}}}},
		{"relative/mount a\n/ok b\n", {{"/ok", {"b"}}}},
		{"/dup a b a\n", {{"/dup", {"a", "b"}}}},
		{"/mount\n", {{"/mount", {}}}},
		{"/bad\\000mount a\n/m nul\\000name good\n", {{"/m", {"good"}}}},
		{"/m \\999 \\04\n", {{"/m", {"\\999", "\\04"}}}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.text);
		std::vector<index_config_line> lines = parse_index_config(c.text);
		// Fatal on purpose: the loop below indexes both lists with the same i.
		ASSERT_EQ(lines.size(), c.expected.size());
		for (size_t i = 0; i < lines.size(); i++) {
			EXPECT_EQ(lines[i].mountPoint, c.expected[i].mountPoint);
			EXPECT_EQ(lines[i].names, c.expected[i].names);
		}
	}
	// The name of 300 bytes is dropped alone; its line and the name after it stay.
	std::string longName = "/m " + std::string(300, 'n') + " short\n";
	ASSERT_EQ(parse_index_config(longName).size(), 1u);
	EXPECT_EQ(parse_index_config(longName)[0].names, Names{"short"});
}

TEST(IndexConfig, SurvivesRandomBytes)
{
	std::mt19937 random(20240601);
	// The seed is fixed, so a failing round comes back on the next run. About one byte in seven is
	// a newline, which gives many short lines.
	for (int round = 0; round < 200; round++) {
		std::string text(size_t(random() % 2000), '\0');
		for (char& c : text)
			c = char(random() % 7 == 0 ? '\n' : random() % 256);
		for (const index_config_line& line : parse_index_config(text)) {
			ASSERT_FALSE(line.mountPoint.empty());
			EXPECT_EQ(line.mountPoint[0], '/');
		}
	}
}

TEST(IndexConfig, NamesTheIndicesOfTheListedVolumes)
{
	ScratchFolder tmp;
	std::string config = tmp / "indices";
	ScopedEnv env("KIT_INDEX_CONFIG", config.c_str());
	std::string tmpRoot = mount_root_of(tmp.Path());
	std::string text = "# test volumes\n/ size name\n";
	// Where the scratch folder lies on the root volume, "/" is listed twice, and the names of both
	// lines are joined in file order.
	if (tmpRoot != "/")
		text += tmpRoot + " size other\n";
	else
		text += "/ other\n";
	// Not a volume's root: ignored even though it lies on a listed volume.
	text += tmp.Path() + " ignored\n";
	WriteFile(config, text);

	Names names;
	ASSERT_EQ(fs_index_names(device_of("/"), &names), B_OK);
	if (tmpRoot == "/")
		EXPECT_EQ(names, (Names{"size", "name", "other"}));
	else
		EXPECT_EQ(names, (Names{"size", "name"}));
	BVolume volume(device_of(tmp.Path()));
	ASSERT_EQ(volume.GetIndexNames(&names), B_OK);
	EXPECT_TRUE(std::find(names.begin(), names.end(), "other") != names.end());
	EXPECT_TRUE(std::find(names.begin(), names.end(), "ignored") == names.end());

	struct stat proc;
	// The names still hold the previous answer here, so the lookup has to clear them when it
	// fails.
	if (stat("/proc", &proc) == 0 && proc.st_dev != device_of("/")) {
		EXPECT_EQ(fs_index_names(proc.st_dev, &names), B_ENTRY_NOT_FOUND);
		EXPECT_TRUE(names.empty());
	}
}

TEST(IndexConfig, AnUnusableFileMeansNoIndices)
{
	ScratchFolder tmp;
	std::mt19937 random(7);
	std::string garbage(4096, '\0');
	for (char& c : garbage)
		c = char(random() % 256);
	WriteFile(tmp / "garbage", garbage);
	// The first line alone would give "/" the index "a"; the 2 MiB of comment after it make the
	// whole file refused.
	WriteFile(tmp / "huge", "/ a\n" + std::string(2 << 20, '#'));
	MakeDir(tmp / "a directory");
	// Nobody writes to this fifo, so a lookup that waited for a writer would hang the test.
	ASSERT_EQ(mkfifo((tmp / "fifo").c_str(), 0600), 0);
	for (const char* name : {"garbage", "huge", "a directory", "fifo", "missing"}) {
		SCOPED_TRACE(name);
		ScopedEnv env("KIT_INDEX_CONFIG", (tmp / name).c_str());
		Names names{"stale"};
		EXPECT_EQ(fs_index_names(device_of("/"), &names), B_ENTRY_NOT_FOUND);
		EXPECT_TRUE(names.empty());
	}
}

TEST(IndexConfig, OnlyTheUsersOwnRegularFileCounts)
{
	ScratchFolder tmp;
	std::string own = tmp.File("own", "/ kind\n");
	// The link leads to a file that works under its own name, so only its being a link can make
	// the lookup fail.
	tmp.Link("link", own);
	std::vector<std::string> unusable{"link"};
	// Root may give a file away; anyone else has no other user's file to try.
	if (geteuid() == 0) {
		tmp.File("foreign", "/ kind\n");
		ASSERT_EQ(chown((tmp / "foreign").c_str(), 65534, 65534), 0);
		unusable.push_back("foreign");
	}
	Names names;
	{
		ScopedEnv env("KIT_INDEX_CONFIG", own.c_str());
		ASSERT_EQ(fs_index_names(device_of("/"), &names), B_OK);
		EXPECT_EQ(names, Names{"kind"});
	}
	for (const std::string& name : unusable) {
		SCOPED_TRACE(name);
		ScopedEnv env("KIT_INDEX_CONFIG", (tmp / name).c_str());
		EXPECT_EQ(fs_index_names(device_of("/"), &names), B_ENTRY_NOT_FOUND);
		EXPECT_TRUE(names.empty());
	}
	if (geteuid() != 0)
		GTEST_SKIP() << "only root can give a file to another user; the link was tried";
}

TEST(IndexConfig, DefaultFileLivesInTheSettingsDirectory)
{
	ScratchFolder tmp;
	ScopedEnv env("KIT_INDEX_CONFIG", nullptr);
	ScopedEnv config("XDG_CONFIG_HOME", tmp.Path().c_str());
	EXPECT_EQ(index_config_path(), tmp / "veskzip/indices");
	MakeDir(tmp / "veskzip");
	WriteFile(tmp / "veskzip/indices", "/ from-default\n");
	Names names;
	ASSERT_EQ(fs_index_names(device_of("/"), &names), B_OK);
	EXPECT_EQ(names, Names{"from-default"});
}
