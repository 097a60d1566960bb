/*
 * Measures an open question window once the desktop is idle, then judges the measurements. The
 * frames of the four buttons and of the text are copied under the window's lock, all in window
 * coordinates so that they compare with each other. The expectations run on those copies after the
 * lock is released.
 */
#include "tests/dialogs/QuestionLayout.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "kit/interface/TextView.h"
#include "kit/interface/Window.h"

void ExpectLaidOut(const kit::testing::Desktop& desktop, BWindow* question)
{
	ASSERT_TRUE(desktop.WaitIdle());
	struct Laid {
		std::string name;
		BRect frame;
		float width = 0, height = 0;  // what its label needs
	};
	std::vector<Laid> controls;
	question->Lock();
	BRect bounds = question->Bounds();
	for (const char* name : {"_pri_", "_sec_", "_ter_", "_cuar_"}) {
		BView* view = question->FindView(name);
		ASSERT_NE(view, nullptr) << name;
		Laid laid{name, view->ConvertToWindow(view->Bounds())};
		view->GetPreferredSize(&laid.width, &laid.height);
		controls.push_back(laid);
	}
	auto* text = static_cast<BTextView*>(question->FindView("_text_"));
	BRect textFrame = text->ConvertToWindow(text->Bounds());
	// Twelve lines are the most asked for: a text of 20 lines needs only the height of 12.
	float linesHeight = float(std::min(text->CountLines(), int32(12))) * text->LineHeight();
	question->Unlock();

	for (size_t i = 0; i < controls.size(); i++) {
		const Laid& c = controls[i];
		// A BRect from 0 to 79 covers 80 pixels but has a Width of 79, hence the added one.
		EXPECT_GE(c.frame.Width() + 1, std::ceil(c.width)) << c.name << " is cut";
		EXPECT_GE(c.frame.Height() + 1, std::ceil(c.height)) << c.name << " is cut";
		EXPECT_TRUE(bounds.Contains(c.frame)) << c.name << " leaves the window";
		EXPECT_FALSE(c.frame.Intersects(textFrame)) << c.name << " covers the text";
		for (size_t j = i + 1; j < controls.size(); j++)
			EXPECT_FALSE(c.frame.Intersects(controls[j].frame)) << c.name << " and "
				<< controls[j].name << " overlap";
	}
	EXPECT_TRUE(bounds.Contains(textFrame));
	EXPECT_GE(textFrame.Height() + 1, linesHeight) << "lines of the question are not shown";
}
