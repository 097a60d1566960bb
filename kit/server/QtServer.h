#pragma once
// The Qt backend: a QApplication on the main thread. Kit threads queue commands, which the
// main thread applies in order; fonts are measured on the calling thread (Qt's font metrics
// are reentrant once the application object exists). With KIT_SCREENSHOT=FILE.png set, the
// server saves its windows side by side into that file once the program is idle, then asks
// the application to quit; with KIT_SCREENSHOT_SCREEN set it saves the part of the screen
// they cover instead, and KIT_SCREENSHOT_WAIT=SECONDS waits at least that long.

#include <QImage>
#include <QObject>
#include <deque>
#include <map>
#include <memory>

#include "kit/server/DisplayServer.h"

class QApplication;
class QWidget;
class QWindow;

namespace kit::qt {

class QtWindow;

class QtServer final : public DisplayServer {
public:
	// Needs a display (or QT_QPA_PLATFORM=offscreen); call on the main thread.
	QtServer(int* argc, char** argv);
	~QtServer() override;

	const char* BackendName() const override { return "qt"; }
	void Send(ServerCommand command) override;
	float StringWidth(const FontDescription& font, std::string_view text) override;
	font_height FontHeight(const FontDescription& font) override;
	FontDescription DefaultFont(FontRole role) override;
	BRect ScreenFrame() override;
	void RunEventLoop() override;
	void QuitEventLoop() override;
	void ProcessEvents(bigtime_t timeout) override;

	// Main thread only.
	const QImage* Bitmap(int32 token) const;
	QtWindow* WindowFor(int32 token) const;
	// The token of the kit window shown in that Qt window, or -1.
	int32 TokenOf(const QWindow* window) const;
	// Every window's current picture, side by side in creation order.
	QImage Capture() const;
	// The part of the screen the windows cover, the window manager's frames included.
	QImage CaptureScreen() const;

	// Kit internals: applies what is queued (main thread).
	void Drain();

private:
	void Apply(ServerCommand& command);
	void StartScreenshotTimer();

	std::unique_ptr<QApplication> fApplication;
	std::unique_ptr<QObject> fBridge;
	std::mutex fQueueMutex;
	std::deque<ServerCommand> fQueue;
	bool fDrainPosted = false;
	std::map<int32, QtWindow*> fWindows;
	std::vector<int32> fOrder;  // creation order
	std::map<int32, QImage> fBitmaps;
	FontDescription fFonts[3];
	BRect fScreen;
};

}
