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
#include "tests/dialogs/QuestionLayout.h"

namespace {

using kit::testing::Desktop;

// Puts questions to the user through the modal window and checks the number the blocked caller
// gets back. A record like this carries the text to the asking thread and the answer out again:
// Ask starts that thread and waits for the window, the test answers it, and AnswerOf waits for the
// thread to end before it reads the result. The record lives on the test's stack, so the thread
// has to finish before the test returns.
struct Question {
	std::string text;
	// None of the real answers, which run from 0 to 4, so a caller that never got one is noticed.
	int32 answer = -1;
	thread_id caller = -1;
};

status_t AskEntry(void* data)
{
	Question* question = static_cast<Question*>(data);
	// Nothing deletes the window here, because it deletes itself when it quits. It must not be
	// touched after Adelante returns.
	question->answer = (new MiDial(question->text.c_str()))->Adelante();
	return B_OK;
}

// Starts a caller that asks; returns the question window once it is shown.
BWindow* Ask(const Desktop& desktop, Question* question)
{
	question->caller = spawn_thread(AskEntry, "asking", B_NORMAL_PRIORITY, question);
	// A spawned thread stays suspended until it is resumed.
	resume_thread(question->caller);
	return desktop.WaitForWindow("VeskAlert");
}

int32 AnswerOf(Question* question)
{
	// The wait is bounded, so a caller that stays blocked fails the test instead of hanging it.
	EXPECT_EQ(wait_for_thread_etc(question->caller, B_RELATIVE_TIMEOUT, Desktop::kTimeout,
		nullptr), B_OK);
	return question->answer;
}

// Answers the question from inside the caller's Show(): the window has quit and is deleted
// before Show() returns to Adelante.
struct EarlyAnswer {
	const Desktop* desktop = nullptr;
	// Set by the test before the thread runs; the hook compares the running thread with it.
	std::atomic<thread_id> caller{-1};
	// Lets the hook act a single time, even if its pause point is reached again.
	std::atomic<bool> answered{false};
};
EarlyAnswer gEarly;

void answer_before_show_returns(kit::PausePoint point)
{
	// The order of the conditions matters: exchange comes last, so only the right thread at the
	// right point uses up the one answer.
	if (point != kit::PausePoint::WindowShown || find_thread(nullptr) != gEarly.caller
		|| gEarly.answered.exchange(true))
		return;
	BWindow* window = gEarly.desktop->WaitForWindow("VeskAlert");
	if (window == nullptr)
		return;
	gEarly.desktop->Click(gEarly.desktop->FindView(window, "_pri_"));
	// Waiting here, still inside Show, ensures that the window is gone by the time Show returns.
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
	// Yes is 1 and No is 3, each one higher with the box ticked; Cancel is 0 either way. Two
	// clicks untick the box again, so the third case is back at 1.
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
		// The clicks on the box have to be handled before the button reads its state.
		desktop.WaitIdle();
		desktop.Click(desktop.FindView(window, c.button));
		EXPECT_EQ(AnswerOf(&question), c.answer);
		// The global must agree with the value returned.
		EXPECT_EQ(botonPulsed, c.answer);
		// The next round looks its window up by the same title, so the old one has to be gone
		// first.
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
	// Preset to the Yes answer, so a 0 can only come from closing the window and not from an
	// earlier test.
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
	// Not started through Ask, because the thread's id has to be in gEarly before it runs, and
	// here the hook does the answering.
	question.caller = spawn_thread(AskEntry, "asking", B_NORMAL_PRIORITY, &question);
	gEarly.caller = question.caller;
	resume_thread(question.caller);
	EXPECT_EQ(AnswerOf(&question), 1);
	// Without this the test could pass on an answer that did not come from the hook.
	EXPECT_TRUE(gEarly.answered);
	// The hook is global and gEarly points to this test's desktop, so it must not stay installed.
	kit::set_pause_hook(nullptr);
}

TEST_F(MiDialTest, LaysOutItsControlsByTheirLabelsAndShowsTheQuestionsLines)
{
	// Five pieces of 35 characters without a blank make one word of 175, which offers no place to
	// wrap.
	std::string path;
	for (int i = 0; i < 5; i++)
		path += "/boot/home/a/rather/long/path/name" + std::to_string(i);
	// Sixty paths with blanks between them, over 2000 characters, to go past the limit on the
	// window's height.
	std::string endless;
	for (int i = 0; i < 60; i++)
		endless += "/boot/home/a/rather/long/path/name" + std::to_string(i) + " ";
	for (const std::string& text : {std::string("Replace it?"), "The file " + path
			+ " already exists. Do you want to replace it?", endless}) {
		SCOPED_TRACE(text.substr(0, 40));
		Question question{text};
		BWindow* window = Ask(desktop, &question);
		ASSERT_NE(window, nullptr);
		kit::testing::WindowInfo info = desktop.Inspect(window);
		EXPECT_EQ(info.look, B_MODAL_WINDOW_LOOK);
		EXPECT_EQ(info.feel, B_MODAL_APP_WINDOW_FEEL);
		EXPECT_GE(info.frame.Width(), 335);
		EXPECT_EQ(desktop.Inspect(desktop.FindView(window, "_text_")).label, text);
		EXPECT_EQ(desktop.Inspect(desktop.FindView(window, "_cuar_")).label, "Apply to all");
		ExpectLaidOut(desktop, window);
		window->Lock();
		auto* textView = static_cast<BTextView*>(window->FindView("_text_"));
		EXPECT_TRUE(textView->DoesWordWrap());
		int32 lines = textView->CountLines();
		window->Unlock();
		// The window grows with the question, but not beyond twelve lines.
		if (lines > 12) {
			// The limit works out at 320, however many lines the text has.
			EXPECT_LT(info.frame.Height(), 13 * 20 + 60);
		}
		desktop.Click(desktop.FindView(window, "_ter_"));
		EXPECT_EQ(AnswerOf(&question), 0);
	}
}

TEST_F(MiDialTest, StandsCentredOverTheWindowItAsksFor)
{
	// The middle is at 474.5, 529.5. The tolerance of 1 allows for a window placed on whole
	// pixels.
	BRect main(200, 300, 749, 759);
	Question question{"Replace it?"};
	// The rectangle is written out again inside because a lambda that captured it could not be
	// passed as a plain function pointer.
	question.caller = spawn_thread([](void* data) -> status_t {
		auto* asked = static_cast<Question*>(data);
		asked->answer = (new MiDial(asked->text.c_str(), BRect(200, 300, 749, 759)))->Adelante();
		return B_OK;
	}, "asking", B_NORMAL_PRIORITY, &question);
	resume_thread(question.caller);
	BWindow* window = desktop.WaitForWindow("VeskAlert");
	ASSERT_NE(window, nullptr);
	BRect frame = desktop.Inspect(window).frame;
	EXPECT_NEAR((frame.left + frame.right) / 2, (main.left + main.right) / 2, 1);
	EXPECT_NEAR((frame.top + frame.bottom) / 2, (main.top + main.bottom) / 2, 1);
	desktop.Click(desktop.FindView(window, "_pri_"));
	EXPECT_EQ(AnswerOf(&question), 1);
}

TEST_F(MiDialTest, DrawsTheBandAndThePictureOverIt)
{
	Question question{"Replace it?"};
	BWindow* window = Ask(desktop, &question);
	ASSERT_NE(window, nullptr);
	desktop.WaitIdle();
	float height = desktop.Inspect(window).frame.Height();
	kit::DisplayList list = desktop.DisplayListOf(desktop.FindView(window, "view"));
	bool band = false, picture = false;
	for (const kit::DrawOp& op : list.ops) {
		if (op.kind == kit::DrawOpKind::FillRect && op.rect == BRect(0, 0, 30, height)
			&& op.color.red == 193 && op.mode == B_OP_COPY)
			band = true;
		// Taking over the value of band makes order part of the check: a picture drawn before the
		// band leaves this false.
		if (op.kind == kit::DrawOpKind::DrawBitmap && op.mode == B_OP_OVER
			&& op.rect.left == 10 && op.rect.top == 10)
			picture = band;  // drawn after the band, so over it
	}
	EXPECT_TRUE(band);
	EXPECT_TRUE(picture);
	// The view is read under the lock, which is released before the click so that the window's
	// thread can handle it.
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
	// Fatal, because the loop over the top row relies on the table having at least one full row.
	ASSERT_EQ(sizeof OverFile, size_t(kOverFileWidth * kOverFileHeight));
	int transparent = 0, white = 0, wood = 0;
	for (uint8 pixel : OverFile) {
		// Each comparison adds 1 when true, so these are pixel counts. The limits are loose, so
		// small changes to the drawing still pass.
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
