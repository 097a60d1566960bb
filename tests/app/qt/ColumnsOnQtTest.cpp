// The contents list's columns in the desktop's own font, on the Qt backend off screen: no
// fixed-form value of a real archive is cut in the first screenful, Name takes what a wider
// window gives, a double click on a header's edge fits the column, and a cut name is the
// row's tooltip.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "app/StatusLine.h"
#include "app/ZipApp.h"
#include "app/ZipWindow.h"
#include "kit/app/AppDefs.h"
#include "kit/columnlist/CLVHeaderView.h"
#include "kit/server/DisplayServer.h"
#include "kit/testing/Desktop.h"
#include "list/MiCLV.h"
#include "list/MiCol.h"
#include "list/MiItem.h"
#include "tests/support/TestSupport.h"

namespace {

const bool kQtBackendChosen = [] {
	setenv("KIT_BACKEND", "qt", 1);
	setenv("QT_QPA_PLATFORM", "offscreen", 1);
	return true;
}();

// Files of many sizes, stored and deflated, with a name too long for the column, all dated
// in the last days of a year, as zip records them.
std::string MakeArchive(const ScratchFolder& home)
{
	std::string list;
	for (int i = 0; i < 40; i++) {
		std::string name = "src/dir" + std::to_string(i % 4) + "/file" + std::to_string(i)
			+ ".txt";
		std::string content(size_t(1) << (i % 20), char('a' + i % 26));
		home.File(name, content);
		list += " '" + name.substr(4) + "'";
	}
	home.File("src/a folder with a name that no column shows whole/and a file.txt", "x");
	home.File("src/random.bin", std::string(3000, '\x01'));
	std::string archive = home / "real.zip";
	// The long name first, so that it is on show.
	std::string command = "cd '" + home / "src" + "' && touch -d '2026-12-28 23:58' -- * */* "
		"&& zip -q '" + archive + "' 'a folder with a name that no column shows whole/and a "
		"file.txt' random.bin" + list + " >/dev/null";
	EXPECT_EQ(system(command.c_str()), 0);
	return archive;
}

bool WaitForListing(ZipWindow* window)
{
	for (int tries = 0; tries < 500; tries++) {
		kit::wait_for_loopers_idle(100000);
		window->Lock();
		std::string summary = window->Status()->Summary();
		window->Unlock();
		if (summary.find("packed") != std::string::npos)
			return kit::wait_for_loopers_idle(kit::testing::Desktop::kTimeout) == B_OK;
		snooze(10000);
	}
	return false;
}

}

TEST(ColumnsOnQt, FixedFormValuesShowWholeNameTakesTheRoomAndAnEdgeDoubleClickFits)
{
	ScratchFolder home, config, runtime;
	ScopedEnv homeVariable("HOME", home.Path().c_str());
	ScopedEnv configVariable("XDG_CONFIG_HOME", config.Path().c_str());
	ScopedEnv runtimeVariable("XDG_RUNTIME_DIR", runtime.Path().c_str());
	std::string archive = MakeArchive(home);
	kit::testing::Desktop desktop;
	ASSERT_STREQ(kit::installed_display_server()->BackendName(), "qt");
	ZipApp app;
	ZipWindow* window = app.mainWindow;
	// The user works on a thread of its own while the application runs Qt's loop here; only
	// posting is done from there.
	std::thread user([&] {
		// However the checks end, the application quits.
		struct Quit {
			ZipApp& app;
			~Quit() { app.PostMessage(B_QUIT_REQUESTED); }
		} quit{app};
		BMessage drop(B_SIMPLE_DATA);
		entry_ref ref;
		get_ref_for_path(archive.c_str(), &ref);
		drop.AddRef("refs", &ref);
		window->PostMessage(&drop);
		ASSERT_TRUE(WaitForListing(window));

		MiCLV* list = window->ContentsList()->listView;
		window->Lock();
		ASSERT_GT(list->CountItems(), 40);
		int32 shown = std::min(list->CountItems(), list->CountRowsOnScreen());
		for (int32 column = MiItem::kSizeColumn; column <= MiItem::kCrcColumn; column++) {
			float width = list->ColumnAt(column)->Width();
			EXPECT_GE(width, list->HeaderView()->LabelWidth(column)) << column;
			for (int32 row = 0; row < shown; row++) {
				EXPECT_LE(list->ItemAt(row)->ContentWidth(list, column), width)
					<< "column " << column << " row " << row << ": "
					<< static_cast<CLVEasyItem*>(list->ItemAt(row))->GetColumnContentText(column);
			}
		}
		float name = list->ColumnAt(MiItem::kNameColumn)->Width();
		float size = list->ColumnAt(MiItem::kSizeColumn)->Width();
		// Where the long name's row shows on screen.
		int32 longRow = -1;
		for (int32 row = 0; row < shown; row++) {
			if (std::string(MiItem::EntryName(list->ItemAt(row))).find("no column") != std::string::npos)
				longRow = row;
		}
		BRect longFrame = list->RowFrame(longRow);
		BPoint longCell = list->ConvertToWindow(BPoint(
			list->Layout().ColumnLeft(MiItem::kNameColumn) + 20, longFrame.top + 5));
		window->Unlock();
		ASSERT_GE(longRow, 0) << "the long name is in the first screenful";

		// The pointer resting on the cut name: the row's tooltip is the whole name.
		desktop.MouseMoveAt(window, longCell, 0);
		ASSERT_EQ(kit::wait_for_loopers_idle(kit::testing::Desktop::kTimeout), B_OK);
		window->Lock();
		std::string tip = list->ToolTip();
		window->Unlock();
		EXPECT_EQ(tip, "a folder with a name that no column shows whole/and a file.txt");

		// A wider window widens Name by all it gives; the others keep their widths.
		BRect frame = window->Frame();
		desktop.ResizeWindow(window, frame.Width() + 500, frame.Height());
		ASSERT_EQ(kit::wait_for_loopers_idle(kit::testing::Desktop::kTimeout), B_OK);
		window->Lock();
		float wider = list->ColumnAt(MiItem::kNameColumn)->Width();
		float room = list->Bounds().Width() + 1 - list->Layout().TotalWidth();
		EXPECT_GT(wider, name);
		EXPECT_EQ(room, 0);
		EXPECT_EQ(list->ColumnAt(MiItem::kSizeColumn)->Width(), size);
		// The Method column's edge in the header, in window coordinates.
		CLVHeaderView* header = list->HeaderView();
		BPoint edge = header->ConvertToWindow(BPoint(
			list->Layout().ColumnRight(MiItem::kMethodColumn) - list->ScrollX(), 5));
		float fitting = list->FittingWidth(MiItem::kMethodColumn);
		window->Unlock();
		desktop.MouseDownAt(window, edge, B_PRIMARY_MOUSE_BUTTON, 2);
		desktop.MouseUpAt(window, edge);
		ASSERT_EQ(kit::wait_for_loopers_idle(kit::testing::Desktop::kTimeout), B_OK);
		window->Lock();
		EXPECT_EQ(list->ColumnAt(MiItem::kMethodColumn)->Width(), fitting);
		EXPECT_LE(fitting, window->ContentsList()->DefaultWidth(MiItem::kMethodColumn))
			<< "the archive's methods are narrower than the widest unzip names";
		window->Unlock();
	});
	app.Run();
	user.join();
}
