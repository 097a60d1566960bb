// The list's context menu and clicks, as a user gives them.

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "kit/app/Application.h"
#include "kit/server/HeadlessExtensions.h"
#include "kit/testing/Desktop.h"
#include "list/MiCLV.h"
#include "list/MiCol.h"
#include "runner/MessageCodes.h"
#include "tests/list/ListWindow.h"

namespace {

using kit::HeadlessExtensions;
using kit::testing::Desktop;

// Gives each test a fresh window with an empty list. The test thread drives it through the desktop
// and must wait for idle before checking results, because posted messages are handled on the
// window's thread.
class MiCLVTest : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		// The application is global to the process, so it is created only if no earlier suite has
		// done so.
		if (be_app == nullptr)
			new BApplication("application/x-vnd.veskware-veskZip");
	}

	void SetUp() override
	{
		window = new ListWindow;
		ASSERT_NE(desktop.WaitForWindow("Contents"), nullptr);
	}

	void TearDown() override
	{
		// An open menu keeps the window's thread waiting, so it is dismissed before Close asks for
		// the window's lock.
		if (HeadlessExtensions::Get().IsPopUpOpen())
			HeadlessExtensions::Get().DismissPopUp();
		window->Close();
	}

	void Fill(int rows)
	{
		for (int i = 0; i < rows; i++) {
			window->PostMessage(EntryMessage({"1", "Stored", "1", "0%", "2026-12-22", "03:24",
				"00000000", "  ", "entry" + std::to_string(i)}));
		}
		// A failure here only returns from Fill; the calling test goes on.
		ASSERT_TRUE(desktop.WaitIdle());
	}

	// A point inside a row, in the list's coordinates.
	BPoint RowPoint(int32 index)
	{
		// The lock covers only the reading of the frame. It is released before any click, which
		// the window's own thread has to handle.
		window->Lock();
		BRect frame = window->list->RowFrame(index);
		window->Unlock();
		return BPoint(60, (frame.top + frame.bottom) / 2);
	}

	std::vector<int32> SelectionNow()
	{
		window->Lock();
		std::vector<int32> selected = Selection(window->list);
		window->Unlock();
		return selected;
	}

	// Right-clicks a row and returns the menu's model.
	BMessage OpenMenu(int32 row)
	{
		// The menu is still open when this returns. The caller must pick an item or dismiss it
		// before reading the list.
		desktop.ClickAt(window->list, RowPoint(row), B_SECONDARY_MOUSE_BUTTON);
		BMessage model;
		EXPECT_TRUE(HeadlessExtensions::Get().WaitForPopUp(Desktop::kTimeout, &model));
		return model;
	}

	static std::vector<std::string> Labels(const BMessage& model)
	{
		std::vector<std::string> labels;
		BMessage item;
		// Builds one string per item, up to the first index that is not found. A separator that is
		// disabled and has no label becomes "-(off) ", and an enabled item is its bare label.
		for (int32 i = 0; model.FindMessage("item", i, &item) == B_OK; i++)
			labels.push_back(std::string(item.GetBool("separator") ? "-" : "")
				+ (item.GetBool("enabled") ? "" : "(off) ") + item.GetString("label", ""));
		return labels;
	}

	Desktop desktop;
	ListWindow* window = nullptr;
};

}

TEST_F(MiCLVTest, RightClickOnAnEmptyListOpensNothing)
{
	// The point would fall inside the first row if there were one.
	desktop.ClickAt(window->list, BPoint(60, 10), B_SECONDARY_MOUSE_BUTTON);
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_FALSE(HeadlessExtensions::Get().IsPopUpOpen());
	EXPECT_EQ(window->Commands(), 0);
}

TEST_F(MiCLVTest, RightClickOpensTheMenuAndLeavesTheSelection)
{
	Fill(4);
	BMessage model = OpenMenu(2);
	EXPECT_STREQ(model.GetString("title", ""), "ContextMenu");
	EXPECT_EQ(Labels(model), (std::vector<std::string>{"(off) Unarch Selection",
		"(off) Delete Selection", "-(off) ", "Select All", "Deselect All", "Invert Selection"}));
	// The window's thread waits in the menu: the list is read once it has closed.
	ASSERT_TRUE(HeadlessExtensions::Get().DismissPopUp());
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_TRUE(SelectionNow().empty());
	EXPECT_EQ(window->Commands(), 0);

	// With a selection the first two are on, and a right-click elsewhere keeps it.
	desktop.ClickAt(window->list, RowPoint(1));
	ASSERT_TRUE(desktop.WaitIdle());
	// Row 1 is selected and the menu is opened over row 3. Delete Selection must therefore leave
	// the selection at 1, not move it to the row under the pointer.
	model = OpenMenu(3);
	EXPECT_EQ(Labels(model)[0], "Unarch Selection");
	EXPECT_EQ(Labels(model)[1], "Delete Selection");
	ASSERT_TRUE(HeadlessExtensions::Get().PickPopUpItem("Delete Selection"));
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_EQ(window->Count(kMsgDeleteSelection), 1);
	EXPECT_EQ(window->Commands(), 1);
	EXPECT_EQ(SelectionNow(), std::vector<int32>{1});
}

TEST_F(MiCLVTest, EachPickPostsItsCommandOnce)
{
	Fill(3);
	// Without a selected row the first two items would be disabled and could not be picked.
	desktop.ClickAt(window->list, RowPoint(0));
	ASSERT_TRUE(desktop.WaitIdle());
	struct Case {
		const char* label;
		uint32 command;
	} cases[] = {
		{"Unarch Selection", kMsgExtractSelection}, {"Delete Selection", kMsgDeleteSelection},
		{"Select All", kMsgSelectAll}, {"Deselect All", kMsgDeselectAll},
		{"Invert Selection", kMsgInvertSelection},
	};
	int32 total = 0;
	for (const Case& c : cases) {
		SCOPED_TRACE(c.label);
		OpenMenu(1);
		ASSERT_TRUE(HeadlessExtensions::Get().PickPopUpItem(c.label));
		ASSERT_TRUE(desktop.WaitIdle());
		EXPECT_EQ(window->Count(c.command), 1);
		// The running total catches a pick that also posts some other command, which the count for
		// its own code would miss. The window only counts these commands, so row 0 is still
		// selected after Deselect All.
		EXPECT_EQ(window->Commands(), ++total);
	}
}

TEST_F(MiCLVTest, BothButtonsAreAnOrdinaryClickAndADoubleClickUnarchives)
{
	Fill(3);
	// With both buttons down the primary one decides: the row is selected and no menu opens.
	desktop.ClickAt(window->list, RowPoint(2), B_PRIMARY_MOUSE_BUTTON | B_SECONDARY_MOUSE_BUTTON);
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_FALSE(HeadlessExtensions::Get().IsPopUpOpen());
	EXPECT_EQ(SelectionNow(), std::vector<int32>{2});
	desktop.ClickAt(window->list, RowPoint(1));
	// The last argument is the click count, making this the second half of a double click. The
	// total of one command shows that the single clicks before it posted nothing.
	desktop.ClickAt(window->list, RowPoint(1), B_PRIMARY_MOUSE_BUTTON, 2);
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_EQ(window->Count(kMsgExtractSelection), 1);
	EXPECT_EQ(window->Commands(), 1);
}
