#include "kit/server/WindowPicture.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "kit/server/DisplayServer.h"
#include "kit/server/QtServer.h"
#include "kit/server/QtWindow.h"

namespace kit {

rgb_color WindowPicture::At(int32 x, int32 y) const
{
	if (x < 0 || y < 0 || x >= width || y >= height)
		return make_color(0, 0, 0);
	return pixels[size_t(y) * size_t(width) + size_t(x)];
}

bool grab_window_picture(int32 windowToken, WindowPicture* picture, bigtime_t timeout)
{
	auto* server = dynamic_cast<qt::QtServer*>(installed_display_server());
	if (server == nullptr || picture == nullptr || qApp == nullptr)
		return false;
	// Shared with the server's thread, which may answer after this thread gave up.
	struct Answer {
		std::mutex mutex;
		std::condition_variable done;
		bool answered = false;
		bool found = false;
		WindowPicture picture;
	};
	auto answer = std::make_shared<Answer>();
	QMetaObject::invokeMethod(qApp, [server, windowToken, answer] {
		WindowPicture taken;
		bool found = false;
		if (QWidget* widget = server->WindowFor(windowToken)) {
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
			found = true;
		}
		std::lock_guard lock(answer->mutex);
		answer->picture = std::move(taken);
		answer->found = found;
		answer->answered = true;
		answer->done.notify_all();
	}, Qt::QueuedConnection);
	std::unique_lock lock(answer->mutex);
	if (!answer->done.wait_for(lock, std::chrono::microseconds(timeout),
			[&] { return answer->answered; }))
		return false;
	*picture = std::move(answer->picture);
	return answer->found;
}

}
