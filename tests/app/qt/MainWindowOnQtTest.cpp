// The main window as Qt paints it, off screen: its title, the toolbar's pictures, the rows'
// icons and the status line, read back from the window's picture.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <QWidget>

#include "app/ZipApp.h"
#include "app/ZipWindow.h"
#include "archive/MiArch.h"
#include "dialogs/Pictures.h"
#include "kit/app/AppDefs.h"
#include "kit/interface/Screen.h"
#include "kit/server/QtServer.h"
#include "kit/server/QtWindow.h"
#include "kit/testing/Desktop.h"
#include "list/MiCLV.h"
#include "list/MiCol.h"
#include "tests/support/TestSupport.h"

namespace {

const bool kQtBackendChosen = [] {
	setenv("KIT_BACKEND", "qt", 1);
	setenv("QT_QPA_PLATFORM", "offscreen", 1);
	return true;
}();

// Whether the picture is drawn, pixel for pixel (transparent ones left out), somewhere in
// the area of the image.
bool Shows(const QImage& image, QRect area, const uint8* picture, int size)
{
	BScreen screen;
	const color_map* palette = screen.ColorMap();
	area &= image.rect();
	for (int top = area.top(); top + size <= area.bottom() + 1; top++) {
		for (int left = area.left(); left + size <= area.right() + 1; left++) {
			bool all = true;
			for (int i = 0; i < size * size && all; i++) {
				if (picture[i] == B_TRANSPARENT_MAGIC_CMAP8)
					continue;
				rgb_color c = palette->color_list[picture[i]];
				all = image.pixelColor(left + i % size, top + i / size) == QColor(c.red, c.green, c.blue);
			}
			if (all)
				return true;
		}
	}
	return false;
}

QRect ToQt(BRect rect)
{
	return QRect(int(rect.left), int(rect.top), int(rect.Width()) + 1, int(rect.Height()) + 1);
}

}

TEST(MainWindowOnQt, PaintsTheToolbarPicturesTheRowsAndTheStatusLine)
{
	ScratchFolder home, config, runtime;
	ScopedEnv homeVariable("HOME", home.Path().c_str());
	ScopedEnv configVariable("XDG_CONFIG_HOME", config.Path().c_str());
	ScopedEnv runtimeVariable("XDG_RUNTIME_DIR", runtime.Path().c_str());
	home.File("src/a.txt", "a");
	home.File("src/b.txt", "b");
	std::string archive = home / "shown.zip";
	ASSERT_EQ(system(("cd '" + home / "src" + "' && zip -q '" + archive + "' a.txt b.txt").c_str()), 0);

	kit::testing::Desktop desktop;
	auto* server = dynamic_cast<kit::qt::QtServer*>(kit::installed_display_server());
	ASSERT_NE(server, nullptr);
	ZipApp app;
	ZipWindow* window = app.mainWindow;
	// The user, while the application runs Qt's loop on this thread: the desktop, which would
	// run Qt's events itself, is not called from there.
	std::thread user([&] {
		BMessage drop(B_SIMPLE_DATA);
		entry_ref ref;
		get_ref_for_path(archive.c_str(), &ref);
		drop.AddRef("refs", &ref);
		window->PostMessage(&drop);
		int32 rows = 0;
		for (int tries = 0; tries < 100 && rows < 2; tries++) {
			kit::wait_for_loopers_idle(kit::testing::Desktop::kTimeout);
			window->Lock();
			rows = window->ContentsList()->listView->CountItems();
			window->Unlock();
		}
		EXPECT_EQ(rows, 2);

		window->Lock();
		BRect create = window->FindView("bt0")->ConvertToWindow(window->FindView("bt0")->Bounds());
		MiCLV* list = window->ContentsList()->listView;
		BRect firstRow = list->ConvertToWindow(BRect(0, 0, 40, list->RowHeight()));
		BView* status = window->FindView("recuadrin");
		BRect statusFrame = status->ConvertToWindow(status->Bounds());
		window->Unlock();
		EXPECT_EQ(kit::wait_for_loopers_idle(kit::testing::Desktop::kTimeout), B_OK);
		// Grabbed on Qt's thread; the answer comes back through a lock of our own.
		QImage image;
		std::string title;
		std::mutex mutex;
		std::condition_variable grabbed;
		bool done = false;
		QMetaObject::invokeMethod(qApp, [&, token = window->Token()] {
			QImage picture;
			std::string text;
			if (QWidget* widget = server->WindowFor(token)) {
				picture = widget->grab().toImage();
				text = widget->windowTitle().toStdString();
			}
			std::lock_guard lock(mutex);
			image = picture;
			title = text;
			done = true;
			grabbed.notify_all();
		}, Qt::QueuedConnection);
		{
			std::unique_lock lock(mutex);
			EXPECT_TRUE(grabbed.wait_for(lock, std::chrono::seconds(10), [&] { return done; }));
		}
		EXPECT_EQ(title, "shown.zip");
		EXPECT_TRUE(Shows(image, ToQt(create), Create_LData, kToolbarPictureSize));
		EXPECT_TRUE(Shows(image, ToQt(firstRow), Genfile_MData, kGenfile_MDataWidth));
		// The dark status line, between its frame and its text.
		EXPECT_EQ(image.pixelColor(int(statusFrame.left) + 4, int(statusFrame.top) + 10),
			QColor(21, 21, 21));
		EXPECT_EQ(int(statusFrame.bottom), image.height() - 1) << "the status line ends the window";
		app.PostMessage(B_QUIT_REQUESTED);
	});
	app.Run();
	user.join();
}
