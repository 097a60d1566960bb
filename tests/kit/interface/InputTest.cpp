/*
 * Checks how pointer and key input reaches views, how labels and borders are drawn, and that an
 * alert blocks only the window that asks. The desktop queues input for a window, whose thread then
 * calls the views; the test views just write down what they were given. Tests wait for idle and
 * lock the window before reading those notes, as they have no lock of their own.
 */
#include <gtest/gtest.h>

#include "InterfaceTestSupport.h"
#include "kit/interface/Alert.h"
#include "kit/interface/Box.h"
#include "kit/interface/Button.h"
#include "kit/interface/StringView.h"

namespace {

// Keeps the transit codes of its MouseMoved calls.
class TransitView final : public BView {
public:
	TransitView(BRect frame, const char* name) : BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW) {}
	void MouseMoved(BPoint where, uint32 transit, const BMessage*) override
	{
		transits.push_back(transit);
		points.push_back(where);
	}
	std::vector<uint32> transits;
	std::vector<BPoint> points;
};

TEST(Input, MouseMovesCarryTransitCodesAndViewCoordinates)
{
	kit::testing::Desktop desktop;
	test::WindowPtr window(new BWindow(BRect(0, 0, 199, 99), "Transit", B_TITLED_WINDOW, 0));
	auto* left = new TransitView(BRect(0, 0, 99, 99), "left");
	auto* right = new TransitView(BRect(100, 0, 199, 99), "right");
	window->AddChild(left);
	window->AddChild(right);
	window->Show();
	desktop.MouseMoveAt(window.get(), BPoint(10, 10), 0);
	desktop.MouseMoveAt(window.get(), BPoint(20, 10), 0);
	// A single move across the border gives two calls: the left view is told the pointer left, the
	// right one that it entered. The right view starts at x = 100, so 150 becomes 50 in its
	// coordinates.
	desktop.MouseMoveAt(window.get(), BPoint(150, 40), 0);
	ASSERT_TRUE(desktop.WaitIdle());
	ASSERT_TRUE(window->Lock());
	EXPECT_EQ(left->transits, (std::vector<uint32>{B_ENTERED_VIEW, B_INSIDE_VIEW, B_EXITED_VIEW}));
	EXPECT_EQ(right->transits, (std::vector<uint32>{B_ENTERED_VIEW}));
	EXPECT_EQ(right->points[0], BPoint(50, 40));
	window->Unlock();
}

TEST(Input, APressedViewKeepsThePointerUntilReleased)
{
	kit::testing::Desktop desktop;
	test::WindowPtr window(new BWindow(BRect(0, 0, 199, 99), "Grab", B_TITLED_WINDOW, 0));
	auto* left = new TransitView(BRect(0, 0, 99, 99), "left");
	auto* right = new TransitView(BRect(100, 0, 199, 99), "right");
	window->AddChild(left);
	window->AddChild(right);
	window->Show();
	// The press ties the pointer to the left view. Moving to x = 150 gives that view an exit and
	// the right view nothing, and moving back gives it an entry.
	desktop.MouseDownAt(window.get(), BPoint(10, 10), B_PRIMARY_MOUSE_BUTTON);
	desktop.MouseMoveAt(window.get(), BPoint(150, 10), B_PRIMARY_MOUSE_BUTTON);
	desktop.MouseMoveAt(window.get(), BPoint(20, 10), B_PRIMARY_MOUSE_BUTTON);
	desktop.MouseUpAt(window.get(), BPoint(20, 10));
	ASSERT_TRUE(desktop.WaitIdle());
	ASSERT_TRUE(window->Lock());
	EXPECT_EQ(left->transits, (std::vector<uint32>{B_EXITED_VIEW, B_ENTERED_VIEW}));
	EXPECT_EQ(left->points[0], BPoint(150, 10));  // outside, in the pressed view's coordinates
	EXPECT_TRUE(right->transits.empty());
	window->Unlock();
}

// Asks for the pointer from its MouseDown, as a tracking loop does.
class TrackingView final : public BView {
public:
	TrackingView() : BView(BRect(10, 10, 109, 59), "tracker", B_FOLLOW_NONE, B_WILL_DRAW) {}
	void MouseDown(BPoint) override
	{
		// The first call may take a waiting move from the queue, the second asks only for the
		// current pointer. The order matters, because the move has to be still waiting when the
		// first call looks.
		GetMouse(&queued, &queuedButtons, true);
		GetMouse(&current, &currentButtons, false);
	}
	void MouseMoved(BPoint, uint32, const BMessage*) override { moves++; }
	BPoint queued;
	// Starts at a value the test does not expect, so a GetMouse that failed to write it would
	// show.
	uint32 queuedButtons = 99;
	BPoint current;
	uint32 currentButtons = 99;
	int32 moves = 0;
};

TEST(Input, GetMouseTakesTheNextQueuedMoveOrElseTheLastKnownPointer)
{
	kit::testing::Desktop desktop;
	test::WindowPtr window(new BWindow(BRect(0, 0, 199, 99), "Mouse", B_TITLED_WINDOW, 0));
	auto* view = new TrackingView;
	window->AddChild(view);
	window->Show();
	ASSERT_TRUE(desktop.WaitIdle());
	// Both arrive before the window handles the press.
	ASSERT_TRUE(window->Lock());
	// While the test holds the lock, the window's thread cannot handle the press, so the move is
	// already queued when MouseDown runs.
	desktop.MouseDownAt(window.get(), BPoint(20, 20), B_PRIMARY_MOUSE_BUTTON);
	desktop.MouseMoveAt(window.get(), BPoint(40, 30), B_SECONDARY_MOUSE_BUTTON);
	window->Unlock();
	ASSERT_TRUE(desktop.WaitIdle());
	ASSERT_TRUE(window->Lock());
	// The view starts at (10, 10), so the move to (40, 30) in the window is (30, 20) here.
	EXPECT_EQ(view->queued, BPoint(30, 20));
	EXPECT_EQ(view->queuedButtons, uint32(B_SECONDARY_MOUSE_BUTTON));
	EXPECT_EQ(view->moves, 0);  // the move was taken from the queue
	EXPECT_EQ(view->current, BPoint(30, 20));  // the pointer the server reported last
	EXPECT_EQ(view->currentButtons, uint32(B_SECONDARY_MOUSE_BUTTON));
	window->Unlock();
}

TEST(Input, TabMovesTheFocusAmongNavigableViews)
{
	kit::testing::Desktop desktop;
	test::WindowPtr window(new BWindow(BRect(0, 0, 199, 99), "Focus", B_TITLED_WINDOW, 0));
	auto* first = new BButton(BRect(0, 0, 79, 23), "first", "First", nullptr);
	// The flags are given without B_NAVIGABLE, so Tab must pass over this button.
	auto* skipped = new BButton(BRect(0, 30, 79, 53), "skipped", "Skipped", nullptr,
		B_FOLLOW_NONE, B_WILL_DRAW);
	auto* second = new BButton(BRect(100, 0, 179, 23), "second", "Second", nullptr);
	window->AddChild(first);
	window->AddChild(skipped);
	window->AddChild(second);
	window->Show();
	// Nothing has the focus at first, so the first Tab picks the first button; the third wraps
	// round from the last one.
	const char* expected[] = {"first", "second", "first"};
	for (const char* name : expected) {
		desktop.TypeKey(window.get(), B_TAB);
		ASSERT_TRUE(desktop.WaitIdle());
		EXPECT_TRUE(desktop.Inspect(desktop.FindView(window.get(), name)).focused) << name;
	}
	EXPECT_FALSE(desktop.Inspect(skipped).focused);
}

TEST(Views, BoxesAndStringViewsDrawTheirLabelsAndBorders)
{
	kit::testing::Desktop desktop;
	test::WindowPtr window(new BWindow(BRect(0, 0, 299, 199), "Boxes", B_TITLED_WINDOW, 0));
	auto* fancy = new BBox(BRect(5, 5, 245, 107), "_tri_");
	fancy->SetLabel("Useful Options");
	auto* plain = new BBox(BRect(5, 110, 100, 150), "plain", B_FOLLOW_NONE, B_WILL_DRAW, B_PLAIN_BORDER);
	auto* none = new BBox(BRect(105, 110, 200, 150), "none", B_FOLLOW_NONE, B_WILL_DRAW, B_NO_BORDER);
	auto* text = new BStringView(BRect(8, 2, 200, 17), "Text Bar", "Empty");
	fancy->AddChild(text);
	window->AddChild(fancy);
	window->AddChild(plain);
	window->AddChild(none);
	window->Show();
	ASSERT_TRUE(desktop.WaitIdle());

	kit::DisplayList list = desktop.DisplayListOf(fancy);
	ASSERT_EQ(list.ops.size(), 1u);
	EXPECT_EQ(list.ops[0].control.kind, kit::ControlKind::GroupBox);
	EXPECT_EQ(list.ops[0].control.label, "Useful Options");
	EXPECT_EQ(desktop.Inspect(fancy).label, "Useful Options");
	EXPECT_FALSE(list.ops[0].control.state & kit::kControlPlain);
	list = desktop.DisplayListOf(plain);
	ASSERT_EQ(list.ops.size(), 1u);
	EXPECT_TRUE(list.ops[0].control.state & kit::kControlPlain);
	// With neither a border nor a label there is nothing to draw, so the list is empty.
	EXPECT_TRUE(desktop.DisplayListOf(none).ops.empty());

	list = desktop.DisplayListOf(text);
	ASSERT_EQ(list.ops.size(), 1u);
	EXPECT_EQ(list.ops[0].kind, kit::DrawOpKind::DrawString);
	EXPECT_EQ(list.ops[0].text, "Empty");
	EXPECT_EQ(desktop.Inspect(text).label, "Empty");
	ASSERT_TRUE(window->Lock());
	// The test does not invalidate the view; SetText itself must bring about the redraw.
	text->SetText("12 entries");
	window->Unlock();
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_EQ(desktop.DisplayListOf(text).ops[0].text, "12 entries");
}

// A window whose handler asks a question with an alert, blocking its own thread only.
class AskingWindow final : public BWindow {
public:
	AskingWindow() : BWindow(BRect(0, 0, 199, 99), "Asking", B_TITLED_WINDOW, 0) {}
	void MessageReceived(BMessage* message) override
	{
		if (message->what == FourCC("askq")) {
			auto* alert = new BAlert("title", "This change will take effect next time you start veskZip. ",
				"Accept", nullptr, nullptr, B_WIDTH_AS_USUAL, B_OFFSET_SPACING, B_STOP_ALERT);
			// Ties Escape to button 0, so that key answers the alert with 0.
			alert->SetShortcut(0, B_ESCAPE);
			// Waits here, on this window's thread, until the alert is answered. Meanwhile the
			// window handles no other message.
			answer = alert->Go();
			return;
		}
		BWindow::MessageReceived(message);
	}
	// No button has this index, so it means that the question is still open.
	std::atomic<int32> answer{-100};
};

TEST(Alert, GoFromAWindowThreadBlocksOnlyThatWindow)
{
	kit::testing::Desktop desktop;
	auto recorder = test::make_recorder();
	// The plain pointer gives access to answer, while the smart pointer below quits the window at
	// the end.
	auto* asking = new AskingWindow;
	test::WindowPtr closeAsking(asking);
	test::WindowPtr other(new BWindow(BRect(300, 0, 499, 99), "Other", B_TITLED_WINDOW, 0));
	auto* button = new BButton(BRect(10, 10, 89, 33), "b", "Still here", new BMessage(FourCC("here")));
	button->SetTarget(recorder.get());
	other->AddChild(button);
	asking->Show();
	other->Show();
	asking->PostMessage(FourCC("askq"));
	BWindow* alert = desktop.WaitForWindow("title");
	ASSERT_NE(alert, nullptr);
	// The other window still works while the asking one waits.
	desktop.Click(button);
	bigtime_t deadline = system_time() + 5000000;
	// Polls for the one message with short waits, because the asking window's thread is still held
	// inside Go. The deadline of five seconds keeps a failure from hanging the test.
	while (recorder->Messages().empty() && system_time() < deadline)
		kit::wait_for_loopers_idle(10000);
	EXPECT_EQ(recorder->Messages().size(), 1u);
	// Shows that the click was handled while the alert was still open, not after it had been
	// answered.
	EXPECT_EQ(asking->answer.load(), -100);
	desktop.TypeKey(alert, B_ESCAPE);
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_EQ(asking->answer.load(), 0);
}

}
