// The main window as Qt paints it, off screen: its title, the toolbar's pictures, the rows'
// icons and the status line, read back from the window's picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "app/ZipApp.h"
#include "app/ZipWindow.h"
#include "archive/MiArch.h"
#include "dialogs/Pictures.h"
#include "kit/app/AppDefs.h"
#include "kit/interface/Screen.h"
#include "kit/server/DisplayServer.h"
#include "kit/server/WindowPicture.h"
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
bool Shows(const kit::WindowPicture& image, BRect area, const uint8* picture, int size)
{
	BScreen screen;
	const color_map* palette = screen.ColorMap();
	int right = std::min(int(area.right), image.width - 1);
	int bottom = std::min(int(area.bottom), image.height - 1);
	for (int top = std::max(0, int(area.top)); top + size <= bottom + 1; top++) {
		for (int left = std::max(0, int(area.left)); left + size <= right + 1; left++) {
			bool all = true;
			for (int i = 0; i < size * size && all; i++) {
				if (picture[i] == B_TRANSPARENT_MAGIC_CMAP8)
					continue;
				rgb_color c = palette->color_list[picture[i]];
				all = image.At(left + i % size, top + i / size) == make_color(c.red, c.green, c.blue);
			}
			if (all)
				return true;
		}
	}
	return false;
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
	ASSERT_STREQ(kit::installed_display_server()->BackendName(), "qt");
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
		kit::WindowPicture image;
		EXPECT_TRUE(kit::grab_window_picture(window->Token(), &image, kit::testing::Desktop::kTimeout));
		const std::string& title = image.title;
		EXPECT_EQ(title, "shown.zip");
		EXPECT_TRUE(Shows(image, create, Create_LData, kToolbarPictureSize));
		EXPECT_TRUE(Shows(image, firstRow, Genfile_MData, kGenfile_MDataWidth));
		// The dark status line, between its frame and its text.
		EXPECT_EQ(image.At(int(statusFrame.left) + 4, int(statusFrame.top) + 10),
			make_color(21, 21, 21));
		EXPECT_EQ(int(statusFrame.bottom), image.height - 1) << "the status line ends the window";
		app.PostMessage(B_QUIT_REQUESTED);
	});
	app.Run();
	user.join();
}
