// The progress window, driven as the application drives it: the application's thread calls
// its MessageReceived directly, Play and Stop, and Quit with the window locked.

#include <gtest/gtest.h>
#include <cstring>
#include <string>

#include "dialogs/AnimCutre.h"
#include "dialogs/MiDialog.h"
#include "dialogs/Pictures.h"
#include "kit/app/Application.h"
#include "kit/interface/Bitmap.h"
#include "kit/interface/StatusBar.h"
#include "kit/kernel/OS.h"
#include "kit/testing/Desktop.h"
#include "runner/MessageCodes.h"

namespace {

using kit::testing::Desktop;

// Feeds the progress window the step messages it gets in use and reads back its bar, its animation
// frames and its end. Steps are either handed straight to MessageReceived or left in the queue for
// ApplyWaitingSteps. Bar and frame state belong to the window, whose thread keeps pulsing, so they
// are read under its lock. Each window that is opened has to be quit and gone before another with
// the same title is looked for.
BMessage Step(const char* name)
{
	BMessage step(kMsgProgressStep);
	if (name)
		step.AddString(kProgressNameField, name);
	return step;
}

class MiDialogTest : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		if (be_app == nullptr)
			new BApplication("application/x-vnd.veskware-veskZip");
	}

	void Open(int32 files, uint32 type)
	{
		dialog = new MiDialog("ExtDlg", files, int32(type));
		ASSERT_NE(desktop.WaitForWindow("ExtDlg"), nullptr);
	}

	void TearDown() override
	{
		// A test may have quit the window itself, and then the pointer must not be used. The
		// desktop is therefore asked before anything is locked.
		if (dialog != nullptr && desktop.HasWindow(dialog)) {
			dialog->Lock();
			dialog->Quit();
		}
	}

	// The bar's texts and value, read under the window's lock.
	std::string Bar()
	{
		dialog->Lock();
		BStatusBar* bar = dialog->statusBar;
		// Joins name, count and value into one string, so a single comparison covers them all:
		// "a.txt | 1 of 3 | 1/3".
		std::string state = std::string(bar->Text()) + " | " + bar->TrailingText() + " | "
			+ std::to_string(int(bar->CurrentValue())) + "/" + std::to_string(int(bar->MaxValue()));
		dialog->Unlock();
		return state;
	}

	bool SamePixels(const BBitmap* bitmap, const uint8* table)
	{
		// 1024 bytes are 32 rows of 32 pixels at one byte each, which matches the animator's frame
		// from 0 to 31.
		return bitmap != nullptr && memcmp(bitmap->Bits(), table, 1024) == 0;
	}

	Desktop desktop;
	MiDialog* dialog = nullptr;
};

}

TEST_F(MiDialogTest, ABorderlessModalWindowWhoseThreadTheEngineFinds)
{
	Open(12, kProgressTypeExtracting);
	kit::testing::WindowInfo info = desktop.Inspect(dialog);
	EXPECT_EQ(info.frame, BRect(200, 100, 510, 140));
	EXPECT_EQ(info.look, B_MODAL_WINDOW_LOOK);
	EXPECT_EQ(info.feel, B_MODAL_APP_WINDOW_FEEL);
	EXPECT_TRUE(info.flags & B_NOT_RESIZABLE);
	EXPECT_TRUE(info.flags & B_NOT_CLOSABLE);
	EXPECT_TRUE(info.flags & B_NOT_ZOOMABLE);
	EXPECT_TRUE(info.flags & B_NOT_MINIMIZABLE);
	// The window's thread is found by the title with "w>" in front, so changing the title changes
	// what a lookup must use.
	EXPECT_EQ(find_thread("w>ExtDlg"), info.thread);
	struct Expected {
		const char* name;
		BRect frame;
	} views[] = {
		{"DialogView", BRect(0, 0, 310, 40)},
		{"Animator", BRect(0, 5, 31, 36)},
		{"barra", BRect(40, 2, 300, 32)},
	};
	for (const Expected& e : views)
		EXPECT_EQ(desktop.Inspect(desktop.FindView(dialog, e.name)).frame, e.frame) << e.name;
	dialog->Lock();
	EXPECT_EQ(dialog->statusBar->BarHeight(), 10);
	EXPECT_EQ(dialog->statusBar->BarColor(), make_color(255, 203, 0, 0));
	EXPECT_STREQ(dialog->statusBar->Label(), "");
	EXPECT_EQ(dialog->FindView("DialogView")->ViewColor(), make_color(216, 216, 216));
	// The animation advances by pulses, so a rate of 0 would leave it standing.
	EXPECT_GT(dialog->PulseRate(), 0);
	dialog->Unlock();
	EXPECT_EQ(Bar(), " |  | 0/12");
}

TEST_F(MiDialogTest, EachStepShowsTheNameAndKOfN)
{
	Open(3, kProgressTypeAdding);
	BMessage first = Step("a.txt");
	dialog->MessageReceived(&first);
	EXPECT_EQ(Bar(), "a.txt | 1 of 3 | 1/3");
	// Without a name it still counts; the name shown stays.
	BMessage second = Step(nullptr);
	dialog->MessageReceived(&second);
	EXPECT_EQ(Bar(), "a.txt | 2 of 3 | 2/3");
	BMessage third = Step("dir/c.txt");
	dialog->MessageReceived(&third);
	EXPECT_EQ(Bar(), "dir/c.txt | 3 of 3 | 3/3");
	BMessage reset(kMsgResetProgress);
	dialog->MessageReceived(&reset);
	// A reset clears both texts and sets the maximum to 1, not back to the 3 it was opened with.
	EXPECT_EQ(Bar(), " |  | 0/1");
	BMessage hide(kMsgHideProgress);
	dialog->MessageReceived(&hide);
	EXPECT_TRUE(desktop.Inspect(dialog).hidden);
}

TEST_F(MiDialogTest, QuitShowsTheStepsStillWaitingOnce)
{
	Open(5, kProgressTypeExtracting);
	// The window's thread is parked inside a handler, its lock let go, so that it takes
	// nothing from the queue while the steps wait there: a looper takes its next message
	// before it locks, and would otherwise take the first step away from Quit.
	struct Parker : BHandler {
		void MessageReceived(BMessage*) override
		{
			// The looper calls a handler with its lock held and expects it held on return, so the
			// lock is given up for the wait and taken again afterwards.
			Looper()->Unlock();
			release_sem(parked);
			acquire_sem(gate);
			Looper()->Lock();
		}
		// Both start at 0: the test waits on parked until the handler is inside, and the handler
		// waits on gate until the test lets it go.
		sem_id parked = create_sem(0, "parked");
		sem_id gate = create_sem(0, "gate");
	} parker;
	dialog->Lock();
	dialog->AddHandler(&parker);
	BMessage park(FourCC("park"));
	dialog->PostMessage(&park, &parker);
	dialog->Unlock();
	// From here on the window's thread takes nothing more from the queue.
	ASSERT_EQ(acquire_sem_etc(parker.parked, 1, B_RELATIVE_TIMEOUT, Desktop::kTimeout), B_OK);
	dialog->Lock();
	dialog->PostMessage(Step("one"));
	dialog->PostMessage(Step("two"));
	dialog->PostMessage(BMessage(FourCC("othr")));
	dialog->PostMessage(Step(nullptr));
	// Three of the four messages are steps; "othr" is not counted. The last step has no name, so
	// "two" stays on show while the count goes to 3.
	EXPECT_EQ(dialog->ApplyWaitingSteps(), 3);
	EXPECT_EQ(Bar(), "two | 3 of 5 | 3/5");
	// Captured so that the line printed while the window goes away can be checked to appear
	// exactly once.
	testing::internal::CaptureStdout();
	// The parked thread wakes but cannot go on yet, as this thread still holds the window's lock
	// when it calls Quit.
	release_sem(parker.gate);
	dialog->Quit();
	EXPECT_TRUE(desktop.WaitForWindowGone("ExtDlg"));
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "Eliminando animación\n");
	// A negative result means that no thread of that name is left.
	EXPECT_LT(find_thread("w>ExtDlg"), 0);
	// Keeps TearDown away from the deleted window.
	dialog = nullptr;
	delete_sem(parker.parked);
	delete_sem(parker.gate);
}

TEST_F(MiDialogTest, FramesComeInTheirOrderAndStopFreezesThem)
{
	struct Case {
		uint32 type;
		// The pictures expected after each advance from frame 0. There are six frames, so the
		// seventh picture is the first one again. A type that is neither of the two known ones
		// gets the adding pictures.
		const uint8* shown[7];
	} cases[] = {
		{kProgressTypeExtracting, {frame2, frame1, frame3, frame4, frame5, frame0, frame2}},
		{kProgressTypeAdding, {Add2, Add3, Add4, Add5, Add6, Add1, Add2}},
		{FourCC("what"), {Add2, Add3, Add4, Add5, Add6, Add1, Add2}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.type);
		Open(1, c.type);
		dialog->Lock();
		dialog->Stop();
		// Stopping sets the pulse rate to zero, which is why the frame stays put.
		EXPECT_EQ(dialog->PulseRate(), 0);
		AnimCutre* anim = dialog->anim;
		EXPECT_EQ(anim->CountFrames(), 6);
		int32 start = anim->CurrentFrame();
		dialog->Unlock();
		// Stopped, the frame on show stays.
		ASSERT_TRUE(desktop.WaitIdle());
		dialog->Lock();
		EXPECT_EQ(anim->CurrentFrame(), start);
		// Driven frame by frame from the first: the order the user sees.
		while (anim->CurrentFrame() != 0)
			anim->Avanza();
		// The frame number is 0 here and the advance comes before the comparison, so the list
		// starts with the second frame of the cycle.
		for (const uint8* expected : c.shown) {
			anim->Avanza();
			EXPECT_TRUE(SamePixels(anim->Shown(), expected)) << anim->CurrentFrame();
		}
		dialog->Play();
		// Read under the same lock as Play, so no pulse can slip in between.
		int32 frozen = anim->CurrentFrame();
		dialog->Unlock();
		// Playing again, the pulses go on from the next frame.
		bigtime_t deadline = system_time() + Desktop::kTimeout;
		int32 now = frozen;
		while (now == frozen && system_time() < deadline) {
			// Sleeps 2 ms with the lock free, which gives the window's thread room to handle its
			// pulse.
			snooze(2000);
			dialog->Lock();
			now = anim->CurrentFrame();
			dialog->Unlock();
		}
		EXPECT_NE(now, frozen);
		dialog->Lock();
		dialog->Quit();
		// The next round opens a window with the same title and must not find this one.
		ASSERT_TRUE(desktop.WaitForWindowGone("ExtDlg"));
		dialog = nullptr;
	}
}

TEST_F(MiDialogTest, TheAnimationShowsOnlyItsBackgroundUntilTheFirstPulse)
{
	Open(1, kProgressTypeExtracting);
	dialog->Lock();
	dialog->Stop();
	dialog->Unlock();
	ASSERT_TRUE(desktop.WaitIdle());
	dialog->Lock();
	AnimCutre* anim = dialog->anim;
	// A pulse may come between opening and Stop, so the empty display list is demanded only if no
	// frame has been shown yet.
	bool pulsed = anim->Shown() != nullptr;
	EXPECT_EQ(anim->ViewColor(), make_color(216, 216, 216));
	EXPECT_EQ(anim->DrawingMode(), B_OP_OVER);
	dialog->Unlock();
	kit::DisplayList list = desktop.DisplayListOf(anim);
	if (!pulsed) {
		EXPECT_TRUE(list.ops.empty());
	}
	dialog->Lock();
	anim->Avanza();
	dialog->Unlock();
	list = desktop.DisplayListOf(anim);
	ASSERT_FALSE(list.ops.empty());
	// The picture has to be the last operation, with nothing painted over it.
	EXPECT_EQ(list.ops.back().kind, kit::DrawOpKind::DrawBitmap);
	EXPECT_EQ(list.ops.back().rect.LeftTop(), BPoint(0, 0));
	EXPECT_EQ(list.ops.back().mode, B_OP_OVER);
}
