// Encrypted archives: which entries are locked, told by zipinfo only for archives whose
// flags say some may be.

#include <gtest/gtest.h>

#include "archive/EncryptionProbe.h"
#include "archive/ZipCommands.h"
#include "archive/ZipPrograms.h"
#include "archive/ZipinfoLine.h"
#include "runner/MessageCodes.h"
#include "tests/archive/RealZip.h"

namespace {

using Strings = std::vector<std::string>;

const std::string kAesFixture = VZ_SOURCE_DIR "/tests/archive/fixtures/7z-aes256.zip";

// One zip run in folder: each group of names is added with its password ("" for none).
struct Part {
	std::string password;
	Strings names;
};

std::string MakeEncrypted(const ScratchFolder& work, const std::string& name,
	const std::vector<Part>& parts)
{
	std::string archive = work / name;
	for (const Part& part : parts) {
		Strings argv = {ZipPrograms::Get().zip, "-q", "-X"};
		if (!part.password.empty()) {
			argv.push_back("-P");
			argv.push_back(part.password);
		}
		argv.push_back(archive);
		argv.push_back("--");
		for (const std::string& file : part.names) {
			if (file.back() != '/')
				WriteFile(work / ("src/" + file), "content of " + file + "\n");
			argv.push_back(file);
		}
		EXPECT_EQ(RunProgram(argv, work / "src"), 0);
	}
	return archive;
}

void Open(Engine& engine, const std::string& archive)
{
	engine.handler->SetFilePath(archive.c_str());
	engine.Finish(engine.handler->GoOpen());
}

bool RanZipinfo(const Engine& engine)
{
	for (const Arguments& command : engine.handler->CommandsRun())
		if (command.size() > 1 && command[1] == "-Z")
			return true;
	return false;
}

}

TEST(ParseZipinfoLine, ReadsTheTypeLetterAndTheNameOfEntryLinesOnly)
{
	struct Case {
		const char* line;
		bool entry;
		bool encrypted;
		const char* name;
	} cases[] = {
		{"-rw-r--r--  3.0 unx        6 TX stor 26-Dec-26 00:10 a.txt\n", true, true, "a.txt"},
		{"-rw-r--r--  3.0 unx     8893 tx defN 26-Dec-26 00:12 n.txt", true, false, "n.txt"},
		{"-rw-r--r--  6.3 unx        6 Bx u099 26-Dec-26 00:10 a.bin", true, true, "a.bin"},
		{"-rw-r--r--  3.0 unx        0 bl defN 26-Dec-26 00:10  two  blanks ", true, false,
			" two  blanks "},
		{"drwxr-xr-x  3.0 unx        0 bx stor 26-Dec-26 00:10 dir/", true, false, "dir/"},
		{"-rw-a--     2.0 fat        6 T- stor 26-Dec-26 00:10 [x] y.txt", true, true,
			"[x] y.txt"},
		{"Archive:  mixed.zip", false, false, ""},
		{"Zip file size: 338 bytes, number of entries: 2", false, false, ""},
		{"2 files, 12 bytes uncompressed, 12 bytes compressed:  0.0%", false, false, ""},
		{"-rw-r--r--  3.0 unx        6 TX stor 26-Dec-26 00:10", false, false, ""},
		{"", false, false, ""},
	};
	for (const Case& c : cases) {
		std::optional<ZipinfoEntry> entry = ParseZipinfoLine(c.line);
		ASSERT_EQ(entry.has_value(), c.entry) << c.line;
		if (!entry)
			continue;
		EXPECT_EQ(entry->encrypted, c.encrypted) << c.line;
		EXPECT_EQ(entry->name, c.name) << c.line;
	}
}

TEST(EncryptionProbe, SaysNoneOnlyWhenNoEntryIsEncrypted)
{
	ScratchFolder work;
	std::string plain = MakeEncrypted(work, "plain.zip", {{"", {"a.txt", "d/", "d/b.txt"}}});
	std::string locked = MakeEncrypted(work, "locked.zip", {{"", {"a.txt"}}, {"pw", {"z.txt"}}});
	// What precedes an archive (a self-extracting stub) moves every offset.
	WriteFile(work / "stub.zip", std::string(1000, 's') + ReadFile(plain));
	WriteFile(work / "stub-locked.zip", std::string(1000, 's') + ReadFile(locked));
	// Cut short inside its central directory.
	std::string whole = ReadFile(plain);
	WriteFile(work / "cut.zip", whole.substr(0, whole.size() - 40));
	WriteFile(work / "nothing.zip", "");
	WriteFile(work / "text.zip", "not a zip at all\n");
	EXPECT_EQ(RunProgram({ZipPrograms::Get().zip, "-q", "-fz", work / "zip64.zip", "a.txt"},
		work / "src"), 0);
	struct Case {
		std::string archive;
		EncryptionProbe expected;
	} cases[] = {
		{plain, EncryptionProbe::kNone},
		{work / "stub.zip", EncryptionProbe::kNone},
		{work / "zip64.zip", EncryptionProbe::kNone},
		{locked, EncryptionProbe::kMaybe},
		{work / "stub-locked.zip", EncryptionProbe::kMaybe},
		{kAesFixture, EncryptionProbe::kMaybe},
		{work / "cut.zip", EncryptionProbe::kMaybe},
		{work / "nothing.zip", EncryptionProbe::kMaybe},
		{work / "text.zip", EncryptionProbe::kMaybe},
		{work / "missing.zip", EncryptionProbe::kMaybe},
		{work.Path(), EncryptionProbe::kMaybe},
	};
	for (const Case& c : cases)
		EXPECT_EQ(ProbeEncryption(c.archive), c.expected) << c.archive;
}

TEST(ZipMiArchListing, MarksEncryptedEntriesAndCountsThem)
{
	struct Case {
		const char* what;
		std::vector<Part> parts;
		Strings locks;
		const char* count;
	} cases[] = {
		{"one entry", {{"secret", {"a.txt"}}}, {"a.txt=1"}, "1/0"},
		{"several", {{"secret", {"a.txt", "b.txt", "c.txt"}}}, {"a.txt=1", "b.txt=1", "c.txt=1"},
			"3/0"},
		{"mixed", {{"", {"plain.txt", "d/"}}, {"secret", {"d/locked.txt"}}}, {"d/locked.txt=1"},
			"1/0"},
		{"two passwords", {{"one", {"a.txt"}}, {"two", {"b.txt"}}, {"", {"c.txt"}}},
			{"a.txt=1", "b.txt=1"}, "2/0"},
		{"names with spaces and brackets", {{"", {"p [1].txt"}}, {"s e", {" lead.txt",
			"sp dir/a[1] b.txt"}}}, {" lead.txt=1", "sp dir/a[1] b.txt=1"}, "2/0"},
		{"none", {{"", {"a.txt", "b.txt"}}}, {}, ""},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		ScratchFolder work;
		std::string archive = MakeEncrypted(work, "a.zip", c.parts);
		Engine engine;
		Open(engine, archive);
		EXPECT_EQ(engine.window->Locks(), c.locks);
		std::vector<std::string> ends = engine.window->Ends();
		ASSERT_EQ(ends.size(), 1u);
		EXPECT_EQ(ends[0].find(" locked ") == std::string::npos ? "" : ends[0].substr(
			ends[0].find(" locked ") + 8), c.count);
		Strings locked;
		for (const std::string& lock : c.locks)
			locked.push_back(lock.substr(0, lock.size() - 2));
		std::sort(locked.begin(), locked.end());
		EXPECT_EQ(engine.handler->LockedNames(), locked);
		// zipinfo runs only for archives that have something to tell.
		EXPECT_EQ(RanZipinfo(engine), !c.locks.empty());
		EXPECT_TRUE(engine.dialogs.Alerts().empty());
	}
}

TEST(ZipMiArchListing, MarksAesEntriesApart)
{
	Engine engine;
	Open(engine, kAesFixture);
	EXPECT_EQ(engine.window->Rows(), (Strings{"secret.txt", "plain.txt"}));
	EXPECT_EQ(engine.window->Locks(), Strings{"secret.txt=2"});
	ASSERT_EQ(engine.window->Ends().size(), 1u);
	EXPECT_NE(engine.window->Ends()[0].find(" locked 1/1"), std::string::npos);
	EXPECT_EQ(engine.handler->AesNames(), Strings{"secret.txt"});
	EXPECT_TRUE(engine.handler->LockedNames().empty());
}
