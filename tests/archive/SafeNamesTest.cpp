// Each hostile name, in its safe form, selects exactly its own entry in the real zip and unzip.

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

#include "archive/SafeNames.h"
#include "archive/ZipCommands.h"
#include "tests/archive/RealZip.h"

namespace {

// Names that are options, wildcards or escapes to zip or unzip, or that look like listing
// separators, or are not UTF-8; with look-alikes that a loose match would also select.
const std::vector<std::string> kHostileNames = {
	"-x", "-dX", "-o", "--", "-v", "-@", "-d", "-", "-j", "-q",
	"a[1].txt", "aX1Y.txt", "a1.txt", "a?1?.txt", "a[!1].txt", "[", "]", "[]", "[a-z]", "b",
	"a*b", "axb", "a?b", "*", "?", "**", "back\\slash", "backslash", "\\", "\\*", "x\\[",
	" sp ", "sp", "  two", "tail  ", "----", "-- --", "- -",
	"\xff\xfe.bin", "\xe9t\xe9.txt", "\xc3\xa9.txt", "#U00e9.txt", "caf\xc3\xa9 [1]",
	"d/[x]", "d/x", "d/*", "e/-x", "e/--", "e/?",
};

}

// The expected strings are C literals, so each "\\" is one backslash. For unzip a dash is escaped
// only at the start of the whole name, as "d/-x" shows, while the zip pattern always opens with a
// backslash, even before a plain letter.
TEST(SafeNames, EscapesWildcardsAndLeadingDashes)
{
	struct Case {
		const char* name;
		const char* unzip;
		const char* zip;
	} cases[] = {
		{"a[1].txt", "a\\[1\\].txt", "\\a\\[1\\].txt"},
		{"-x", "\\-x", "\\-x"},
		{"back\\slash", "back\\\\slash", "\\back\\\\slash"},
		{"*?", "\\*\\?", "\\*\\?"},
		{"d/-x", "d/-x", "\\d/-x"},
		{" sp ", " sp ", "\\ sp "},
	};
	for (const Case& c : cases) {
		EXPECT_EQ(UnzipEntryPattern(c.name), c.unzip);
		EXPECT_EQ(ZipDeletePatterns(c.name, nullptr), std::vector<std::string>{c.zip});
	}
	// A character up to U+FFFF becomes "#U" and four hex digits, one above it "#L" and six. The
	// empty result means there is no other spelling, either because the name is plain ASCII or
	// because it is not valid UTF-8.
	EXPECT_EQ(ZipEscapedUnicodeName("\xc3\xa9.txt"), "#U00e9.txt");
	EXPECT_EQ(ZipEscapedUnicodeName("\xf0\x9f\x98\x80"), "#L01f600");
	EXPECT_EQ(ZipEscapedUnicodeName("plain"), "");
	EXPECT_EQ(ZipEscapedUnicodeName("\xff.bin"), "");
	// When "#U00e9.txt" is an entry in its own right, the escaped spelling would delete that one
	// as well, so one pattern is left. With no lookup given, both spellings are returned.
	auto isEntry = [](const std::string& name) { return name == "#U00e9.txt"; };
	EXPECT_EQ(ZipDeletePatterns("\xc3\xa9.txt", isEntry).size(), 1u);
	EXPECT_EQ(ZipDeletePatterns("\xc3\xa9.txt", nullptr).size(), 2u);
	// A wildcard in the file name is wrapped in brackets, so "[" becomes "[[]", but one in the
	// folder part is left alone. A backslash is doubled only when the file name has a wildcard
	// too: "k\*.zip" changes and "b\c.zip" does not.
	EXPECT_EQ(UnzipArchivePath("/x/a[1].zip"), "/x/a[[]1].zip");
	EXPECT_EQ(UnzipArchivePath("/x[1]/a.zip"), "/x[1]/a.zip");
	EXPECT_EQ(UnzipArchivePath("/x/k\\*.zip"), "/x/k\\\\[*].zip");
	EXPECT_EQ(UnzipArchivePath("/x/b\\c.zip"), "/x/b\\c.zip");
}

TEST(SafeNames, EachHostileNameExtractsOnlyItsEntry)
{
	ScratchFolder work;
	std::vector<std::string> names = kHostileNames;
	for (const std::string& name : names)
		WriteFile(work / ("src/" + name), name);
	std::string archive = work / "h.zip";
	MakeArchive(archive, work / "src", names);
	// Checked before the loop, so that a later mismatch points at the extraction and not at an
	// entry zip failed to store.
	std::vector<std::string> entries = EntriesOf(archive);
	std::vector<std::string> sorted = names;
	std::sort(sorted.begin(), sorted.end());
	// "-" is zip's name for its standard input, so it is stored but empty.
	ASSERT_EQ(entries, sorted);
	for (const std::string& name : names) {
		// A new folder for each name, so whatever is found there came from this one extraction.
		ScratchFolder out;
		std::vector<std::string> argv{"unzip"};
		for (const std::string& arg : ExtractNamesCommand(archive, {}, {name}, out.Path()))
			argv.push_back(arg);
		std::string output;
		EXPECT_EQ(RunProgram(argv, work.Path(), &output), 0) << name << output;
		std::vector<std::string> tree = TreeOf(out.Path());
		std::vector<std::string> files;
		// Extracting "d/x" also creates "d/", which is no entry of this archive; only files count.
		std::copy_if(tree.begin(), tree.end(), std::back_inserter(files),
			[](const std::string& path) { return path.back() != '/'; });
		// unzip writes a name that is not UTF-8 its own way; one file all the same.
		if (name[0] == '\xff')
			EXPECT_EQ(files.size(), 1u) << output;
		else
			EXPECT_EQ(files, std::vector<std::string>{name}) << output;
	}
}

TEST(SafeNames, EachHostileNameDeletesOnlyItsEntry)
{
	ScratchFolder work;
	for (const std::string& name : kHostileNames)
		WriteFile(work / ("src/" + name), name);
	std::string archive = work / "h.zip";
	MakeArchive(archive, work / "src", kHostileNames);
	std::vector<std::string> before = EntriesOf(archive);
	for (const std::string& name : kHostileNames) {
		std::string copy = work / "copy.zip";
		// Deleting changes the archive, so each name starts from a full copy, written over the one
		// from the pass before.
		std::filesystem::copy_file(archive, copy, std::filesystem::copy_options::overwrite_existing);
		// zip runs in an empty folder, where no file on disk can match the pattern.
		ScratchFolder empty;
		std::vector<std::string> argv{"zip"};
		// "#U00e9.txt" is an entry too: zip's spelling of the other name must not take it.
		auto isEntry = [&before](const std::string& n) {
			// The binary search is valid because EntriesOf returns its names sorted.
			return std::binary_search(before.begin(), before.end(), n);
		};
		for (const std::string& arg : DeleteCommand(copy, ZipDeletePatterns(name, isEntry)))
			argv.push_back(arg);
		std::string output;
		EXPECT_EQ(RunProgram(argv, empty.Path(), &output), 0) << name << output;
		std::vector<std::string> after = EntriesOf(copy), gone;
		// Leaves the entries that were there before and are missing now. Deleting "a?b" must give
		// just "a?b": had "a*b" or "axb" gone with it, they would show up here.
		std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
			std::back_inserter(gone));
		EXPECT_EQ(gone, std::vector<std::string>{name}) << output;
	}
}

TEST(SafeNames, UnicodeNamesDeleteInZipsOwnSpelling)
{
	// Python's zipfile flags UTF-8 names without zip's extra field; zip 3.0 then knows them
	// only as "#Uxxxx" (made once with zipfile; zip itself cannot write such an archive).
	ScratchFolder work;
	std::string archive = work / "u.zip";
	// Works on a copy in the scratch folder, so the fixture in the source tree is never changed.
	std::filesystem::copy_file(std::string(VZ_SOURCE_DIR)
		+ "/tests/archive/fixtures/python-zipfile-utf8-flag.zip", archive);
	std::vector<std::string> before = EntriesOf(archive);
	for (const std::string& name : before) {
		std::string copy = work / "copy.zip";
		std::filesystem::copy_file(archive, copy, std::filesystem::copy_options::overwrite_existing);
		std::vector<std::string> argv{"zip"};
		auto isEntry = [&before](const std::string& n) {
			return std::find(before.begin(), before.end(), n) != before.end();
		};
		for (const std::string& arg : DeleteCommand(copy, ZipDeletePatterns(name, isEntry)))
			argv.push_back(arg);
		ScratchFolder empty;
		std::string output;
		// The exit status is not looked at here; the test judges by which entries are gone.
		RunProgram(argv, empty.Path(), &output);
		std::vector<std::string> after = EntriesOf(copy), gone;
		std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
			std::back_inserter(gone));
		EXPECT_EQ(gone, std::vector<std::string>{name}) << output;
	}
}

TEST(SafeNames, ArchivePathsWithWildcardsOpenThemselves)
{
	ScratchFolder work;
	WriteFile(work / "src/inner.txt", "x");
	MakeArchive(work / "model.zip", work / "src", {"inner.txt"});
	WriteFile(work / "src/other.txt", "y");
	MakeArchive(work / "decoy.zip", work / "src", {"other.txt"});
	const char* names[] = {"a[1].zip", "x*.zip", "q?.zip", "k\\[1].zip", "b\\c.zip", "-v.zip",
		"[.zip"};
	// Paired by position with the names above: "a1.zip" is what "a[1].zip" would match as a
	// pattern, and "xy.zip" what "x*.zip" would. The decoys hold other.txt, so the listing tells
	// which archive was opened.
	const char* decoys[] = {"a1.zip", "xy.zip", "qq.zip", "k\\1.zip", "bc.zip", "v.zip", "a.zip"};
	for (const char* decoy : decoys)
		std::filesystem::copy_file(work / "decoy.zip", work / decoy);
	for (const char* name : names) {
		std::filesystem::copy_file(work / "model.zip", work / name);
		std::string output;
		std::vector<std::string> argv{"unzip"};
		for (const std::string& arg : ListCommand(work / name))
			argv.push_back(arg);
		EXPECT_EQ(RunProgram(argv, work.Path(), &output), 0) << name << output;
		// Both checks are needed: the first shows that the named archive was listed, the second
		// that no decoy was listed along with it.
		EXPECT_NE(output.find("inner.txt"), std::string::npos) << name << output;
		EXPECT_EQ(output.find("other.txt"), std::string::npos) << name << output;
	}
}
