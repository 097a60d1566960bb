/*
 * Checks that a scroll view wraps its target with border and bars, and that the bar's value and
 * the target's scroll position move together. User actions go through the desktop to a shown
 * window, and State reads both numbers in one lock after the desktop has gone idle. The tests of
 * BScrollBar and BScrollView by themselves use no window and set values directly.
 */
#include "kit/interface/ScrollView.h"

#include <gtest/gtest.h>

#include "kit/interface/Window.h"
#include "kit/testing/Desktop.h"

namespace {

using kit::testing::Desktop;

class ScrollViewTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		window = new BWindow(BRect(100, 100, 400, 400), "Scrolling", B_TITLED_WINDOW, 0);
		target = new BView(BRect(10, 10, 200, 200), "content", B_FOLLOW_ALL, B_WILL_DRAW);
		// The scroll view takes the target as its child, so it alone is added to the window below.
		scroll = new BScrollView("scroller", target, B_FOLLOW_ALL, 0, true, true, B_FANCY_BORDER);
		bar = scroll->ScrollBar(B_VERTICAL);
		bar->SetRange(0, 300);
		bar->SetProportion(0.4f);
		bar->SetSteps(10, 100);
		window->AddChild(scroll);
		window->Show();
		ASSERT_NE(desktop.WaitForWindow("Scrolling"), nullptr);
	}

	void TearDown() override
	{
		window->Lock();
		window->Quit();
	}

	std::pair<float, float> State()
	{
		window->Lock();
		// Value and position are taken together, so a bar that moved without its target fails the
		// comparison.
		std::pair<float, float> state(bar->Value(), target->Bounds().top);
		window->Unlock();
		return state;
	}

	BPoint Centre(BRect r) { return BPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

	Desktop desktop;
	BWindow* window = nullptr;
	BView* target = nullptr;
	BScrollView* scroll = nullptr;
	BScrollBar* bar = nullptr;
};

}

TEST_F(ScrollViewTest, ScrollViewWrapsTheTargetWithBorderAndBars)
{
	window->Lock();
	BRect frame = scroll->Frame();
	BRect targetFrame = target->Frame();
	BRect vertical = bar->Frame();
	BRect horizontal = scroll->ScrollBar(B_HORIZONTAL)->Frame();
	window->Unlock();
	// The target spans 10 to 200; a border of 2 puts the near edges at 8 and the far ones at 202,
	// and each bar adds its thickness on its side.
	EXPECT_EQ(frame, BRect(8, 8, 202 + B_V_SCROLL_BAR_WIDTH, 202 + B_H_SCROLL_BAR_HEIGHT));
	EXPECT_EQ(targetFrame.LeftTop(), BPoint(2, 2));
	EXPECT_EQ(targetFrame.Width(), 190);
	// Edges of a BRect are inclusive, so the neighbour starts one pixel further on.
	EXPECT_EQ(vertical.left, targetFrame.right + 1);
	EXPECT_EQ(horizontal.top, targetFrame.bottom + 1);
	EXPECT_EQ(target->Parent(), scroll);
}

TEST_F(ScrollViewTest, ArrowsTroughAndWheelScrollTheTarget)
{
	window->Lock();
	BRect down = bar->ArrowFrame(false);
	BRect up = bar->ArrowFrame(true);
	window->Unlock();
	// Each value builds on the step before. An arrow moves by 10 and the trough by 100, so 10
	// becomes 110; a wheel notch moves by 30, to 140 and back.
	struct Step {
		const char* what;
		float value;
	} steps[] = {{"down arrow", 10}, {"down arrow", 20}, {"up arrow", 10}, {"trough", 110},
		{"wheel", 140}, {"wheel up", 110}, {"up arrow", 100}};
	for (const Step& s : steps) {
		std::string what = s.what;
		if (what == "down arrow")
			desktop.ClickAt(bar, Centre(down));
		else if (what == "up arrow")
			desktop.ClickAt(bar, Centre(up));
		else if (what == "trough")
			desktop.ClickAt(bar, BPoint(Centre(down).x, down.top - 2));
		else if (what == "wheel")
			desktop.Wheel(target, 0, 1);
		else
			desktop.Wheel(target, 0, -1);
		ASSERT_TRUE(desktop.WaitIdle());
		EXPECT_EQ(State(), std::make_pair(s.value, s.value)) << s.what;
	}
}

TEST_F(ScrollViewTest, DraggingTheThumbScrollsToTheEnd)
{
	window->Lock();
	BRect thumb = bar->ThumbFrame();
	BRect trough = bar->TroughFrame();
	window->Unlock();
	BPoint grab = Centre(thumb);
	desktop.MouseDown(bar, grab);
	desktop.MouseMove(bar, BPoint(grab.x, grab.y + 20), B_PRIMARY_MOUSE_BUTTON);
	// Goes 50 pixels past the trough; the value must stop at the range's end, 300.
	desktop.MouseMove(bar, BPoint(grab.x, trough.bottom + 50), B_PRIMARY_MOUSE_BUTTON);
	desktop.MouseUp(bar, BPoint(grab.x, trough.bottom + 50));
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_EQ(State(), std::make_pair(300.0f, 300.0f));
}

TEST(BScrollBar, ValueStaysInTheRangeAndThumbShowsTheProportion)
{
	BView target(BRect(0, 0, 100, 100), "t", B_FOLLOW_NONE, 0);
	BScrollBar bar(BRect(0, 0, 13, 213), "v", &target, 0, 100, B_VERTICAL);
	bar.SetValue(150);
	EXPECT_EQ(bar.Value(), 100);
	bar.SetValue(-5);
	EXPECT_EQ(bar.Value(), 0);
	bar.SetProportion(0.5f);
	// One is added to count pixels instead of edge distance: the thumb covers exactly half the
	// trough.
	EXPECT_EQ(bar.ThumbFrame().Height() + 1, (bar.TroughFrame().Height() + 1) / 2);
	bar.SetRange(0, 40);
	bar.SetValue(40);
	EXPECT_EQ(target.Bounds().top, 40);
	bar.SetRange(0, 20);
	// Narrowing the range pulls the value from 40 down to 20, and the target follows without a
	// SetValue.
	EXPECT_EQ(bar.Value(), 20);
	EXPECT_EQ(target.Bounds().top, 20);
}

TEST(BScrollView, BorderStylesSetTheFrameWidth)
{
	struct Case {
		border_style border;
		float inset;
	} cases[] = {{B_FANCY_BORDER, 2}, {B_PLAIN_BORDER, 1}, {B_NO_BORDER, 0}};
	for (const Case& c : cases) {
		BView* target = new BView(BRect(20, 20, 120, 120), "t", B_FOLLOW_NONE, 0);
		BScrollView scroll("s", target, B_FOLLOW_NONE, 0, false, false, c.border);
		// With the fancy border, 20 to 120 grows to 18 to 122.
		EXPECT_EQ(scroll.Frame(), BRect(20 - c.inset, 20 - c.inset, 120 + c.inset, 120 + c.inset));
		EXPECT_EQ(target->Frame().LeftTop(), BPoint(c.inset, c.inset));
		EXPECT_EQ(scroll.ScrollBar(B_VERTICAL), nullptr);
	}
}
