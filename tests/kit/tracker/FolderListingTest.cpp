/*
 * Checks FolderListing against real files on disk. Each test of Read fills a ScratchFolder, turns
 * its path into an entry_ref and passes it with a node mask, a switch for hidden names and an
 * optional filter, then compares the entries that come back. Filters defined here observe the
 * calls made during a read, or change the folder in the middle of one. DisplayName is also tested
 * alone, on plain strings.
 */
#include "kit/tracker/FolderListing.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/support/TestSupport.h"
#include "kit/storage/Node.h"
#include "kit/storage/StorageDefs.h"
#include "kit/storage/TypeString.h"
#include "kit/tracker/RefFilter.h"

namespace {

// Takes the raw ref names, not the display names, and keeps the order of the entries, so a
// comparison with a literal list checks sorting as well as content.
std::vector<std::string> names_of(const std::vector<FolderEntry>& entries)
{
	std::vector<std::string> names;
	for (const FolderEntry& entry : entries)
		names.push_back(entry.ref.name);
	return names;
}

// A failed lookup marks the test as failed but still returns the ref, because EXPECT_EQ does not
// stop the caller. The last path component need not exist: one test asks for "missing" and expects
// B_OK here.
entry_ref ref_for(const std::string& path)
{
	entry_ref ref;
	EXPECT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
	return ref;
}

// Records what the panel hands it and shows everything.
class RecordingFilter : public BRefFilter {
public:
	bool Filter(const entry_ref* ref, BNode* node, struct stat* st, const char* type) override
	{
		// A name starts at zero in the map, so an entry offered twice would show as 2.
		calls[ref->name]++;
		types[ref->name] = type;
		nodeOpened[ref->name] = node != nullptr && node->InitCheck() == B_OK;
		modes[ref->name] = st->st_mode;
		// The refusal comes after the recording: a refused entry is counted in calls though it
		// must be absent from the listing.
		return ref->name != "refused";
	}

	std::map<std::string, int> calls;
	std::map<std::string, std::string> types;
	std::map<std::string, bool> nodeOpened;
	std::map<std::string, mode_t> modes;
};

// There is no bit for symbolic links, and links are listed all the same: the tests expect them to
// be chosen by what they point to.
const uint32 kFilesAndFolders = B_FILE_NODE | B_DIRECTORY_NODE;

} // namespace

TEST(FolderListing, ListsEntriesSortedWithoutHiddenOnesUnlessAsked)
{
	ScratchFolder folder;
	folder.File("b.txt", "12345");
	folder.File("A.zip");
	folder.File(".hidden");
	folder.Folder("sub");

	std::vector<FolderEntry> entries;
	ASSERT_EQ(FolderListing::Read(ref_for(folder.Path()), {kFilesAndFolders, false, nullptr},
		&entries), B_OK);
	EXPECT_EQ(names_of(entries), (std::vector<std::string>{"A.zip", "b.txt", "sub"}));
	EXPECT_EQ(entries[1].size, 5);
	EXPECT_FALSE(entries[1].isDirectory);
	EXPECT_TRUE(entries[2].isDirectory);
	// Folders are sorted among the files by name, and each ref carries the real path of its
	// parent.
	EXPECT_EQ(entries[2].ref.directoryPath, folder.Path());

	// The vector still holds three entries from the first read. Expecting exactly four names shows
	// that Read replaces the old content instead of appending to it.
	ASSERT_EQ(FolderListing::Read(ref_for(folder.Path()), {kFilesAndFolders, true, nullptr},
		&entries), B_OK);
	EXPECT_EQ(names_of(entries), (std::vector<std::string>{".hidden", "A.zip", "b.txt", "sub"}));
}

TEST(FolderListing, FoldersOnlyListsNoPlainFile)
{
	ScratchFolder folder;
	folder.File("plain");
	// An archive counts as a file here, so the folder mask must leave it out like any other.
	folder.File("archive.zip", "PK\3\4rest");
	folder.Folder("dir");
	folder.Link("to-dir", folder / "dir");
	folder.Link("to-file", folder / "plain");

	std::vector<FolderEntry> entries;
	ASSERT_EQ(FolderListing::Read(ref_for(folder.Path()), {B_DIRECTORY_NODE, false, nullptr},
		&entries), B_OK);
	EXPECT_EQ(names_of(entries), (std::vector<std::string>{"dir", "to-dir"}));
	EXPECT_TRUE(entries[1].isLink);
	EXPECT_TRUE(entries[1].isDirectory);
}

TEST(FolderListing, FilterSeesEachEntryOnceWithItsTypeString)
{
	ScratchFolder folder;
	folder.File("plain", "hello");
	folder.File("archive.bin", "PK\3\4rest");
	folder.File("refused");
	folder.Folder("dir");
	folder.Link("link", folder / "dir");

	RecordingFilter filter;
	std::vector<FolderEntry> entries;
	ASSERT_EQ(FolderListing::Read(ref_for(folder.Path()), {kFilesAndFolders, false, &filter},
		&entries), B_OK);
	EXPECT_EQ(names_of(entries), (std::vector<std::string>{"archive.bin", "dir", "link", "plain"}));
	// The refused entry makes the difference between the five calls and the four names listed.
	for (const auto& [name, count] : filter.calls)
		EXPECT_EQ(count, 1) << name;
	EXPECT_EQ(filter.calls.size(), 5u);
	EXPECT_EQ(filter.types["plain"], B_FILE_MIME_TYPE);
	// The name ends in ".bin", so the zip type has to come from the leading bytes PK\3\4.
	EXPECT_EQ(filter.types["archive.bin"], B_ZIP_MIME_TYPE);
	EXPECT_EQ(filter.types["dir"], B_DIRECTORY_MIME_TYPE);
	// The filter gets the link itself, not its target: type and mode say symlink although "dir" is
	// a folder.
	EXPECT_EQ(filter.types["link"], B_SYMLINK_MIME_TYPE);
	EXPECT_TRUE(S_ISLNK(filter.modes["link"]));
	EXPECT_TRUE(filter.nodeOpened["plain"]);
	EXPECT_TRUE(filter.nodeOpened["link"]);
}

TEST(FolderListing, EntryVanishingWhileListedIsLeftOut)
{
	ScratchFolder folder;
	for (char c = 'a'; c <= 'z'; c++)
		folder.File(std::string(1, c));

	// The first entry the filter sees removes all the others.
	class RemovingFilter : public BRefFilter {
	public:
		explicit RemovingFilter(const ScratchFolder& folder) : fFolder(folder) {}
		bool Filter(const entry_ref* ref, BNode*, struct stat*, const char*) override
		{
			seen.push_back(ref->name);
			// Only the first call deletes, which leaves one file out of 26. Which one depends on
			// the order of reading, so the test compares with what was seen and not with a fixed
			// letter.
			if (seen.size() == 1) {
				for (char c = 'a'; c <= 'z'; c++) {
					if (std::string(1, c) != ref->name)
						unlink((fFolder / std::string(1, c)).c_str());
				}
			}
			return true;
		}
		std::vector<std::string> seen;
	private:
		// A reference is enough because the folder is declared before the filter and so outlives
		// it.
		const ScratchFolder& fFolder;
	} filter(folder);

	std::vector<FolderEntry> entries;
	ASSERT_EQ(FolderListing::Read(ref_for(folder.Path()), {kFilesAndFolders, false, &filter},
		&entries), B_OK);
	// One call means that entries already gone are dropped before the filter is asked about them.
	ASSERT_EQ(filter.seen.size(), 1u);
	EXPECT_EQ(names_of(entries), filter.seen);
}

TEST(FolderListing, NameThatIsNotUtf8IsShownWithReplacements)
{
	ScratchFolder folder;
	// The byte e9 would begin a three-byte sequence in UTF-8, but a dot follows it, so it is
	// malformed.
	folder.File("caf\xe9.txt");
	folder.File("ok-\xc3\xa9");

	std::vector<FolderEntry> entries;
	ASSERT_EQ(FolderListing::Read(ref_for(folder.Path()), {kFilesAndFolders, false, nullptr},
		&entries), B_OK);
	ASSERT_EQ(entries.size(), 2u);
	// The ref keeps the stored bytes and only displayName is altered. A path built from the
	// display name would not find the file.
	EXPECT_EQ(entries[0].ref.name, "caf\xe9.txt");
	EXPECT_EQ(entries[0].displayName, "caf\xef\xbf\xbd.txt");
	EXPECT_EQ(entries[1].displayName, "ok-\xc3\xa9");
	EXPECT_TRUE(std::filesystem::exists(entries[0].ref.Path()));
}

TEST(FolderListing, DisplayNameReplacesEveryMalformedByte)
{
	struct Case {
		std::string name;
		std::string shown;
	};
	// U+FFFD, the replacement character, in UTF-8.
	const std::string r = "\xef\xbf\xbd";
	// Each bad byte gets its own mark, not each bad sequence: the two bytes e2 82 give two marks,
	// the surrogate's three bytes give three. The tab is valid UTF-8 and is replaced too, as a
	// control character.
	const Case cases[] = {
		{"plain", "plain"},
		{"\xe2\x82\xac", "\xe2\x82\xac"},          // euro sign, three bytes
		{"\xe2\x82", r + r},                        // cut short
		{"\xc0\xaf", r + r},                        // overlong slash
		{"\xed\xa0\x80", r + r + r},                // a surrogate
		{"\xf4\x90\x80\x80", r + r + r + r},        // beyond U+10FFFF
		{"tab\there", "tab" + r + "here"},
		{"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
	};
	for (const Case& c : cases)
		EXPECT_EQ(FolderListing::DisplayName(c.name), c.shown) << c.name;
}

TEST(FolderListing, FolderThatCannotBeReadIsAnError)
{
	ScratchFolder folder;
	folder.Folder("locked");
	folder.File("locked/inside");
	// The inner file has to be created first, since mode 0 bars an ordinary user from adding one
	// later.
	chmod((folder / "locked").c_str(), 0);
	// The ref is made before the child process changes its user. The child exits with 3 if it
	// cannot change user, 1 for a wrong status or a filled list, and 0 on success.
	entry_ref locked = ref_for(folder / "locked");
	// Root reads any folder, so the check runs as nobody in a child process.
	EXPECT_EXIT({
		if (geteuid() == 0 && setuid(65534) != 0)
			_exit(3);
		std::vector<FolderEntry> entries;
		status_t status = FolderListing::Read(locked, {kFilesAndFolders, false, nullptr}, &entries);
		_exit(status == B_PERMISSION_DENIED && entries.empty() ? 0 : 1);
	}, ::testing::ExitedWithCode(0), "");

	std::vector<FolderEntry> entries;
	EXPECT_EQ(FolderListing::Read(ref_for(folder / "missing"), {kFilesAndFolders, false, nullptr},
		&entries), B_ENTRY_NOT_FOUND);
	EXPECT_TRUE(entries.empty());
}
