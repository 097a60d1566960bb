// The whole program opening large archives: the real main window, until every row is in the
// list, against `unzip -v -q ARCHIVE >/dev/null` in the same run; the program's
// memory per entry beside the bytes of the rows' texts; the longest wait of a message posted
// to the window while a million rows stream in, and (on Qt) the longest repaint; and on Qt
// the start-up to the first painted main window with the memory then.
//
//   bench_app             runs itself: headless, on Qt off screen, then the start-ups
//   bench_app headless|qt one backend
//   bench_app startup     the start-up on Qt to the first painted main window, without
//                         settings (a first start) and with a kept frame, columns and sort,
//                         each in processes of its own, alternating, 5 of each
// BENCH_MAX_ENTRIES limits the largest archive.

#include <QApplication>
#include <QEvent>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "app/ZipApp.h"
#include "app/ZipWindow.h"
#include "archive/MiArch.h"
#include "archive/ZipPrograms.h"
#include "bench/archive/BenchSupport.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Handler.h"
#include "kit/server/DisplayServer.h"
#include "kit/server/QtWindow.h"
#include "list/MiCLV.h"
#include "list/MiCol.h"
#include "list/MiItem.h"
#include "prefs/PrefDefaults.h"
#include "prefs/Preference.h"
#include "runner/MessageCodes.h"

namespace {

const double kStarted = bench::Now();
constexpr uint32 kProbe = FourCC("pRoB");

// Handled on the main window's thread: how long each probe waited since it was posted.
class Probe final : public BHandler {
public:
	Probe() : BHandler("probe") {}
	void MessageReceived(BMessage* message) override
	{
		if (message->what != kProbe)
			return;
		double sent = bench::Now();
		message->FindDouble("sent", &sent);
		double waited = bench::Now() - sent;
		double seen = longest.load();
		while (waited > seen && !longest.compare_exchange_weak(seen, waited)) {}
		handled++;
	}
	std::atomic<double> longest{0};
	std::atomic<int> handled{0};
};

// Times the main window's paints on Qt, and notes the first.
class PaintTimer final : public QObject {
public:
	bool eventFilter(QObject* object, QEvent* event) override
	{
		if (event->type() != QEvent::Paint || dynamic_cast<kit::qt::QtWindow*>(object) == nullptr
				|| inside)
			return false;
		inside = true;
		double start = bench::Now();
		object->event(event);
		double took = bench::Now() - start;
		inside = false;
		if (firstPaint.load() == 0) {
			firstPaint = start - kStarted;
			firstPaintMemory = bench::ResidentBytes();
		}
		if (measuring.load() && took > longest.load())
			longest = took;
		return true;
	}
	bool inside = false;
	std::atomic<bool> measuring{false};
	std::atomic<double> longest{0};
	std::atomic<double> firstPaint{0};
	std::atomic<size_t> firstPaintMemory{0};
};

int32 CountRows(ZipWindow* window)
{
	window->Lock();
	int32 rows = window->ContentsList()->listView->CountItems();
	window->Unlock();
	return rows;
}

// The bytes of the texts the rows hold.
size_t TextBytes(ZipWindow* window)
{
	size_t bytes = 0;
	window->Lock();
	MiCLV* list = window->ContentsList()->listView;
	for (int32 i = 0; i < list->CountItems(); i++) {
		auto* row = static_cast<CLVEasyItem*>(list->ItemAt(i));
		for (int32 column = MiItem::kNameColumn; column < MiItem::kColumnCount; column++)
			if (const char* text = row->GetColumnContentText(column))
				bytes += strlen(text);
	}
	window->Unlock();
	return bytes;
}

void Measure(ZipApp* app, bool qt, PaintTimer* paints)
{
	const char* limit = getenv("BENCH_MAX_ENTRIES");
	int maxEntries = limit ? atoi(limit) : 1000000;
	ZipWindow* window = app->mainWindow;
	auto* probe = new Probe;
	window->Lock();
	window->AddHandler(probe);
	window->Unlock();
	std::string unzip = ZipPrograms::Get().unzip;
	std::printf("%-9s %-8s %9s %9s %6s %11s %11s %10s %10s\n", "backend", "entries", "window s",
		"unzip s", "ratio", "bytes/entry", "texts/entry", "wait ms", "paint ms");
	for (int count : {100000, 1000000}) {
		if (count > maxEntries)
			break;
		std::string archive = bench::ArchiveOfEntries(count);
		// The floor, once before the window opens the archive and once after (below).
		std::vector<std::string> raw{unzip, "-v", "-q", archive};
		double floor = bench::TimeRun(raw, bench::Output::kDevNull).wall;
		size_t before = bench::ResidentBytes();
		probe->longest = 0;
		if (paints != nullptr) {
			paints->longest = 0;
			paints->measuring = true;
		}
		std::atomic<bool> listing{true};
		std::thread prober([&] {
			BMessenger target(probe);
			while (listing.load()) {
				BMessage message(kProbe);
				message.AddDouble("sent", bench::Now());
				target.SendMessage(&message);
				snooze(5000);
			}
		});
		BMessage drop(B_SIMPLE_DATA);
		entry_ref ref;
		get_ref_for_path(archive.c_str(), &ref);
		drop.AddRef("refs", &ref);
		double start = bench::Now();
		window->PostMessage(&drop);
		while (CountRows(window) < count)
			snooze(2000);
		double took = bench::Now() - start;
		listing = false;
		prober.join();
		if (paints != nullptr)
			paints->measuring = false;
		size_t after = bench::ResidentBytes();
		double texts = double(TextBytes(window)) / count;
		floor = (floor + bench::TimeRun(raw, bench::Output::kDevNull).wall) / 2;
		std::printf("%-9s %-8d %9.3f %9.3f %6.2f %11.0f %11.0f %10.1f %10s\n", qt ? "qt" : "headless",
			count, took, floor, took / floor, double(after - before) / count, texts,
			probe->longest.load() * 1000,
			paints ? std::to_string(paints->longest.load() * 1000).substr(0, 5).c_str() : "-");
		std::fflush(stdout);
		window->PostMessage(kMsgCloseArchive);
		while (CountRows(window) > 0)
			snooze(2000);
	}
	if (paints != nullptr)
		std::printf("qt start-up to the first painted main window: %.3f s, %.1f MiB resident\n",
			paints->firstPaint.load(), double(paints->firstPaintMemory.load()) / (1 << 20));
	window->Lock();
	window->RemoveHandler(probe);
	window->Unlock();
	delete probe;
	app->PostMessage(B_QUIT_REQUESTED);
}

// One start of the program on Qt off screen, with a settings folder of its own: fresh, or
// with the window's layout kept from a run before. Prints the seconds to the first paint.
int RunStartup(bool kept)
{
	char folder[] = "/tmp/bench_app_startup.XXXXXX";
	if (mkdtemp(folder) == nullptr)
		return 1;
	setenv("XDG_CONFIG_HOME", folder, 1);
	setenv("XDG_RUNTIME_DIR", folder, 1);
	setenv("KIT_BACKEND", "qt", 1);
	setenv("QT_QPA_PLATFORM", "offscreen", 1);
	if (kept) {
		Preference stored(ZipWindow::kSettingsId);
		SeedDefaults(&stored);
		stored.AddRect(kPrefWindowFrame, BRect(120, 80, 900, 700));
		const float widths[] = {20, 20, 300, 70, 70, 45, 80, 50, 60, 70};
		for (float width : widths)
			stored.AddFloat(kPrefColumnWidths, width);
		for (int32 index : {0, 1, 2, 6, 7, 3, 4, 5, 8, 9})
			stored.AddInt32(kPrefColumnOrder, index);
		for (int i = 0; i < 10; i++)
			stored.AddBool(kPrefColumnShown, i != 5);
		stored.AddInt32(kPrefSortColumns, 3);
		stored.AddBool(kPrefSortDescending, true);
		if (stored.Save() != B_OK)
			return 1;
	}
	ZipApp::PresentToDesktop();
	if (kit::start_display_server() == nullptr)
		return 1;
	PaintTimer paints;
	qApp->installEventFilter(&paints);
	{
		ZipApp app;
		std::thread quitter([&] {
			while (paints.firstPaint.load() == 0)
				snooze(1000);
			app.PostMessage(B_QUIT_REQUESTED);
		});
		app.Run();
		quitter.join();
	}
	std::printf("%.4f\n", paints.firstPaint.load());
	std::system((std::string("rm -rf '") + folder + "'").c_str());
	return 0;
}

// The start-ups side by side: each a process, so that each pays for loading the program.
int CompareStartups(const char* self)
{
	double sums[2] = {0, 0};
	int runs[2] = {0, 0};
	for (int round = 0; round < 10; round++) {
		int kept = round % 2;
		std::string command = std::string("'") + self + "' " + (kept ? "startup-kept"
			: "startup-fresh");
		FILE* child = popen(command.c_str(), "r");
		double seconds = 0;
		if (child == nullptr || fscanf(child, "%lf", &seconds) != 1) {
			if (child != nullptr)
				pclose(child);
			return 1;
		}
		pclose(child);
		sums[kept] += seconds;
		runs[kept]++;
	}
	std::printf("qt start-up to the first painted main window, mean of %d: first start %.3f s, "
		"with the kept frame, columns and sort %.3f s (%.2f)\n", runs[0], sums[0] / runs[0],
		sums[1] / runs[1], (sums[1] / runs[1]) / (sums[0] / runs[0]));
	return 0;
}

int RunBackend(const char* backend, int argc, char** argv)
{
	setenv("KIT_BACKEND", backend, 1);
	bool qt = strcmp(backend, "qt") == 0;
	if (qt)
		setenv("QT_QPA_PLATFORM", "offscreen", 1);
	if (kit::start_display_server(&argc, argv) == nullptr)
		return 1;
	PaintTimer paints;
	if (qt)
		qApp->installEventFilter(&paints);
	ZipApp app;
	std::thread driver(Measure, &app, qt, qt ? &paints : nullptr);
	app.Run();
	driver.join();
	return 0;
}

}

int main(int argc, char** argv)
{
	if (argc > 1 && strcmp(argv[1], "startup") == 0)
		return CompareStartups(argv[0]);
	if (argc > 1 && strncmp(argv[1], "startup-", 8) == 0)
		return RunStartup(strcmp(argv[1], "startup-kept") == 0);
	if (argc > 1)
		return RunBackend(argv[1], argc, argv);
	// Each backend in a process of its own: the display server is one per process.
	int status = 0;
	for (const char* backend : {"headless", "qt"}) {
		pid_t child = fork();
		if (child == 0) {
			execl("/proc/self/exe", argv[0], backend, nullptr);
			_exit(127);
		}
		int result = 0;
		waitpid(child, &result, 0);
		status |= !WIFEXITED(result) || WEXITSTATUS(result) != 0;
	}
	return status | CompareStartups(argv[0]);
}
