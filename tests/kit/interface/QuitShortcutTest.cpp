/*
 * Checks that Command+Q reaches the application as one quit request, even from a modal window,
 * unless the window has claimed the key. Run occupies the test's own thread until the application
 * quits, so a second thread plays the user and does the typing.
 */
#include <gtest/gtest.h>
#include <thread>

#include "InterfaceTestSupport.h"
#include "kit/app/Application.h"

namespace {

class QuitCountingApp final : public BApplication {
public:
	QuitCountingApp() : BApplication("application/x-vnd.veskzip-quit-key-test") {}
	void ReadyToRun() override { runsOn = find_thread(nullptr); }
	bool QuitRequested() override
	{
		requests++;
		askedOn = find_thread(nullptr);
		return BApplication::QuitRequested();
	}
	std::atomic<int32> requests{0};
	std::atomic<thread_id> askedOn{-1};
	// Starts unlike askedOn, so that the comparison at the end cannot pass if neither was set.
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
	bool quitByKey = false;
	std::thread user([&] {
		// None of these three may quit: the first is the window's own shortcut, the second has an
		// extra Shift, the third is another letter.
		desktop.TypeKey(own, 'q', B_COMMAND_KEY);
		desktop.TypeKey(plain, 'q', B_COMMAND_KEY | B_SHIFT_KEY);
		desktop.TypeKey(plain, 'w', B_COMMAND_KEY);
		EXPECT_TRUE(desktop.WaitIdle());
		EXPECT_EQ(recorder->Count(FourCC("mine")), 1);
		EXPECT_EQ(app.requests.load(), 0);
		desktop.TypeKey(modal, 'Q', B_COMMAND_KEY);
		quitByKey = desktop.WaitForWindowGone("Plain");
		if (!quitByKey)
			app.PostMessage(B_QUIT_REQUESTED);  // lets Run return, so that the test fails
	});
	app.Run();
	// Joined before quitByKey is read, as it is a plain bool written by that thread.
	user.join();
	EXPECT_TRUE(quitByKey);
	EXPECT_EQ(app.requests.load(), 1);
	EXPECT_EQ(app.askedOn.load(), app.runsOn.load());
	EXPECT_EQ(app.CountWindows(), 0);
}
