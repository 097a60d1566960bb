// Edit "Test" through the whole program: the progress window, then one result window.

#include "app/ZipWindow.h"
#include "dialogs/TestResultWindow.h"
#include "kit/columnlist/CLVEasyItem.h"
#include "kit/columnlist/ColumnListView.h"
#include "kit/interface/Window.h"
#include "tests/app/AppTestSupport.h"

namespace {

using Strings = std::vector<std::string>;

class TestingArchive : public AppTest {
protected:
	// Picks Edit "Test" and reads the result window: its summary and its list's rows, each
	// "entry: words".
	void RunTest(std::string* summary, Strings* rows)
	{
		Pick({"Edit", "Test"}, false);
		BWindow* window = desktop.WaitForWindow(TestResultWindow::kTitle);
		ASSERT_NE(window, nullptr);
		desktop.WaitIdle();
		*summary = desktop.Inspect(desktop.FindView(window, "summary")).label;
		window->Lock();
		if (ColumnListView* list = static_cast<TestResultWindow*>(window)->FailureList()) {
			for (int32 i = 0; i < list->CountItems(); i++) {
				auto* row = static_cast<CLVEasyItem*>(list->ItemAt(i));
				rows->push_back(std::string(row->GetColumnContentText(0)) + ": "
					+ row->GetColumnContentText(1));
			}
		}
		window->Unlock();
		// Escape closes it.
		desktop.TypeKey(window, B_ESCAPE);
		EXPECT_TRUE(desktop.WaitForWindowGone(TestResultWindow::kTitle));
	}
};

}

TEST_F(TestingArchive, ASoundArchiveHasNoErrorsAndADamagedOneNamesItsEntry)
{
	std::string archive = MakeZip("three.zip", {{"a.txt", std::string(3000, 'a')},
		{"b.txt", "b"}, {"c/d.txt", "d"}});
	std::string before = ReadFile(archive);
	Start({archive});
	ASSERT_EQ(Rows().size(), 3u);
	std::string summary;
	Strings rows;
	RunTest(&summary, &rows);
	EXPECT_EQ(summary, "No errors in 3 entries");
	EXPECT_TRUE(rows.empty());
	EXPECT_EQ(ReadFile(archive), before);

	FlipDataByte(archive, "a.txt", 5);
	RunTest(&summary, &rows);
	EXPECT_EQ(summary, "Errors in 1 of 3 entries");
	EXPECT_EQ(rows, Strings{"a.txt: error:  invalid compressed data to inflate"});
	// The archive stays open and listed.
	EXPECT_EQ(Rows().size(), 3u);
}
