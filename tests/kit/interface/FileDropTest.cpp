/*
 * Drops files on a window through the headless server's extensions and checks the message that
 * arrives. Dropped paths become a single B_SIMPLE_DATA message, which the window handles on its
 * own thread and stores under a mutex; the test waits for idle and then reads a copy. The last
 * test calls the function that builds the message directly, without a window.
 */
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kit/app/AppDefs.h"
#include "kit/interface/View.h"
#include "kit/interface/Window.h"
#include "kit/interface/ServerExtensions.h"
#include "kit/server/FileDrop.h"
#include "kit/server/HeadlessExtensions.h"
#include "kit/testing/Desktop.h"
#include "tests/support/TestSupport.h"

namespace {

using kit::HeadlessExtensions;
using kit::testing::Desktop;

class DropWindow : public BWindow {
public:
	DropWindow() : BWindow(BRect(50, 50, 300, 200), "Drops", B_TITLED_WINDOW, 0) {}
	void MessageReceived(BMessage* message) override
	{
		if (message->what == B_SIMPLE_DATA) {
			std::lock_guard lock(mutex);
			drops.push_back(*message);
			// Kept next to the message so that a test can check which thread delivered it.
			threads.push_back(find_thread(nullptr));
			return;
		}
		BWindow::MessageReceived(message);
	}
	std::mutex mutex;
	std::vector<BMessage> drops;
	std::vector<thread_id> threads;
};

class FileDropTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		dir = scratch.Path();
		// Two real files, since paths that do not exist are skipped. One name has a space, which
		// must come through unchanged.
		for (const char* name : {"a.zip", "b c.zip"})
			std::ofstream(dir + "/" + name) << "x";
		window = new DropWindow;
		window->AddChild(new BView(window->Bounds(), "inside", B_FOLLOW_ALL, B_WILL_DRAW));
		window->Show();
		ASSERT_NE(desktop.WaitForWindow("Drops"), nullptr);
	}

	void TearDown() override
	{
		// Quit needs the window locked and also destroys it, so the pointer must not be used
		// afterwards.
		window->Lock();
		window->Quit();
	}

	std::vector<BMessage> Drops()
	{
		std::lock_guard lock(window->mutex);
		return window->drops;
	}

	Desktop desktop;
	ScratchFolder scratch;
	std::string dir;
	DropWindow* window = nullptr;
};

}

TEST_F(FileDropTest, TwoFilesBecomeOneMessageWithTwoRefsOnTheWindowThread)
{
	ASSERT_TRUE(HeadlessExtensions::Get().DropFiles(window->Token(),
		{dir + "/a.zip", dir + "/b c.zip"}, BPoint(30, 40)));
	ASSERT_TRUE(desktop.WaitIdle());
	std::vector<BMessage> drops = Drops();
	ASSERT_EQ(drops.size(), 1u);
	entry_ref first, second, none;
	ASSERT_EQ(drops[0].FindRef("refs", 0, &first), B_OK);
	ASSERT_EQ(drops[0].FindRef("refs", 1, &second), B_OK);
	EXPECT_NE(drops[0].FindRef("refs", 2, &none), B_OK);
	EXPECT_EQ(first.Path(), dir + "/a.zip");
	EXPECT_EQ(second.Path(), dir + "/b c.zip");
	BPoint where;
	ASSERT_EQ(drops[0].FindPoint("_drop_point_", &where), B_OK);
	// The point was given relative to the window, whose corner is at (50, 50), so (30, 40) arrives
	// as (80, 90) on the screen.
	EXPECT_EQ(where, BPoint(80, 90));
	std::lock_guard lock(window->mutex);
	EXPECT_EQ(window->threads[0], window->Thread());
}

TEST_F(FileDropTest, UnusablePathsAreSkippedAndAllUnusablePostsNothing)
{
	// Only one of the four paths is usable: the others are relative, missing or empty. It becomes
	// ref 0, with no gap left for those skipped before it.
	ASSERT_TRUE(HeadlessExtensions::Get().DropFiles(window->Token(),
		{"relative.zip", dir + "/missing.zip", dir + "/a.zip", ""}, BPoint(1, 1)));
	EXPECT_FALSE(HeadlessExtensions::Get().DropFiles(window->Token(),
		{"relative.zip", dir + "/missing.zip"}, BPoint(1, 1)));
	ASSERT_TRUE(desktop.WaitIdle());
	std::vector<BMessage> drops = Drops();
	ASSERT_EQ(drops.size(), 1u);
	entry_ref ref;
	ASSERT_EQ(drops[0].FindRef("refs", 0, &ref), B_OK);
	EXPECT_EQ(ref.name, "a.zip");
	EXPECT_NE(drops[0].FindRef("refs", 1, &ref), B_OK);
}

TEST(FileDrop, TakesAtMostTheLimitOfFiles)
{
	// The root folder always exists, so every entry is usable and only the limit can shorten the
	// list. Repeated paths are each counted.
	std::vector<std::string> paths(size_t(kit::kMaxDroppedFiles) + 5, "/");
	BMessage drop;
	ASSERT_TRUE(kit::make_file_drop(paths, BPoint(), BPoint(), &drop));
	int32 count = 0;
	type_code type;
	ASSERT_EQ(drop.GetInfo("refs", &type, &count), B_OK);
	EXPECT_EQ(count, kit::kMaxDroppedFiles);
}
