// What the desktop shows of the program's windows: each keeps the name the program finds it
// by, shows the program's name, and stands above the main window.

#include "app/ZipApp.h"
#include "app/ZipWindow.h"
#include "kit/app/AppDefs.h"
#include "runner/MessageCodes.h"
#include "tests/app/AppTestSupport.h"

namespace {

using Strings = std::vector<std::string>;

class ShownTitles : public AppTest {
protected:
	// The window of that name as the desktop shows it, and whether it stands above the main
	// window.
	void ExpectShown(const char* name, const std::string& shown)
	{
		SCOPED_TRACE(name);
		BWindow* window = desktop.WaitForWindow(name);
		ASSERT_NE(window, nullptr);
		kit::testing::WindowInfo info = desktop.Inspect(window);
		EXPECT_EQ(info.shownTitle, shown);
		EXPECT_EQ(info.transientFor, Window()->Token());
	}
};

}

TEST_F(ShownTitles, EveryWindowShowsTheProgramsNameAndStandsAboveTheMainWindow)
{
	std::string archive = MakeZip("three.zip", {{"a.txt", "a"}, {"b.txt", "b"}});
	Home().File("out/a.txt", "old");
	Home().File("c.txt", "c");
	Start({archive});
	ASSERT_EQ(Rows(), (Strings{"a.txt", "b.txt"}));
	EXPECT_EQ(desktop.Inspect(Window()).shownTitle, "three.zip");

	Pick({"Edit", "Extract..."});
	ChooseInPanel("Choose a destination folder", {"out"});
	ExpectShown("VeskAlert", "VeskZip");
	ExpectShown("ExtDlg", "Extracting \u2013 VeskZip");
	desktop.Click(desktop.FindView(desktop.WaitForWindow("VeskAlert"), "_pri_"));
	EXPECT_TRUE(WaitForOperation());

	// The same file twice: the second add asks.
	for (int time = 0; time < 2; time++) {
		Pick({"File", "Add..."});
		ChooseInPanel("Select files or directories to add", {"c.txt"});
		if (time == 0) {
			EXPECT_TRUE(WaitForOperation());
		}
	}
	ExpectShown("VeskAlert", "VeskZip");
	ExpectShown("ExtDlg", "Adding \u2013 VeskZip");
	desktop.Click(desktop.FindView(desktop.WaitForWindow("VeskAlert"), "_ter_"));
	EXPECT_TRUE(WaitForOperation());

	SelectRows({"b.txt"});
	Pick({"Edit", "Delete..."}, false);
	AlertSeen asked = AnswerAlert(desktop, "alert", 0);
	EXPECT_EQ(asked.shownTitle, "VeskZip");
	EXPECT_EQ(asked.transientFor, Window()->Token());

	// Deleting shows the extracting pictures under its own title.
	BMessage deleting(kMsgNewProgress);
	deleting.AddInt32(kNumFilesField, 1);
	deleting.AddInt32(kTypeField, int32(kProgressTypeExtracting));
	deleting.AddInt32(kOperationField, int32(kOperationDelete));
	app->PostMessage(&deleting);
	ExpectShown("ExtDlg", "Deleting \u2013 VeskZip");
	app->PostMessage(kMsgCloseProgress);
	EXPECT_TRUE(desktop.WaitForWindowGone("ExtDlg"));

	Pick({"Help", "About"}, false);
	AlertSeen about = AnswerAlert(desktop, "About...");
	EXPECT_EQ(about.shownTitle, "About VeskZip");
	EXPECT_EQ(about.transientFor, Window()->Token());
}
