// Testing an archive with unzip -t through the engine.

#include <filesystem>
#include <gtest/gtest.h>

#include "archive/ZipPrograms.h"
#include "kit/storage/PrivateFolder.h"
#include "runner/MessageCodes.h"
#include "tests/archive/RealZip.h"

namespace {

using Strings = std::vector<std::string>;

struct Result {
	int32 entries = -1;
	int32 sound = -1;
	Strings failed;  // "name: words"
	std::string archive;
};

// Lists the archive, tests it, and reads what the window was sent.
Result TestArchive(Engine& engine, const std::string& archive)
{
	engine.handler->SetFilePath(archive.c_str());
	engine.Finish(engine.handler->GoOpen());
	engine.Finish(engine.handler->GoTestArchive());
	std::vector<BMessage> sent = engine.window->Received(kMsgTestResult);
	Result result;
	EXPECT_EQ(sent.size(), 1u);
	if (sent.empty())
		return result;
	const BMessage& message = sent.back();
	result.entries = message.GetInt32("entries", -1);
	result.sound = message.GetInt32("sound", -1);
	const char* name = nullptr;
	const char* words = nullptr;
	for (int32 i = 0; message.FindString("name", i, &name) == B_OK
			&& message.FindString("words", i, &words) == B_OK; i++)
		result.failed.push_back(std::string(name) + ": " + words);
	result.archive = message.GetString("archive", "");
	return result;
}

// A deflated, a stored and a small entry in a folder.
std::string Sample(const ScratchFolder& work)
{
	WriteFile(work / "src/text.txt", std::string(4000, 't'));
	std::string noise;
	for (int i = 0; i < 3000; i++)
		noise += char((i * 7919) % 251);
	WriteFile(work / "src/noise.bin", noise);
	WriteFile(work / "src/dir/small.txt", "s");
	std::string archive = work / "sample.zip";
	MakeArchive(archive, work / "src", {"text.txt", "noise.bin", "dir/small.txt"});
	return archive;
}

}

TEST(ZipMiArchTesting, ASoundArchiveHasNoErrorsAndIsFollowedByTheProgressWindow)
{
	ScratchFolder work;
	std::string archive = Sample(work);
	std::string before = ReadFile(archive);
	Strings tree = TreeOf(work.Path());
	Engine engine;
	Result result = TestArchive(engine, archive);
	EXPECT_EQ(result.entries, 3);
	EXPECT_EQ(result.sound, 3);
	EXPECT_TRUE(result.failed.empty());
	EXPECT_EQ(result.archive, "");
	EXPECT_EQ(engine.handler->CommandsRun().back(),
		(Arguments{ZipPrograms::Get().unzip, "-t", archive}));
	Strings log = engine.app->Log();
	EXPECT_EQ(std::count(log.begin(), log.end(), "nwdl:3"), 1);
	EXPECT_EQ(std::count_if(log.begin(), log.end(),
		[](const std::string& e) { return e.rfind("inbr:", 0) == 0; }), 3);
	EXPECT_EQ(log.back(), "qtdl");
	// Nothing is written anywhere.
	EXPECT_EQ(ReadFile(archive), before);
	EXPECT_EQ(TreeOf(work.Path()), tree);
	EXPECT_TRUE(engine.dialogs.Alerts().empty());
}

TEST(ZipMiArchTesting, AFlippedByteNamesExactlyItsEntryWithUnzipsWords)
{
	struct Case {
		const char* entry;
		const char* words;  // how unzip's words begin
	};
	// noise.bin is stored (it does not deflate), text.txt deflated.
	const Case cases[] = {{"noise.bin", "bad CRC "}, {"text.txt", ""}};
	for (const Case& c : cases) {
		ScratchFolder work;
		std::string archive = Sample(work);
		FlipDataByte(archive, c.entry, 10);
		std::string before = ReadFile(archive);
		Engine engine;
		Result result = TestArchive(engine, archive);
		EXPECT_EQ(result.entries, 3) << c.entry;
		EXPECT_EQ(result.sound, 2) << c.entry;
		ASSERT_EQ(result.failed.size(), 1u) << c.entry;
		EXPECT_EQ(result.failed[0].rfind(std::string(c.entry) + ": " + c.words, 0), 0u)
			<< result.failed[0];
		EXPECT_GT(result.failed[0].size(), std::string(c.entry).size() + 2) << c.entry;
		EXPECT_EQ(ReadFile(archive), before);
	}
}

TEST(ZipMiArchTesting, ATruncatedArchiveIsToldInUnzipsWords)
{
	ScratchFolder work;
	std::string archive = Sample(work);
	std::string whole = ReadFile(archive);
	Engine engine;
	engine.handler->SetFilePath(archive.c_str());
	engine.Finish(engine.handler->GoOpen());
	// Cut short after it was listed, as a download that stopped.
	WriteFile(archive, whole.substr(0, whole.size() / 2));
	engine.Finish(engine.handler->GoTestArchive());
	std::vector<BMessage> sent = engine.window->Received(kMsgTestResult);
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_EQ(sent[0].GetInt32("entries", -1), 0);
	EXPECT_EQ(std::string(sent[0].GetString("archive", "")).rfind(
		"End-of-central-directory signature not found.", 0), 0u) << sent[0].GetString("archive", "");
	EXPECT_EQ(ReadFile(archive), whole.substr(0, whole.size() / 2));
}

TEST(ZipMiArchTesting, AnEncryptedEntryIsTestedWithThePasswordAskedWhichIsKept)
{
	struct Case {
		const char* what;
		Strings passwords;  // "" is Cancel
		Strings questions;  // "entry:verdict"
		int32 sound;
		Strings failed;     // how each begins
	} cases[] = {
		{"the right one", {"secret"}, {"locked.txt:"}, 2, {}},
		// unzip's hint tells what the words mean; such a password is not kept.
		{"a wrong one that passes the check", {"PASSING"}, {"locked.txt:"}, 1,
			{"locked.txt: bad CRC "}},
		{"wrong, then right", {"wrong", "secret"}, {"locked.txt:",
			"locked.txt:password incorrect"}, 2, {}},
		{"Cancel", {""}, {"locked.txt:"}, 1, {"locked.txt: not tested: no password was given"}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		ScratchFolder work;
		WriteFile(work / "src/plain.txt", "plain\n");
		WriteFile(work / "src/locked.txt", "locked\n");
		std::string archive = work / "a.zip";
		// Made again until neither the wrong password of the table nor the empty one passes
		// the one-byte check, as one in 256 does.
		for (int attempt = 0; attempt < 50; attempt++) {
			std::filesystem::remove(archive);
			MakeArchive(archive, work / "src", {"plain.txt"});
			ASSERT_EQ(RunProgram({ZipPrograms::Get().zip, "-q", "-P", "secret", archive,
				"locked.txt"}, work / "src"), 0);
			if (!PassesPasswordCheck(archive, "locked.txt", "wrong")
					&& !PassesPasswordCheck(archive, "locked.txt", ""))
				break;
		}
		ASSERT_FALSE(PassesPasswordCheck(archive, "locked.txt", "wrong"));
		ASSERT_FALSE(PassesPasswordCheck(archive, "locked.txt", ""));
		std::string before = ReadFile(archive);
		Strings tree = TreeOf(work.Path());
		Strings passwords = c.passwords;
		if (passwords[0] == "PASSING")
			passwords[0] = WrongPasswordThatPasses(archive, "locked.txt", "secret");
		Engine engine;
		engine.dialogs.AnswerPasswords(passwords);
		Result result = TestArchive(engine, archive);
		Strings questions;
		for (const std::string& asked : engine.dialogs.PasswordQuestions())
			questions.push_back(asked.substr(std::string("read:a.zip:").size()));
		EXPECT_EQ(questions, c.questions);
		EXPECT_EQ(result.entries, 2);
		EXPECT_EQ(result.sound, c.sound);
		ASSERT_EQ(result.failed.size(), c.failed.size());
		for (size_t i = 0; i < c.failed.size(); i++)
			EXPECT_EQ(result.failed[i].rfind(c.failed[i], 0), 0u) << result.failed[i];
		EXPECT_EQ(ReadFile(archive), before);
		EXPECT_EQ(TreeOf(work.Path()), tree);
		EXPECT_TRUE(engine.dialogs.Alerts().empty());
		// The password that opened it is offered to the extraction after, without asking.
		EXPECT_EQ(engine.handler->KeptPasswords(), c.sound == 2 ? 1u : 0u);
		if (c.sound == 2) {
			MakeDir(work / "out");
			engine.handler->SetDirectorio((work / "out").c_str());
			engine.Finish(engine.handler->GoExtractTo());
			EXPECT_EQ(engine.dialogs.PasswordQuestions().size(), c.questions.size());
			EXPECT_EQ(ReadFile(work / "out/locked.txt"), "locked\n");
		}
	}
}

namespace {

// plain.txt, locked.txt encrypted with "hunter2", and after.txt, in this order.
std::string EncryptedSample(const ScratchFolder& work)
{
	WriteFile(work / "src/plain.txt", "plain");
	WriteFile(work / "src/locked.txt", "locked bytes");
	WriteFile(work / "src/after.txt", "after");
	std::string archive = work / "enc.zip";
	EXPECT_EQ(RunProgram({"zip", "-q", archive, "plain.txt"}, work / "src"), 0);
	EXPECT_EQ(RunProgram({"zip", "-q", "-P", "hunter2", archive, "locked.txt"}, work / "src"), 0);
	EXPECT_EQ(RunProgram({"zip", "-q", archive, "after.txt"}, work / "src"), 0);
	return archive;
}

}

TEST(ZipMiArchTesting, EncryptedEntriesAreTestedWithThePasswordAskedOrNamedWhenNoneIsGiven)
{
	ScratchFolder work;
	std::string archive = EncryptedSample(work);
	{
		Engine engine;
		engine.dialogs.AnswerPasswords({"hunter2"});
		Result result = TestArchive(engine, archive);
		EXPECT_EQ(result.entries, 3);
		EXPECT_EQ(result.sound, 3);
		EXPECT_TRUE(result.failed.empty()) << result.failed.front();
		EXPECT_EQ(engine.dialogs.PasswordQuestions().size(), 1u);
		for (const Arguments& command : engine.handler->CommandsRun())
			for (const std::string& argument : command)
				EXPECT_EQ(argument.find("hunter2"), std::string::npos);
	}
	// The question cancelled: the entry is named as not tested, and the entry after it is
	// tested all the same.
	Engine engine;
	engine.dialogs.AnswerPasswords({""});
	Result result = TestArchive(engine, archive);
	EXPECT_EQ(result.entries, 3);
	EXPECT_EQ(result.sound, 2);
	EXPECT_EQ(result.failed, Strings{"locked.txt: not tested: no password was given"});
}

TEST(ZipMiArchEntries, AnEncryptedEntryOpensWithThePasswordAsked)
{
	ScratchFolder work;
	std::string archive = EncryptedSample(work);
	ScratchFolder runtime;
	ScopedEnv runtimeVariable("XDG_RUNTIME_DIR", runtime.Path().c_str());
	kit::PrivateFolder folder;
	ASSERT_EQ(kit::make_use_folder("engine-test-files", "open", &folder), B_OK);
	Engine engine;
	engine.dialogs.AnswerPasswords({"hunter2"});
	engine.handler->SetFilePath(archive.c_str());
	engine.Finish(engine.handler->GoOpen());
	engine.Finish(engine.handler->GoOpenEntry("locked.txt", folder.Path(), 7));
	std::vector<BMessage> ready = engine.window->Received(kMsgEntryReady);
	ASSERT_EQ(ready.size(), 1u);
	EXPECT_EQ(ready[0].GetInt32(kCookieField, 0), 7);
	EXPECT_EQ(std::string(ready[0].GetString(kPathField, "")), folder.Path() + "/locked.txt");
	EXPECT_EQ(ReadFile(folder.Path() + "/locked.txt"), "locked bytes");
	kit::remove_run_folder("engine-test-files");
}

TEST(ZipMiArchEntries, AnEncryptedEntryWhosePasswordIsCancelledOpensNothingAndTellsNothing)
{
	ScratchFolder work;
	std::string archive = EncryptedSample(work);
	ScratchFolder runtime;
	ScopedEnv runtimeVariable("XDG_RUNTIME_DIR", runtime.Path().c_str());
	kit::PrivateFolder folder;
	ASSERT_EQ(kit::make_use_folder("engine-test-files", "open", &folder), B_OK);
	Engine engine;
	engine.dialogs.AnswerPasswords({""});
	engine.handler->SetFilePath(archive.c_str());
	engine.Finish(engine.handler->GoOpen());
	engine.Finish(engine.handler->GoOpenEntry("locked.txt", folder.Path(), 8));
	EXPECT_TRUE(engine.window->Received(kMsgEntryReady).empty());
	std::vector<BMessage> failed = engine.window->Received(kMsgEntryFailed);
	ASSERT_EQ(failed.size(), 1u);
	EXPECT_STREQ(failed[0].GetString(kTextField, "?"), "");
	EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/locked.txt"));
	EXPECT_TRUE(engine.dialogs.Alerts().empty());
	kit::remove_run_folder("engine-test-files");
}
