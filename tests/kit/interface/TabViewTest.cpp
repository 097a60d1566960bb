/*
 * Drives a two-tab BTabView in a real window on a test Desktop, and a second, windowless one for
 * its geometry. The fixture builds and shows the window, the tests click or read frames, and the
 * results are read back from the views, from Desktop's inspection and from the drawn display list.
 * View calls made once the window is up go between Lock() and Unlock(), while clicks are sent
 * without the lock and followed by WaitIdle() before anything is checked.
 */
#include "kit/interface/TabView.h"

#include <gtest/gtest.h>

#include "kit/interface/Window.h"
#include "kit/testing/Desktop.h"

namespace {

using kit::testing::Desktop;

class TabViewTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		window = new BWindow(BRect(116, 199, 529, 464), "Tabs", B_TITLED_WINDOW, 0);
		tabs = new BTabView(window->Bounds(), "tab_view", B_WIDTH_AS_USUAL);
		BRect frame = tabs->Bounds();
		frame.InsetBy(5, 5);
		// The views live below the tabs, so the tab height h comes off the bottom: bounds of 413
		// by 265 give a view ending at 260 - h.
		frame.bottom -= tabs->TabHeight();
		first = new BView(frame, "_optsA_", B_FOLLOW_ALL, B_WILL_DRAW);
		second = new BView(frame, "_optsB_", B_FOLLOW_ALL, B_WILL_DRAW);
		tabs->AddTab(first);
		tabs->TabAt(0)->SetLabel("Uncompressing");
		tabs->AddTab(second);
		tabs->TabAt(1)->SetLabel("Compressing");
		window->AddChild(tabs);
		window->Show();
		ASSERT_NE(desktop.WaitForWindow("Tabs"), nullptr);
	}

	void TearDown() override
	{
		window->Lock();
		window->Quit();
	}

	// Takes the lock itself and returns a point in the tab view's own coordinates, which is what
	// ClickAt() is given along with that view.
	BPoint TabCentre(int32 index)
	{
		window->Lock();
		BRect frame = tabs->TabFrame(index);
		window->Unlock();
		return BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
	}

	Desktop desktop;
	BWindow* window = nullptr;
	BTabView* tabs = nullptr;
	BView* first = nullptr;
	BView* second = nullptr;
};

}

TEST_F(TabViewTest, ClickOnATabShowsItsViewOnly)
{
	EXPECT_FALSE(desktop.Inspect(first).hidden);
	EXPECT_TRUE(desktop.Inspect(second).hidden);

	// The repeated tab 1 checks that clicking the selected tab again changes nothing.
	struct Case {
		int32 tab;
		bool firstHidden;
	} cases[] = {{1, true}, {1, true}, {0, false}, {1, true}};
	for (const Case& c : cases) {
		desktop.ClickAt(tabs, TabCentre(c.tab));
		ASSERT_TRUE(desktop.WaitIdle());
		EXPECT_EQ(desktop.Inspect(first).hidden, c.firstHidden);
		EXPECT_EQ(desktop.Inspect(second).hidden, !c.firstHidden);
		window->Lock();
		EXPECT_EQ(tabs->Selection(), c.tab);
		EXPECT_TRUE(tabs->TabAt(c.tab)->IsSelected());
		window->Unlock();
	}
}

TEST_F(TabViewTest, ContainerTakesTheBoundsBelowTheTabs)
{
	window->Lock();
	BRect container = tabs->ContainerView()->Frame();
	BRect bounds = tabs->Bounds();
	float height = tabs->TabHeight();
	BRect firstFrame = first->Frame();
	window->Unlock();
	EXPECT_EQ(container, BRect(0, height, bounds.right, bounds.bottom));
	EXPECT_EQ(first->Parent(), tabs->ContainerView());
	EXPECT_EQ(firstFrame.LeftTop(), BPoint(5, 5));
	EXPECT_LE(firstFrame.bottom, container.Height());
}

TEST_F(TabViewTest, TabsAreDrawnNativelyWithTheSelectionMarked)
{
	ASSERT_TRUE(desktop.WaitIdle());
	kit::DisplayList list = desktop.DisplayListOf(tabs);
	std::vector<std::pair<std::string, bool>> drawn;
	for (const kit::DrawOp& op : list.ops) {
		if (op.kind == kit::DrawOpKind::NativeControl && op.control.kind == kit::ControlKind::Tab)
			drawn.emplace_back(op.control.label, (op.control.state & kit::kControlSelected) != 0);
	}
	EXPECT_EQ(drawn, (std::vector<std::pair<std::string, bool>>{
		{"Uncompressing", true}, {"Compressing", false}}));
}

TEST(BTabView, TabWidthModes)
{
	Desktop desktop;
	BTabView tabs(BRect(0, 0, 400, 200), "tabs", B_WIDTH_FROM_LABEL);
	tabs.AddTab(new BView(BRect(0, 0, 10, 10), "a", B_FOLLOW_ALL, 0));
	tabs.AddTab(new BView(BRect(0, 0, 10, 10), "longer name", B_FOLLOW_ALL, 0));
	float shortTab = tabs.TabFrame(0).Width();
	float longTab = tabs.TabFrame(1).Width();
	EXPECT_LT(shortTab, longTab);
	// BRect edges are inclusive, so neighbouring tabs that neither overlap nor leave a gap differ
	// by one.
	EXPECT_EQ(tabs.TabFrame(1).left, tabs.TabFrame(0).right + 1);
	tabs.SetTabWidth(B_WIDTH_FROM_WIDEST);
	EXPECT_EQ(tabs.TabFrame(0).Width(), tabs.TabFrame(1).Width());
	tabs.SetTabWidth(B_WIDTH_AS_USUAL);
	EXPECT_GE(tabs.TabFrame(0).Width() + 1, 100);
	tabs.SetTabHeight(30);
	// Thirty rows run from 0 to 29, so Height() is 29 and the container starts at row 30.
	EXPECT_EQ(tabs.TabFrame(0).Height(), 29);
	EXPECT_EQ(tabs.ContainerView()->Frame().top, 30);
	EXPECT_STREQ(tabs.TabAt(1)->Label(), "longer name");
}
