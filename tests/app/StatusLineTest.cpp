// The status line through the whole program: what a listing holds, then the result of each
// operation for a while, against the real zip and unzip.

#include <gtest/gtest.h>

#include "app/StatusLine.h"
#include "app/StatusTexts.h"
#include "app/ZipWindow.h"
#include "kit/server/HeadlessExtensions.h"
#include "kit/support/QuantityText.h"
#include "list/MiCLV.h"
#include "runner/MessageCodes.h"
#include "tests/app/AppTestSupport.h"

namespace {

using Strings = std::vector<std::string>;

// The three entries hold 1 + 3000 + 1 = 3002 bytes, which the status line rounds to 2.9 KiB. Every
// test here begins with this archive already listed.
class StatusLineShown : public AppTest {
protected:
	void SetUp() override
	{
		AppTest::SetUp();
		archive = MakeZip("three.zip", {{"a.txt", "a"}, {"b.txt", std::string(3000, 'b')},
			{"c.txt", "c"}});
		out = Home().Folder("out");
		Start({archive});
		ASSERT_EQ(Rows(), (Strings{"a.txt", "b.txt", "c.txt"}));
	}

	// Takes microseconds. The window's own thread uses the status line too, so the change is made
	// under the window's lock. Call it before the operation whose result it is to time.
	void ResultTime(bigtime_t time)
	{
		Window()->Lock();
		Window()->Status()->SetResultTime(time);
		Window()->Unlock();
	}

	// Waits until the detail says text; false at the time-out.
	bool WaitForDetail(const std::string& text, bigtime_t timeout = 10'000'000)
	{
		// The text is compared before the clock, so a detail that is already right succeeds at
		// once, even with a time-out of 0.
		bigtime_t until = system_time() + timeout;
		while (Detail() != text) {
			if (system_time() > until)
				return false;
			snooze(20000);
		}
		return true;
	}

	std::string archive;
	std::string out;
};

// Asks unzip itself for the packed total, so that the expected text does not depend on the
// program's own count. The pattern needs the plural "files": for a single entry the scan would
// stop after the first number and packed would stay 0.
std::string PackedSize(const std::string& archive)
{
	std::string totals;
	RunProgram({"unzip", "-Z", "-t", archive}, "/", &totals);
	long long files = 0, bytes = 0, packed = 0;
	sscanf(totals.c_str(), "%lld files, %lld bytes uncompressed, %lld bytes compressed", &files,
		&bytes, &packed);
	return kit::size_text(packed);
}

}

TEST_F(StatusLineShown, SaysWhatTheListingHoldsBesideThePath)
{
	EXPECT_EQ(Status(), "File: " + archive);
	EXPECT_EQ(Detail(), "3 entries, 2.9 KiB (" + PackedSize(archive) + " packed)");
	// The path ends before the detail starts, both inside the window.
	BView* path = desktop.FindView(Window(), "Text Bar");
	BView* detail = desktop.FindView(Window(), "Status Detail");
	BRect pathFrame = desktop.Inspect(path).windowFrame;
	BRect detailFrame = desktop.Inspect(detail).windowFrame;
	EXPECT_LT(pathFrame.right, detailFrame.left);
	EXPECT_LE(detailFrame.right, Window()->Bounds().right);
	// As the window grows the detail keeps to its right edge.
	desktop.ResizeWindow(Window(), 600, 500);
	// The new layout is made after the resize, so the frame has to be read again once the window
	// is idle.
	desktop.WaitIdle();
	detailFrame = desktop.Inspect(detail).windowFrame;
	EXPECT_LE(detailFrame.right, 600);
	// Within 20 pixels of the edge at 600: a detail that stayed at its old place would pass the
	// check before this one but not this.
	EXPECT_GE(detailFrame.right, 580);

	Pick({"File", "Close"});
	EXPECT_EQ(Status(), "Empty");
	EXPECT_EQ(Detail(), "");
}

TEST_F(StatusLineShown, ShowsAnOperationsResultForAWhileThenTheSummaryAgain)
{
	// Taken before the extraction replaces it, as the text that has to come back.
	std::string summary = Detail();
	// 0.3 seconds, so that the wait for the summary's return is short.
	ResultTime(300000);
	Pick({"Edit", "Extract..."});
	ChooseInPanel("Choose a destination folder", {"out"});
	ASSERT_TRUE(WaitForOperation());
	EXPECT_EQ(Detail(), "Extracted 3 entries to ~/out");
	EXPECT_TRUE(WaitForDetail(summary)) << Detail();

	// A delete lists again, then says what went.
	ResultTime(60'000'000);
	SelectRows({"a.txt", "c.txt"});
	Pick({"Edit", "Delete..."}, false);
	// Button 1 is the one that goes on with the deletion.
	AnswerAlert(desktop, "alert", 1);
	ASSERT_TRUE(WaitForOperation());
	EXPECT_EQ(Rows(), Strings{"b.txt"});
	EXPECT_EQ(Detail(), "Deleted 2 entries");
	// A new archive clears what was said of the old one.
	Pick({"File", "Close"});
	// The result had a minute to stand, so its going now is the work of Close and not of the time
	// running out.
	EXPECT_EQ(Detail(), "");
}

// Has no archive open at the start, unlike StatusLineShown, so the test can watch a listing from
// its beginning.
class ListingEnd : public AppTest {};

TEST_F(ListingEnd, IsToldOutsideTheWindowOnlyOnceEveryRowIsIn)
{
	std::vector<std::pair<std::string, std::string>> files;
	for (int i = 0; i < 3000; i++)
		files.push_back({"f/" + std::to_string(i) + ".txt", "x"});
	std::string archive = MakeZip("many.zip", files);
	Start();
	BMessage drop(B_SIMPLE_DATA);
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(archive.c_str(), &ref), B_OK);
	drop.AddRef("refs", &ref);
	// Posting returns at once: the window lists on its own thread while the loop below watches.
	Window()->PostMessage(&drop);
	// Watched as a tool outside would: the first time the window says the listing has
	// ended, every row is in.
	int32 token = Window()->Token();
	bigtime_t until = system_time() + 60'000'000;
	std::string told;
	// rfind from position 0 is a test for a prefix. The packed size is left to the check after the
	// loop, which also fails if the minute passes without the summary.
	while (told.rfind("3,000 entries", 0) != 0 && system_time() < until) {
		told = kit::HeadlessExtensions::Get().StatusText(token);
		if (told.rfind("3,000 entries", 0) == 0) {
			// The rows are counted right after the text is seen. A summary told ahead of the last
			// rows would give a count below 3000.
			Window()->Lock();
			int32 rows = List()->CountItems();
			Window()->Unlock();
			EXPECT_EQ(rows, 3000);
		}
		// A fifth of a millisecond, to catch the summary soon after it appears, before late rows
		// could hide that it came early.
		snooze(200);
	}
	EXPECT_EQ(told, "3,000 entries, 2.9 KiB (" + PackedSize(archive) + " packed)");
	ASSERT_TRUE(WaitForOperation());
	EXPECT_EQ(told, Detail());
}

TEST(StatusTexts, SayCountsSizesAndPathsAsTheUserReadsThem)
{
	ScratchFolder home;
	// HOME ends in a slash here, and the paths must still shorten to "~" and "~/out".
	ScopedEnv homeVariable("HOME", (home.Path() + "/").c_str());
	EXPECT_EQ(status_texts::ListingSummary(1, 12, 10), "1 entry, 12 bytes (10 bytes packed)");
	// 3565158 / 1048576 is 3.4 and 1153433 / 1048576 is 1.1, while the 12 bytes above stay below
	// the first unit and are written out.
	EXPECT_EQ(status_texts::ListingSummary(60204, 3565158, 1153433),
		"60,204 entries, 3.4 MiB (1.1 MiB packed)");
	// The folder counts for a finished extraction alone: a stopped one says "Stopped" though it
	// has "/srv". A path that merely begins with the same letters as the home folder, as
	// home.Path() + "x/y" does, is not inside it and stays whole.
	const struct {
		int32 operation, outcome;
		int64 entries;
		std::string folder, text;
	} cases[] = {
		{kOperationExtract, kOutcomeDone, 1204, home / "out", "Extracted 1,204 entries to ~/out"},
		{kOperationExtract, kOutcomeDone, 1, home.Path(), "Extracted 1 entry to ~"},
		{kOperationExtract, kOutcomeDone, 2, home.Path() + "x/y", "Extracted 2 entries to "
			+ home.Path() + "x/y"},
		{kOperationExtract, kOutcomeDone, 2, "/srv/out", "Extracted 2 entries to /srv/out"},
		{kOperationAdd, kOutcomeDone, 3, "", "Added 3 entries"},
		{kOperationDelete, kOutcomeDone, 1, "", "Deleted 1 entry"},
		{kOperationExtract, kOutcomeStopped, 0, "/srv", "Stopped"},
		{kOperationAdd, kOutcomeFailed, 0, "", "Failed: see the alert"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(status_texts::Outcome(c.operation, c.outcome, c.entries, c.folder), c.text);
}
