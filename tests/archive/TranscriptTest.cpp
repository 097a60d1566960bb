// The parsers of zip and unzip output, fed recorded transcripts line by line.

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "archive/ErrorTexts.h"
#include "archive/LineJoiner.h"
#include "archive/ListingParser.h"
#include "archive/ProgressText.h"
#include "archive/TestReport.h"

namespace {

std::vector<std::string> Transcript(const char* name)
{
	std::ifstream in(std::string(VZ_SOURCE_DIR) + "/tests/archive/fixtures/" + name);
	EXPECT_TRUE(in.good()) << name;
	std::vector<std::string> lines;
	for (std::string line; std::getline(in, line);)
		lines.push_back(line + "\n");
	return lines;
}

std::vector<ListingEntry> Parse(const std::vector<std::string>& lines)
{
	ListingParser parser;
	std::vector<ListingEntry> entries;
	for (const std::string& line : lines)
		if (auto entry = parser.Feed(line))
			entries.push_back(*entry);
	EXPECT_FALSE(parser.InListing());
	return entries;
}

std::vector<std::string> Names(const std::vector<ListingEntry>& entries)
{
	std::vector<std::string> names;
	for (const ListingEntry& entry : entries)
		names.emplace_back(entry.Name());
	return names;
}

}

TEST(ListingParser, ReadsEveryEntryOfTheQuietListing)
{
	// Entries are parts of their lines.
	std::vector<std::string> lines = Transcript("unzip-6.0-list-quiet.txt");
	std::vector<ListingEntry> entries = Parse(lines);
	EXPECT_EQ(Names(entries), (std::vector<std::string>{"dir/", "dir/file.txt", "z.bin", "----",
		" leading", "sp dir/", "sp dir/a[1].txt"}));
	const ListingEntry& z = entries[2];
	const char* expected[] = {"3000", "Defl:N", "20", "99%", "2026-12-22", "03:24", "da865b0d",
		"  ", "z.bin"};
	for (int i = 0; i < ListingEntry::kFieldCount; i++)
		EXPECT_EQ(z.fields[i], expected[i]) << i;
	EXPECT_FALSE(z.IsStored());
	EXPECT_TRUE(entries[0].IsStored());
	EXPECT_TRUE(entries[0].IsDirectory());
}

TEST(ListingParser, AForgedCommentFoolsOnlyTheNoisyListing)
{
	// unzip -v prints the comment before the header; with -q the comment never comes.
	std::vector<std::string> names = Names(Parse(Transcript("unzip-6.0-list-quiet.txt")));
	EXPECT_EQ(std::count(names.begin(), names.end(), "forged"), 0);
	ListingParser parser;
	std::vector<std::string> noisy;
	for (const std::string& line : Transcript("unzip-6.0-list-comment.txt"))
		if (auto entry = parser.Feed(line))
			noisy.emplace_back(entry->Name());
	EXPECT_EQ(noisy.front(), "forged");
}

TEST(ListingParser, TellsSeparatorsFromEntries)
{
	struct Case {
		const char* line;
		bool separator;
	} cases[] = {
		{"--------  ------  ------- ---- ---------- ----- --------  ----\n", true},
		{"--------          -------  ---                            -------\n", true},
		{"-\n", true},
		{"       1  Stored        1   0% 2026-12-22 03:24 8cdc1683  ----\n", false},
		{"       1  Stored        1   0% 2026-12-22 03:24 8cdc1683  -- --\n", false},
		{"   \n", false},
		{"\n", false},
	};
	for (const Case& c : cases)
		EXPECT_EQ(ListingParser::IsSeparator(c.line), c.separator) << c.line;
}

TEST(ListingParser, KeepsNamesWholeWithTheirBlanks)
{
	struct Case {
		std::string line, name, blanks;
	} cases[] = {
		{"  1234  Defl:N     567  54%  01-02-99  12:34  0123abcd  dir/file.txt\n",
			"dir/file.txt", "  "},
		{"     1  Stored       1   0% 2026-12-22 03:24 fbdb2615    two leading\n",
			"  two leading", "  "},
		{"     1  Stored       1   0% 2026-12-22 03:24 fbdb2615  trailing  \n", "trailing  ",
			"  "},
		{"     1  Stored       1   0% 2026-12-22 03:24 fbdb2615 one\n", "one", " "},
		{"     1  Stored       1   0% 2026-12-22 03:24 fbdb2615  " + std::string(9000, 'n')
			+ "\n", std::string(9000, 'n'), "  "},
		{"     1  Stored       1   0% 2026-12-22 03:24 fbdb2615  \xff\xfe.bin\n",
			"\xff\xfe.bin", "  "},
	};
	for (const Case& c : cases) {
		ListingEntry entry;
		ASSERT_TRUE(ListingParser::ParseEntry(c.line, &entry)) << c.line;
		EXPECT_EQ(entry.Name(), c.name);
		EXPECT_EQ(entry.fields[ListingEntry::kBlanks], c.blanks);
	}
	ListingEntry entry;
	EXPECT_FALSE(ListingParser::ParseEntry("    3009               29  99%      7 files\n", &entry));
}

TEST(ListingParser, ReadsNegativeRatiosAndCountsWhatItCouldNotRead)
{
	std::vector<std::string> lines = Transcript("unzip-6.0-list-grown.txt");
	ListingParser parser;
	std::vector<ListingEntry> entries;
	for (const std::string& line : lines)
		if (auto entry = parser.Feed(line))
			entries.push_back(*entry);
	EXPECT_EQ(Names(entries), (std::vector<std::string>{"d/grown.bin", "d/small.txt",
		"top.bin"}));
	EXPECT_EQ(entries[0].fields[ListingEntry::kRatio], "-67%");
	EXPECT_EQ(parser.Announced(), 3);
	EXPECT_EQ(parser.Unreadable(), 0);

	// A line of the section that is no entry is counted, never silently dropped.
	lines[3] = "    1000  Defl:N       11  99% someday 03:24 9a38da03  d/small.txt\n";
	parser.Reset();
	entries.clear();
	for (const std::string& line : lines)
		if (auto entry = parser.Feed(line))
			entries.push_back(*entry);
	EXPECT_EQ(Names(entries), (std::vector<std::string>{"d/grown.bin", "top.bin"}));
	EXPECT_EQ(parser.Unreadable(), 1);
	EXPECT_EQ(parser.Announced(), 3);

	struct Case {
		const char* line;
		int64 count;
	} totals[] = {
		{"    1043               61  94%                            3 files\n", 3},
		{"       0                0   0%                            1 file\n", 1},
		{"       0                0   0%                            0 files\n", 0},
		{"       1  Stored        1   0% 2026-12-22 03:24 8cdc1683  7 files\n", 7},
		{"no files\n", -1},
		{"    1043   x3 files\n", -1},
	};
	for (const Case& c : totals)
		EXPECT_EQ(ListingParser::ParseTotals(c.line), c.count) << c.line;
}

TEST(ListingParser, StartsEveryListingOutsideTheEntries)
{
	ListingParser parser;
	parser.Feed("--------\n");
	EXPECT_TRUE(parser.InListing());
	parser.Reset();
	EXPECT_FALSE(parser.Feed("     1  Stored       1   0% 2026-12-22 03:24 fbdb2615  x\n"));
}

TEST(LineJoiner, JoinsTheRunnersPiecesOfALongLine)
{
	std::string name(9000, 'n');
	std::string line = "     1  Stored  1   0% 2026-12-22 03:24 fbdb2615  " + name + "\n";
	LineJoiner joiner;
	std::vector<std::string> whole;
	for (size_t at = 0; at < line.size(); at += LineJoiner::kPieceLength)
		if (auto joined = joiner.Add(line.substr(at, LineJoiner::kPieceLength)))
			whole.push_back(*joined);
	ASSERT_EQ(whole.size(), 1u);
	EXPECT_EQ(whole[0] + "\n", line);

	// A last line without a newline, shorter than a piece, is whole at once.
	const std::string* tail = joiner.Add("tail");
	ASSERT_TRUE(tail);
	EXPECT_EQ(*tail, "tail");
	// One of exactly a piece's length waits for the end of the stream.
	std::string exact(LineJoiner::kPieceLength, 'x');
	EXPECT_FALSE(joiner.Add(exact));
	const std::string* flushed = joiner.Flush();
	ASSERT_TRUE(flushed);
	EXPECT_EQ(*flushed, exact);
	EXPECT_FALSE(joiner.Flush());
}

TEST(ProgressText, ShowsProgressLinesOfExtractingAndAdding)
{
	std::vector<std::string> shown;
	for (const std::string& line : Transcript("unzip-6.0-extract.txt"))
		if (auto text = ExtractProgressText(line))
			shown.push_back(*text);
	EXPECT_EQ(shown, (std::vector<std::string>{"out/dir/file.txt", "out/z.bin", "out/----",
		"out/ leading", "out/sp dir/a[1].txt"}));
	shown.clear();
	for (const std::string& line : Transcript("zip-3.0-add.txt"))
		if (auto text = AddProgressText(line))
			shown.push_back(*text);
	EXPECT_EQ(shown, (std::vector<std::string>{".../a.txt (stored 0%)",
		".../random.bin (stored 0%)"}));
}

TEST(ProgressText, CutsAnUnzipLineIntoTheTextsOfItsEntries)
{
	// As unzip 6.0 prints them when an entry fails its check: the newline went to standard
	// error with "bad CRC ...".
	struct Case {
		const char* line;
		std::vector<std::string> names;
	} cases[] = {
		{"  inflating: out/first.txt           \n", {"out/first.txt"}},
		{"  inflating: out/dir/second one.txt    inflating: out/third.txt           \n",
			{"out/dir/second one.txt", "out/third.txt"}},
		{" extracting: out/bad.txt              extracting: out/good.txt            \n",
			{"out/bad.txt", "out/good.txt"}},
		{" extracting: out/bad.txt             ", {"out/bad.txt"}},
		{"   creating: out/d/\n", {"out/d/"}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.line);
		std::vector<std::string> names;
		for (const std::string& piece : SplitExtractLine(c.line))
			names.push_back(ExtractedName(piece));
		EXPECT_EQ(names, c.names);
	}
}

TEST(ProgressText, ShortensLongNamesWithFolders)
{
	struct Case {
		const char* line;
		const char* shown;  // nullptr: no progress line
	} cases[] = {
		{"  adding: boot/home/verylongdirectory/file.txt (deflated 40%)\n",
			".../file.txt (deflated 40%)"},
		{"  adding: a/b.txt (stored 0%)\n", "a/b.txt (stored 0%)"},
		{"updating: twenty-characters-no-slash-at-all\n", "twenty-characters-no-slash-at-all"},
		{"  inflating: /tmp/out/a-rather-long-name.txt   \n", ".../a-rather-long-name.txt"},
		{" bunzipping: out/b.txt   \n", "out/b.txt"},
		{"  exploding: out/i.txt   \n", "out/i.txt"},
		{"unshrinking: out/s.txt   \n", "out/s.txt"},
		{"    linking: out/link                 -> target \n", "out/link"},
		{"   creating: /tmp/out/dir/\n", nullptr},
		{"Archive:  a.zip\n", nullptr},
		{"zip warning: name not matched: x\n", nullptr},
	};
	for (const Case& c : cases) {
		std::string line = c.line;
		auto text = line.find("adding") != std::string::npos || line.find("updating") == 0
			|| line.find("zip") == 0 ? AddProgressText(line) : ExtractProgressText(line);
		if (c.shown == nullptr)
			EXPECT_FALSE(text) << c.line;
		else
			EXPECT_EQ(text, std::optional<std::string>(c.shown)) << c.line;
	}
}

TEST(ErrorTexts, RecognisesTheFailuresTheEngineActsOn)
{
	std::string notZip;
	bool seen = false;
	for (const std::string& line : Transcript("unzip-6.0-not-a-zip.stderr.txt"))
		seen = seen || IsNotZipText(line);
	EXPECT_TRUE(seen);
	bool duplicate = false;
	for (const std::string& line : Transcript("zip-3.0-duplicate-names.txt"))
		duplicate = duplicate || IsDuplicateNamesText(line);
	EXPECT_TRUE(duplicate);

	// The question arrives byte by byte; it counts once it is complete, about a file below
	// the destination.
	std::string question = "/tmp/tfs/big.bin:  write error (disk full?).  Continue? (y/n/^C) ";
	for (size_t length = 1; length < question.size(); length++)
		EXPECT_FALSE(IsDiskFullText(question.substr(0, length), "/tmp/tfs")) << length;
	EXPECT_TRUE(IsDiskFullText(question, "/tmp/tfs"));
	EXPECT_TRUE(IsDiskFullText(question + "\n", "/tmp/tfs"));
	EXPECT_TRUE(IsDiskFullText("/tmp/tfs/a:  b:  write error (disk full?).  Continue? (y/n/^C) ",
		"/tmp/tfs"));
	EXPECT_FALSE(IsDiskFullText(question, "/tmp/other"));
	EXPECT_FALSE(IsDiskFullText(question, ""));
	EXPECT_FALSE(IsDiskFullText("warning:  /tmp/tfs/big.bin is probably truncated\n", "/tmp/tfs"));
}

TEST(ErrorTexts, APathHoldsNoTextOfTheirs)
{
	// Each of these quotes a path that holds a word or a whole phrase the engine acts on.
	const char* notNotZip[] = {
		"warning [/home/u/unzip-files/a.zip]:  8 extra bytes at beginning or within zipfile\n",
		"[/x/unzip:  cannot find or open /a.zip]\n",
		"error: invalid zip file with overlapped components (possible zip bomb)\n",
		"  End-of-central-directory signature not found.  Either this file is not",
	};
	for (const char* text : notNotZip)
		EXPECT_FALSE(IsNotZipText(text)) << text;
	for (const char* text : {"  End-of-central-directory signature not found.  Either this file "
			"is not\n", "unzip:  cannot find or open bad.zip, bad.zip.zip or bad.zip.ZIP.\n"})
		EXPECT_TRUE(IsNotZipText(text)) << text;
	// zip deletes an entry whose name ends as the question; it names no destination.
	EXPECT_FALSE(IsDiskFullText("deleting: x:  write error (disk full?).  Continue? (y/n/^C) ",
		"/tmp/tfs"));
	EXPECT_FALSE(IsDuplicateNamesText("  adding: a/zip error: Invalid command arguments (cannot "
		"repeat names in zip file) (stored 0%)\n"));
}

TEST(ErrorLines, KeepsTheLastCompleteLinesAndAPendingQuestion)
{
	ErrorLines lines;
	for (const char* line : {"one\n", "two\n", "three\n", "four\n", "five\n"})
		lines.Add(line);
	EXPECT_EQ(lines.Text(), "two\nthree\nfour\nfive\n");
	lines.Clear();
	std::string text = "   skipping: s.txt   unable to get password\n";
	for (size_t length = 1; length <= text.size(); length++)
		lines.AddErrorSoFar(text.substr(0, length));
	lines.AddErrorSoFar("x: Continue? ");
	EXPECT_EQ(lines.Text(), "skipping: s.txt   unable to get password\nx: Continue? \n");
}

namespace {

// Each transcript through a report that knows the archive's entries.
struct Tested {
	TestReport report;
	std::vector<std::string> progress;
};

Tested TestTranscript(const char* transcript, const std::vector<std::string>& entries)
{
	Tested tested{TestReport([entries](std::string_view name) {
		return std::find(entries.begin(), entries.end(), name) != entries.end();
	}), {}};
	for (const std::string& line : Transcript(transcript))
		if (std::optional<std::string> name = tested.report.AddLine(line))
			tested.progress.push_back(*name);
	tested.report.Finish();
	return tested;
}

}

TEST(TestReport, ASoundArchiveCountsEveryEntryAndNamesNoneEvenWithBlanksInNames)
{
	const std::string longName = "sp dir/a long name with  two blanks and more words in it.txt";
	Tested tested = TestTranscript("unzip-6.0-test-sound.txt",
		{"a.txt", "b.bin", "c.txt", "sp dir/", longName});
	EXPECT_EQ(tested.report.Entries(), 5);
	EXPECT_EQ(tested.report.Sound(), 5);
	EXPECT_TRUE(tested.report.Failures().empty());
	EXPECT_EQ(tested.report.ArchiveWords(), "");
	EXPECT_EQ(tested.progress, (std::vector<std::string>{"a.txt", "b.bin", "c.txt", "sp dir/",
		longName}));
}

TEST(TestReport, DamagedEntriesAreNamedWithUnzipsOwnWords)
{
	Tested tested = TestTranscript("unzip-6.0-test-damaged.txt", {"a.txt", "b.bin", "c.txt", "d.txt"});
	EXPECT_EQ(tested.report.Entries(), 4);
	EXPECT_EQ(tested.report.Sound(), 1);
	std::vector<std::string> failures;
	for (const TestReport::Failure& failure : tested.report.Failures())
		failures.push_back(failure.name + ": " + failure.words);
	EXPECT_EQ(failures, (std::vector<std::string>{
		"c.txt: unsupported compression method 99",
		"a.txt: error:  invalid compressed data to inflate",
		"b.bin: bad CRC ab9dcaff  (should be de25a572)"}));
	EXPECT_EQ(tested.report.ArchiveWords(), "");
}

TEST(TestReport, WhatIsSaidBeforeAnyEntryIsOfTheWholeArchive)
{
	struct Case {
		const char* transcript;
		const char* words;
	};
	const Case cases[] = {
		{"unzip-6.0-test-cut-short.txt", "End-of-central-directory signature not found.  Either "
			"this file is not\na zipfile, or it constitutes one disk of a multi-part archive.  In "
			"the\nlatter case the central directory and zipfile comment will be found on\nthe last "
			"disk(s) of this archive.\nunzip:  cannot find zipfile directory in one of cut.zip or"
			"\ncut.zip.zip, and cannot find cut.zip.ZIP, period."},
		{"unzip-6.0-test-missing-bytes.txt", "error [missing.zip]:  missing 1000 bytes in zipfile"
			"\n(attempting to process anyway)\nerror: invalid zip file with overlapped components "
			"(possible zip bomb)"},
	};
	for (const Case& c : cases) {
		Tested tested = TestTranscript(c.transcript, {"a.txt", "b.bin"});
		EXPECT_EQ(tested.report.Entries(), 0) << c.transcript;
		EXPECT_EQ(tested.report.ArchiveWords(), c.words) << c.transcript;
	}
	// Without the entries' names a name ends before two blanks.
	TestReport plain;
	EXPECT_EQ(plain.AddLine("    testing: x y.txt                  OK\n"), "x y.txt");
	plain.AddLine("    testing: z.txt                   \n");
	plain.Finish();
	ASSERT_EQ(plain.Failures().size(), 1u);
	EXPECT_EQ(plain.Failures()[0].words, "no result");
}
