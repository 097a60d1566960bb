/*
 * Checks which button index an alert's Go returns for clicks and keys, and how the alert lays out
 * its buttons. In the answer tests a separate thread blocks in Go while the test thread plays the
 * user on a test desktop, then waits for that thread and compares the stored result. The two
 * layout tests never call Go and inspect the alert directly. Each round of an answer test builds
 * its own desktop and alert, so no window or key press carries over.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "InterfaceTestSupport.h"
#include "kit/interface/Alert.h"
#include "kit/interface/Button.h"
#include "kit/interface/TextView.h"

namespace {

// Shared by the test thread and the asking thread. The alert pointer is set before the thread
// starts, so it needs no atomic. The initial result of -100 is no button index, which lets a test
// tell "still waiting" from an answer of 0. The struct must outlive the asking thread, which holds
// a pointer to it.
struct GoCall {
	BAlert* alert = nullptr;
	std::atomic<int32> result{-100};
	std::atomic<thread_id> thread{-1};
};

// A thread that belongs to no looper asks the question and waits for the answer.
status_t ask(void* data)
{
	auto* call = static_cast<GoCall*>(data);
	call->thread = find_thread(nullptr);
	call->result = call->alert->Go();
	return B_OK;
}

// spawn_thread leaves the new thread suspended, so nothing runs until resume_thread. The caller
// waits on the returned id to learn that Go has come back.
thread_id start_asking(GoCall* call)
{
	thread_id thread = spawn_thread(ask, "asker", B_NORMAL_PRIORITY, call);
	resume_thread(thread);
	return thread;
}

// Walks the view tree depth first, with the window locked so that its own thread can't change the
// tree meanwhile. The result is null when no label matches, and the last match when several do.
BButton* button_labelled(kit::testing::Desktop& desktop, BWindow* window, const char* label)
{
	BView* top = nullptr;
	EXPECT_TRUE(kit::lock_live_window(window, 5000000));
	top = window->TopView();
	BButton* found = nullptr;
	std::function<void(BView*)> walk = [&](BView* view) {
		if (auto* button = dynamic_cast<BButton*>(view); button && strcmp(button->Label(), label) == 0)
			found = button;
		for (int32 i = 0; BView* child = view->ChildAt(i); i++)
			walk(child);
	};
	walk(top);
	window->Unlock();
	(void)desktop;
	return found;
}

TEST(Alert, GoFromAThreadOfNoLooperReturnsTheIndexOfThePressedButton)
{
	const char* labels[] = {"Cancel", "No", "Yes"};
	for (int32 pressed = 0; pressed < 3; pressed++) {
		kit::testing::Desktop desktop;
		GoCall call;
		call.alert = new BAlert("Question", "Replace the file?", labels[0], labels[1], labels[2],
			B_WIDTH_AS_USUAL, B_WARNING_ALERT);
		thread_id thread = start_asking(&call);
		BWindow* window = desktop.WaitForWindow("Question");
		ASSERT_NE(window, nullptr);
		// Once the desktop is idle, an alert that answered by itself would have shown it, so the
		// check for -100 means something.
		ASSERT_TRUE(desktop.WaitIdle());
		EXPECT_EQ(call.result.load(), -100);  // still waiting

		BButton* button = button_labelled(desktop, window, labels[pressed]);
		ASSERT_NE(button, nullptr);
		desktop.Click(button);
		// The limit is in microseconds, so ten seconds: a lost click fails the test instead of
		// hanging it.
		ASSERT_EQ(wait_for_thread_etc(thread, B_RELATIVE_TIMEOUT, 10000000, nullptr), B_OK);
		EXPECT_EQ(call.result.load(), pressed);
		EXPECT_FALSE(desktop.HasWindow(window));  // gone before Go returned
	}
}

TEST(Alert, EscapePressesTheShortcutButtonAndEnterTheLastOne)
{
	struct KeyCase {
		uint32 key;
		int32 expected;
	};
	// Button 0 is "Cancel", reached by the shortcut set below. Enter gives 1, the index of "Go
	// on", the last of two buttons.
	const KeyCase cases[] = {{B_ESCAPE, 0}, {B_ENTER, 1}};
	for (const KeyCase& c : cases) {
		kit::testing::Desktop desktop;
		GoCall call;
		call.alert = new BAlert("Shortcut", "Stop here?", "Cancel", "Go on");
		call.alert->SetShortcut(0, B_ESCAPE);
		thread_id thread = start_asking(&call);
		BWindow* window = desktop.WaitForWindow("Shortcut");
		ASSERT_NE(window, nullptr);
		desktop.TypeKey(window, c.key);
		ASSERT_EQ(wait_for_thread_etc(thread, B_RELATIVE_TIMEOUT, 10000000, nullptr), B_OK);
		EXPECT_EQ(call.result.load(), c.expected) << "key " << c.key;
	}
}

TEST(Alert, WithoutAShortcutEscapePressesTheButtonThatLeavesThingsAsTheyAre)
{
	struct EscapeCase {
		const char* buttons[3];
		int32 expected;  // -100: Escape presses nothing
	};
	// "Cancel" is found at index 1, so position doesn't decide. A lone "OK" is pressed as well,
	// while "Replace" and "Keep" offer no harmless choice and Escape leaves the alert open.
	const EscapeCase cases[] = {
		{{"No", "Yes", nullptr}, 0},
		{{"Replace", "Cancel", "Keep both"}, 1},
		{{"OK", nullptr, nullptr}, 0},
		{{"Replace", "Keep", nullptr}, -100},
	};
	for (const EscapeCase& c : cases) {
		kit::testing::Desktop desktop;
		GoCall call;
		call.alert = new BAlert("Escape", "Delete them?", c.buttons[0], c.buttons[1],
			c.buttons[2]);
		thread_id thread = start_asking(&call);
		BWindow* window = desktop.WaitForWindow("Escape");
		ASSERT_NE(window, nullptr);
		desktop.TypeKey(window, B_ESCAPE);
		// With a modifier held, Escape is no Cancel.
		desktop.TypeKey(window, B_ESCAPE, B_SHIFT_KEY);
		// Neither Escape may have answered here. Enter then ends the alert, as the asking thread
		// would otherwise stay in Go; the index it yields isn't compared.
		if (c.expected == -100) {
			ASSERT_TRUE(desktop.WaitIdle());
			EXPECT_EQ(call.result.load(), -100) << c.buttons[0];
			desktop.TypeKey(window, B_ENTER);
		}
		ASSERT_EQ(wait_for_thread_etc(thread, B_RELATIVE_TIMEOUT, 10000000, nullptr), B_OK);
		if (c.expected != -100) {
			EXPECT_EQ(call.result.load(), c.expected) << c.buttons[0];
		}
	}
}

TEST(Alert, IsModalAndLaysOutItsButtonsInsideTheWindow)
{
	kit::testing::Desktop desktop;
	auto* alert = new BAlert("Layout", "A text long enough to wrap over more than one line of "
		"the alert's text view, so that the window grows to hold it.", "One", "Two", "Three",
		B_WIDTH_FROM_WIDEST, B_OFFSET_SPACING, B_STOP_ALERT);
	test::WindowPtr closer(alert);
	EXPECT_EQ(alert->Look(), B_MODAL_WINDOW_LOOK);
	EXPECT_EQ(alert->Feel(), B_MODAL_APP_WINDOW_FEEL);
	EXPECT_GT(alert->TextView()->CountLines(), 1);
	BRect bounds = alert->Bounds();
	float width = alert->ButtonAt(0)->Frame().Width();
	for (int32 i = 0; i < 3; i++) {
		// A button's frame is in its parent's coordinates, so it is converted through the parent
		// before being compared with the window's bounds.
		BRect frame = alert->ButtonAt(i)->Parent()->ConvertToWindow(alert->ButtonAt(i)->Frame());
		EXPECT_TRUE(bounds.Contains(frame)) << i;
		EXPECT_EQ(alert->ButtonAt(i)->Frame().Width(), width) << i;
	}
	EXPECT_TRUE(alert->ButtonAt(2)->IsDefault());
}

TEST(Alert, OffsetSpacingSetsTheFirstButtonApartAtTheLeft)
{
	struct SpacingCase {
		button_spacing spacing;
		bool apart;
	};
	const SpacingCase cases[] = {{B_EVEN_SPACING, false}, {B_OFFSET_SPACING, true}};
	kit::testing::Desktop desktop;
	for (const SpacingCase& c : cases) {
		auto* alert = new BAlert("Spacing", "Text", "Left", "Right", nullptr, B_WIDTH_AS_USUAL,
			c.spacing, B_INFO_ALERT);
		test::WindowPtr closer(alert);
		// A gap above 50 counts as set apart and one below 20 as even; anything from 20 to 50
		// fails both cases.
		float gap = alert->ButtonAt(1)->Frame().left - alert->ButtonAt(0)->Frame().right;
		if (c.apart)
			EXPECT_GT(gap, 50);
		else
			EXPECT_LT(gap, 20);
	}
}

}
