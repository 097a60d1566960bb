#include "app/Indexer.h"

#include <algorithm>
#include <dirent.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "kit/storage/Node.h"
#include "kit/storage/Path.h"
#include "kit/storage/Volume.h"
#include "kit/support/List.h"
#include "kit/support/String.h"
#include "kit/support/TypeConstants.h"
#include "tests/support/TestSupport.h"

namespace {

using Paths = std::vector<std::string>;

Paths walk(const std::string& folder)
{
	entry_ref ref;
	EXPECT_EQ(get_ref_for_path(folder.c_str(), &ref), B_OK);
	BList list;
	Indexer walker(ref, &list);
	Paths paths;
	for (int32 i = 0; i < list.CountItems(); i++) {
		auto* path = static_cast<BString*>(list.ItemAt(i));
		paths.emplace_back(path->String());
		delete path;
	}
	return paths;
}

// The names of a folder in the order the file system gives them.
Paths directory_order(const std::string& folder)
{
	Paths names;
	DIR* dir = opendir(folder.c_str());
	while (dirent* entry = dir != nullptr ? readdir(dir) : nullptr) {
		std::string name = entry->d_name;
		if (name != "." && name != "..")
			names.push_back(folder + "/" + name);
	}
	if (dir != nullptr)
		closedir(dir);
	return names;
}

// Every entry below folder, each once, in pre-order: the folder first, each folder's
// entries right after it in directory order (links, mount points and the folders in
// skip not entered).
Paths expected_walk(const std::string& folder, const Paths& skip = {})
{
	Paths paths{folder};
	for (const std::string& path : directory_order(folder)) {
		struct stat st;
		if (lstat(path.c_str(), &st) != 0)
			continue;
		if (S_ISDIR(st.st_mode) && std::find(skip.begin(), skip.end(), path) == skip.end()) {
			Paths below = expected_walk(path, skip);
			paths.insert(paths.end(), below.begin(), below.end());
		} else {
			paths.push_back(path);
		}
	}
	return paths;
}

// Mounts need a mount namespace of the test's own, so that nothing is seen outside
// this thread and nothing outlives the process. Only a privileged test has one.
bool private_mounts()
{
	static const bool available = unshare(CLONE_NEWNS) == 0
		&& mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
	return available;
}

class TmpfsMount {
public:
	explicit TmpfsMount(const std::string& at)
		: fPath(at), fMounted(private_mounts() && mount("vz-test", at.c_str(), "tmpfs", 0, "size=4m") == 0)
	{
	}
	~TmpfsMount()
	{
		if (fMounted)
			umount2(fPath.c_str(), MNT_DETACH);
	}
	bool Mounted() const { return fMounted; }

private:
	std::string fPath;
	bool fMounted;
};

// The folder a walk starts from, on a volume the index configuration can name: a tmpfs
// of the test's own when it may mount one, else the scratch folder's volume.
class WalkVolume {
public:
	WalkVolume() : fMount(fScratch.Folder("volume"))
	{
		fRoot = fMount.Mounted() ? fScratch / "volume" : mount_root_of(fScratch.Path());
		fFolder = (fScratch / "volume") + "/tree";
		MakeDir(fFolder);
	}

	const std::string& Root() const { return fRoot; }
	const std::string& Folder() const { return fFolder; }
	std::string operator/(const std::string& name) const { return fFolder + "/" + name; }
	const ScratchFolder& Scratch() const { return fScratch; }

	// Names the volume's indices in a configuration file of the test's own.
	void SetIndices(const std::string& lines)
	{
		WriteFile(fScratch / "indices", lines);
	}
	std::string IndicesLine(const std::string& names) const { return fRoot + " " + names + "\n"; }

private:
	static std::string mount_root_of(std::string path)
	{
		while (!is_volume_root(path.c_str())) {
			BPath parent;
			BPath(path.c_str()).GetParent(&parent);
			path = parent.Path();
		}
		return path;
	}

	ScratchFolder fScratch;
	TmpfsMount fMount;
	std::string fRoot;
	std::string fFolder;
	ScopedEnv fConfig{"KIT_INDEX_CONFIG", (fScratch / "indices").c_str()};
};

// Whether anything set an attribute of the file (or changed its status) since the watch
// began: the kernel notes every setxattr, including one that stores the same value.
class AttributeWatch {
public:
	explicit AttributeWatch(const std::string& path)
		: fFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
	{
		EXPECT_GE(inotify_add_watch(fFd, path.c_str(), IN_ATTRIB), 0) << path;
	}
	~AttributeWatch() { close(fFd); }
	bool Written() const
	{
		alignas(inotify_event) char events[4096];
		ssize_t size = read(fFd, events, sizeof events);
		for (ssize_t at = 0; at < size;) {
			const auto* event = reinterpret_cast<const inotify_event*>(events + at);
			// A folder's watch also reports its entries, by name; the folder's own has none.
			if (event->len == 0)
				return true;
			at += ssize_t(sizeof(inotify_event) + event->len);
		}
		return false;
	}

private:
	int fFd;
};

std::string raw_xattr(const std::string& path, const std::string& name)
{
	std::string value(70000, '\0');
	ssize_t size = lgetxattr(path.c_str(), ("user." + name).c_str(), value.data(), value.size());
	value.resize(size < 0 ? 0 : size_t(size));
	return size < 0 ? "<none>" : value;
}

void write_attribute(const std::string& path, const char* name, type_code type,
	const std::string& value)
{
	BNode node(path.c_str());
	ASSERT_EQ(node.WriteAttr(name, type, 0, value.data(), value.size()), ssize_t(value.size()))
		<< path << " " << name;
}

} // namespace

TEST(Indexer, ListsTheFolderThenEachEntryWithAFoldersEntriesRightAfterIt)
{
	ScratchFolder scratch;
	std::string empty = scratch.Folder("empty");
	EXPECT_EQ(walk(empty), Paths{empty});

	std::string two = scratch.Folder("two");
	std::string file = scratch.File("two/file");
	std::string sub = scratch.Folder("two/sub");
	std::string inner = scratch.File("two/sub/inner");
	Paths paths = walk(two);
	ASSERT_EQ(paths.size(), 4u);
	EXPECT_EQ(paths[0], two);
	auto at = [&](const std::string& path) { return std::find(paths.begin(), paths.end(), path); };
	ASSERT_NE(at(file), paths.end());
	ASSERT_NE(at(sub), paths.end());
	EXPECT_EQ(at(inner), at(sub) + 1);

	std::string deep = scratch.Folder("deep");
	for (const char* name : {"a/b/c/one", "a/b/two", "a/three", "d/e/four", "five", "f/g/h/i/six"})
		scratch.File(std::string("deep/") + name, name);
	scratch.Folder("deep/a/empty");
	scratch.Folder("deep/f/g/empty too");
	EXPECT_EQ(walk(deep), expected_walk(deep));
}

TEST(Indexer, ListsLinksAndOtherEntriesWithoutFollowingThem)
{
	ScratchFolder scratch;
	std::string outside = scratch.Folder("outside");
	scratch.File("outside/not walked");
	std::string tree = scratch.Folder("tree");
	std::string toFolder = scratch.Link("tree/to folder", outside);
	std::string toFile = scratch.Link("tree/sub/to file", outside + "/not walked");
	std::string dangling = scratch.Link("tree/sub/dangling", scratch / "nowhere");
	std::string up = scratch.Link("tree/sub/up", "..");
	std::string fifo = scratch / "tree/fifo";
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	std::string strange = scratch.File("tree/new\nline 'quoted' \\ *?");
	Paths paths = walk(tree);
	EXPECT_EQ(paths, expected_walk(tree));
	for (const std::string& path : {toFolder, toFile, dangling, up, fifo, strange})
		EXPECT_EQ(std::count(paths.begin(), paths.end(), path), 1) << path;
	EXPECT_EQ(paths.size(), 8u);  // the tree, its four entries, sub's three

	// Handed a link, or a file, the walker lists nothing: only folders are walked.
	EXPECT_EQ(walk(toFolder), Paths{});
	EXPECT_EQ(walk(strange), Paths{});
	EXPECT_EQ(walk(scratch / "missing"), Paths{});
}

TEST(Indexer, DeepTreesNeedNoDescriptorPerLevel)
{
	ScratchFolder scratch;
	std::string path = scratch.Folder("top");
	for (int depth = 0; depth < 300; depth++)
		path = scratch.Folder(path.substr(scratch.Path().size() + 1) + "/d");
	scratch.File(path.substr(scratch.Path().size() + 1) + "/leaf");
	rlimit old;
	ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
	rlimit few = old;
	few.rlim_cur = 32;
	ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
	Paths paths = walk(scratch / "top");
	setrlimit(RLIMIT_NOFILE, &old);
	ASSERT_EQ(paths.size(), 302u);
	EXPECT_EQ(paths.back(), path + "/leaf");
}

TEST(Indexer, ListsAMountPointWithoutEnteringIt)
{
	ScratchFolder scratch;
	std::string tree = scratch.Folder("tree");
	std::string mounted = scratch.Folder("tree/mounted");
	TmpfsMount volume(mounted);
	if (!volume.Mounted())
		GTEST_SKIP() << "this test may not mount a volume";
	WriteFile(mounted + "/on the other volume", "x");
	// A folder of the same volume mounted a second time is a mount point too.
	std::string bound = scratch.Folder("tree/bound");
	std::string source = scratch.Folder("source");
	scratch.File("source/seen through the bind");
	ASSERT_EQ(mount(source.c_str(), bound.c_str(), nullptr, MS_BIND, nullptr), 0);
	std::string plain = scratch.File("tree/plain");
	Paths paths = walk(tree);
	umount2(bound.c_str(), MNT_DETACH);
	EXPECT_EQ(paths, expected_walk(tree, {mounted, bound}));
	EXPECT_EQ(paths.size(), 4u);

	// Walked itself, a volume's root is entered: it is the folder the user chose.
	EXPECT_EQ(walk(mounted), (Paths{mounted, mounted + "/on the other volume"}));
}

TEST(Indexer, RewritesTheIndexedAttributesOfFilesUnchanged)
{
	WalkVolume volume;
	volume.SetIndices(volume.IndicesLine("size kind raw empty"));
	std::string indexed = volume.Scratch().File("volume/tree/indexed", "data");
	write_attribute(indexed, "size", B_INT64_TYPE, std::string("\x01\x02\x03\x04\0\0\0\0", 8));
	write_attribute(indexed, "kind", B_MIME_STRING_TYPE, std::string("application/zip\0", 16));
	write_attribute(indexed, "not indexed", B_STRING_TYPE, "left alone");
	// Written by another program, without our type header: its bytes must stay as they are.
	ASSERT_EQ(setxattr(indexed.c_str(), "user.raw", "plain bytes", 11, 0), 0);
	std::string sub = volume.Scratch().Folder("volume/tree/sub");
	std::string deeper = volume.Scratch().File("volume/tree/sub/deeper");
	write_attribute(deeper, "kind", B_STRING_TYPE, "text");
	std::string unindexed = volume.Scratch().File("volume/tree/only unindexed");
	write_attribute(unindexed, "other", B_STRING_TYPE, "x");
	std::string bare = volume.Scratch().File("volume/tree/no attributes");
	std::string empty = volume.Scratch().File("volume/tree/empty value");
	write_attribute(empty, "size", B_INT64_TYPE, "");
	// Folders and links are never written to.
	write_attribute(sub, "kind", B_STRING_TYPE, "folder");
	std::string link = volume.Scratch().Link("volume/tree/link", indexed);

	std::vector<std::pair<std::string, std::string>> before;
	for (const std::string& file : {indexed, deeper, unindexed, empty, sub})
		for (const char* name : {"size", "kind", "raw", "not indexed", "other"})
			before.emplace_back(file + ":" + name, raw_xattr(file, name));
	AttributeWatch watchIndexed(indexed), watchDeeper(deeper), watchUnindexed(unindexed),
		watchBare(bare), watchEmpty(empty), watchSub(sub);
	Paths paths = walk(volume.Folder());
	EXPECT_EQ(paths, expected_walk(volume.Folder()));
	EXPECT_TRUE(watchIndexed.Written());
	EXPECT_TRUE(watchDeeper.Written());
	EXPECT_FALSE(watchUnindexed.Written());
	EXPECT_FALSE(watchBare.Written());
	EXPECT_FALSE(watchEmpty.Written());
	EXPECT_FALSE(watchSub.Written());
	size_t i = 0;
	for (const std::string& file : {indexed, deeper, unindexed, empty, sub})
		for (const char* name : {"size", "kind", "raw", "not indexed", "other"}) {
			EXPECT_EQ(raw_xattr(file, name), before[i].second) << before[i].first;
			i++;
		}
	EXPECT_EQ(ReadFile(indexed), "data");
}

TEST(Indexer, RewritesAValueLargerThanItsFirstBufferWhole)
{
	WalkVolume volume;
	volume.SetIndices(volume.IndicesLine("large"));
	std::string file = volume.Scratch().File("volume/tree/file");
	std::string large(5000, '\0');
	for (size_t i = 0; i < large.size(); i++)
		large[i] = char('a' + i % 23);
	BNode node(file.c_str());
	if (node.WriteAttr("large", B_RAW_TYPE, 0, large.data(), large.size()) != ssize_t(large.size()))
		GTEST_SKIP() << "this volume keeps no attribute of 5000 bytes";
	AttributeWatch watch(file);
	walk(volume.Folder());
	EXPECT_TRUE(watch.Written());
	EXPECT_EQ(raw_xattr(file, "large"), large);
}

TEST(Indexer, WritesNothingWhereTheVolumeKeepsNoIndices)
{
	WalkVolume volume;
	std::string file = volume.Scratch().File("volume/tree/file");
	write_attribute(file, "kind", B_STRING_TYPE, "text");
	struct Case {
		const char* what;
		std::string config;  // "" leaves the configuration file out
	} cases[] = {
		{"no configuration", ""},
		{"another volume listed", "/proc kind\n"},
		{"the volume listed without indices", volume.IndicesLine("")},
		{"a folder that is not the volume's root", volume.Folder() + " kind\n"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		unlink((volume.Scratch() / "indices").c_str());
		if (!c.config.empty())
			volume.SetIndices(c.config);
		AttributeWatch watch(file);
		EXPECT_EQ(walk(volume.Folder()), (Paths{volume.Folder(), file}));
		EXPECT_FALSE(watch.Written());
	}
	std::vector<std::string> names{"kept"};
	struct stat st;
	ASSERT_EQ(stat(file.c_str(), &st), 0);
	EXPECT_EQ(get_attribute_indices(st.st_dev, names), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(names, std::vector<std::string>{"kept"});
}

TEST(Indexer, LeavesFilesOfOtherVolumesAlone)
{
	WalkVolume volume;
	ScratchFolder elsewhere;
	std::string otherRoot = elsewhere.Folder("other");
	TmpfsMount other(otherRoot);
	if (!other.Mounted())
		GTEST_SKIP() << "this test may not mount a volume";
	// A file of another volume bound into the tree: on its own volume it is indexed too,
	// but the walk rewrites only the folder's volume.
	std::string foreign = otherRoot + "/foreign";
	WriteFile(foreign, "x");
	write_attribute(foreign, "kind", B_STRING_TYPE, "text");
	std::string local = volume.Scratch().File("volume/tree/local");
	write_attribute(local, "kind", B_STRING_TYPE, "text");
	std::string bound = volume.Scratch().File("volume/tree/bound");
	ASSERT_EQ(mount(foreign.c_str(), bound.c_str(), nullptr, MS_BIND, nullptr), 0);
	volume.SetIndices(volume.IndicesLine("kind") + otherRoot + " kind\n");
	AttributeWatch watchForeign(foreign), watchLocal(local);
	Paths paths = walk(volume.Folder());
	umount2(bound.c_str(), MNT_DETACH);
	EXPECT_EQ(paths.size(), 3u);
	EXPECT_TRUE(watchLocal.Written());
	EXPECT_FALSE(watchForeign.Written());
}
