#include "kit/server/WindowPicture.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <deque>
#include <mutex>

#include "kit/server/DisplayServer.h"
#include "kit/server/QtServer.h"
#include "kit/server/QtWindow.h"
#include "kit/server/ServerCall.h"

namespace kit {

rgb_color WindowPicture::At(int32 x, int32 y) const
{
	if (x < 0 || y < 0 || x >= width || y >= height)
		return make_color(0, 0, 0);
	return pixels[size_t(y) * size_t(width) + size_t(x)];
}

namespace {

// The work waits here rather than in what Qt posts: Qt frees its posted call on whichever
// thread lets go of it last, through atomics no sanitizer sees, so the call carries nothing
// and the work is taken, run and destroyed on the server's thread under a lock of our own.
std::mutex gWorkMutex;
std::deque<std::function<void(qt::QtServer& server)>> gWork;

void run_posted_work()
{
	std::function<void(qt::QtServer& server)> work;
	{
		std::lock_guard lock(gWorkMutex);
		if (gWork.empty())
			return;
		work = std::move(gWork.front());
		gWork.pop_front();
	}
	if (auto* server = dynamic_cast<qt::QtServer*>(installed_display_server()))
		work(*server);
}

}

bool post_to_qt_server(std::function<void(qt::QtServer& server)> work)
{
	auto* server = dynamic_cast<qt::QtServer*>(installed_display_server());
	if (server == nullptr || qApp == nullptr)
		return false;
	{
		std::lock_guard lock(gWorkMutex);
		gWork.push_back(std::move(work));
	}
	QMetaObject::invokeMethod(qApp, [] { run_posted_work(); }, Qt::QueuedConnection);
	return true;
}

bool grab_window_picture(int32 windowToken, WindowPicture* picture, bigtime_t timeout)
{
	return ask_qt_server<WindowPicture>([windowToken](qt::QtServer& server,
			WindowPicture& taken) {
		QWidget* widget = server.WindowFor(windowToken);
		if (widget == nullptr)
			return false;
		QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
		taken.width = image.width();
		taken.height = image.height();
		taken.pixels.reserve(size_t(image.width()) * size_t(image.height()));
		for (int y = 0; y < image.height(); y++) {
			const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
			for (int x = 0; x < image.width(); x++)
				taken.pixels.push_back(make_color(uint8(qRed(line[x])), uint8(qGreen(line[x])),
					uint8(qBlue(line[x]))));
		}
		taken.title = widget->windowTitle().toStdString();
		taken.status = server.WindowFor(windowToken)->PublishedStatus().toStdString();
		return true;
	}, picture, timeout);
}

}
