// Watching a file for new content, through a looper that counts what it is told.

#include "kit/app/FileWatch.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <gtest/gtest.h>
#include <mutex>

#include "kit/app/Looper.h"
#include "kit/app/Message.h"
#include "tests/support/TestSupport.h"

namespace {

const uint32 kChanged = FourCC("chgd");

class Counter final : public BLooper {
public:
	Counter() : BLooper("watch counter") {}
	void MessageReceived(BMessage* message) override
	{
		if (message->what != kChanged)
			return;
		std::lock_guard lock(fMutex);
		fPaths.push_back(message->GetString("path", ""));
		fWatches.push_back(message->GetInt32("watch", -1));
		fChanged.notify_all();
	}
	// Waits until at least count notices came; false after the time-out.
	bool WaitFor(size_t count, int milliseconds = 5000)
	{
		std::unique_lock lock(fMutex);
		return fChanged.wait_for(lock, std::chrono::milliseconds(milliseconds),
			[&] { return fPaths.size() >= count; });
	}
	std::vector<std::string> Paths()
	{
		std::lock_guard lock(fMutex);
		return fPaths;
	}

private:
	std::mutex fMutex;
	std::condition_variable fChanged;
	std::vector<std::string> fPaths;
	std::vector<int32> fWatches;
};

}

TEST(FileWatch, TellsOfAWriteAndOfAFileMovedInItsPlaceOnlyForTheFileWatched)
{
	ScratchFolder folder;
	std::string path = folder.File("watched.txt", "old");
	auto* counter = new Counter;
	counter->Run();
	int32 watch = kit::watch_file(path.c_str(), BMessenger(counter), kChanged);
	ASSERT_GT(watch, 0);

	// Another file of the folder: nothing. Then the file itself, written in place.
	WriteFile(folder / "other.txt", "other");
	WriteFile(path, "written in place");
	ASSERT_TRUE(counter->WaitFor(1));
	// As an editor saves: a new file renamed over the old one.
	WriteFile(folder / ".watched.txt.swp", "saved by rename");
	size_t before = counter->Paths().size();
	ASSERT_EQ(rename((folder / ".watched.txt.swp").c_str(), path.c_str()), 0);
	ASSERT_TRUE(counter->WaitFor(before + 1));
	for (const std::string& told : counter->Paths())
		EXPECT_EQ(told, path);

	// Stopped: nothing more, as the time-out shows.
	kit::stop_watching(watch);
	size_t stopped = counter->Paths().size();
	WriteFile(path, "after the end");
	EXPECT_FALSE(counter->WaitFor(stopped + 1, 300));
	EXPECT_LT(kit::watch_file("relative.txt", BMessenger(counter), kChanged), 0);
	EXPECT_LT(kit::watch_file((folder / "missing/x").c_str(), BMessenger(counter), kChanged), 0);
	counter->Lock();
	counter->Quit();
}
