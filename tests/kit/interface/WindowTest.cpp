/*
 * Tests BWindow from the outside: its thread and titles, its owner window, showing and quitting,
 * resizing, and finding views. Actions come either through the test Desktop, as a user's would, or
 * as direct calls under the window's lock; results are read from the window, from
 * Desktop::Inspect() or from the headless display server's record. Windows run on their own
 * threads, so tests wait with WaitIdle(), WaitForWindow() or a thread wait before they check. A
 * new window is locked by the thread that made it until it is shown or unlocked, which some tests
 * rely on.
 */
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

#include "InterfaceTestSupport.h"
#include "kit/app/Application.h"
#include "kit/interface/View.h"
#include "kit/server/DisplayServer.h"
#include "kit/interface/ServerExtensions.h"
#include "kit/interface/StringView.h"
#include "kit/server/HeadlessExtensions.h"
#include "kit/server/HeadlessServer.h"

namespace {

// Counts its frame events; runs on its window's thread.
class FrameView final : public BView {
public:
	// B_FRAME_EVENTS is needed for the view to be told of its resizes; without it FrameResized()
	// would not be called and the counts would stay 0.
	FrameView(BRect frame, const char* name, uint32 mode)
		: BView(frame, name, mode, B_WILL_DRAW | B_FRAME_EVENTS) {}

	void FrameResized(float width, float height) override
	{
		resized++;
		lastWidth = width;
		lastHeight = height;
	}

	std::atomic<int32> resized{0};
	float lastWidth = 0;
	float lastHeight = 0;
};

// Like FrameView but for the window itself, and it also notes which thread made the call. Its
// frame is 200 by 100 pixels, since both edges count: 249 - 50 is a Width() of 199.
class ResizeWindow final : public BWindow {
public:
	ResizeWindow() : BWindow(BRect(50, 50, 249, 149), "Resizing", B_TITLED_WINDOW, 0) {}
	void FrameResized(float width, float height) override
	{
		resized++;
		lastWidth = width;
		lastHeight = height;
		// A null name asks for the calling thread, so the tests can compare this with the window's
		// own thread.
		thread = find_thread(nullptr);
	}
	std::atomic<int32> resized{0};
	float lastWidth = 0;
	float lastHeight = 0;
	thread_id thread = -1;
};

TEST(Window, ThreadIsNamedAfterTheTitle)
{
	kit::testing::Desktop desktop;
	test::WindowPtr window(new BWindow(BRect(200, 100, 510, 140), "ExtDlg", B_MODAL_WINDOW_LOOK,
		B_MODAL_APP_WINDOW_FEEL, B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE));
	window->Show();
	ASSERT_EQ(desktop.WaitForWindow("ExtDlg"), window.get());
	// The thread's name is the window's title with "w>" in front, so looking the name up must give
	// the thread that Desktop reports for the window.
	EXPECT_EQ(find_thread("w>ExtDlg"), desktop.Inspect(window.get()).thread);
	kit::testing::WindowInfo info = desktop.Inspect(window.get());
	EXPECT_EQ(info.look, B_MODAL_WINDOW_LOOK);
	EXPECT_EQ(info.feel, B_MODAL_APP_WINDOW_FEEL);
	EXPECT_EQ(info.frame, BRect(200, 100, 510, 140));
}

// What the display server was last told to show as the window's title.
std::string ServerTitle(BWindow* window)
{
	// Falls back to "(no window)" both when the installed server is not the headless one and when
	// that server has no window with this token, so a failed comparison shows which it was not: an
	// empty title.
	auto* server = dynamic_cast<kit::HeadlessServer*>(kit::installed_display_server());
	std::optional<kit::HeadlessWindow> shown = server ? server->Window(window->Token())
		: std::nullopt;
	return shown ? shown->description.title : "(no window)";
}

TEST(Window, TheShownTitleIsKeptApartFromTheNameThatFindsTheWindow)
{
	kit::testing::Desktop desktop;
	test::WindowPtr window(new BWindow(BRect(200, 100, 510, 140), "ExtDlg", B_MODAL_WINDOW_LOOK,
		B_MODAL_APP_WINDOW_FEEL, B_NOT_RESIZABLE));
	// Set before Show(), so the server's very first title is already the shown one, while
	// WaitForWindow() below still finds the window by its name.
	window->SetShownTitle("Extracting \u2013 VeskZip");
	window->Show();
	ASSERT_EQ(desktop.WaitForWindow("ExtDlg"), window.get());
	thread_id thread = desktop.Inspect(window.get()).thread;
	EXPECT_EQ(find_thread("w>ExtDlg"), thread);
	EXPECT_EQ(desktop.Inspect(window.get()).shownTitle, "Extracting \u2013 VeskZip");
	EXPECT_EQ(ServerTitle(window.get()), "Extracting \u2013 VeskZip");

	// Renaming renames the thread; what is shown stays apart.
	window->Lock();
	window->SetTitle("Renamed");
	window->Unlock();
	EXPECT_EQ(find_thread("w>Renamed"), thread);
	EXPECT_LT(find_thread("w>ExtDlg"), 0);
	EXPECT_EQ(ServerTitle(window.get()), "Extracting \u2013 VeskZip");

	// Without a shown title of its own the window shows its name, and follows it.
	window->Lock();
	window->SetShownTitle(nullptr);
	// Read with the lock still held: the server is expected to know the new title as soon as the
	// call returns, not only after Unlock().
	EXPECT_EQ(ServerTitle(window.get()), "Renamed");
	window->SetTitle("Again");
	window->Unlock();
	EXPECT_EQ(ServerTitle(window.get()), "Again");
	EXPECT_EQ(desktop.Inspect(window.get()).shownTitle, "Again");
}

// The texts a view's last display list draws, joined.
std::string DrawnText(kit::HeadlessServer* server, BWindow* window, BView* view)
{
	std::string drawn;
	// The server may hold no list for the view yet; the result is then an empty string.
	if (std::shared_ptr<const kit::DisplayList> list = server->ViewList(window->Token(),
			view->Token())) {
		for (const kit::DrawOp& op : list->ops)
			if (op.kind == kit::DrawOpKind::DrawString)
				drawn += op.text;
	}
	return drawn;
}

TEST(Window, TheStatusTextReachesTheServerAfterTheDrawingThatShowsIt)
{
	kit::testing::Desktop desktop;
	auto* server = dynamic_cast<kit::HeadlessServer*>(kit::installed_display_server());
	ASSERT_NE(server, nullptr);
	test::WindowPtr window(new BWindow(BRect(50, 50, 249, 149), "Status", B_TITLED_WINDOW, 0));
	auto* shown = new BStringView(BRect(0, 0, 199, 19), "shown", "");
	window->AddChild(shown);
	window->Show();
	ASSERT_TRUE(desktop.WaitIdle());
	// What the server holds of the view as each status text reaches it.
	std::mutex mutex;
	std::vector<std::string> arrivals;
	// Puts the standard extension handlers back when the test ends, also when an ASSERT returns
	// early. The handler set below refers to locals of this test, so it must not outlive them;
	// being declared after mutex and arrivals, this is destroyed before them.
	struct Restore {
		kit::HeadlessServer* server;
		~Restore() { kit::HeadlessExtensions::Get().Install(server); }
	} restore{server};
	// Notes the status text together with what the server holds of the view at that moment, for
	// example "3 entries | 3 entries". A status that overtook its drawing would show the old text,
	// or none, after the bar.
	server->SetExtensionHandler(kit::kSetStatusText, [&](const kit::ExtensionCommand& command) {
		std::lock_guard lock(mutex);
		arrivals.push_back(std::string(command.message.GetString("text", "")) + " | "
			+ DrawnText(server, window.get(), shown));
	});
	window->Lock();
	// The status is set before the view's text and again after it. Only one arrival is expected
	// for the two calls, and it must come after the drawing even though the first call came before
	// SetText().
	window->SetStatusText("3 entries");
	shown->SetText("3 entries");
	window->SetStatusText("3 entries");
	window->Unlock();
	ASSERT_TRUE(desktop.WaitIdle());
	window->Lock();
	shown->SetText("2 entries");
	window->SetStatusText("2 entries");
	window->Unlock();
	ASSERT_TRUE(desktop.WaitIdle());
	{
		// The handler may run on another thread, so the list is read under the same mutex it is
		// filled under.
		std::lock_guard lock(mutex);
		EXPECT_EQ(arrivals, (std::vector<std::string>{"3 entries | 3 entries",
			"2 entries | 2 entries"}));
	}
	// The recording handler is replaced here already, because the check below reads the text that
	// HeadlessExtensions itself stores.
	kit::HeadlessExtensions::Get().Install(server);
	window->Lock();
	window->SetStatusText("done");
	window->Unlock();
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_EQ(kit::HeadlessExtensions::Get().StatusText(window->Token()), "done");
	EXPECT_STREQ(window->StatusText(), "done");
}

TEST(Window, ModalAndFloatingWindowsStandAboveTheMainWindowUnlessToldOtherwise)
{
	kit::testing::Desktop desktop;
	auto* main = new BWindow(BRect(0, 0, 199, 199), "Main", B_TITLED_WINDOW, 0);
	test::WindowPtr mainCloser(main);
	auto* other = new BWindow(BRect(0, 0, 99, 99), "Other", B_TITLED_WINDOW, 0);
	test::WindowPtr otherCloser(other);
	// Has to come before the windows below are made: they are checked straight after construction,
	// without being shown, and must have picked up their owner by then.
	kit::set_main_window(main);
	struct Case {
		const char* name;
		window_look look;
		window_feel feel;
		bool stands;
	};
	// "titled modal" and "normal" have the same look and differ only in feel, which shows that the
	// feel decides whether a window stands above the main one.
	const Case cases[] = {
		{"modal", B_MODAL_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL, true},
		{"floating", B_FLOATING_WINDOW_LOOK, B_FLOATING_APP_WINDOW_FEEL, true},
		{"titled modal", B_TITLED_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL, true},
		{"normal", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		test::WindowPtr window(new BWindow(BRect(0, 0, 99, 99), c.name, c.look, c.feel, 0));
		auto* server = dynamic_cast<kit::HeadlessServer*>(kit::installed_display_server());
		ASSERT_NE(server, nullptr);
		// The server names the owner by its token, and -1 means there is none.
		EXPECT_EQ(server->Window(window->Token())->description.transientFor,
			c.stands ? main->Token() : -1);
		// An owner set by hand replaces the default one, and gives one to the normal window too.
		// Passing null then clears it to -1 instead of going back to the main window.
		window->SetTransientFor(other);
		EXPECT_EQ(desktop.Inspect(window.get()).transientFor, other->Token());
		EXPECT_EQ(server->Window(window->Token())->description.transientFor, other->Token());
		window->SetTransientFor(nullptr);
		EXPECT_EQ(server->Window(window->Token())->description.transientFor, -1);
	}
	// A main window that is gone is nobody's owner.
	mainCloser.reset();
	test::WindowPtr late(new BWindow(BRect(0, 0, 99, 99), "late", B_MODAL_WINDOW_LOOK,
		B_MODAL_APP_WINDOW_FEEL, 0));
	EXPECT_EQ(late->TransientFor(), -1);
	// The main window is a setting of the whole process, so it is cleared for the tests that run
	// after this one.
	kit::set_main_window(nullptr);
}

TEST(Window, QuitEndsTheThread)
{
	kit::testing::Desktop desktop;
	auto* window = new BWindow(BRect(0, 0, 99, 99), "Short lived", B_TITLED_WINDOW, 0);
	window->Show();
	// The id is fetched while the window still exists; after CloseWindow() it is the only way left
	// to wait for the thread, here for up to five seconds.
	thread_id thread = desktop.Inspect(window).thread;
	ASSERT_GE(thread, 0);
	desktop.CloseWindow(window);
	EXPECT_EQ(wait_for_thread_etc(thread, B_RELATIVE_TIMEOUT, 5000000, nullptr), B_OK);
	EXPECT_FALSE(desktop.HasWindow(window));
}

TEST(Window, ShowFromAThreadWithoutTheLockWaitsForTheThreadHoldingIt)
{
	// Whoever holds the lock sees the window as it was: the desktop looks at windows so, and a
	// window made on one thread is often shown on another (an alert's Go()).
	kit::testing::Desktop desktop;
	auto* window = new BWindow(BRect(0, 0, 99, 99), "Shown elsewhere", B_TITLED_WINDOW, 0);
	test::WindowPtr closer(window);
	ASSERT_TRUE(window->IsLocked());  // the constructor's lock, still this thread's
	// Show() runs on a thread that does not hold the lock, so it has to block until this thread
	// lets go. The window travels through the data pointer, as the lambda captures nothing.
	thread_id shower = spawn_thread([](void* data) -> status_t {
		static_cast<BWindow*>(data)->Show();
		return B_OK;
	}, "showing", B_NORMAL_PRIORITY, window);
	resume_thread(shower);
	thread_info info;
	// Gives up after ten seconds, so a Show() that never blocks fails the test instead of hanging
	// it. The loop also ends if the thread is already gone.
	bigtime_t until = system_time() + 10'000'000;
	while (get_thread_info(shower, &info) == B_OK && info.state != B_THREAD_WAITING
		&& system_time() < until)
		snooze(1000);
	// The thread ends as soon as Show() returns, so finding it still there means Show() has not
	// come back.
	EXPECT_EQ(get_thread_info(shower, &info), B_OK) << "showing did not wait for the lock";
	EXPECT_TRUE(window->IsHidden());
	EXPECT_FALSE(window->IsRunning());
	// Releases the constructor's lock, which is what lets the other thread's Show() go on.
	window->Unlock();
	ASSERT_EQ(wait_for_thread_etc(shower, B_RELATIVE_TIMEOUT, 10'000'000, nullptr), B_OK);
	EXPECT_EQ(desktop.WaitForWindow("Shown elsewhere"), window);
}

namespace {

constexpr uint32 kLeave = FourCC("leav");

// Shared by the application's thread, the window's thread and the test's thread, hence the
// atomics.
struct Leaving {
	std::atomic<thread_id> app{-1};
	std::atomic<bool> windowFinished{false};
};
Leaving gLeaving;

// Lingers at its thread's end, as a window thread still in Qt's clean-up would, while it has
// the application quit, and a while after the application's thread is gone.
struct LingeringWhileTheApplicationQuits {
	~LingeringWhileTheApplicationQuits()
	{
		// The request goes out first, because the loop below waits for the very thread that this
		// makes quit.
		be_app_messenger.SendMessage(B_QUIT_REQUESTED);
		// With a timeout of 0 this only asks: B_TIMED_OUT means that the application's thread is
		// still running.
		while (wait_for_thread_etc(gLeaving.app, B_RELATIVE_TIMEOUT, 0, nullptr) == B_TIMED_OUT)
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
		// Set last, so that a Run() which returned without waiting for this thread would most
		// likely find it still false.
		gLeaving.windowFinished = true;
	}
};

class LeavingWindow final : public BWindow {
public:
	LeavingWindow() : BWindow(BRect(0, 0, 99, 99), "Leaving", B_TITLED_WINDOW, 0) {}
	void MessageReceived(BMessage* message) override
	{
		if (message->what != kLeave) {
			BWindow::MessageReceived(message);
			return;
		}
		// A thread_local is made when control first passes here and destroyed when this thread
		// ends, which puts the lingering after the window's message loop. It must come before
		// Quit(), which does not return when called on the window's own thread.
		thread_local LingeringWhileTheApplicationQuits lingering;
		(void)lingering;
		Quit();
	}
};

class LeftApp final : public BApplication {
public:
	LeftApp() : BApplication("application/x-vnd.veskzip-left") {}
	void ReadyToRun() override
	{
		// Stored before the window is even made, so the window's thread cannot read the initial -1
		// when it comes to wait for this id.
		gLeaving.app = find_thread(nullptr);
		auto* window = new LeavingWindow;
		window->Show();
		window->PostMessage(kLeave);
	}
};

}

TEST(Window, RunReturnsOnlyOnceTheThreadOfAWindowThatLeftTheApplicationHasFinished)
{
	// The program goes on to exit(), which must not tear down what a window thread still uses.
	kit::testing::Desktop desktop;
	{
		// The application lives in a block of its own so that it is destroyed before the last
		// check, which asks the desktop whether the window is gone as well.
		LeftApp app;
		app.Run();
		EXPECT_TRUE(gLeaving.windowFinished);
	}
	EXPECT_TRUE(desktop.WaitForWindowGone("Leaving"));
}

// A resizing mode and the frame a child view with that mode must end up with.
struct ModeCase {
	uint32 mode;
	BRect after;  // frame after the window grows by 100 wide and 50 high
};

// The right edge moves by 100 and the bottom by 50. A side that follows right moves with it, so 10
// to 59 becomes 110 to 159; following both left and right moves only the right side, giving 10 to
// 159. Centring moves a view by half the change, 50 across and 25 down: (10, 20) becomes (60, 45).
TEST(Window, ResizeMovesAndResizesChildrenByTheirModesAndCallsFrameResized)
{
	// The view starts at (10, 20, 59, 39) in a 200 by 100 window.
	const ModeCase cases[] = {
		{B_FOLLOW_NONE, BRect(10, 20, 59, 39)},
		{B_FOLLOW_LEFT | B_FOLLOW_TOP, BRect(10, 20, 59, 39)},
		{B_FOLLOW_RIGHT | B_FOLLOW_TOP, BRect(110, 20, 159, 39)},
		{B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, BRect(10, 20, 159, 39)},
		{B_FOLLOW_LEFT | B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, BRect(10, 70, 159, 89)},
		{B_FOLLOW_ALL_SIDES, BRect(10, 20, 159, 89)},
		{B_FOLLOW_H_CENTER | B_FOLLOW_V_CENTER, BRect(60, 45, 109, 64)},
		{B_FOLLOW_LEFT | B_FOLLOW_TOP_BOTTOM, BRect(10, 20, 59, 89)},
	};
	kit::testing::Desktop desktop;
	auto* window = new ResizeWindow;
	test::WindowPtr closer(window);
	std::vector<FrameView*> views;
	for (const ModeCase& c : cases) {
		views.push_back(new FrameView(BRect(10, 20, 59, 39), "v", c.mode));
		window->AddChild(views.back());
	}
	window->Show();
	ASSERT_TRUE(desktop.WaitIdle());

	// Sizes are BRect widths, one less than the pixels: from 199 by 99 to 299 by 149.
	desktop.ResizeWindow(window, 299, 149);
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_EQ(window->resized.load(), 1);
	EXPECT_EQ(window->lastWidth, 299);
	EXPECT_EQ(window->lastHeight, 149);
	EXPECT_EQ(window->thread, desktop.Inspect(window).thread);
	for (size_t i = 0; i < views.size(); i++) {
		EXPECT_EQ(desktop.Inspect(views[i]).frame, cases[i].after) << "mode " << cases[i].mode;
		// The views start with a Width() of 49 and a Height() of 19. One that merely moved, such
		// as with B_FOLLOW_RIGHT, must not get a FrameResized() call.
		bool sizeChanged = cases[i].after.Width() != 49 || cases[i].after.Height() != 19;
		EXPECT_EQ(views[i]->resized.load(), sizeChanged ? 1 : 0) << "mode " << cases[i].mode;
	}
	EXPECT_EQ(desktop.Inspect(window).frame, BRect(50, 50, 349, 199));
}

TEST(Window, ResizeToFromAnotherThreadAlsoCallsFrameResizedOnTheWindowThread)
{
	kit::testing::Desktop desktop;
	auto* window = new ResizeWindow;
	test::WindowPtr closer(window);
	auto* view = new FrameView(BRect(0, 0, 199, 99), "all", B_FOLLOW_ALL_SIDES);
	window->AddChild(view);
	window->Show();
	ASSERT_TRUE(desktop.WaitIdle());
	ASSERT_TRUE(window->Lock());
	window->ResizeTo(250, 120);
	EXPECT_EQ(view->Frame(), BRect(0, 0, 250, 120));  // applied at once
	window->Unlock();
	ASSERT_TRUE(desktop.WaitIdle());
	// Although the frames changed at once on the test's thread, the hook runs later on the
	// window's own thread, and once only.
	EXPECT_EQ(window->resized.load(), 1);
	EXPECT_EQ(window->thread, desktop.Inspect(window).thread);
	EXPECT_EQ(view->resized.load(), 1);
	EXPECT_EQ(view->lastWidth, 250);
}

// A requested size and the size that the limits leave of it.
struct LimitCase {
	float width;
	float height;
	float expectedWidth;
	float expectedHeight;
};

// Both ways to resize are tried with the same request, through the desktop and by ResizeTo().
// Width and height are limited separately: 150 by 2500 is raised to 200 in width and cut to 2000
// in height.
TEST(Window, SizeLimitsClampResizes)
{
	const LimitCase cases[] = {
		{100, 100, 200, 200},
		{500, 600, 500, 600},
		{3000, 2500, 2000, 2000},
		{150, 2500, 200, 2000},
	};
	kit::testing::Desktop desktop;
	test::WindowPtr window(new BWindow(BRect(50, 50, 400, 510), "Limited", B_TITLED_WINDOW, 0));
	window->SetSizeLimits(200, 2000, 200, 2000);
	window->Show();
	for (const LimitCase& c : cases) {
		desktop.ResizeWindow(window.get(), c.width, c.height);
		ASSERT_TRUE(desktop.WaitIdle());
		BRect frame = desktop.Inspect(window.get()).frame;
		EXPECT_EQ(frame.Width(), c.expectedWidth) << c.width;
		EXPECT_EQ(frame.Height(), c.expectedHeight) << c.height;
		ASSERT_TRUE(window->Lock());
		// Asks for the unlimited size again, so ResizeTo() has to apply the limits itself, and its
		// result is read before the lock is released.
		window->ResizeTo(c.width, c.height);
		EXPECT_EQ(window->Frame().Width(), c.expectedWidth);
		EXPECT_EQ(window->Frame().Height(), c.expectedHeight);
		window->Unlock();
	}
}

// The window is never shown here: names, parents and screen positions must work without it, under
// the lock the constructor took.
TEST(Window, FindViewByNameSearchesTheWholeTree)
{
	kit::testing::Desktop desktop;
	test::WindowPtr window(new BWindow(BRect(0, 0, 199, 99), "Tree", B_TITLED_WINDOW, 0));
	auto* outer = new BView(BRect(0, 0, 99, 99), "outer", B_FOLLOW_NONE, 0);
	auto* inner = new BView(BRect(10, 10, 49, 49), "inner", B_FOLLOW_NONE, 0);
	outer->AddChild(inner);
	window->AddChild(outer);
	EXPECT_EQ(window->FindView("inner"), inner);
	EXPECT_EQ(window->FindView("outer"), outer);
	EXPECT_EQ(window->FindView("none"), nullptr);
	EXPECT_EQ(window->ChildAt(0), outer);
	EXPECT_EQ(inner->Parent(), outer);
	// A view added straight to the window reports no parent, although the window has a top view.
	EXPECT_EQ(outer->Parent(), nullptr);
	// The point is offset by every frame above it: 1 + 10 and 2 + 10 while the window is at the
	// origin. After the move to (100, 50) it becomes 100 + 10 + 1 = 111 and 50 + 10 + 2 = 62.
	EXPECT_EQ(inner->ConvertToScreen(BPoint(1, 2)), BPoint(11, 12));
	window->MoveTo(100, 50);
	EXPECT_EQ(inner->ConvertToScreen(BPoint(1, 2)), BPoint(111, 62));
	EXPECT_EQ(inner->ConvertFromScreen(BPoint(111, 62)), BPoint(1, 2));
}

TEST(Window, HiddenViewsTakeNoClicksAndReportHidden)
{
	kit::testing::Desktop desktop;
	test::WindowPtr window(new BWindow(BRect(0, 0, 199, 99), "Hidden", B_TITLED_WINDOW, 0));
	auto* parent = new BView(BRect(0, 0, 99, 99), "parent", B_FOLLOW_NONE, 0);
	auto* child = new BView(BRect(10, 10, 49, 49), "child", B_FOLLOW_NONE, 0);
	parent->AddChild(child);
	window->AddChild(parent);
	// Only the parent is hidden; the child must report hidden because of it.
	parent->Hide();
	window->Show();
	EXPECT_TRUE(desktop.Inspect(child).hidden);
	EXPECT_TRUE(desktop.Inspect(parent).hidden);
	ASSERT_TRUE(window->Lock());
	// (20, 20) lies inside the child, but a hidden branch is passed over, leaving the top view.
	// Once the parent is shown, the innermost view is found.
	EXPECT_EQ(window->FindView(BPoint(20, 20)), window->TopView());
	parent->Show();
	EXPECT_EQ(window->FindView(BPoint(20, 20)), child);
	window->Unlock();
	EXPECT_FALSE(desktop.Inspect(child).hidden);
}

}
