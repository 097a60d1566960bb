// Help "Help": the manual page's text in a window of its own, one at a time, laid out in its
// width and scrolled by its bar; the About alert stays where it was.

#include <algorithm>

#include "app/HelpWindow.h"
#include "app/ZipApp.h"
#include "kit/interface/ScrollBar.h"
#include "tests/app/AppTestSupport.h"

namespace {

using Strings = std::vector<std::string>;

class Help : public AppTest {
protected:
	ManualView* Manual(BWindow* window)
	{
		return dynamic_cast<ManualView*>(desktop.FindView(window, "manual"));
	}

	Strings Texts(BWindow* window)
	{
		Strings texts;
		window->Lock();
		for (const ManualView::Line& line : Manual(window)->Lines())
			texts.push_back(line.text);
		window->Unlock();
		return texts;
	}
};

}

TEST_F(Help, TheHelpItemShowsTheManualInAWindowOfItsOwnOnce)
{
	Start();
	Pick({"Help", "Help"});
	BWindow* help = desktop.WaitForWindow(HelpWindow::kName);
	ASSERT_NE(help, nullptr);
	EXPECT_EQ(desktop.Inspect(help).shownTitle, "VeskZip Help");
	ASSERT_NE(Manual(help), nullptr);
	Strings texts = Texts(help);
	for (const char* heading : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS"})
		EXPECT_TRUE(std::count(texts.begin(), texts.end(), heading)) << heading;
	EXPECT_TRUE(std::count(texts.begin(), texts.end(), "veskzip --extract-here FILE..."));
	EXPECT_TRUE(std::count(texts.begin(), texts.end(), "--extract-here FILE..."))
		<< "an option's term has a line of its own";

	// A narrower window lays the same words out in more lines, each within it.
	size_t lines = texts.size();
	desktop.ResizeWindow(help, 300, 400);
	desktop.WaitIdle();
	texts = Texts(help);
	EXPECT_GT(texts.size(), lines);
	help->Lock();
	ManualView* manual = Manual(help);
	float widest = 0;
	for (const ManualView::Line& line : manual->Lines())
		widest = std::max(widest, line.left + manual->StringWidth(line.text.c_str()));
	EXPECT_LE(widest, manual->Bounds().Width());
	BScrollBar* bar = dynamic_cast<BScrollBar*>(help->FindView("_VSB_"));
	ASSERT_NE(bar, nullptr);
	float minimum, maximum;
	bar->GetRange(&minimum, &maximum);
	EXPECT_FLOAT_EQ(maximum, manual->TextHeight() - manual->Bounds().Height() - 1);
	help->Unlock();
	desktop.TypeKey(help, B_END);
	desktop.WaitIdle();
	help->Lock();
	EXPECT_FLOAT_EQ(Manual(help)->Bounds().top, maximum);
	help->Unlock();

	// Asked again, the same window comes to the front; About still shows the alert.
	Pick({"Help", "Help"});
	int32 shown = 0;
	for (BWindow* window : desktop.Windows())
		shown += desktop.Inspect(window).title == HelpWindow::kName ? 1 : 0;
	EXPECT_EQ(shown, 1);
	Pick({"Help", "About"}, false);
	AlertSeen about = AnswerAlert(desktop, "About...");
	EXPECT_EQ(about.text, ZipApp::AboutText());
}
