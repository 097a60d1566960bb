/*
 * Applies on the main thread the window and bitmap commands that other threads send. Send puts a
 * command in a locked queue and posts an event; the bridge object receives it and calls Drain,
 * which takes the whole queue and applies it in order. Windows and bitmaps are changed only during
 * that step, so the queue alone has a lock. A command counts as pending work from Send until it
 * has been applied. Fonts and screen size are read once at construction, while text is measured on
 * the calling thread with metrics of its own.
 */
#include "kit/server/QtServer.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QIcon>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "kit/app/Application.h"
#include "kit/interface/Bitmap.h"
#include "kit/interface/DesktopIdentity.h"
#include "kit/server/QtConvert.h"
#include "kit/server/QtWindow.h"

namespace kit::qt {

namespace {

const QEvent::Type kDrainEvent = QEvent::Type(QEvent::User + 1);
const QEvent::Type kQuitEvent = QEvent::Type(QEvent::User + 2);

// Lives on the main thread; kit threads reach it only through posted events.
class Bridge final : public QObject {
public:
	explicit Bridge(QtServer* server) : fServer(server) {}

	bool event(QEvent* event) override
	{
		if (event->type() == kDrainEvent) {
			fServer->Drain();
			return true;
		}
		if (event->type() == kQuitEvent) {
			QCoreApplication::quit();
			return true;
		}
		return QObject::event(event);
	}

private:
	QtServer* fServer;
};

// Joins several lambdas into one callable, from which std::visit picks by the command's type. A
// command type without a lambda does not compile.
template <class... Ts>
struct Overloaded : Ts... {
	using Ts::operator()...;
};

// Font metrics per thread, kept for the fonts a thread measures with.
const QFontMetricsF& metrics_for(const FontDescription& described)
{
	// One list per thread, so no lock is needed. The metrics sit behind pointers, so a returned
	// reference survives the list's growth, but not its clearing, which a later call with a new
	// font may bring; callers use it at once.
	thread_local std::vector<std::pair<FontDescription, std::unique_ptr<QFontMetricsF>>> cache;
	for (auto& [key, metrics] : cache) {
		if (key == described)
			return *metrics;
	}
	if (cache.size() > 64)
		cache.clear();
	cache.emplace_back(described, std::make_unique<QFontMetricsF>(to_qfont(described)));
	return *cache.back().second;
}

// What Qt is given of the command line when the program gives nothing: the program's name
// alone, which the X desktop reads as the windows' instance name (WM_CLASS).
int gArgc = 1;
// Qt refers to argc and argv for as long as the application lives, so these must be globals.
std::string gArgv0 = "kit";
char* gArgv[] = {gArgv0.data(), nullptr};

// The icon at every size its pictures give, the largest also enlarged pixel by pixel, as
// the pictures are drawn for their own size.
QIcon icon_of(const DesktopIdentity& identity)
{
	QIcon icon;
	QImage largest;
	for (const std::shared_ptr<const BBitmap>& picture : identity.icons) {
		if (!picture || !picture->IsValid())
			continue;
		auto bits = std::make_shared<std::vector<uint8>>(
			static_cast<const uint8*>(picture->Bits()),
			static_cast<const uint8*>(picture->Bits()) + picture->BitsLength());
		QImage image = to_qimage(UploadBitmap{-1, picture->Width(), picture->Height(),
			picture->ColorSpace(), picture->BytesPerRow(), bits});
		if (image.isNull())
			continue;
		icon.addPixmap(QPixmap::fromImage(image));
		if (image.width() > largest.width())
			largest = image;
	}
	// Doubles while the width stays within 256: a largest picture of 32 adds 64, 128 and 256, one
	// of 48 adds 96 and 192.
	for (int times = 2; !largest.isNull() && largest.width() * times <= 256; times *= 2)
		icon.addPixmap(QPixmap::fromImage(largest.scaled(largest.size() * times,
			Qt::IgnoreAspectRatio, Qt::FastTransformation)));
	return icon;
}

}

QtServer::QtServer(int* argc, char** argv)
{
	const DesktopIdentity& identity = desktop_identity();
	if (argc == nullptr || argv == nullptr) {
		if (!identity.name.empty())
			gArgv0 = identity.name;
		// Taken again after the assignment, which may have moved the string's buffer.
		gArgv[0] = gArgv0.data();
		argc = &gArgc;
		argv = gArgv;
	}
	// The name must be in place before this, as Qt reads it while constructing; fonts, palette,
	// icons and screen can be asked for only afterwards.
	fApplication = std::make_unique<QApplication>(*argc, argv);
	// The kit decides when the program ends, not the last window closing.
	QApplication::setQuitOnLastWindowClosed(false);
	if (!identity.name.empty()) {
		// The windows' class and the desktop entry they belong to.
		QApplication::setApplicationName(QString::fromStdString(identity.name));
		QGuiApplication::setDesktopFileName(QString::fromStdString(identity.name));
	}
	QIcon icon = icon_of(identity);
	if (!icon.isNull())
		QApplication::setWindowIcon(icon);
	fBridge = std::make_unique<Bridge>(this);
	QFont plain = QApplication::font();
	fFonts[int(FontRole::Plain)] = to_description(plain, FontRole::Plain);
	QFont bold = plain;
	bold.setBold(true);
	fFonts[int(FontRole::Bold)] = to_description(bold, FontRole::Bold);
	fFonts[int(FontRole::Fixed)] = to_description(QFontDatabase::systemFont(QFontDatabase::FixedFont),
		FontRole::Fixed);
	// The system's fixed font may have a size of its own; it takes the plain font's here.
	fFonts[int(FontRole::Fixed)].size = fFonts[int(FontRole::Plain)].size;
	// Selections take the style's highlight, as every other list on the desktop does.
	QColor highlight = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
	rgb_color selected = make_color(uint8(highlight.red()), uint8(highlight.green()),
		uint8(highlight.blue()));
	kit::set_ui_color(B_CONTROL_HIGHLIGHT_COLOR, selected);
	kit::set_ui_color(B_MENU_SELECTED_BACKGROUND_COLOR, selected);
	QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
		: QRect(0, 0, 1280, 1024);
	// QRect's right and bottom are the last pixels inside, so the fallback screen gives 0 to 1279
	// and 0 to 1023.
	fScreen = BRect(float(screen.left()), float(screen.top()), float(screen.right()), float(screen.bottom()));
}

QtServer::~QtServer()
{
	// Widgets must be gone before the application, which is destroyed with the members after this
	// body.
	for (auto& [token, window] : fWindows) {
		window->Release();
		delete window;
	}
	fWindows.clear();
	fBridge.reset();
	std::lock_guard lock(fQueueMutex);
	// Commands that were never applied are taken off the count too, or it would stay above zero.
	add_pending_work(-int32(fQueue.size()));
	fQueue.clear();
}

void QtServer::Send(ServerCommand command)
{
	std::lock_guard lock(fQueueMutex);
	fQueue.push_back(std::move(command));
	add_pending_work(1);
	// One event serves all commands sent before the main thread gets to it: ten sends may post
	// one. Drain clears the flag under the same lock as it takes the queue, so a command that
	// comes later posts a new event.
	if (!fDrainPosted) {
		fDrainPosted = true;
		QCoreApplication::postEvent(fBridge.get(), new QEvent(kDrainEvent));
	}
}

void QtServer::Drain()
{
	std::deque<ServerCommand> commands;
	{
		std::lock_guard lock(fQueueMutex);
		// The swap keeps the lock short and lets Apply cause further sends without a deadlock;
		// those wait for the next drain.
		commands.swap(fQueue);
		fDrainPosted = false;
	}
	for (ServerCommand& command : commands) {
		Apply(command);
		add_pending_work(-1);
	}
}

void QtServer::Apply(ServerCommand& command)
{
	// Gives null for an unknown token, and commands for such a window are dropped, as they may
	// follow its destruction in the queue.
	auto window = [this](int32 token) -> QtWindow* {
		auto it = fWindows.find(token);
		return it == fWindows.end() ? nullptr : it->second;
	};
	std::visit(Overloaded{
		[&](CreateWindow& c) {
			if (window(c.window) != nullptr)
				return;
			fWindows[c.window] = new QtWindow(this, c);
			fOrder.push_back(c.window);
		},
		[&](UpdateWindow& c) {
			if (QtWindow* w = window(c.window))
				w->SetDescription(c.description);
		},
		[&](ShowWindow& c) {
			if (QtWindow* w = window(c.window))
				w->setVisible(c.shown);
		},
		[&](ActivateWindow& c) {
			if (QtWindow* w = window(c.window)) {
				w->raise();
				w->activateWindow();
			}
		},
		[&](DestroyWindow& c) {
			if (QtWindow* w = window(c.window)) {
				// Leaves both tables first, so that no later command or capture finds the window.
				// Deletion waits for the event loop, as one of the window's own handlers may still
				// be running.
				fWindows.erase(c.window);
				fOrder.erase(std::remove(fOrder.begin(), fOrder.end(), c.window), fOrder.end());
				w->Release();
				w->hide();
				w->deleteLater();
			}
		},
		[&](kit::CreateView& c) {
			if (QtWindow* w = window(c.window))
				w->CreateView(c);
		},
		[&](kit::UpdateView& c) {
			if (QtWindow* w = window(c.window))
				w->UpdateView(c);
		},
		[&](DestroyView& c) {
			if (QtWindow* w = window(c.window))
				w->DestroyView(c.view);
		},
		[&](kit::SetDisplayList& c) {
			if (QtWindow* w = window(c.window))
				w->SetDisplayList(c.view, std::move(c.list));
		},
		[&](UploadBitmap& c) {
			fBitmaps[c.bitmap] = to_qimage(c);
			// A display list that shows the bitmap may already be on screen.
			for (auto& [token, w] : fWindows)
				w->update();
		},
		[&](ReleaseBitmap& c) { fBitmaps.erase(c.bitmap); },
		[&](ExtensionCommand& c) { RunExtension(c); },
	}, command);
}

// The pointer leads into the map, where adding other bitmaps does not move it; it holds until this
// token is released.
const QImage* QtServer::Bitmap(int32 token) const
{
	auto it = fBitmaps.find(token);
	return it == fBitmaps.end() ? nullptr : &it->second;
}

QtWindow* QtServer::WindowFor(int32 token) const
{
	auto it = fWindows.find(token);
	return it == fWindows.end() ? nullptr : it->second;
}

int32 QtServer::TokenOf(const QWindow* window) const
{
	// A window that has no native handle yet reports null, so without the null test a null
	// argument would match it.
	for (const auto& [token, shown] : fWindows)
		if (window != nullptr && shown->windowHandle() == window)
			return token;
	return -1;
}

float QtServer::StringWidth(const FontDescription& font, std::string_view text)
{
	return float(metrics_for(font).horizontalAdvance(to_qstring(text)));
}

font_height QtServer::FontHeight(const FontDescription& font)
{
	const QFontMetricsF& metrics = metrics_for(font);
	font_height height;
	height.ascent = float(metrics.ascent());
	height.descent = float(metrics.descent());
	height.leading = float(metrics.leading());
	return height;
}

FontDescription QtServer::DefaultFont(FontRole role)
{
	return fFonts[int(role)];
}

BRect QtServer::ScreenFrame()
{
	return fScreen;
}

void QtServer::RunEventLoop()
{
	if (getenv("KIT_SCREENSHOT") != nullptr)
		StartScreenshotTimer();
	QApplication::exec();
	// Applies what was queued after the last drain event the loop handled.
	Drain();
}

void QtServer::QuitEventLoop()
{
	// Posted, so that any thread may call it, and drain events posted earlier come first.
	QCoreApplication::postEvent(fBridge.get(), new QEvent(kQuitEvent));
}

void QtServer::ProcessEvents(bigtime_t timeout)
{
	// Drains again at the end, because the events handled in between may queue commands. The
	// timeout goes from microseconds to milliseconds: 25000 gives 25, and anything below 1000
	// gives 0.
	Drain();
	QCoreApplication::sendPostedEvents();
	QCoreApplication::processEvents(QEventLoop::AllEvents, int(std::max<bigtime_t>(0, timeout / 1000)));
	Drain();
}

QImage QtServer::Capture() const
{
	std::vector<QImage> pictures;
	int width = 0;
	int height = 0;
	constexpr int kGap = 16;
	for (int32 token : fOrder) {
		QtWindow* window = WindowFor(token);
		if (window == nullptr || !window->isVisible())
			continue;
		pictures.push_back(window->grab().toImage());
		width += pictures.back().width() + kGap;
		height = std::max(height, pictures.back().height());
	}
	if (pictures.empty())
		return {};
	// Every picture already brought one gap, so one more closes the right side: widths 100 and 200
	// sum to 332 and give a canvas of 348.
	QImage canvas(width + kGap, height + 2 * kGap, QImage::Format_RGB32);
	canvas.fill(QColor(64, 64, 64));
	QPainter painter(&canvas);
	int x = kGap;
	for (const QImage& picture : pictures) {
		painter.drawImage(x, kGap, picture);
		x += picture.width() + kGap;
	}
	return canvas;
}

QImage QtServer::CaptureScreen() const
{
	// The windows with the frames the window manager gave them, as the screen shows them.
	QRect shown;
	for (int32 token : fOrder) {
		QtWindow* window = WindowFor(token);
		if (window != nullptr && window->isVisible())
			shown |= window->frameGeometry();
	}
	QScreen* screen = QGuiApplication::primaryScreen();
	if (shown.isEmpty() || screen == nullptr)
		return {};
	// A margin of 16 on all sides, cut at the screen's edge: a left side at 5 becomes -11 and then
	// 0.
	shown.adjust(-16, -16, 16, 16);
	shown &= screen->geometry();
	return screen->grabWindow(0, shown.x(), shown.y(), shown.width(), shown.height()).toImage();
}

void QtServer::StartScreenshotTimer()
{
	// The picture is taken once a window is on show and every looper has gone idle, after
	// a settling time for pulses and late repaints, or the seconds KIT_SCREENSHOT_WAIT says
	// (for a script that works the windows meanwhile).
	auto* timer = new QTimer(fBridge.get());
	auto started = std::make_shared<bigtime_t>(system_time());
	const char* wait = getenv("KIT_SCREENSHOT_WAIT");
	// Unset, unreadable or non-positive values give 0.7 seconds; "2.5" gives 2500000 microseconds.
	// The time runs from the start of the timer, not from the first window.
	bigtime_t settle = wait != nullptr && atof(wait) > 0 ? bigtime_t(atof(wait) * 1e6) : 700000;
	QObject::connect(timer, &QTimer::timeout, fBridge.get(), [this, timer, started, settle]() {
		Drain();
		bool shown = false;
		for (auto& [token, window] : fWindows)
			shown = shown || window->isVisible();
		// Until all three conditions hold, the next tick, 100 milliseconds later, tries again.
		if (!shown || system_time() - *started < settle || wait_for_loopers_idle(0) != B_OK)
			return;
		timer->stop();
		const char* path = getenv("KIT_SCREENSHOT");
		const char* screen = getenv("KIT_SCREENSHOT_SCREEN");
		QImage picture = screen != nullptr && *screen != '\0' ? CaptureScreen() : Capture();
		if (picture.isNull() || !picture.save(QString::fromLocal8Bit(path), "PNG"))
			fprintf(stderr, "screenshot: could not write %s\n", path);
		// A running application is asked to quit through its own message port; without one the Qt
		// loop is ended directly.
		if (be_app != nullptr)
			deliver(be_app->Port(), new BMessage(B_QUIT_REQUESTED), false, B_INFINITE_TIMEOUT);
		else
			QCoreApplication::quit();
	});
	timer->start(100);
}

}
