/*
 * Drives the Qt display server end to end through real kit windows and checks the widgets it makes
 * for them. Windows run on their own looper threads while Qt runs on the test's thread, so tests
 * act on one side, wait for the desktop to go idle, and then look at the other. Mouse presses,
 * resizes and closes go in through the widget; titles, pixels, flags and icons are read back from
 * it. The backend, platform and program identity are process-wide settings made during static
 * initialisation, and the tests depend on them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWindow>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "kit/app/Application.h"
#include "kit/app/Looper.h"
#include "kit/interface/Bitmap.h"
#include "kit/interface/Alert.h"
#include "kit/interface/Button.h"
#include "kit/interface/DesktopIdentity.h"
#include "kit/interface/View.h"
#include "kit/interface/Window.h"
#include "kit/server/QtServer.h"
#include "kit/server/QtWindow.h"
#include "kit/testing/Desktop.h"

namespace {

// These tests are about the Qt backend, off screen, whatever the test runner's environment
// says; chosen before any test starts the display server.
const bool kQtBackendChosen = [] {
	setenv("KIT_BACKEND", "qt", 1);
	setenv("QT_QPA_PLATFORM", "offscreen", 1);
	// And a program that presents itself to the desktop, with an icon drawn at 16 pixels.
	auto icon = std::make_shared<BBitmap>(BRect(0, 0, 15, 15), B_CMAP8);
	// One byte per pixel, 16 * 16 = 256 in all, each holding the same palette index. The icon test
	// below expects this to come out as the colour 0, 102, 0.
	std::vector<uint8> pixels(16 * 16, 44);
	icon->SetBits(pixels.data(), int32(pixels.size()), 0, B_CMAP8);
	kit::set_desktop_identity({"kittest", "Kit Test", {icon}});
	return true;
}();

using kit::qt::QtServer;

constexpr uint32 kPressed = FourCC("prss");
constexpr uint32 kStall = FourCC("stal");

// Starts its thread in the constructor, so it can receive as soon as it exists. The handler runs
// on that thread while the test reads from another, hence the mutex. It is ended with Lock() and
// Quit(), which frees it, and so it is made with new and has no other owner.
class Recorder final : public BLooper {
public:
	Recorder() : BLooper("recorder") { Run(); }
	void MessageReceived(BMessage* message) override
	{
		std::lock_guard lock(fMutex);
		fMessages.push_back(*message);
	}
	std::vector<BMessage> Messages()
	{
		std::lock_guard lock(fMutex);
		// Returns a copy, so the caller can look through it without holding the lock while more
		// messages arrive.
		return fMessages;
	}
private:
	std::mutex fMutex;
	std::vector<BMessage> fMessages;
};

// Deleter for windows held in a unique_ptr. A window is ended by Quit() with its lock held, not by
// delete. If the lock is not obtained within 5000000 microseconds (5 seconds), nothing is done, so
// a test's cleanup does not wait for ever.
struct WindowCloser {
	void operator()(BWindow* window) const
	{
		if (kit::lock_live_window(window, 5000000))
			window->Quit();
	}
};

class QtServerTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// The cast gives null for a different kind of server as well as for none. The fatal
		// assertion in SetUp keeps the test body from running with a null fServer.
		fServer = dynamic_cast<QtServer*>(kit::installed_display_server());
		ASSERT_NE(fServer, nullptr) << "the Qt backend is not the installed server";
	}

	// Waits first because the window's requests reach the server from another thread, and the
	// widget may not exist right after Show(). A failed wait is recorded without stopping the
	// test, so callers check the result for null.
	QWidget* WidgetOf(BWindow* window)
	{
		EXPECT_TRUE(fDesktop.WaitIdle());
		return fServer->WindowFor(window->Token());
	}

	kit::testing::Desktop fDesktop;
	QtServer* fServer = nullptr;
};

TEST_F(QtServerTest, ClickOnTheQtWindowReachesTheButtonsTarget)
{
	auto* recorder = new Recorder;
	std::unique_ptr<BWindow, WindowCloser> window(new BWindow(BRect(40, 40, 239, 139), "Qt click",
		B_TITLED_WINDOW, 0));
	auto* button = new BButton(BRect(20, 20, 119, 49), "ok", "OK", new BMessage(kPressed));
	button->SetTarget(recorder);
	window->AddChild(button);
	window->Show();
	QWidget* widget = WidgetOf(window.get());
	ASSERT_NE(widget, nullptr);
	EXPECT_TRUE(widget->isVisible());
	// Both edges of a BRect belong to it: 40 to 239 is 200 pixels and 40 to 139 is 100.
	EXPECT_EQ(widget->size(), QSize(200, 100));

	// Window coordinates. The button covers 20 to 119 across and 20 to 49 down, so 60, 35 lies
	// well inside.
	QPointF inside(60, 35);
	QMouseEvent press(QEvent::MouseButtonPress, inside, widget->mapToGlobal(inside), Qt::LeftButton,
		Qt::LeftButton, Qt::NoModifier);
	QApplication::sendEvent(widget, &press);
	ASSERT_TRUE(fDesktop.WaitIdle());
	// While the mouse is down the button shows as pressed. The release must come at the same place
	// for the click to count.
	EXPECT_EQ(fDesktop.Inspect(button).value, 1);
	QMouseEvent release(QEvent::MouseButtonRelease, inside, widget->mapToGlobal(inside), Qt::LeftButton,
		Qt::NoButton, Qt::NoModifier);
	QApplication::sendEvent(widget, &release);
	ASSERT_TRUE(fDesktop.WaitIdle());

	std::vector<BMessage> received = recorder->Messages();
	// Press and release together make exactly one message.
	ASSERT_EQ(received.size(), 1u);
	EXPECT_EQ(received[0].what, kPressed);
	EXPECT_EQ(received[0].GetPointer("source"), static_cast<BControl*>(button));
	// A looper must be locked by the caller of Quit(). The recorder is gone afterwards, which is
	// why its messages were copied out above.
	recorder->Lock();
	recorder->Quit();
}

// Draws a 4 by 4 picture: transparent (index 255) in a checkerboard with red.
class PictureView final : public BView {
public:
	explicit PictureView(const BBitmap* bitmap)
		: BView(BRect(10, 10, 49, 49), "picture", B_FOLLOW_NONE, B_WILL_DRAW), fBitmap(bitmap)
	{
		SetViewColor(10, 200, 30);
	}
	void Draw(BRect) override
	{
		SetDrawingMode(B_OP_OVER);
		DrawBitmap(fBitmap, BPoint(2, 3));
	}
private:
	// Borrowed, not owned. The bitmap has to outlive the window that draws it; the test declares
	// it before the window, so it is destroyed after the window has been closed.
	const BBitmap* fBitmap;
};

TEST_F(QtServerTest, TransparentPixelsOfABitmapInOverModeShowTheViewColour)
{
	BBitmap bitmap(BRect(0, 0, 3, 3), B_CMAP8);
	auto* bits = static_cast<uint8*>(bitmap.Bits());
	// Where x + y is odd the pixel is transparent: 0,0 is red, 1,0 is transparent, 1,1 is red
	// again.
	for (int y = 0; y < 4; y++)
		for (int x = 0; x < 4; x++)
			bits[y * bitmap.BytesPerRow() + x] = (x + y) % 2 ? B_TRANSPARENT_MAGIC_CMAP8 : kit::cube_index(5, 0, 0);
	std::unique_ptr<BWindow, WindowCloser> window(new BWindow(BRect(300, 40, 399, 139), "Qt picture",
		B_TITLED_WINDOW, 0));
	window->AddChild(new PictureView(&bitmap));
	window->Show();
	QWidget* widget = WidgetOf(window.get());
	ASSERT_NE(widget, nullptr);
	QImage image = widget->grab().toImage();
	for (int y = 0; y < 4; y++) {
		for (int x = 0; x < 4; x++) {
			// The view starts at 10, 10 in the window and draws the bitmap at 2, 3 within itself,
			// so bitmap pixel 0,0 lands on 12, 13.
			QColor pixel = image.pixelColor(10 + 2 + x, 10 + 3 + y);
			QColor expected = (x + y) % 2 ? QColor(10, 200, 30) : QColor(255, 0, 0);
			EXPECT_EQ(pixel, expected) << x << "," << y;
		}
	}
	EXPECT_EQ(image.pixelColor(10, 10), QColor(10, 200, 30));  // the view's own background
}

// A window that can be made to hang in a handler until the test lets it go.
class StallingWindow final : public BWindow {
public:
	StallingWindow() : BWindow(BRect(40, 200, 139, 299), "Qt stalled", B_TITLED_WINDOW, 0)
	{
		// The view fills the window and follows its size, so blue is expected wherever the window
		// is painted.
		auto* view = new BView(Bounds(), "blue", B_FOLLOW_ALL, B_WILL_DRAW);
		view->SetViewColor(0, 0, 255);
		AddChild(view);
	}
	void MessageReceived(BMessage* message) override
	{
		if (message->what != kStall) {
			BWindow::MessageReceived(message);
			return;
		}
		// Waiting gives up the mutex, so the test can take it to read stalled and set released.
		// The looper's thread stays in this handler meanwhile and answers nothing else. The 20
		// second limit ends the stall even if the test never lets go.
		std::unique_lock lock(mutex);
		stalled = true;
		changed.notify_all();
		changed.wait_for(lock, std::chrono::seconds(20), [this] { return released; });
	}
	// Guards both flags below, which the looper's thread and the test's thread share. The one
	// condition variable serves both directions: stalled wakes the test, released wakes the
	// handler.
	std::mutex mutex;
	std::condition_variable changed;
	bool stalled = false;
	bool released = false;
};

TEST_F(QtServerTest, AWindowStuckInAHandlerStillRepaints)
{
	auto* window = new StallingWindow;
	std::unique_ptr<BWindow, WindowCloser> closer(window);
	window->Show();
	QWidget* widget = WidgetOf(window);
	ASSERT_NE(widget, nullptr);
	window->PostMessage(kStall);
	{
		std::unique_lock lock(window->mutex);
		// The test must know the handler is really stuck before it resizes; otherwise the looper
		// might still answer the resize and the test would prove nothing.
		ASSERT_TRUE(window->changed.wait_for(lock, std::chrono::seconds(10), [&] { return window->stalled; }));
	}
	fServer->ProcessEvents(0);
	widget->resize(120, 110);   // the user resizes: the looper cannot answer now
	QImage image = widget->grab().toImage();
	// The point 50, 50 lies inside the window at its old size of 100 by 100 as well as at the new
	// one, so its colour does not depend on the view having been resized.
	EXPECT_EQ(image.pixelColor(50, 50), QColor(0, 0, 255));
	{
		std::lock_guard lock(window->mutex);
		// Has to come before WaitIdle(), since the window cannot become idle while its handler is
		// held.
		window->released = true;
		window->changed.notify_all();
	}
	ASSERT_TRUE(fDesktop.WaitIdle());
	// A width of 119 stands for 120 pixels, as the right edge is counted in.
	EXPECT_EQ(fDesktop.Inspect(window).frame.Width(), 119);  // the resize arrived afterwards
}

TEST_F(QtServerTest, TheStatusTextIsPublishedOnTheWindowOnceItIsPainted)
{
	std::unique_ptr<BWindow, WindowCloser> window(new BWindow(BRect(40, 40, 239, 139),
		"Qt status", B_TITLED_WINDOW, 0));
	window->Show();
	auto* widget = dynamic_cast<kit::qt::QtWindow*>(WidgetOf(window.get()));
	ASSERT_NE(widget, nullptr);
	// Two texts in turn, so that the second must replace the first. The ellipsis in the first also
	// checks that UTF-8 survives the way to Qt and back.
	for (const char* text : {"Listing\u2026", "12 entries, 3 KiB (1 KiB packed)"}) {
		// The window belongs to its own thread; another thread must hold its lock to change it.
		window->Lock();
		window->SetStatusText(text);
		window->Unlock();
		bigtime_t until = system_time() + 5000000;
		// Publishing follows painting, which needs both the window's thread and Qt's events to
		// advance, so each round serves both. After 5 seconds the loop gives up and the check
		// below reports the text actually found.
		while (widget->PublishedStatus().toStdString() != text && system_time() < until) {
			fDesktop.WaitIdle();
			fServer->ProcessEvents(10000);
		}
		EXPECT_EQ(widget->PublishedStatus().toStdString(), text);
		// Where the desktop's assistive tools read it.
		EXPECT_EQ(widget->accessibleDescription().toStdString(), text);
	}
}

TEST_F(QtServerTest, WindowsHonourLookFeelAndSizeLimits)
{
	std::unique_ptr<BWindow, WindowCloser> modal(new BWindow(BRect(50, 50, 385, 130), "VeskAlert",
		B_MODAL_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL, B_NOT_RESIZABLE));
	std::unique_ptr<BWindow, WindowCloser> titled(new BWindow(BRect(50, 50, 400, 510), "Limits",
		B_TITLED_WINDOW, 0));
	// Limits are given like BRect widths, one less than the pixel count, so 200 and 2000 appear as
	// 201 and 2001 in Qt.
	titled->SetSizeLimits(200, 2000, 200, 2000);
	modal->Show();
	titled->Show();
	QWidget* modalWidget = WidgetOf(modal.get());
	QWidget* titledWidget = WidgetOf(titled.get());
	ASSERT_NE(modalWidget, nullptr);
	ASSERT_NE(titledWidget, nullptr);
	EXPECT_EQ(modalWidget->windowModality(), Qt::ApplicationModal);
	EXPECT_FALSE(modalWidget->windowFlags() & Qt::WindowTitleHint);
	// A window that cannot be resized has its own size as both minimum and maximum: 50 to 385 is
	// 336 pixels, 50 to 130 is 81.
	EXPECT_EQ(modalWidget->minimumSize(), QSize(336, 81));
	EXPECT_EQ(modalWidget->maximumSize(), QSize(336, 81));
	EXPECT_EQ(titledWidget->windowTitle(), QString("Limits"));
	EXPECT_EQ(titledWidget->minimumSize(), QSize(201, 201));
	EXPECT_EQ(titledWidget->maximumSize(), QSize(2001, 2001));
	EXPECT_EQ(titledWidget->windowModality(), Qt::NonModal);
}

TEST_F(QtServerTest, WindowsShowTheirShownTitleTheProgramsIconAndStandAboveTheirOwner)
{
	EXPECT_EQ(QCoreApplication::applicationName(), QString("kittest"));
	EXPECT_EQ(QGuiApplication::desktopFileName(), QString("kittest"));
	EXPECT_EQ(QCoreApplication::arguments().value(0), QString("kittest"));
	std::unique_ptr<BWindow, WindowCloser> main(new BWindow(BRect(50, 50, 400, 510), "main",
		B_TITLED_WINDOW, 0));
	main->Show();
	// Set before the next two windows are made and shown, which are expected to take this one as
	// their owner.
	kit::set_main_window(main.get());
	std::unique_ptr<BWindow, WindowCloser> progress(new BWindow(BRect(200, 100, 510, 140),
		"ExtDlg", B_MODAL_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL, B_NOT_RESIZABLE));
	// The shown title takes the place of the name "ExtDlg" on the widget.
	progress->SetShownTitle("Extracting");
	progress->Show();
	// An alert is made on one thread and shown by Go() on another; here it shows itself.
	auto* alert = new BAlert("alert", "Sure?", "No", "Yes");
	std::unique_ptr<BWindow, WindowCloser> alertCloser(alert);
	alert->Show();
	// Cleared before the windows are examined, yet the checks below still expect the owner. It
	// also keeps later tests from inheriting a pointer to a closed window.
	kit::set_main_window(nullptr);

	QWidget* mainWidget = WidgetOf(main.get());
	QWidget* progressWidget = WidgetOf(progress.get());
	QWidget* alertWidget = WidgetOf(alert);
	ASSERT_TRUE(mainWidget && progressWidget && alertWidget);
	EXPECT_EQ(mainWidget->windowTitle(), QString("main"));
	EXPECT_EQ(progressWidget->windowTitle(), QString("Extracting"));
	// The alert was given no shown title, so the program's display name is expected and not its
	// internal name "alert".
	EXPECT_EQ(alertWidget->windowTitle(), QString("Kit Test"));
	for (QWidget* widget : {progressWidget, alertWidget}) {
		// Qt gives a widget a window handle only once its native window has been created.
		ASSERT_NE(widget->windowHandle(), nullptr);
		EXPECT_EQ(widget->windowHandle()->transientParent(), mainWidget->windowHandle());
	}
	EXPECT_EQ(mainWidget->windowHandle()->transientParent(), nullptr);
	// The picture at its own size and enlarged pixel by pixel, on every window.
	for (QWidget* widget : {mainWidget, progressWidget, alertWidget}) {
		QList<QSize> sizes = widget->windowIcon().availableSizes();
		EXPECT_TRUE(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(128, 128)));
		QImage big = widget->windowIcon().pixmap(QSize(128, 128)).toImage();
		// The last pixel of the enlarged picture. At 128 / 16 = 8 times the size it comes from
		// pixel 15,15, so the picture must reach into the corner.
		EXPECT_EQ(big.pixelColor(127, 127).rgb(), QColor(0, 102, 0).rgb());
	}
}

TEST_F(QtServerTest, StringWidthsComeFromQtFontMetricsOnAnyThread)
{
	BFont font;
	float here = font.StringWidth("Extract");
	EXPECT_GT(here, 20);
	// Stays at -1 if the thread never measures, which cannot equal a real width.
	float there = -1;
	thread_id thread = spawn_thread([](void* data) -> status_t {
		*static_cast<float*>(data) = be_plain_font->StringWidth("Extract");
		return B_OK;
	}, "measurer", B_NORMAL_PRIORITY, &there);
	// A spawned thread is suspended until it is resumed.
	resume_thread(thread);
	// The thread writes into a local variable of this test, so its end must be awaited before the
	// value is read.
	ASSERT_EQ(wait_for_thread_etc(thread, B_RELATIVE_TIMEOUT, 5000000, nullptr), B_OK);
	EXPECT_EQ(here, there);
}

TEST_F(QtServerTest, SelectionsTakeTheStylesHighlight)
{
	QColor highlight = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
	rgb_color kit = ui_color(B_CONTROL_HIGHLIGHT_COLOR);
	EXPECT_EQ(kit.red, highlight.red());
	EXPECT_EQ(kit.green, highlight.green());
	EXPECT_EQ(kit.blue, highlight.blue());
}

TEST_F(QtServerTest, CloseBoxAsksTheWindowToQuit)
{
	// Refuses the first request to quit and agrees to later ones. The counter is atomic because
	// the window's thread raises it while the test reads it. No WindowCloser holds this window, as
	// it ends itself when it agrees.
	struct Refusing final : BWindow {
		Refusing() : BWindow(BRect(60, 60, 159, 159), "Qt close", B_TITLED_WINDOW, 0) {}
		bool QuitRequested() override { return ++asked > 1; }
		std::atomic<int32> asked{0};
	};
	auto* window = new Refusing;
	int32 token = window->Token();  // the window is gone by the end
	window->Show();
	QWidget* widget = WidgetOf(window);
	ASSERT_NE(widget, nullptr);
	widget->close();
	ASSERT_TRUE(fDesktop.WaitIdle());
	EXPECT_EQ(window->asked.load(), 1);
	EXPECT_TRUE(fDesktop.HasWindow(window));  // refused the first time
	// Closing the widget is just a request: until the window agrees, it has to stay on screen.
	EXPECT_TRUE(widget->isVisible());
	widget->close();
	// From here on the window pointer must not be used; the last check goes by the token saved
	// earlier.
	EXPECT_TRUE(fDesktop.WaitForWindowGone("Qt close"));
	ASSERT_TRUE(fDesktop.WaitIdle());
	EXPECT_EQ(fServer->WindowFor(token), nullptr);
}

// Runs the Qt event loop on the calling (main) thread and its own looper on another.
class ProbeApp final : public BApplication {
public:
	ProbeApp() : BApplication("application/x-vnd.veskzip-qt-probe") {}
	// Runs on the application's own looper thread. It leaves its window open and posts the quit
	// request to itself, so that Run() returns and closing the window is left to the application.
	void ReadyToRun() override
	{
		readyThread = find_thread(nullptr);
		auto* window = new BWindow(BRect(10, 10, 109, 109), "Qt app window", B_TITLED_WINDOW, 0);
		window->Show();
		PostMessage(B_QUIT_REQUESTED);
	}
	thread_id readyThread = -1;
};

TEST_F(QtServerTest, ApplicationRunsTheQtLoopOnTheMainThreadAndItselfOnItsOwn)
{
	thread_id mainThread = find_thread(nullptr);
	{
		ProbeApp app;
		app.Run();
		// A value of -1 here would mean that ReadyToRun() was never called.
		EXPECT_GE(app.readyThread, 0);
		EXPECT_NE(app.readyThread, mainThread);
		EXPECT_EQ(app.CountWindows(), 0);  // quitting the application quit its window
	}
	EXPECT_TRUE(fDesktop.WaitForWindowGone("Qt app window"));
}

}
