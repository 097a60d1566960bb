// Encrypted archives: which entries are locked, told by zipinfo only for archives whose
// flags say some may be.

#include <gtest/gtest.h>
#include <unistd.h>

#include "archive/EncryptionProbe.h"
#include "archive/ZipCommands.h"
#include "archive/ZipPrograms.h"
#include "archive/ZipinfoLine.h"
#include "kit/storage/PrivateFolder.h"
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

std::string MakeEncryptedOnce(const ScratchFolder& work, const std::string& name,
	const std::vector<Part>& parts)
{
	std::string archive = work / name;
	unlink(archive.c_str());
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

// zip's encryption checks a password against one byte of its random header, so one wrong
// password in 256 gets past unzip's check and decrypts to rubbish (a bad CRC). The archive is
// made again until none of the passwords the tests try on it is one of those.
std::string MakeEncrypted(const ScratchFolder& work, const std::string& name,
	const std::vector<Part>& parts)
{
	Strings tried = {"wrong", "w1", "w2", "w3"};
	for (const Part& part : parts)
		tried.push_back(part.password);
	for (int attempt = 0;; attempt++) {
		std::string archive = MakeEncryptedOnce(work, name, parts);
		bool clean = true;
		for (const std::string& password : tried) {
			std::string out;
			RunProgram({ZipPrograms::Get().unzip, "-t", "-P", password, archive}, "/", &out);
			clean = clean && out.find("bad CRC") == std::string::npos;
		}
		if (clean || attempt == 20)
			return archive;
	}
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

namespace {

// Every file below folder with its content, "name=content", sorted.
Strings FilesIn(const std::string& folder)
{
	Strings files;
	for (const std::string& name : TreeOf(folder))
		if (name.back() != '/')
			files.push_back(name + "=" + ReadFile(folder + "/" + name));
	return files;
}

std::string Content(const std::string& name)
{
	return name + "=content of " + name + "\n";
}

void ExtractAll(Engine& engine, const std::string& dest)
{
	MakeDir(dest);
	engine.handler->SetDirectorio(dest.c_str());
	engine.Finish(engine.handler->GoExtractTo());
}

void ExtractSelected(Engine& engine, const std::string& dest, const Strings& names)
{
	MakeDir(dest);
	engine.handler->SetDirectorio(dest.c_str());
	for (const std::string& name : names) {
		BString s(name.c_str());
		engine.handler->AddItemLista(&s);
	}
	engine.Finish(engine.handler->GoUnarchFile());
}

// The command lines and environments of this process's children, joined.
std::string ChildrenSay()
{
	std::string said;
	for (int pid : ChildProcesses())
		for (const char* what : {"cmdline", "environ"})
			said += ReadFile("/proc/" + std::to_string(pid) + "/" + what) + "\n";
	return said;
}

}

TEST(ZipMiArchPasswords, ExtractsWithThePasswordAskedAndAsksAgainWhenWrong)
{
	struct Case {
		const char* what;
		std::vector<Part> parts;
		Strings passwords;       // given in order; "" is Cancel
		Strings questions;       // "entry:verdict"
		Strings extracted;       // names whose content is right
		std::string alert;       // the one alert, or ""
	} cases[] = {
		{"one entry", {{"secret", {"a.txt"}}}, {"secret"}, {"a.txt:"}, {"a.txt"}, ""},
		{"several, asked once", {{"secret", {"a.txt", "b.txt", "c.txt"}}}, {"secret"},
			{"a.txt:"}, {"a.txt", "b.txt", "c.txt"}, ""},
		{"mixed, wrong then right", {{"", {"plain.txt"}}, {"secret", {"locked.txt"}}},
			{"wrong", "secret"}, {"locked.txt:", "locked.txt:password incorrect"},
			{"locked.txt", "plain.txt"}, ""},
		{"mixed, wrong then Cancel", {{"", {"p1.txt"}}, {"secret", {"l1.txt", "l2.txt"}},
			{"", {"p2.txt"}}}, {"wrong", ""}, {"l1.txt:", "l1.txt:password incorrect"},
			{"p1.txt", "p2.txt"},
			"These entries were not extracted: no password was given for them.\nl1.txt\nl2.txt"},
		{"two passwords, each asked", {{"one", {"a.txt"}}, {"two", {"b.txt"}}, {"", {"c.txt"}}},
			{"one", "two"}, {"a.txt:", "b.txt:"}, {"a.txt", "b.txt", "c.txt"}, ""},
		{"three wrong, asked again in a run of its own", {{"secret", {"a.txt"}}},
			{"w1", "w2", "w3", "secret"}, {"a.txt:", "a.txt:password incorrect",
			"a.txt:password incorrect", "a.txt:"}, {"a.txt"}, ""},
		{"spaces and brackets", {{"s p [x]", {"sp dir/a[1] b.txt", " lead.txt"}}}, {"s p [x]"},
			{"sp dir/a[1] b.txt:"}, {" lead.txt", "sp dir/a[1] b.txt"}, ""},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		ScratchFolder work;
		std::string archive = MakeEncrypted(work, "a b.zip", c.parts);
		Engine engine;
		engine.dialogs.AnswerPasswords(c.passwords);
		Open(engine, archive);
		ExtractAll(engine, work / "out");
		Strings questions;
		for (const std::string& asked : engine.dialogs.PasswordQuestions()) {
			EXPECT_EQ(asked.rfind("read:a b.zip:", 0), 0u) << asked;
			questions.push_back(asked.substr(13));
		}
		EXPECT_EQ(questions, c.questions);
		Strings expected;
		for (const std::string& name : c.extracted)
			expected.push_back(Content(name));
		std::sort(expected.begin(), expected.end());
		EXPECT_EQ(FilesIn(work / "out"), expected);
		auto alerts = engine.dialogs.Alerts();
		if (c.alert.empty()) {
			EXPECT_TRUE(alerts.empty()) << (alerts.empty() ? "" : alerts[0].text);
		} else {
			ASSERT_EQ(alerts.size(), 1u);
			EXPECT_EQ(alerts[0].text, c.alert);
		}
	}
}

TEST(ZipMiArchPasswords, KeepsAPasswordWhileTheArchiveStaysOpenAndWipesItAfter)
{
	ScratchFolder work;
	std::string archive = MakeEncrypted(work, "a.zip", {{"", {"plain.txt"}},
		{"hunter2", {"d/x.txt", "d/y.txt"}}});
	size_t pages = SecretBuffer::LivePages();
	{
		Engine engine;
		engine.dialogs.AnswerPasswords({"hunter2"});
		std::string seen;
		engine.dialogs.OnPasswordAsked([&](const std::string&) { seen += ChildrenSay(); });
		Open(engine, archive);
		ExtractAll(engine, work / "one");
		// While the password was handed over, no child's command line or environment held it.
		EXPECT_NE(seen.find("a.zip"), std::string::npos);
		EXPECT_EQ(seen.find("hunter2"), std::string::npos);
		EXPECT_EQ(engine.handler->KeptPasswords(), 1u);
		// Offered again without asking, for any way of extracting.
		ExtractSelected(engine, work / "two", {"d/y.txt"});
		EXPECT_EQ(engine.dialogs.PasswordQuestions().size(), 1u);
		EXPECT_EQ(FilesIn(work / "two"), Strings{Content("d/y.txt")});
		for (const Arguments& command : engine.handler->CommandsRun())
			for (const std::string& argument : command)
				EXPECT_EQ(argument.find("hunter2"), std::string::npos);
		EXPECT_TRUE(engine.dialogs.Alerts().empty());
		EXPECT_GT(SecretBuffer::LivePages(), pages);
	}
	// The handler is gone with its archive: so is every page that held the password.
	EXPECT_EQ(SecretBuffer::LivePages(), pages);
}

TEST(ZipMiArchPasswords, AesEntriesGetOneAlertAndThePlainOnesAreExtracted)
{
	ScratchFolder work;
	Engine engine;
	Open(engine, kAesFixture);
	ExtractAll(engine, work / "out");
	EXPECT_EQ(FilesIn(work / "out"), Strings{"plain.txt=plain text\n"});
	EXPECT_TRUE(engine.dialogs.PasswordQuestions().empty());
	auto alerts = engine.dialogs.Alerts();
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0].text, "These entries were not extracted: they are encrypted with AES, "
		"which unzip cannot read.\nsecret.txt");
}

TEST(ZipMiArchPasswords, CreatesAndAddsEncryptedEntriesThatUnzipReadsBack)
{
	ScratchFolder work;
	std::string archive = work / "new.zip";
	std::string first = work.File("in/first.txt", "first\n");
	std::string second = work.File("in/second.txt", "second\n");
	Engine engine;
	engine.dialogs.AnswerPasswords({"pass word", ""});
	std::string seen;
	engine.dialogs.OnPasswordAsked([&](const std::string&) { seen += ChildrenSay(); });
	engine.handler->SetFilePath(archive.c_str());
	engine.handler->createMiArch(BString(archive.c_str()));
	engine.handler->SetEncrypt(true);
	BString path(first.c_str());
	engine.handler->AddItemLista(&path);
	engine.Finish(engine.handler->GoAddFile());
	// Adding to it asks again; Cancel adds nothing.
	BString more(second.c_str());
	engine.handler->AddItemLista(&more);
	engine.Finish(engine.handler->GoAddFile());
	Strings entries = EntriesOf(archive);
	ASSERT_EQ(entries.size(), 1u);
	engine.handler->AddItemLista(&more);
	engine.dialogs.AnswerPasswords({"pass word"});
	engine.Finish(engine.handler->GoAddFile());
	entries = EntriesOf(archive);
	ASSERT_EQ(entries.size(), 2u);
	EXPECT_EQ(engine.dialogs.PasswordQuestions(), (Strings{"encrypt:new.zip::",
		"encrypt:new.zip::", "encrypt:new.zip::"}));
	for (const std::string& entry : entries) {
		std::string out;
		EXPECT_EQ(RunProgram({ZipPrograms::Get().unzip, "-P", "pass word", "-p", archive, entry},
			work.Path(), &out), 0);
		EXPECT_EQ(out, entry.find("first") != std::string::npos ? "first\n" : "second\n");
		// Without the password unzip reads nothing of it.
		EXPECT_NE(RunProgram({ZipPrograms::Get().unzip, "-P", "wrong", "-p", archive, entry},
			work.Path()), 0);
	}
	EXPECT_EQ(seen.find("pass word"), std::string::npos);
	for (const Arguments& command : engine.handler->CommandsRun())
		for (const std::string& argument : command)
			EXPECT_EQ(argument.find("pass word"), std::string::npos);
	// The listing after the add marks both.
	EXPECT_EQ(engine.handler->LockedNames().size(), 2u);
	EXPECT_TRUE(engine.dialogs.Alerts().empty());
}

namespace {

const std::string kMayBeWrong = "(may instead be incorrect password)";

// zip run in the sources folder on files already there, with a password when one is given.
void Zip(const ScratchFolder& work, const std::string& archive, const std::string& password,
	const Strings& names)
{
	Strings argv = {ZipPrograms::Get().zip, "-q", "-X"};
	if (!password.empty())
		argv.insert(argv.end(), {"-P", password});
	argv.push_back(archive);
	argv.push_back("--");
	argv.insert(argv.end(), names.begin(), names.end());
	ASSERT_EQ(RunProgram(argv, work / "src"), 0);
}

// plain.txt, then locked.txt (with that content, or its usual one) under "secret", then
// after.txt when asked for, made by zip.
std::string PlainAndLocked(const ScratchFolder& work, const std::string& locked = "",
	bool after = false)
{
	std::string archive = work / "a.zip";
	WriteFile(work / "src/plain.txt", "content of plain.txt\n");
	WriteFile(work / "src/locked.txt", locked.empty() ? "content of locked.txt\n" : locked);
	Zip(work, archive, "", {"plain.txt"});
	Zip(work, archive, "secret", {"locked.txt"});
	if (after) {
		WriteFile(work / "src/after.txt", "content of after.txt\n");
		Zip(work, archive, "", {"after.txt"});
	}
	return archive;
}

// A wrong password that gets past the entry's check, with which unzip's test says words.
std::string WrongPasswordUnzipSays(const std::string& archive, const std::string& entry,
	const std::string& right, const std::string& words)
{
	Strings tried;
	for (int i = 0; i < 20; i++) {
		std::string wrong = WrongPasswordThatPasses(archive, entry, right, tried);
		std::string out;
		RunProgram({ZipPrograms::Get().unzip, "-t", "-P", wrong, archive, entry}, "/", &out);
		if (out.find(words) != std::string::npos)
			return wrong;
		tried.push_back(wrong);
	}
	ADD_FAILURE() << "no wrong password makes unzip say " << words;
	return "";
}

}

TEST(ZipMiArchPasswords, AWrongPasswordThatPassesTheCheckIsAskedAgainAndItsRubbishRemoved)
{
	struct Case {
		const char* what;
		bool deflated;          // the locked entry is compressed
		Strings passwords;      // "WRONG" is the one that passes the check; "" is Cancel
		std::string verdict;    // how the second question's verdict begins
		Strings extracted;      // names whose content is right
		std::string alert;
		size_t kept;
	} cases[] = {
		{"stored, then the right one", false, {"WRONG", "secret"}, "bad CRC ",
			{"after.txt", "locked.txt", "plain.txt"}, "", 1},
		{"deflated, then the right one", true, {"WRONG", "secret"},
			"invalid compressed data to inflate", {"after.txt", "locked.txt", "plain.txt"}, "",
			1},
		{"stored, then Cancel", false, {"WRONG", ""}, "bad CRC ", {"after.txt", "plain.txt"},
			"These entries were not extracted: no password was given for them.\nlocked.txt", 0},
		{"deflated, then Cancel", true, {"WRONG", ""}, "invalid compressed data to inflate",
			{"after.txt", "plain.txt"},
			"These entries were not extracted: no password was given for them.\nlocked.txt", 0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		ScratchFolder work;
		std::string locked = c.deflated ? std::string(4000, 'z') + "\n" : "content of locked.txt\n";
		std::string archive = PlainAndLocked(work, locked, true);
		std::string wrong = WrongPasswordUnzipSays(archive, "locked.txt", "secret",
			c.deflated ? "invalid compressed data" : "bad CRC");
		Strings passwords = c.passwords;
		std::replace(passwords.begin(), passwords.end(), std::string("WRONG"), wrong);
		Engine engine;
		engine.dialogs.AnswerPasswords(passwords);
		Open(engine, archive);
		ExtractAll(engine, work / "out");
		Strings questions = engine.dialogs.PasswordQuestions();
		ASSERT_EQ(questions.size(), 2u);
		EXPECT_EQ(questions[0], "read:a.zip:locked.txt:");
		// Asked again with unzip's own words on the rubbish the wrong one gave.
		std::string again = "read:a.zip:locked.txt:" + c.verdict;
		EXPECT_EQ(questions[1].substr(0, again.size()), again) << questions[1];
		if (!c.deflated) {
			EXPECT_NE(questions[1].find(kMayBeWrong), std::string::npos) << questions[1];
		}
		Strings expected;
		for (const std::string& name : c.extracted)
			expected.push_back(name == "locked.txt" ? name + "=" + locked : Content(name));
		std::sort(expected.begin(), expected.end());
		// The rubbish is never left in the destination.
		EXPECT_EQ(FilesIn(work / "out"), expected);
		auto alerts = AlertTexts(engine.dialogs);
		EXPECT_EQ(alerts, c.alert.empty() ? Strings{} : Strings{c.alert});
		// The wrong one is not kept for the next extraction.
		EXPECT_EQ(engine.handler->KeptPasswords(), c.kept);
	}
}

TEST(ZipMiArchPasswords, AKeptPasswordThatPassesTheCheckOfAnotherEntryIsNotOfferedToItAgain)
{
	// a.txt is encrypted with a password that b.txt's check lets through: unzip, which tries
	// the password it has on every entry before it asks, writes rubbish for b.txt with it.
	ScratchFolder work;
	std::string archive = work / "a.zip";
	WriteFile(work / "src/a.txt", "content of a.txt\n");
	WriteFile(work / "src/b.txt", "content of b.txt\n");
	Zip(work, archive, "", {"a.txt"});
	Zip(work, archive, "two", {"b.txt"});
	std::string one = WrongPasswordUnzipSays(archive, "b.txt", "two", "bad CRC");
	// zip replaces a.txt where it stands, before b.txt.
	Zip(work, archive, one, {"a.txt"});
	ASSERT_EQ(EntriesOf(archive), (Strings{"a.txt", "b.txt"}));
	Engine engine;
	engine.dialogs.AnswerPasswords({one, "two"});
	Open(engine, archive);
	ExtractSelected(engine, work / "a", {"a.txt"});
	EXPECT_EQ(engine.handler->KeptPasswords(), 1u);
	// The kept one opens a.txt, and unzip goes on with it into b.txt.
	ExtractAll(engine, work / "out");
	Strings questions = engine.dialogs.PasswordQuestions();
	ASSERT_EQ(questions.size(), 2u);
	EXPECT_EQ(questions[0], "read:a.zip:a.txt:");
	EXPECT_EQ(questions[1].rfind("read:a.zip:b.txt:bad CRC ", 0), 0u) << questions[1];
	EXPECT_EQ(FilesIn(work / "out"), (Strings{Content("a.txt"), Content("b.txt")}));
	EXPECT_EQ(engine.handler->KeptPasswords(), 2u);
	// Both are kept, and only b.txt's own is offered to it.
	ExtractSelected(engine, work / "b", {"b.txt"});
	EXPECT_EQ(engine.dialogs.PasswordQuestions().size(), 2u);
	EXPECT_EQ(FilesIn(work / "b"), Strings{Content("b.txt")});
	EXPECT_TRUE(AlertTexts(engine.dialogs).empty());
}

TEST(ZipMiArchPasswords, TheSameRubbishTwiceIsADamagedEntryKeptAndTold)
{
	// The same password decrypts an entry to the same bytes: given again, the check that
	// fails is the entry's own, as it would be with its right password on a damaged disk.
	ScratchFolder work;
	std::string archive = PlainAndLocked(work);
	std::string wrong = WrongPasswordUnzipSays(archive, "locked.txt", "secret", "bad CRC");
	Engine engine;
	engine.dialogs.AnswerPasswords({wrong, wrong});
	Open(engine, archive);
	ExtractAll(engine, work / "out");
	EXPECT_EQ(engine.dialogs.PasswordQuestions().size(), 2u);
	Strings files = FilesIn(work / "out");
	ASSERT_EQ(files.size(), 2u);
	EXPECT_EQ(files[1], Content("plain.txt"));
	EXPECT_EQ(files[0].rfind("locked.txt=", 0), 0u);
	EXPECT_NE(files[0], Content("locked.txt"));
	Strings alerts = AlertTexts(engine.dialogs);
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0].rfind("The extracted copy of \"locked.txt\" is damaged: it failed its "
		"check, bad CRC ", 0), 0u) << alerts[0];
	EXPECT_NE(alerts[0].find(kMayBeWrong + ". It was kept in the destination folder."),
		std::string::npos) << alerts[0];
	EXPECT_EQ(engine.handler->KeptPasswords(), 0u);
}

TEST(ZipMiArchPasswords, EachKeptPasswordIsOfferedToAnEntryOnceAndThenTheUserIsAsked)
{
	// unzip takes three answers for an entry: with three passwords kept that do not open it,
	// offering them again in every new run would never reach the user.
	ScratchFolder work;
	std::string archive = MakeEncrypted(work, "a.zip", {{"p1", {"a.txt"}}, {"p2", {"b.txt"}},
		{"p3", {"c.txt"}}, {"p4", {"d.txt"}}});
	Engine engine;
	engine.dialogs.AnswerPasswords({"p1", "p2", "p3", "p4"});
	Open(engine, archive);
	ExtractAll(engine, work / "out");
	// No verdict on a password the user never typed for the entry.
	EXPECT_EQ(engine.dialogs.PasswordQuestions(), (Strings{"read:a.zip:a.txt:",
		"read:a.zip:b.txt:", "read:a.zip:c.txt:", "read:a.zip:d.txt:"}));
	EXPECT_EQ(FilesIn(work / "out"), (Strings{Content("a.txt"), Content("b.txt"),
		Content("c.txt"), Content("d.txt")}));
	EXPECT_TRUE(AlertTexts(engine.dialogs).empty());
	EXPECT_EQ(engine.handler->KeptPasswords(), 4u);
}

TEST(ZipMiArchPasswords, CancelTriesNoPasswordAndThePlainEntriesAfterItAreExtracted)
{
	// zip refuses an empty password, but other programs write one; unzip takes an empty
	// answer as the empty password and extracts such an entry with it.
	ScratchFolder work;
	std::string archive = work / "a.zip";
	// z1.txt comes first in the archive and last by name.
	MakeStoredArchive(archive, {{"z1.txt", "plain one\n", std::nullopt},
		{"empty.txt", "under no password\n", ""}, {"l.txt", "locked\n", "secret"},
		{"p2.txt", "plain two\n", std::nullopt}});
	ASSERT_FALSE(PassesPasswordCheck(archive, "l.txt", ""));
	std::string out;
	ASSERT_EQ(RunProgram({ZipPrograms::Get().unzip, "-p", "-P", "secret", archive, "l.txt"}, "/",
		&out), 0);
	ASSERT_EQ(out, "locked\n");
	struct Case {
		const char* what;
		Strings selected;  // empty for all
	} cases[] = {
		{"all", {}},
		{"selected", {"empty.txt", "l.txt", "p2.txt"}},
		{"selected, a plain one first", {"z1.txt", "l.txt", "p2.txt"}},
		// Named one by one to unzip, the others being as many.
		{"two selected", {"l.txt", "p2.txt"}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		Engine engine;
		engine.dialogs.AnswerPasswords({""});
		Open(engine, archive);
		std::string dest = work / c.what;
		if (c.selected.empty())
			ExtractAll(engine, dest);
		else
			ExtractSelected(engine, dest, c.selected);
		bool withEmpty = c.selected.empty() || c.selected[0] == "empty.txt";
		EXPECT_EQ(engine.dialogs.PasswordQuestions(), Strings{withEmpty
			? "read:a.zip:empty.txt:" : "read:a.zip:l.txt:"});
		Strings expected = {"p2.txt=plain two\n"};
		if (c.selected.empty() || c.selected[0] == "z1.txt")
			expected.push_back("z1.txt=plain one\n");
		EXPECT_EQ(FilesIn(dest), expected);
		EXPECT_EQ(AlertTexts(engine.dialogs), Strings{"These entries were not extracted: no "
			"password was given for them." + std::string(withEmpty ? "\nempty.txt" : "")
			+ "\nl.txt"});
		// Each plain entry was written once: those before the question are not written again.
		EXPECT_EQ(engine.window->Ends().back(), "opdn " + std::to_string(kOperationExtract) + " "
			+ std::to_string(kOutcomeFailed) + " " + std::to_string(expected.size()) + " "
			+ dest);
	}
}

TEST(ZipMiArchPasswords, AnEntryOpenedWithAWrongPasswordThatPassesTheCheckIsAskedForAgain)
{
	ScratchFolder work;
	std::string archive = PlainAndLocked(work);
	std::string wrong = WrongPasswordUnzipSays(archive, "locked.txt", "secret", "bad CRC");
	struct Case {
		const char* what;
		Strings passwords;  // "PASSING" is the wrong one that passes the check; "" is Cancel
		size_t questions;
		bool opened;
	} cases[] = {
		{"then the right one", {"PASSING", "secret"}, 2, true},
		{"then Cancel", {"PASSING", ""}, 2, false},
		// unzip gives up after three; the user has not.
		{"three wrong, then the right one", {"w1", "w2", "w3", "secret"}, 4, true},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		ScratchFolder runtime;
		ScopedEnv runtimeVariable("XDG_RUNTIME_DIR", runtime.Path().c_str());
		kit::PrivateFolder folder;
		ASSERT_EQ(kit::make_use_folder("engine-test-files", "open", &folder), B_OK);
		Strings passwords = c.passwords;
		std::replace(passwords.begin(), passwords.end(), std::string("PASSING"), wrong);
		Engine engine;
		engine.dialogs.AnswerPasswords(passwords);
		Open(engine, archive);
		engine.Finish(engine.handler->GoOpenEntry("locked.txt", folder.Path(), 3));
		Strings questions = engine.dialogs.PasswordQuestions();
		ASSERT_EQ(questions.size(), c.questions);
		if (c.passwords[0] == "PASSING") {
			EXPECT_EQ(questions[1].rfind("read:a.zip:locked.txt:bad CRC ", 0), 0u)
				<< questions[1];
		}
		EXPECT_EQ(engine.window->Received(kMsgEntryReady).size(), c.opened ? 1u : 0u);
		EXPECT_EQ(engine.window->Received(kMsgEntryFailed).size(), c.opened ? 0u : 1u);
		// Never the rubbish: the right bytes, or nothing.
		EXPECT_EQ(FilesIn(folder.Path()), c.opened ? Strings{Content("locked.txt")}
			: Strings{});
		EXPECT_TRUE(engine.dialogs.Alerts().empty());
		EXPECT_EQ(engine.handler->KeptPasswords(), c.opened ? 1u : 0u);
		kit::remove_run_folder("engine-test-files");
	}
}
