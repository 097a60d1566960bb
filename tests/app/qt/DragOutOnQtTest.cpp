// Dragging entries out of the real main window on the Qt backend, off screen: the drag Qt
// carries offers the files, which the engine writes only when a drop, here a stand-in for
// the desktop's drop target, takes them.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include "app/ZipApp.h"
#include "app/ZipWindow.h"
#include "kit/app/AppDefs.h"
#include "kit/server/DisplayServer.h"
#include "kit/server/FileDrag.h"
#include "kit/testing/Desktop.h"
#include "list/MiCLV.h"
#include "list/MiCol.h"
#include "list/MiItem.h"
#include "tests/support/TestSupport.h"

namespace {

// Set while the program's statics are initialised, so the choice stands before the test body
// creates the Desktop that needs it.
const bool kQtBackendChosen = [] {
	setenv("KIT_BACKEND", "qt", 1);
	setenv("QT_QPA_PLATFORM", "offscreen", 1);
	return true;
}();

using Strings = std::vector<std::string>;

// Every file under the folder, relative, sorted; links and folders left out.
Strings FilesUnder(const std::string& folder)
{
	// Paths keep their leading slash, "/c.txt" for instance, so folder + path is the full path
	// again. The iterator promises no order, hence the sort, and files named ".lock" are not
	// counted.
	Strings files;
	for (auto& entry : std::filesystem::recursive_directory_iterator(folder))
		if (entry.is_regular_file() && entry.path().filename() != ".lock")
			files.push_back(entry.path().string().substr(folder.size()));
	std::sort(files.begin(), files.end());
	return files;
}

}

TEST(DragOutOnQt, ThreeRowsTwoInAFolderBecomeFilesOnlyOnceTheDropTakesThem)
{
	// The runtime folder is where the dragged files get written, so the test watches it. The
	// variables must be set before the application is created.
	ScratchFolder home, config, runtime, source;
	ScopedEnv homeVariable("HOME", home.Path().c_str());
	ScopedEnv configVariable("XDG_CONFIG_HOME", config.Path().c_str());
	ScopedEnv runtimeVariable("XDG_RUNTIME_DIR", runtime.Path().c_str());
	source.File("docs/a.txt", "alpha");
	source.File("docs/b.txt", "beta");
	source.File("c.txt", "gamma");
	source.File("d.txt", "delta");
	std::string archive = home / "drag.zip";
	ASSERT_EQ(system(("cd '" + source.Path() + "' && zip -q '" + archive
		+ "' docs/a.txt docs/b.txt c.txt d.txt").c_str()), 0);

	// The drop target: the first drag it leaves, the second it takes.
	std::mutex mutex;
	int drops = 0;
	Strings before, taken, after, bytes;
	// The lock is held through take() and the reading, so once dropsSeen() returns 2 all the
	// results are in place.
	kit::set_drop_target_stand_in([&](const Strings&, const kit::TakeFiles& take) {
		std::lock_guard lock(mutex);
		if (++drops == 1) {
			// Looks before anything is taken: offering the files must not have written them.
			before = FilesUnder(runtime.Path());
			return false;
		}
		taken = take();
		after = FilesUnder(runtime.Path());
		// The contents are read here because the folder is gone by the time the checks run. They
		// follow the sorted order of after.
		for (const std::string& file : after)
			bytes.push_back(ReadFile(runtime.Path() + file));
		return true;
	});
	auto dropsSeen = [&] {
		std::lock_guard lock(mutex);
		return drops;
	};

	kit::testing::Desktop desktop;
	ASSERT_STREQ(kit::installed_display_server()->BackendName(), "qt");
	ZipApp app;
	ZipWindow* window = app.mainWindow;
	std::thread user([&] {
		BMessage open(B_SIMPLE_DATA);
		entry_ref ref;
		get_ref_for_path(archive.c_str(), &ref);
		open.AddRef("refs", &ref);
		window->PostMessage(&open);
		MiCLV* list = window->ContentsList()->listView;
		int32 rows = 0;
		// One idle moment need not mean that the listing is complete, so the rows are counted
		// again until all four are in.
		for (int tries = 0; tries < 100 && rows < 4; tries++) {
			kit::wait_for_loopers_idle(kit::testing::Desktop::kTimeout);
			window->Lock();
			rows = list->CountItems();
			window->Unlock();
		}
		ASSERT_EQ(rows, 4);
		window->Lock();
		BPoint press;
		for (int32 i = 0; i < list->CountItems(); i++) {
			std::string name = MiItem::EntryName(list->ItemAt(i));
			// d.txt stays unselected, to show that the drag carries the selection and not the
			// whole list.
			if (name != "d.txt")
				list->Select(i, true);
			// The press falls on a selected row, so it drags all three.
			if (name == "c.txt")
				press = list->ConvertToWindow(BPoint(60, list->RowFrame(i).top + 5));
		}
		window->Unlock();
		for (int drag = 1; drag <= 2; drag++) {
			desktop.MouseDownAt(window, press, B_PRIMARY_MOUSE_BUTTON);
			desktop.MouseMoveAt(window, press + BPoint(40, 20), B_PRIMARY_MOUSE_BUTTON);
			// Waits up to 10 seconds for this drag's drop and keeps the button down until then.
			// The second drag starts from the same selection.
			for (int tries = 0; tries < 1000 && dropsSeen() < drag; tries++)
				snooze(10000);
			desktop.MouseUpAt(window, press + BPoint(40, 20));
			kit::wait_for_loopers_idle(kit::testing::Desktop::kTimeout);
		}
		app.PostMessage(B_QUIT_REQUESTED);
	});
	// Runs the loop on this thread until the user thread posts the quit request.
	app.Run();
	user.join();
	// Removed before the locals it refers to go out of scope.
	kit::set_drop_target_stand_in(nullptr);

	std::lock_guard lock(mutex);
	ASSERT_EQ(drops, 2);
	// front() is evaluated only if the check fails, so never on an empty list.
	EXPECT_TRUE(before.empty()) << before.front();
	// Three files arrive as two items, since a.txt and b.txt travel inside their folder docs.
	ASSERT_EQ(taken.size(), 2u);
	std::sort(taken.begin(), taken.end());
	std::string folder = std::filesystem::path(taken[0]).parent_path();
	EXPECT_EQ(taken, (Strings{folder + "/c.txt", folder + "/docs"}));
	// The part of the path below the runtime folder, to match what FilesUnder returns.
	std::string inside = folder.substr(runtime.Path().size());
	EXPECT_EQ(after, (Strings{inside + "/c.txt", inside + "/docs/a.txt", inside + "/docs/b.txt"}));
	EXPECT_EQ(bytes, (Strings{"gamma", "alpha", "beta"}));
	// The run's folder went when the program ended.
	EXPECT_FALSE(std::filesystem::exists(folder));
}
