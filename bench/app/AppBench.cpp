// The whole program opening large archives: the real main window, until every row is in the
// list, against `unzip -v -q ARCHIVE >/dev/null` in the same run; the program's
// memory per entry beside the bytes of the rows' texts; the longest wait of a message posted
// to the window while a million rows stream in, and (on Qt) the longest repaint; and on Qt
// the start-up to the first painted main window with the memory then.
//
//   bench_app             runs itself twice: headless, then on Qt off screen
//   bench_app headless|qt one backend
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

int RunBackend(const char* backend, int argc, char** argv)
{
	bool qt = strcmp(backend, "qt") == 0;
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
	return bench::RunOnEachBackend(argc, argv, RunBackend);
}
