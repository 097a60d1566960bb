// Ending an operation before its end, as a window that quits or drops its archive does,
// against the real zip and unzip.

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

#include "kit/kernel/OS.h"
#include "runner/MessageCodes.h"
#include "tests/archive/RealZip.h"

namespace {

using Strings = std::vector<std::string>;

// Matches by shape alone: eight characters starting with "zi". A planted name such as "ziPLANT1"
// (2 + 6 characters) matches too, so a caller waiting for zip's own file must exclude it by name.
bool IsZipTemporary(const std::string& name)
{
	return name.size() == 8 && name.compare(0, 2, "zi") == 0;
}

// Incompressible bytes, so that zip takes its time over them.
std::string Noise(size_t size)
{
	std::string bytes(size, '\0');
	// The shifts and xors below would keep a zero state at zero for good, so the seed must not be
	// zero. Being fixed, it gives the same bytes on each run.
	uint64 state = 0x9e3779b97f4a7c15ull;
	for (char& byte : bytes) {
		state ^= state << 13;
		state ^= state >> 7;
		state ^= state << 17;
		byte = char(state >> 24);
	}
	return bytes;
}

Strings LivingThreads()
{
	Strings names;
	int32 cookie = 0;
	thread_info info;
	while (get_next_thread_info(&cookie, &info) == B_OK)
		names.push_back(info.name);
	return names;
}

// Whether any thread of an operation or of a runner still lives.
bool OperationThreadsRemain()
{
	for (const std::string& name : LivingThreads())
		for (const char* operation : {"Opening file Thread", "Adding file Thread",
				"UnArching file Thread", "Extracting file Thread", "Deleting file Thread",
				"HiloHandler", "Outlector", "Errlector"})
			if (name == operation)
				return true;
	return false;
}

// Clearing the pointer matters because Engine's destructor passes it to Retire again; without that
// the same handler would be retired twice. The wait comes before the callers' checks for leftover
// children and threads, which would otherwise race with the retiring.
void RetireAndWait(Engine& engine)
{
	MiArch::Retire(engine.handler);
	engine.handler = nullptr;
	MiArch::WaitForRetired();
}

// The ended operation left its progress open; the application closes it when it quits.
void CloseProgress(Engine& engine)
{
	// The message is only posted, so the wait for idle loopers is what lets the progress window be
	// gone before the engine is torn down.
	engine.app->PostMessage(kMsgCloseProgress);
	EXPECT_EQ(kit::wait_for_loopers_idle(60'000'000), B_OK);
}

}

TEST(ZipMiArchEnding, AKilledAddLeavesTheOldArchiveAndNoTemporaryFile)
{
	ScratchFolder work;
	WriteFile(work / "src/a.txt", "a");
	std::string archive = work / "old.zip";
	MakeArchive(archive, work / "src", {"a.txt"});
	std::string before = ReadFile(archive);
	// A planted file of the temporary's shape is not zip's own and stays.
	std::string planted = work.File("ziPLANT1", "mine");
	// 64 << 20 is 67,108,864 bytes of noise, enough work to keep zip busy while the test ends the
	// operation.
	std::string big = work.File("big/noise.bin", Noise(64 << 20));
	Engine engine;
	engine.handler->SetFilePath(archive.c_str());
	engine.Finish(engine.handler->GoOpen());
	BString name(big.c_str());
	engine.handler->AddItemLista(&name);
	engine.handler->GoAddFile();
	ASSERT_TRUE(WaitForEntry(work.Path(), [&](const std::string& entry) {
		return IsZipTemporary(entry) && entry != "ziPLANT1";
	}, 60)) << "zip made no temporary file";

	engine.handler->EndOperation();
	RetireAndWait(engine);
	EXPECT_EQ(ReadFile(archive), before);
	// The iteration does not descend and has no fixed order, hence the sort. A temporary file left
	// by zip would appear as a fifth name.
	Strings left;
	for (const auto& entry : std::filesystem::directory_iterator(work.Path()))
		left.push_back(entry.path().filename().string());
	std::sort(left.begin(), left.end());
	EXPECT_EQ(left, (Strings{"big", "old.zip", "src", "ziPLANT1"}));
	EXPECT_EQ(ReadFile(planted), "mine");
	EXPECT_TRUE(ChildProcesses().empty());
	EXPECT_FALSE(OperationThreadsRemain());
	EXPECT_EQ(EntriesOf(archive), Strings{"a.txt"});
	CloseProgress(engine);
}

TEST(ZipMiArchEnding, AnEndedExtractionLeavesNoChildAndNoThreadAndShowsNothingMore)
{
	ScratchFolder work;
	Strings names;
	for (int i = 0; i < 3000; i++)
		names.push_back("f" + std::to_string(i));
	for (const std::string& name : names)
		WriteFile(work / ("src/" + name), std::string(2000, 'x'));
	std::string archive = work / "many.zip";
	MakeArchive(archive, work / "src", names);
	ScratchFolder out;
	Engine engine;
	engine.handler->SetFilePath(archive.c_str());
	engine.Finish(engine.handler->GoOpen());
	engine.handler->SetDirectorio(out.Path().c_str());
	engine.handler->GoExtractTo();
	// The first entry to appear shows that extraction has begun, so the ending below hits a
	// running operation.
	ASSERT_TRUE(WaitForEntry(out.Path(), [](const std::string&) { return true; }, 60));

	engine.handler->EndOperation();
	RetireAndWait(engine);
	EXPECT_TRUE(ChildProcesses().empty());
	EXPECT_FALSE(OperationThreadsRemain());
	EXPECT_EQ(kit::wait_for_loopers_idle(60'000'000), B_OK);
	// Ended, not finished: the extraction never closed its progress.
	Strings log = engine.app->Log();
	// Opening the archive logged a "qtdl" of its own, so the count starts at the extraction's
	// "nwdl:3000" and not at the start of the log.
	auto started = std::find(log.begin(), log.end(), "nwdl:3000");
	ASSERT_NE(started, log.end());
	EXPECT_EQ(std::count(started, log.end(), "qtdl"), 0);
	CloseProgress(engine);
}

TEST(ZipMiArchEnding, AnEndedStagedExtractionLeavesNoStagingFolder)
{
	// Ended while unzip writes into the staging folder, which it may go on doing for a moment.
	ScratchFolder work;
	Strings names, chosen;
	for (int i = 0; i < 3000; i++) {
		names.push_back("d/f" + std::to_string(i));
		// Half the entries, 1500 of 3000, spread evenly through the archive.
		if (i % 2 == 0)
			chosen.push_back(names.back());
	}
	for (const std::string& name : names)
		WriteFile(work / ("src/" + name), std::string(2000, 'x'));
	std::string archive = work / "many.zip";
	MakeArchive(archive, work / "src", names);
	for (int round = 0; round < 5; round++) {
		ScratchFolder out;
		Engine engine;
		Open(engine, archive);
		engine.handler->SetDirectorio(out.Path().c_str());
		engine.handler->SetExtractionWay(ZipMiArch::kStagedWay);
		Pend(engine, chosen);
		engine.handler->GoUnarchFile();
		std::string staging;
		ASSERT_TRUE(WaitForEntry(out.Path(), [&staging](const std::string& name) {
			staging = name;
			return name.rfind(".VeskZip-extracting-", 0) == 0; }, 60));
		// Waiting first for something in the staging folder and then for something in its "d"
		// makes sure that files are being written there when the operation ends.
		ASSERT_TRUE(WaitForEntry(out / staging, [](const std::string&) { return true; }, 60));
		ASSERT_TRUE(WaitForEntry(out / (staging + "/d"), [](const std::string&) { return true; },
			60));
		engine.handler->EndOperation();
		RetireAndWait(engine);
		EXPECT_TRUE(ChildProcesses().empty());
		// An empty tree means that the staging folder went away with its content and that nothing
		// was left in the destination.
		EXPECT_EQ(TreeOf(out.Path()), Strings{}) << "round " << round;
		CloseProgress(engine);
	}
}
