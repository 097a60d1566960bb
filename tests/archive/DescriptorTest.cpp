// A long session in one process: every operation still starts its child, and nothing of the
// ended operations stays open, even under a low limit of open files.

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "tests/archive/RealZip.h"

namespace {

// Lowers the soft limit of open files for the scope.
class FileLimit {
public:
	explicit FileLimit(rlim_t limit)
	{
		getrlimit(RLIMIT_NOFILE, &fSaved);
		rlimit lowered = fSaved;
		lowered.rlim_cur = std::min(limit, fSaved.rlim_max);
		fSet = setrlimit(RLIMIT_NOFILE, &lowered) == 0;
	}
	~FileLimit() { setrlimit(RLIMIT_NOFILE, &fSaved); }
	bool IsSet() const { return fSet; }

private:
	rlimit fSaved;
	bool fSet = false;
};

}

TEST(ZipMiArchSession, TwoThousandListingsAndExtractionsLeaveNoDescriptorBehind)
{
	ScratchFolder work;
	WriteFile(work / "src/a.txt", "a");
	WriteFile(work / "src/b.txt", std::string(3000, 'b'));
	std::string archive = work / "a.zip";
	MakeArchive(archive, work / "src", {"a.txt", "b.txt"});
	std::filesystem::create_directory(work / "out");

	FileLimit limit(256);
	ASSERT_TRUE(limit.IsSet());
	Engine engine;
	engine.handler->SetFilePath(archive.c_str());
	engine.handler->SetDirectorio((work / "out").c_str());
	// The first operation of a process sets up what lasts (the programs found, helper threads).
	engine.Finish(engine.handler->GoOpen());
	int before = CountOpenDescriptors();
	constexpr int kRounds = 1000;
	for (int i = 0; i < kRounds; i++) {
		engine.Finish(engine.handler->GoOpen());
		engine.Finish(engine.handler->GoExtractTo());
		if (HasFailure())
			break;
	}
	EXPECT_EQ(CountOpenDescriptors(), before);
	// Each listing gave its two rows; no run failed to start or warned.
	EXPECT_EQ(engine.window->Rows().size(), 2u * (kRounds + 1));
	EXPECT_TRUE(engine.dialogs.Alerts().empty());
	EXPECT_EQ(engine.handler->CommandsRun().size(), 2u * kRounds + 1);
	EXPECT_EQ(ReadFile(work / "out/b.txt"), std::string(3000, 'b'));
}
