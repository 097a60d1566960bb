// Rows from the engine's own "inls" messages for an archive made by the real zip.

#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "archive/ArchiveDialogs.h"
#include "archive/ZipMiArch.h"
#include "kit/app/Looper.h"
#include "kit/app/Messenger.h"
#include "kit/columnlist/CLVColumnLayout.h"
#include "kit/testing/Desktop.h"
#include "list/MiCLV.h"
#include "list/MiCol.h"
#include "list/MiItem.h"
#include "tests/list/ListWindow.h"
#include "tests/support/TestSupport.h"

namespace {

using kit::testing::Desktop;

// Answers each question with cancel and keeps the text of alerts, so the listing never waits for a
// user and the test can check afterwards that nothing was reported.
class SilentDialogs final : public ArchiveDialogs {
public:
	int32 Ask(const std::string&) override { return kAnswerCancel; }
	void Alert(AlertKind, const std::string& text) override { alerts.push_back(text); }
	std::vector<std::string> alerts;
};

// Runs a program in a folder, without a shell; its exit status.
int RunProgram(const std::vector<std::string>& argv, const std::string& folder)
{
	// The child leaves through _exit, so it neither flushes stdio buffers copied from the test nor
	// runs the test's exit handlers. 126 means the folder could not be entered, 127 that the
	// program could not be started.
	pid_t child = fork();
	if (child == 0) {
		if (chdir(folder.c_str()) != 0)
			_exit(126);
		// The pointers borrow the strings in argv, which outlive the exec call; execvp needs the
		// list to end with a null pointer.
		std::vector<char*> args;
		for (const std::string& arg : argv)
			args.push_back(const_cast<char*>(arg.c_str()));
		args.push_back(nullptr);
		execvp(args[0], args.data());
		_exit(127);
	}
	int status = 0;
	waitpid(child, &status, 0);
	// A child ended by a signal has no exit status and gives -1, so a caller comparing with 0
	// fails on that too.
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}

TEST(RealListing, EveryRowShowsItsEntryAndKeepsItsNameWhole)
{
	Desktop desktop;
	ScratchFolder scratch;
	std::string longPath;
	// Each round adds 200 letters and a slash, so the path has 15 * 201 + 8 = 3023 characters,
	// while each single name stays below the usual limit of 255 bytes.
	for (int i = 0; i < 15; i++)
		longPath += std::string(200, char('a' + i)) + "/";
	longPath += "deep.txt";
	ASSERT_GT(longPath.size(), 2999u);
	scratch.File("dir/file.txt", std::string(1000, 'a'));
	scratch.File("stored.txt", "abc");
	scratch.File("caf\xe9.txt", "latin-1 name");
	scratch.File(longPath, "deep");
	// The first 200 characters of longPath name its top folder, and -r takes in everything below
	// it. stored.txt is left for the next run.
	ASSERT_EQ(RunProgram({"zip", "-q", "-r", "a.zip", "dir", "caf\xe9.txt", longPath.substr(0, 200)},
		scratch.Path()), 0);
	// With -0 the entry is added to the same archive uncompressed, which gives one row whose size
	// equals its length.
	ASSERT_EQ(RunProgram({"zip", "-q", "-0", "a.zip", "stored.txt"}, scratch.Path()), 0);

	auto* window = new ListWindow;
	ASSERT_NE(desktop.WaitForWindow("Contents"), nullptr);
	SilentDialogs dialogs;
	auto* handler = new ZipMiArch(window, &dialogs);
	// Where the engine's progress messages go; the listing sends only its end.
	auto* progress = new BLooper("progress stand-in");
	progress->Run();
	handler->SetApplication(BMessenger(progress));
	handler->SetFilePath((scratch / "a.zip").c_str());
	thread_id operation = handler->GoOpen();
	ASSERT_GE(operation, 0);
	// The timeout is in microseconds, so the listing gets 60 seconds. Only after its thread has
	// ended does WaitIdle let the window work off what was sent.
	ASSERT_EQ(wait_for_thread_etc(operation, B_RELATIVE_TIMEOUT, 60000000, nullptr), B_OK);
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_TRUE(dialogs.alerts.empty());

	std::vector<std::string> received = window->Received();
	// The list belongs to the window's own thread, so the lock is held for all the reading below.
	window->Lock();
	MiCLV* list = window->list;
	// The user moves the Name column; the window still reads names from column 2.
	list->MoveColumn(MiItem::kNameColumn, 8);
	ASSERT_EQ(list->CountItems(), int32(received.size()));
	ASSERT_EQ(list->CountItems(), 4 + 16);  // dir/, three files, 15 folders and the deep file
	std::vector<std::string> names = RowNames(list);
	EXPECT_EQ(names, received);
	bool sawLong = false, sawLatin1 = false;
	const std::regex date("[0-9]{4}-[0-9]{2}-[0-9]{2}|[0-9]{2}-[0-9]{2}-[0-9]{2}");
	const std::regex time("[0-9]{2}:[0-9]{2}");
	const std::regex crc("[0-9a-f]{8}");
	for (int32 i = 0; i < list->CountItems(); i++) {
		std::vector<std::string> cells = RowCells(list, i);
		const std::string& name = cells[MiItem::kNameColumn];
		SCOPED_TRACE(name.substr(0, 60));
		// Folder entries end in a slash, as in "dir/", and that alone decides which icon is
		// expected.
		bool folder = name.back() == '/';
		EXPECT_EQ(cells[MiItem::kIconColumn], folder ? "[folder]" : "[icon]");
		EXPECT_EQ(cells[MiItem::kExpanderColumn], "");
		EXPECT_TRUE(std::regex_match(cells[MiItem::kDateColumn], date)) << cells[MiItem::kDateColumn];
		EXPECT_TRUE(std::regex_match(cells[MiItem::kTimeColumn], time));
		EXPECT_TRUE(std::regex_match(cells[MiItem::kCrcColumn], crc));
		if (name == "dir/file.txt") {
			EXPECT_EQ(cells[MiItem::kLengthColumn], "1000");
			EXPECT_EQ(cells[MiItem::kMethodColumn], "Defl:N");
			EXPECT_LT(std::stoi(cells[MiItem::kSizeColumn]), 100);
			EXPECT_EQ(cells[MiItem::kRatioColumn].back(), '%');
		} else if (name == "stored.txt") {
			EXPECT_EQ(cells[MiItem::kLengthColumn], "3");
			EXPECT_EQ(cells[MiItem::kSizeColumn], "3");
			EXPECT_EQ(cells[MiItem::kRatioColumn], "0%");
			EXPECT_EQ(cells[MiItem::kMethodColumn], "Stored");
			// The CRC-32 of the three bytes "abc".
			EXPECT_EQ(cells[MiItem::kCrcColumn], "352441c2");
		}
		sawLong = sawLong || name == longPath;
		// Only the ASCII start is compared, so the check does not depend on how the byte after
		// "caf" is shown.
		sawLatin1 = sawLatin1 || name.rfind("caf", 0) == 0;
	}
	EXPECT_TRUE(sawLong);
	EXPECT_TRUE(sawLatin1);
	window->Unlock();
	// The handler was built on the window and holds a messenger to the looper, so it is retired
	// before either of them goes.
	MiArch::Retire(handler);
	window->Close();
	// Quit must be called with the looper locked, and it deletes the looper, so no delete follows.
	progress->Lock();
	progress->Quit();
}
