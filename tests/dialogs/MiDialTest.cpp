// The question window, driven headless as a user would: the caller blocks in Adelante on a
// thread of its own while the test clicks and types.

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "dialogs/MiDial.h"
#include "dialogs/MiDialView.h"
#include "dialogs/pictures/OverFile.h"
#include "kit/app/Application.h"
#include "kit/interface/Bitmap.h"
#include "kit/interface/TextView.h"
#include "kit/interface/Window.h"
#include "kit/kernel/OS.h"
#include "kit/kernel/TestPauses.h"
#include "kit/testing/Desktop.h"

namespace {

using kit::testing::Desktop;

struct Question {
	std::string text;
	int32 answer = -1;
	thread_id caller = -1;
};

status_t AskEntry(void* data)
{
	Question* question = static_cast<Question*>(data);
	question->answer = (new MiDial(question->text.c_str()))->Adelante();
	return B_OK;
}

// Starts a caller that asks; returns the question window once it is shown.
BWindow* Ask(const Desktop& desktop, Question* question)
{
	question->caller = spawn_thread(AskEntry, "asking", B_NORMAL_PRIORITY, question);
	resume_thread(question->caller);
	return desktop.WaitForWindow("VeskAlert");
}

int32 AnswerOf(Question* question)
{
	EXPECT_EQ(wait_for_thread_etc(question->caller, B_RELATIVE_TIMEOUT, Desktop::kTimeout,
		nullptr), B_OK);
	return question->answer;
}

// Answers the question from inside the caller's Show(): the window has quit and is deleted
// before Show() returns to Adelante.
struct EarlyAnswer {
	const Desktop* desktop = nullptr;
	std::atomic<thread_id> caller{-1};
	std::atomic<bool> answered{false};
};
EarlyAnswer gEarly;

void answer_before_show_returns(kit::PausePoint point)
{
	if (point != kit::PausePoint::WindowShown || find_thread(nullptr) != gEarly.caller
		|| gEarly.answered.exchange(true))
		return;
	BWindow* window = gEarly.desktop->WaitForWindow("VeskAlert");
	if (window == nullptr)
		return;
	gEarly.desktop->Click(gEarly.desktop->FindView(window, "_pri_"));
	EXPECT_TRUE(gEarly.desktop->WaitForWindowGone("VeskAlert"));
}

class MiDialTest : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		if (be_app == nullptr)
			new BApplication("application/x-vnd.veskware-veskZip");
	}
	Desktop desktop;
};

}

TEST_F(MiDialTest, ButtonsAndApplyToAllGiveTheFiveAnswers)
{
	struct Case {
		const char* button;
		int clicksOnBox;
		int32 answer;
	} cases[] = {
		{"_pri_", 0, 1}, {"_pri_", 1, 2}, {"_pri_", 2, 1},
		{"_sec_", 0, 3}, {"_sec_", 1, 4},
		{"_ter_", 0, 0}, {"_ter_", 1, 0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string(c.button) + " after " + std::to_string(c.clicksOnBox)
			+ " clicks on the box");
		Question question{"The file a.txt already exists. Do you want to replace it?"};
		BWindow* window = Ask(desktop, &question);
		ASSERT_NE(window, nullptr);
		for (int i = 0; i < c.clicksOnBox; i++)
			desktop.Click(desktop.FindView(window, "_cuar_"));
		desktop.WaitIdle();
		desktop.Click(desktop.FindView(window, c.button));
		EXPECT_EQ(AnswerOf(&question), c.answer);
		EXPECT_EQ(botonPulsed, c.answer);
		EXPECT_TRUE(desktop.WaitForWindowGone("VeskAlert"));
	}
}

TEST_F(MiDialTest, EnterPressesYesAndTheCallerWaitsUntilThen)
{
	Question question{"Replace it?"};
	BWindow* window = Ask(desktop, &question);
	ASSERT_NE(window, nullptr);
	desktop.WaitIdle();
	// Nothing answered yet: the caller is still blocked.
	EXPECT_EQ(wait_for_thread_etc(question.caller, B_RELATIVE_TIMEOUT, 100000, nullptr),
		B_TIMED_OUT);
	desktop.TypeKey(window, B_ENTER);
	EXPECT_EQ(AnswerOf(&question), 1);
}

TEST_F(MiDialTest, ClosedOtherwiseItAnswersCancel)
{
	botonPulsed = 1;
	Question question{"Replace it?"};
	BWindow* window = Ask(desktop, &question);
	ASSERT_NE(window, nullptr);
	desktop.CloseWindow(window);
	EXPECT_EQ(AnswerOf(&question), 0);

	// Escape is its Cancel.
	botonPulsed = 1;
	Question escaped{"Replace it?"};
	window = Ask(desktop, &escaped);
	ASSERT_NE(window, nullptr);
	desktop.TypeKey(window, B_ESCAPE);
	EXPECT_EQ(AnswerOf(&escaped), 0);
}

TEST_F(MiDialTest, AnAnswerGivenBeforeShowReturnsReachesTheCaller)
{
	// Shows under the address sanitizer: the caller must not read the window it showed.
	gEarly.desktop = &desktop;
	kit::set_pause_hook(answer_before_show_returns);
	Question question{"Replace it?"};
	question.caller = spawn_thread(AskEntry, "asking", B_NORMAL_PRIORITY, &question);
	gEarly.caller = question.caller;
	resume_thread(question.caller);
	EXPECT_EQ(AnswerOf(&question), 1);
	EXPECT_TRUE(gEarly.answered);
	kit::set_pause_hook(nullptr);
}

TEST_F(MiDialTest, LaysOutTheWindowAndWrapsALongQuestion)
{
	std::string text;
	for (int i = 0; i < 12; i++)
		text += "/boot/home/a/rather/long/path/name" + std::to_string(i) + " ";
	Question question{text};
	BWindow* window = Ask(desktop, &question);
	ASSERT_NE(window, nullptr);
	kit::testing::WindowInfo info = desktop.Inspect(window);
	EXPECT_EQ(info.frame, BRect(50, 50, 385, 130));
	EXPECT_EQ(info.look, B_MODAL_WINDOW_LOOK);
	EXPECT_EQ(info.feel, B_MODAL_APP_WINDOW_FEEL);
	struct Expected {
		const char* name;
		const char* label;
		BRect frame;
	} views[] = {
		{"_pri_", "Yes", BRect(257, 50, 326, 70)},
		{"_sec_", "No", BRect(179, 50, 248, 70)},
		{"_ter_", "Cancel", BRect(5, 50, 74, 70)},
		{"_cuar_", "Apply to all", BRect(100, 52, 180, 67)},
		{"_text_", text.c_str(), BRect(45, 10, 330, 50)},
	};
	for (const Expected& e : views) {
		kit::testing::ViewInfo view = desktop.Inspect(desktop.FindView(window, e.name));
		EXPECT_TRUE(view.exists) << e.name;
		EXPECT_EQ(view.label, e.label) << e.name;
		EXPECT_EQ(view.frame, e.frame) << e.name;
	}
	window->Lock();
	auto* textView = static_cast<BTextView*>(window->FindView("_text_"));
	EXPECT_TRUE(textView->DoesWordWrap());
	EXPECT_GT(textView->CountLines(), 3);
	window->Unlock();
	desktop.Click(desktop.FindView(window, "_ter_"));
	EXPECT_EQ(AnswerOf(&question), 0);
}

TEST_F(MiDialTest, DrawsTheBandAndThePictureOverIt)
{
	Question question{"Replace it?"};
	BWindow* window = Ask(desktop, &question);
	ASSERT_NE(window, nullptr);
	desktop.WaitIdle();
	kit::DisplayList list = desktop.DisplayListOf(desktop.FindView(window, "view"));
	bool band = false, picture = false;
	for (const kit::DrawOp& op : list.ops) {
		if (op.kind == kit::DrawOpKind::FillRect && op.rect == BRect(0, 0, 30, 80)
			&& op.color.red == 193 && op.mode == B_OP_COPY)
			band = true;
		if (op.kind == kit::DrawOpKind::DrawBitmap && op.mode == B_OP_OVER
			&& op.rect.left == 10 && op.rect.top == 10)
			picture = band;  // drawn after the band, so over it
	}
	EXPECT_TRUE(band);
	EXPECT_TRUE(picture);
	window->Lock();
	auto* view = static_cast<MiDialView*>(window->FindView("view"));
	const BBitmap* icon = view->Icon();
	EXPECT_EQ(icon->ColorSpace(), B_CMAP8);
	EXPECT_EQ(icon->Width(), 32);
	window->Unlock();
	desktop.Click(desktop.FindView(window, "_sec_"));
	EXPECT_EQ(AnswerOf(&question), 3);
}

TEST(OverFile, IsAHammerBesideADocumentWithATransparentEdge)
{
	ASSERT_EQ(sizeof OverFile, size_t(kOverFileWidth * kOverFileHeight));
	int transparent = 0, white = 0, wood = 0;
	for (uint8 pixel : OverFile) {
		transparent += pixel == 255;
		white += pixel == 31;
		wood += pixel == 146 || pixel == 189;
	}
	EXPECT_GT(transparent, 100);
	EXPECT_GT(white, 200);   // the page
	EXPECT_GT(wood, 40);     // the handle
	for (int x = 0; x < kOverFileWidth; x++)
		EXPECT_EQ(OverFile[x], 255) << x;
}
