// Opening one entry of a 100,000-entry archive with the desktop's application, in the real
// main window (headless): from the double click's invocation to the start of the opener (a
// stand-in that writes to a pipe this program waits on), against `unzip -p ARCHIVE NAME
// >/dev/null` in the same run, alternating, median of the rounds.

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/ZipApp.h"
#include "app/ZipWindow.h"
#include "archive/ZipPrograms.h"
#include "bench/archive/BenchSupport.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Looper.h"
#include "kit/server/DisplayServer.h"
#include "list/MiCLV.h"
#include "list/MiCol.h"
#include "list/MiItem.h"
#include "runner/MessageCodes.h"

namespace {

void WaitIdle()
{
	// A wait that ends without B_OK is simply repeated, so this returns only once the loopers are
	// reported idle.
	while (kit::wait_for_loopers_idle(10'000'000) != B_OK) {}
}

void Measure(ZipApp* app, const std::string& pipe)
{
	const int kEntries = 100000;
	// Must match a name ArchiveOfEntries writes: entry 50,000 lies in folder 50000 / 1000 = 50,
	// and its number is padded to seven digits.
	const std::string entry = "d0050/entry-0050000.txt";
	std::string archive = bench::ArchiveOfEntries(kEntries);
	ZipWindow* window = app->mainWindow;
	WaitIdle();
	BMessage drop(B_SIMPLE_DATA);
	entry_ref ref;
	get_ref_for_path(archive.c_str(), &ref);
	drop.AddRef("refs", &ref);
	window->PostMessage(&drop);
	MiCLV* list = window->ContentsList()->listView;
	// The listing arrives while this thread waits, so the row count is polled, under the window's
	// lock. Only a count of exactly kEntries ends the loop.
	for (;;) {
		WaitIdle();
		window->Lock();
		int32 rows = list->CountItems();
		window->Unlock();
		if (rows == kEntries)
			break;
		snooze(10000);
	}
	window->Lock();
	int32 row = -1;
	for (int32 i = 0; i < list->CountItems() && row < 0; i++)
		if (entry == MiItem::EntryName(list->ItemAt(i)))
			row = i;
	list->Select(row);
	window->Unlock();
	WaitIdle();

	std::vector<double> opens, raws;
	std::string unzip = ZipPrograms::Get().unzip;
	for (int round = 0; round < 7; round++) {
		// TimeRun returns after unzip has been reaped, so the two timed programs do not compete
		// for the processor.
		raws.push_back(bench::TimeRun({unzip, "-p", archive, entry}, bench::Output::kDevNull).wall);
		// As the list invokes it on a double click.
		BMessage invocation(kMsgExtractSelection);
		invocation.AddPointer("source", list);
		double start = bench::Now();
		window->PostMessage(&invocation);
		// Opening a FIFO for reading blocks until a writer opens it, here the opener script's
		// redirection. The figure therefore includes starting the shell that runs the script.
		int fd = open(pipe.c_str(), O_RDONLY);
		char byte;
		ssize_t got = read(fd, &byte, 1);
		double took = bench::Now() - start;
		close(fd);
		if (got != 1)
			fprintf(stderr, "the opener did not write\n");
		opens.push_back(took);
		// Lets work left over from this open finish, so that it is not charged to the next round.
		WaitIdle();
	}
	double open = bench::Median(opens), raw = bench::Median(raws);
	// The ratio is taken between the two medians, not per round: 30 ms against 20 ms prints 1.50.
	std::printf("open one entry of %d: %.1f ms to the opener's start, unzip -p %.1f ms, ratio %.2f"
		" (median of %zu rounds)\n", kEntries, open * 1000, raw * 1000, open / raw, opens.size());
	std::printf("  each open, ms:");
	for (double t : opens)
		std::printf(" %.1f", t * 1000);
	std::printf("\n  each unzip -p, ms:");
	for (double t : raws)
		std::printf(" %.1f", t * 1000);
	std::printf("\n");
	std::fflush(stdout);
	app->PostMessage(B_QUIT_REQUESTED);
}

}

int main(int argc, char** argv)
{
	setenv("KIT_BACKEND", "headless", 1);
	std::string folder = bench::MakeTempFolder();
	std::string pipe = folder + "/opened";
	std::string opener = folder + "/opener";
	// The FIFO has to exist before the script runs, or the shell's redirection would create a
	// regular file in its place.
	mkfifo(pipe.c_str(), 0600);
	FILE* script = fopen(opener.c_str(), "w");
	fprintf(script, "#!/bin/sh\nprintf x > '%s'\n", pipe.c_str());
	fclose(script);
	chmod(opener.c_str(), 0755);
	setenv("VESKZIP_OPENER", opener.c_str(), 1);
	std::string runtime = folder + "/runtime";
	mkdir(runtime.c_str(), 0700);
	setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
	if (kit::start_display_server(&argc, argv) == nullptr)
		return 1;
	{
		ZipApp app;
		// Run() occupies this thread, so the measuring happens on another, whose last act is to
		// post the quit request. The join comes before app leaves its scope, since Measure uses it
		// through a pointer.
		std::thread driver(Measure, &app, pipe);
		app.Run();
		driver.join();
	}
	bench::RemoveTree(folder);
	return 0;
}
