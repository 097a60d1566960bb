// What the engine tells the window when a listing or an operation has ended, against the
// real zip and unzip: the listing's totals, and each operation's result and count.

#include <gtest/gtest.h>

#include "archive/ZipMiArch.h"
#include "runner/MessageCodes.h"
#include "tests/archive/RealZip.h"

namespace {

using Strings = std::vector<std::string>;

std::string Op(int32 operation, int32 outcome, int64 entries, const std::string& folder = "")
{
	return "opdn " + std::to_string(operation) + " " + std::to_string(outcome) + " "
		+ std::to_string(entries) + (folder.empty() ? "" : " " + folder);
}

}

TEST(ZipMiArchOutcome, TellsTheListingsTotalsAndEachOperationsResult)
{
	ScratchFolder work;
	WriteFile(work / "src/dir/a.txt", "a");
	WriteFile(work / "src/dir/big.txt", std::string(5000, 'x'));
	WriteFile(work / "src/b.txt", "bb");
	WriteFile(work / "new/c.txt", "ccc");
	std::string archive = work / "a.zip";
	MakeArchive(archive, work / "src", {"dir/", "dir/a.txt", "dir/big.txt", "b.txt"}, true);
	// zipinfo's totals, as a reader apart from the listing the engine parses.
	std::string totals;
	ASSERT_EQ(RunProgram({"unzip", "-Z", "-t", archive}, work.Path(), &totals), 0);
	int64 files = 0, bytes = 0, packed = 0;
	ASSERT_EQ(sscanf(totals.c_str(), "%lld files, %lld bytes uncompressed, %lld bytes compressed",
		reinterpret_cast<long long*>(&files), reinterpret_cast<long long*>(&bytes),
		reinterpret_cast<long long*>(&packed)), 3) << totals;

	Engine engine;
	engine.handler->SetFilePath(archive.c_str());
	ASSERT_TRUE(engine.Finish(engine.handler->GoOpen()));
	Strings ends = engine.window->Ends();
	ASSERT_EQ(ends.size(), 1u);
	int64 shown[5] = {};
	ASSERT_EQ(sscanf(ends[0].c_str(), "lsdn %lld %lld %lld %lld %lld",
		reinterpret_cast<long long*>(&shown[0]), reinterpret_cast<long long*>(&shown[1]),
		reinterpret_cast<long long*>(&shown[2]), reinterpret_cast<long long*>(&shown[3]),
		reinterpret_cast<long long*>(&shown[4])), 5) << ends[0];
	EXPECT_EQ(shown[0], files);
	EXPECT_EQ(shown[1], bytes);
	EXPECT_EQ(shown[2], packed);
	EXPECT_EQ(shown[3], 5000);
	EXPECT_GT(shown[4], 0);
	EXPECT_LT(shown[4], 5000);

	// Every file written is counted; folders are not.
	ScratchFolder out;
	engine.handler->SetDirectorio(out.Path().c_str());
	ASSERT_TRUE(engine.Finish(engine.handler->GoExtractTo()));
	EXPECT_EQ(engine.window->Ends().back(), Op(kOperationExtract, kOutcomeDone, 3, out.Path()));

	// Cancel of a question stops the extraction before unzip runs.
	Pend(engine, {"b.txt", "dir/a.txt"});
	engine.dialogs.Answer({kAnswerCancel});
	ASSERT_TRUE(engine.Finish(engine.handler->GoUnarchFile()));
	EXPECT_EQ(engine.window->Ends().back(), Op(kOperationExtract, kOutcomeStopped, 0, out.Path()));

	// An add tells the new listing first, then itself.
	Pend(engine, {work / "new/c.txt"});
	ASSERT_TRUE(engine.Finish(engine.handler->GoAddFile()));
	ends = engine.window->Ends();
	ASSERT_GE(ends.size(), 2u);
	EXPECT_EQ(ends[ends.size() - 2].rfind("lsdn 5 ", 0), 0u) << ends[ends.size() - 2];
	EXPECT_EQ(ends.back(), Op(kOperationAdd, kOutcomeDone, 1));

	// A delete counts what the archive lost.
	Pend(engine, {"b.txt", "dir/a.txt"});
	ASSERT_TRUE(engine.Finish(engine.handler->GoDeleteFile()));
	ends = engine.window->Ends();
	EXPECT_EQ(ends[ends.size() - 2].rfind("lsdn 3 ", 0), 0u) << ends[ends.size() - 2];
	EXPECT_EQ(ends.back(), Op(kOperationDelete, kOutcomeDone, 2));
	EXPECT_TRUE(engine.dialogs.Alerts().empty());
}

TEST(ZipMiArchOutcome, AnExtractionThatFailedSaysSoAfterItsAlert)
{
	ScratchFolder work;
	WriteFile(work / "src/s.txt", "secret");
	WriteFile(work / "src/o.txt", "open");
	std::string archive = work / "e.zip";
	ASSERT_EQ(RunProgram({"zip", "-q", "-P", "pw", archive, "s.txt"}, work / "src"), 0);
	ASSERT_EQ(RunProgram({"zip", "-q", archive, "o.txt"}, work / "src"), 0);
	Engine engine;
	engine.handler->SetFilePath(archive.c_str());
	ASSERT_TRUE(engine.Finish(engine.handler->GoOpen()));
	ScratchFolder out;
	engine.handler->SetDirectorio(out.Path().c_str());
	engine.dialogs.AnswerPasswords({""});
	ASSERT_TRUE(engine.Finish(engine.handler->GoExtractTo()));
	ASSERT_EQ(engine.dialogs.Alerts().size(), 1u);
	Strings ends = engine.window->Ends();
	// The open file was written, the encrypted one could not be.
	EXPECT_EQ(ends.back(), Op(kOperationExtract, kOutcomeFailed, 1, out.Path()));

	// The next operation starts with a clean slate.
	Pend(engine, {"o.txt"});
	ScratchFolder again;
	engine.handler->SetDirectorio(again.Path().c_str());
	ASSERT_TRUE(engine.Finish(engine.handler->GoUnarchFile()));
	EXPECT_EQ(engine.window->Ends().back(), Op(kOperationExtract, kOutcomeDone, 1, again.Path()));
}
