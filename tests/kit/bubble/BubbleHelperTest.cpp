/*
 * Checks that help texts given to BubbleHelper arrive as the tool tips of their views. The tips
 * are read back through HeadlessExtensions by view token, not from the helper, so the tests see
 * what was really delivered.
 */
#include "kit/bubble/BubbleHelper.h"

#include <gtest/gtest.h>

#include "kit/interface/View.h"
#include "kit/interface/Window.h"
#include "kit/server/HeadlessExtensions.h"
#include "kit/testing/Desktop.h"

namespace {

using kit::HeadlessExtensions;
using kit::testing::Desktop;

std::string shown(const BView* view)
{
	return HeadlessExtensions::Get().ToolTip(view->Token());
}

}

TEST(BubbleHelper, ViewRegisteredBeforeItsWindowGetsItsText)
{
	Desktop desktop;
	BubbleHelper helper;
	BView* button = new BView(BRect(4, 4, 40, 40), "bt0", B_FOLLOW_NONE, B_WILL_DRAW);
	BView* other = new BView(BRect(50, 4, 90, 40), "bt1", B_FOLLOW_NONE, B_WILL_DRAW);
	helper.SetHelp(button, "Create new file");
	helper.SetHelp(other, "Open file");

	BWindow* window = new BWindow(BRect(50, 50, 200, 120), "Tips", B_TITLED_WINDOW, 0);
	window->AddChild(button);
	window->AddChild(other);
	window->Show();
	ASSERT_NE(desktop.WaitForWindow("Tips"), nullptr);

	EXPECT_EQ(shown(button), "Create new file");
	EXPECT_EQ(shown(other), "Open file");
	EXPECT_EQ(helper.Help(button), "Create new file");

	// The window is already running, so its lock is held while the texts of its views change.
	window->Lock();
	helper.SetHelp(other, "Open an archive");
	// A null text removes the help; it then reads back as an empty string, not as null.
	helper.SetHelp(button, nullptr);
	window->Unlock();
	EXPECT_EQ(shown(other), "Open an archive");
	EXPECT_EQ(shown(button), "");
	EXPECT_EQ(helper.Help(button), "");

	window->Lock();
	window->Quit();
}

TEST(BubbleHelper, DisabledHelpShowsNothingUntilEnabledAgain)
{
	Desktop desktop;
	BubbleHelper helper;
	BView view(BRect(0, 0, 10, 10), "v", B_FOLLOW_NONE, 0);
	helper.SetHelp(&view, "Add");
	helper.EnableHelp(false);
	EXPECT_FALSE(helper.IsHelpEnabled());
	EXPECT_EQ(shown(&view), "");
	// The text outlasts being disabled: "Add" returns without another SetHelp().
	helper.EnableHelp(true);
	EXPECT_EQ(shown(&view), "Add");
	helper.SetHelp(&view, "");
	EXPECT_EQ(shown(&view), "");
}
