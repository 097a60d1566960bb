// The real main window with an archive open, then put in a state as a user would leave it:
//   mainwindow ARCHIVE [size=W,H] [sort=COLUMN[,desc]] [select=FIRST,LAST] [fit=COLUMN]
//              [width=COLUMN,W] [result=TEXT]
// COLUMN is a column's index of creation (2 Name ... 9 CRC-32). The steps run in the order
// given, once every row is in. The preferences are the user's own: run it with HOME and
// XDG_CONFIG_HOME pointing elsewhere to leave them alone.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/StatusLine.h"
#include "app/ZipApp.h"
#include "app/ZipWindow.h"
#include "dialogs/KitArchiveDialogs.h"
#include "kit/app/AppDefs.h"
#include "kit/columnlist/ColumnListView.h"
#include "kit/server/DisplayServer.h"
#include "kit/storage/EntryRef.h"
#include "list/MiCLV.h"
#include "list/MiCol.h"

namespace {

bool two_numbers(const std::string& text, float* a, float* b)
{
	return sscanf(text.c_str(), "%f,%f", a, b) == 2;
}

void apply(ZipWindow* window, const std::string& step)
{
	size_t equals = step.find('=');
	std::string name = step.substr(0, equals);
	std::string value = equals == std::string::npos ? "" : step.substr(equals + 1);
	MiCLV* list = window->ContentsList()->listView;
	float a = 0, b = 0;
	window->Lock();
	if (name == "size" && two_numbers(value, &a, &b)) {
		window->ResizeTo(a, b);
	} else if (name == "sort") {
		int32 column = atoi(value.c_str());
		list->SetSortKey(column);
		if (value.find(",desc") != std::string::npos)
			list->SetSortMode(column, CLV_SORT_DESCENDING);
		list->SortItems();
	} else if (name == "select" && two_numbers(value, &a, &b)) {
		list->Select(int32(a), int32(b));
	} else if (name == "width" && two_numbers(value, &a, &b)) {
		list->ResizeColumn(int32(a), b);
	} else if (name == "fit") {
		list->FitColumn(atoi(value.c_str()));
	} else if (name == "result") {
		window->Status()->ShowResult(value);
	} else {
		fprintf(stderr, "mainwindow: unknown step %s\n", step.c_str());
	}
	window->Unlock();
}

}

int main(int argc, char** argv)
{
	if (argc < 2) {
		fprintf(stderr, "usage: mainwindow ARCHIVE [size=W,H] [sort=COLUMN[,desc]] "
			"[select=FIRST,LAST] [fit=COLUMN] [width=COLUMN,W] [result=TEXT]\n");
		return 2;
	}
	if (kit::start_display_server() == nullptr)
		return 1;
	static KitArchiveDialogs dialogs;
	SetDefaultArchiveDialogs(&dialogs);
	ZipApp app;
	ZipWindow* window = app.mainWindow;
	std::vector<std::string> steps(argv + 2, argv + argc);
	std::thread user([&] {
		entry_ref ref;
		if (get_ref_for_path(argv[1], &ref) != B_OK)
			return;
		BMessage drop(B_SIMPLE_DATA);
		drop.AddRef("refs", &ref);
		window->PostMessage(&drop);
		// Every row is in once the status line sums them up.
		for (int tries = 0; tries < 500; tries++) {
			kit::wait_for_loopers_idle(100000);
			window->Lock();
			std::string summary = window->Status()->Summary();
			window->Unlock();
			if (summary.find("packed") != std::string::npos)
				break;
			snooze(10000);
		}
		for (const std::string& step : steps)
			apply(window, step);
	});
	app.Run();
	user.join();
	return 0;
}
