/*
 * Checks how quit requests and a repeated launch reach an application's windows. Run occupies the
 * test's own thread, so a second thread types keys, posts messages and reads counts while the loop
 * is running. Each test ends by making Run return, then joins that thread before looking at what
 * it wrote.
 */
#include <gtest/gtest.h>
#include <thread>

#include "InterfaceTestSupport.h"
#include "kit/app/Application.h"
#include "kit/app/InstanceLink.h"
#include "kit/server/DisplayServer.h"
#include "kit/server/HeadlessServer.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr const char* kSignature = "application/x-vnd.veskzip-windows-test";

// Counts quit requests and notes the thread they arrive on, leaving the decision to the base
// class. The two thread ids start at different values, -1 and -2, so comparing them fails if
// either hook never ran.
class QuitCountingApp final : public BApplication {
public:
	QuitCountingApp() : BApplication(kSignature) {}
	void ReadyToRun() override { runsOn = find_thread(nullptr); }
	bool QuitRequested() override
	{
		requests++;
		askedOn = find_thread(nullptr);
		return BApplication::QuitRequested();
	}
	std::atomic<int32> requests{0};
	std::atomic<thread_id> askedOn{-1};
	std::atomic<thread_id> runsOn{-2};
};

}

TEST(Window, CommandQAsksTheApplicationToQuitFromAnyWindowUnlessTheWindowTakesTheKey)
{
	kit::testing::Desktop desktop;
	QuitCountingApp app;
	auto recorder = test::make_recorder();
	auto* plain = new BWindow(BRect(0, 0, 199, 99), "Plain", B_TITLED_WINDOW, 0);
	auto* own = new BWindow(BRect(0, 120, 199, 219), "Own", B_TITLED_WINDOW, 0);
	own->AddShortcut('q', B_COMMAND_KEY, new BMessage(FourCC("mine")), recorder.get());
	// The progress window is modal to the application: quitting must still be reachable.
	auto* modal = new BWindow(BRect(0, 240, 199, 339), "Modal", B_MODAL_WINDOW, 0);
	for (BWindow* window : {plain, own, modal})
		window->Show();
	// A plain bool is enough, as it is read only after the join.
	bool quitByKey = false;
	std::thread user([&] {
		// This window has its own Command-Q shortcut, so the key must reach the recorder and not
		// the application. Together with the next two keys it must leave the request count at 0.
		desktop.TypeKey(own, 'q', B_COMMAND_KEY);
		desktop.TypeKey(plain, 'q', B_COMMAND_KEY | B_SHIFT_KEY);
		desktop.TypeKey(plain, 'w', B_COMMAND_KEY);
		EXPECT_TRUE(desktop.WaitIdle());
		EXPECT_EQ(recorder->Count(FourCC("mine")), 1);
		EXPECT_EQ(app.requests.load(), 0);
		// The capital letter without Shift counts as the same key, here typed into the modal
		// window.
		desktop.TypeKey(modal, 'Q', B_COMMAND_KEY);
		quitByKey = desktop.WaitForWindowGone("Plain");
		if (!quitByKey)
			app.PostMessage(B_QUIT_REQUESTED);  // lets Run return, so that the test fails
	});
	app.Run();
	user.join();
	EXPECT_TRUE(quitByKey);
	EXPECT_EQ(app.requests.load(), 1);
	// The key arrives at a window, yet the request must be handled on the application's thread.
	EXPECT_EQ(app.askedOn.load(), app.runsOn.load());
	EXPECT_EQ(app.CountWindows(), 0);
}

namespace {

// Asked to quit, it ends another window first, as the main window ends the operation whose
// alert is open: that window quits on its own thread and is gone before it is asked.
class EndingWindow final : public BWindow {
public:
	EndingWindow() : BWindow(BRect(0, 0, 199, 99), "Ending", B_TITLED_WINDOW, 0) {}
	bool QuitRequested() override
	{
		// The id is read before the message goes out, because the other window may be gone right
		// afterwards.
		thread_id thread = other->Thread();
		BMessenger(other).SendMessage(B_QUIT_REQUESTED);
		// Waiting here ensures that the other window has ended while the application is still
		// partway through asking its windows.
		wait_for_thread(thread, nullptr);
		return true;
	}
	BWindow* other = nullptr;
};

}

TEST(Window, QuittingPassesOverAWindowThatEndedWhileOthersWereAsked)
{
	kit::testing::Desktop desktop;
	QuitCountingApp app;
	auto* ending = new EndingWindow;
	// Must be set before the quit request, since QuitRequested uses it unchecked.
	ending->other = new BWindow(BRect(0, 120, 199, 219), "Ended", B_TITLED_WINDOW, 0);
	ending->Show();
	ending->other->Show();
	std::thread user([&] {
		EXPECT_TRUE(desktop.WaitIdle());
		app.PostMessage(B_QUIT_REQUESTED);
	});
	app.Run();
	user.join();
	EXPECT_EQ(app.requests.load(), 1);
	EXPECT_EQ(app.CountWindows(), 0);
}

TEST(Window, ALaunchWithoutPathsBringsTheFirstWindowToTheFront)
{
	ScratchFolder temp;
	// Set ahead of both hand_over_launch calls, so that they see the same runtime folder.
	ScopedEnv runtime("XDG_RUNTIME_DIR", temp.Path().c_str());
	kit::testing::Desktop desktop;
	char program[] = "veskzip";
	char* argv[] = {program, nullptr};
	// No instance is running yet, so nothing takes the launch and this process carries on as the
	// application. The later call, made while Run is active, must return 0 instead.
	ASSERT_EQ(kit::hand_over_launch(kSignature, 1, argv), std::nullopt);
	QuitCountingApp app;
	auto* first = new BWindow(BRect(0, 0, 199, 99), "First", B_TITLED_WINDOW, 0);
	auto* second = new BWindow(BRect(0, 120, 199, 219), "Second", B_TITLED_WINDOW, 0);
	first->Show();
	second->Show();
	auto* server = dynamic_cast<kit::HeadlessServer*>(kit::installed_display_server());
	ASSERT_NE(server, nullptr);
	auto activations = [&](BWindow* window) {
		std::optional<kit::HeadlessWindow> shown = server->Window(window->Token());
		return shown ? shown->activations : -1;
	};
	// Showing the windows may already have activated them, so only the change from these counts is
	// compared.
	int32 firstBefore = activations(first);
	int32 secondBefore = activations(second);
	std::optional<int> status;
	int32 firstAfter = -1;
	int32 secondAfter = -1;
	std::thread launchAgain([&] {
		status = kit::hand_over_launch(kSignature, 1, argv);
		EXPECT_TRUE(desktop.WaitIdle());
		firstAfter = activations(first);
		secondAfter = activations(second);
		// Posted after the counts are read, because quitting takes the windows away.
		app.PostMessage(B_QUIT_REQUESTED);
	});
	app.Run();
	launchAgain.join();
	EXPECT_EQ(status, 0);
	EXPECT_EQ(firstAfter, firstBefore + 1);
	EXPECT_EQ(secondAfter, secondBefore);
}
