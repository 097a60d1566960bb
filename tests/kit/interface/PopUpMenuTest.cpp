/*
 * Opens a context menu from a view's mouse handler and checks what Go returns and what is posted
 * when the user picks, dismisses or hits a disabled item. The test's thread clicks, waits until
 * the server shows the pop-up and then answers it through the server, while the window's thread
 * waits inside Go and stores the outcome once it returns. That outcome is read after the desktop
 * has gone idle. The last two tests call Go on their own thread in cases where it must return at
 * once, as nobody would answer it.
 */
#include "kit/interface/PopUpMenu.h"

#include <gtest/gtest.h>

#include "kit/interface/MenuItem.h"
#include "kit/interface/Window.h"
#include "kit/server/HeadlessExtensions.h"
#include "kit/testing/Desktop.h"
#include "tests/kit/interface/InterfaceTestSupport.h"

namespace {

using kit::HeadlessExtensions;
using kit::testing::Desktop;

// Opens its context menu on a secondary click, on the window's thread, as a list does.
class ContextView : public BView {
public:
	ContextView(BRect frame, BHandler* target)
		: BView(frame, "context", B_FOLLOW_ALL, B_WILL_DRAW)
	{
		// The two flags turn off radio mode and the label that follows the marked item, so a pick
		// must leave no mark behind.
		menu = new BPopUpMenu("ContextMenu", false, false);
		menu->AddItem(new BMenuItem("Unarch Selection", new BMessage(FourCC("dbcl"))));
		menu->AddItem(deleteItem = new BMenuItem("Delete Selection", new BMessage(FourCC("dlfl"))));
		menu->AddSeparatorItem();
		menu->AddItem(new BMenuItem("Select All", new BMessage(FourCC("sall"))));
		menu->SetTargetForItems(target);
	}
	// The menu is never added to a view or a bar, so this view has to delete it.
	~ContextView() override { delete menu; }

	void MouseDown(BPoint where) override
	{
		// Go returns after the pick or the dismissal. The mutex is taken after it, so that a test
		// can read the results while the menu is open.
		BMenuItem* picked = menu->Go(ConvertToScreen(where), deliver);
		std::lock_guard lock(mutex);
		results.push_back(picked != nullptr ? picked->Label() : "none");
		thread = find_thread(nullptr);
	}

	BPopUpMenu* menu;
	BMenuItem* deleteItem;
	// Handed to Go: false just returns the picked item, true also invokes it. MouseDown reads it
	// on the window's thread, so tests change it with the window locked.
	bool deliver = false;
	std::mutex mutex;
	std::vector<std::string> results;
	thread_id thread = -1;
};

class PopUpMenuTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		recorder = new test::Recorder;
		window = new BWindow(BRect(100, 100, 300, 250), "PopUps", B_TITLED_WINDOW, 0);
		view = new ContextView(window->Bounds(), recorder);
		window->AddChild(view);
		window->Show();
		ASSERT_NE(desktop.WaitForWindow("PopUps"), nullptr);
	}

	void TearDown() override
	{
		// The view and its menu go with the window, and after them the recorder their items
		// target.
		window->Lock();
		window->Quit();
		test::Recorder::Dispose(recorder);
	}

	std::vector<std::string> Results()
	{
		std::lock_guard lock(view->mutex);
		return view->results;
	}

	Desktop desktop;
	test::Recorder* recorder = nullptr;
	BWindow* window = nullptr;
	ContextView* view = nullptr;
};

}

TEST_F(PopUpMenuTest, PickReturnsTheItemOnTheWindowThreadWithoutPosting)
{
	desktop.ClickAt(view, BPoint(20, 30), B_SECONDARY_MOUSE_BUTTON);
	BMessage model;
	BPoint where;
	// The click returns before the menu is up, so the pick has to wait until the server has the
	// pop-up.
	ASSERT_TRUE(HeadlessExtensions::Get().WaitForPopUp(Desktop::kTimeout, &model, &where));
	EXPECT_STREQ(model.GetString("title", ""), "ContextMenu");
	// The window's corner at (100, 100) plus the click at (20, 30) in a view that starts at the
	// window's origin.
	EXPECT_EQ(where, BPoint(120, 130));
	ASSERT_TRUE(HeadlessExtensions::Get().PickPopUpItem("Delete Selection"));
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_EQ(Results(), std::vector<std::string>{"Delete Selection"});
	EXPECT_EQ(view->thread, window->Thread());
	EXPECT_TRUE(recorder->Messages().empty());
	EXPECT_FALSE(view->deleteItem->IsMarked());
}

TEST_F(PopUpMenuTest, DismissedMenuReturnsNoneAndPostsNothing)
{
	desktop.ClickAt(view, BPoint(20, 30), B_SECONDARY_MOUSE_BUTTON);
	ASSERT_TRUE(HeadlessExtensions::Get().WaitForPopUp(Desktop::kTimeout));
	ASSERT_TRUE(HeadlessExtensions::Get().DismissPopUp());
	ASSERT_TRUE(desktop.WaitIdle());
	// Exactly one entry, so Go came back once and with null.
	EXPECT_EQ(Results(), std::vector<std::string>{"none"});
	EXPECT_TRUE(recorder->Messages().empty());
	EXPECT_FALSE(HeadlessExtensions::Get().IsPopUpOpen());
}

TEST_F(PopUpMenuTest, DeliveringMenuInvokesThePickedItemOnce)
{
	window->Lock();
	view->deliver = true;
	window->Unlock();
	desktop.ClickAt(view, BPoint(20, 30), B_SECONDARY_MOUSE_BUTTON);
	ASSERT_TRUE(HeadlessExtensions::Get().WaitForPopUp(Desktop::kTimeout));
	ASSERT_TRUE(HeadlessExtensions::Get().PickPopUpItem("Select All"));
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_EQ(recorder->Count(FourCC("sall")), 1);
	// The total is checked besides the count, so that no other item's message slips through.
	EXPECT_EQ(recorder->Messages().size(), 1u);
}

TEST_F(PopUpMenuTest, DisabledItemIsNeverReturned)
{
	window->Lock();
	view->deleteItem->SetEnabled(false);
	view->deliver = true;
	window->Unlock();
	desktop.ClickAt(view, BPoint(20, 30), B_SECONDARY_MOUSE_BUTTON);
	BMessage model;
	ASSERT_TRUE(HeadlessExtensions::Get().WaitForPopUp(Desktop::kTimeout, &model));
	BMessage second;
	// Indexes start at 0, so 1 is "Delete Selection".
	ASSERT_EQ(model.FindMessage("item", 1, &second), B_OK);
	EXPECT_FALSE(second.GetBool("enabled", true));
	// A server that let the pick through anyway changes nothing: the kit decides.
	ASSERT_TRUE(HeadlessExtensions::Get().PickPopUpItem("Delete Selection"));
	ASSERT_TRUE(desktop.WaitIdle());
	// Even with deliver on, the refused pick looks to the caller just like a dismissal.
	EXPECT_EQ(Results(), std::vector<std::string>{"none"});
	EXPECT_TRUE(recorder->Messages().empty());
}

TEST(BPopUpMenu, EmptyMenuReturnsAtOnce)
{
	Desktop desktop;
	BPopUpMenu menu("empty");
	// A Go that waited here would hang the test, for the same thread would have to answer it.
	EXPECT_EQ(menu.Go(BPoint(10, 10)), nullptr);
	EXPECT_FALSE(kit::HeadlessExtensions::Get().IsPopUpOpen());
}

TEST(BPopUpMenu, WithoutADisplayServerGoReturnsNoneAtOnce)
{
	kit::ServerLink* installed = kit::server_link();
	kit::set_server_link(nullptr);
	BPopUpMenu menu("detached");
	menu.AddItem(new BMenuItem("Only", new BMessage(FourCC("only"))));
	BMenuItem* picked = menu.Go(BPoint(10, 10));
	// Put back before the check, so that whatever runs next has its server again.
	kit::set_server_link(installed);
	EXPECT_EQ(picked, nullptr);
}
