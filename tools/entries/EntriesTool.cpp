// The main window with an archive open and something done to its entries, as a user would:
//   entries ARCHIVE [filter TEXT] [test]
// filter types TEXT into the filter field; test runs Edit "Test" and shows its result window.
// It is the real program otherwise (its settings are the user's own).

#include <cstring>
#include <string>
#include <thread>

#include "app/ZipApp.h"
#include "app/ZipWindow.h"
#include "dialogs/KitArchiveDialogs.h"
#include "kit/app/Looper.h"
#include "kit/server/DisplayServer.h"
#include "list/MiCol.h"
#include "runner/MessageCodes.h"

int main(int argc, char** argv)
{
	if (argc < 2) {
		fprintf(stderr, "usage: entries ARCHIVE [filter TEXT] [test]\n");
		return 2;
	}
	if (kit::start_display_server(&argc, argv) == nullptr)
		return 1;
	static KitArchiveDialogs dialogs;
	SetDefaultArchiveDialogs(&dialogs);
	std::string filter;
	bool test = false;
	for (int i = 2; i < argc; i++) {
		if (strcmp(argv[i], "filter") == 0 && i + 1 < argc)
			filter = argv[++i];
		else if (strcmp(argv[i], "test") == 0)
			test = true;
	}
	ZipApp app;
	char* args[] = {argv[0], argv[1]};
	app.SetArgs(2, args);
	std::thread driver([&] {
		while (!app.IsRunning())
			snooze(1000);
		kit::wait_for_loopers_idle(60'000'000);
		ZipWindow* window = app.mainWindow;
		if (!filter.empty()) {
			window->Lock();
			window->ContentsList()->SetFilterText(filter.c_str());
			window->Unlock();
		}
		if (test)
			window->PostMessage(kMsgTestArchive);
	});
	app.Run();
	driver.join();
	return 0;
}
