/*
 * Checks a status bar's arithmetic and texts on a bare object, then what it draws in a shown
 * window. The drawing test updates the bar under the window's lock, releases it, waits for idle
 * and inspects the recorded drawing operations. Two helpers pull the strings, in drawing order,
 * and the progress bar control out of them.
 */
#include "kit/interface/StatusBar.h"

#include <gtest/gtest.h>

#include "kit/interface/Window.h"
#include "kit/testing/Desktop.h"

namespace {

using kit::testing::Desktop;

std::vector<std::string> strings_of(const kit::DisplayList& list)
{
	std::vector<std::string> strings;
	for (const kit::DrawOp& op : list.ops) {
		if (op.kind == kit::DrawOpKind::DrawString)
			strings.push_back(op.text);
	}
	return strings;
}

// The pointer leads into the list passed in, so that list has to outlive it and stay unchanged.
// Null means that no progress bar was drawn.
const kit::NativeControl* bar_of(const kit::DisplayList& list)
{
	for (const kit::DrawOp& op : list.ops) {
		if (op.kind == kit::DrawOpKind::NativeControl
			&& op.control.kind == kit::ControlKind::ProgressBar)
			return &op.control;
	}
	return nullptr;
}

}

TEST(BStatusBar, UpdateAccumulatesDeltasUpToTheMaximum)
{
	BStatusBar bar(BRect(0, 0, 260, 30), "barra");
	bar.SetMaxValue(12);
	struct Case {
		float delta;
		float value;
	} cases[] = {{1, 1}, {1, 2}, {2.5f, 4.5f}, {10, 12}, {-20, 0}};
	for (const Case& c : cases) {
		bar.Update(c.delta);
		EXPECT_EQ(bar.CurrentValue(), c.value);
	}
	bar.Update(3, "file.txt", "1 of 12");
	EXPECT_STREQ(bar.Text(), "file.txt");
	EXPECT_STREQ(bar.TrailingText(), "1 of 12");
	// An update without texts keeps the ones set before and adds its delta: 3 + 1 = 4.
	bar.Update(1);
	EXPECT_STREQ(bar.Text(), "file.txt");
	EXPECT_EQ(bar.CurrentValue(), 4);
}

TEST(BStatusBar, ResetClearsValueTextsAndMaximum)
{
	BStatusBar bar(BRect(0, 0, 260, 30), "barra", "Label", "Trail");
	bar.SetMaxValue(5);
	bar.Update(3, "a", "b");
	bar.Reset();
	EXPECT_EQ(bar.CurrentValue(), 0);
	// The maximum returns to 100, not to the 5 set above.
	EXPECT_EQ(bar.MaxValue(), 100);
	EXPECT_STREQ(bar.Text(), "");
	EXPECT_STREQ(bar.TrailingText(), "");
	EXPECT_STREQ(bar.Label(), "");
	EXPECT_STREQ(bar.TrailingLabel(), "");
	bar.Reset("New", "Labels");
	EXPECT_STREQ(bar.Label(), "New");
	EXPECT_STREQ(bar.TrailingLabel(), "Labels");
}

TEST(BStatusBar, ShowsBothLabelsTheirTextsAndTheBar)
{
	Desktop desktop;
	BWindow* window = new BWindow(BRect(200, 100, 510, 140), "Status", B_TITLED_WINDOW, 0);
	BStatusBar* bar = new BStatusBar(BRect(40, 2, 300, 32), "barra", "Label:", "files");
	bar->SetBarHeight(10);
	bar->SetBarColor(make_color(255, 203, 0, 0));
	bar->SetMaxValue(4);
	window->AddChild(bar);
	window->Show();
	ASSERT_NE(desktop.WaitForWindow("Status"), nullptr);

	window->Lock();
	bar->Update(1, "a.txt", "1 of 4");
	window->Unlock();
	ASSERT_TRUE(desktop.WaitIdle());
	kit::DisplayList list = desktop.DisplayListOf(bar);
	EXPECT_EQ(strings_of(list), (std::vector<std::string>{"Label:", "a.txt", "files", "1 of 4"}));
	const kit::NativeControl* control = bar_of(list);
	ASSERT_NE(control, nullptr);
	// One of four, compared as a ratio, so the check holds whatever scale the control uses.
	EXPECT_EQ(control->value * 4, control->maximum);
	EXPECT_EQ(control->color, make_color(255, 203, 0, 0));
	EXPECT_EQ(control->thickness, 10);

	window->Lock();
	BRect barFrame = bar->BarFrame();
	bar->Update(1, "b.txt", "2 of 4");
	window->Unlock();
	ASSERT_TRUE(desktop.WaitIdle());
	list = desktop.DisplayListOf(bar);
	EXPECT_EQ(strings_of(list), (std::vector<std::string>{"Label:", "b.txt", "files", "2 of 4"}));
	// The control is looked up again, because assigning the new list replaced the operations the
	// earlier pointer led into.
	EXPECT_EQ(bar_of(list)->value * 2, bar_of(list)->maximum);
	// A bar 10 pixels thick has a BRect height of 9.
	EXPECT_EQ(barFrame.Height(), 9);
	EXPECT_LE(barFrame.bottom, 30);

	// A text too long for the room the trailing texts leave is cut short, never under them.
	window->Lock();
	std::string path = "some/rather/long/path/to/a/file/deep/in/the/archive.txt";
	bar->Update(1, path.c_str(), "3 of 4");
	// The 40 is the view's left edge in the window, and the check at the end takes it off again to
	// compare within the view.
	float textRight = 40 + bar->StringWidth("Label: ");
	float trailingLeft = bar->Bounds().right - bar->StringWidth("files") - bar->StringWidth(" ")
		- bar->StringWidth("3 of 4");
	// The lock must be off before waiting, or the window's thread could not redraw.
	window->Unlock();
	ASSERT_TRUE(desktop.WaitIdle());
	std::vector<std::string> strings = strings_of(desktop.DisplayListOf(bar));
	ASSERT_EQ(strings.size(), 4u);
	// The cut text ends in an ellipsis, which takes three bytes in UTF-8.
	EXPECT_EQ(strings[1].substr(strings[1].size() - 3), "\xe2\x80\xa6");
	// What stands before the ellipsis must be the beginning of the path: rfind from position 0
	// gives 0 for a prefix alone.
	EXPECT_EQ(path.rfind(strings[1].substr(0, strings[1].size() - 3), 0), 0u);
	window->Lock();
	EXPECT_LE(textRight - 40 + bar->StringWidth(strings[1].c_str()), trailingLeft);
	window->Unlock();

	window->Lock();
	window->Quit();
}
