// Finding entries in the real main window: a million rows in the list (posted as the engine
// posts them), then a word typed into the filter field character by character, and its
// characters taken back one by one. For each key, the time from the key's arrival at the
// window to the end of the list's repaint: on Qt off screen the end of the window's last
// paint, headless the moment the window is idle again with the list drawn.
//
//   bench_find             runs itself twice: headless, then on Qt off screen
//   bench_find headless|qt one backend

#include <QApplication>
#include <QEvent>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/ZipApp.h"
#include "app/ZipWindow.h"
#include "bench/archive/BenchSupport.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Looper.h"
#include "kit/server/DisplayServer.h"
#include "kit/server/QtWindow.h"
#include "kit/testing/Desktop.h"
#include "list/MiCLV.h"
#include "list/MiCol.h"
#include "list/MiItem.h"
#include "runner/MessageCodes.h"

namespace {

// The end of the main window's last paint on Qt.
class PaintClock final : public QObject {
public:
	bool eventFilter(QObject* object, QEvent* event) override
	{
		if (event->type() != QEvent::Paint || inside
				|| dynamic_cast<kit::qt::QtWindow*>(object) == nullptr)
			return false;
		inside = true;
		object->event(event);
		inside = false;
		lastEnd = bench::Now();
		paints++;
		return true;
	}
	bool inside = false;
	std::atomic<double> lastEnd{0};
	std::atomic<int> paints{0};
};

const char* const kFolders[] = {"src/", "src/kit/app/", "src/kit/interface/", "docs/",
	"tests/fixtures/", "share/locale/de/LC_MESSAGES/", "assets/images/icons/"};
const char* const kStems[] = {"Looper", "message_queue", "README", "window-frame",
	"IndexBuilder", "a", "translation", "sprite_sheet_large"};
const char* const kExtensions[] = {".cpp", ".h", ".txt", ".png", ".mo", ""};

// Entry i as the engine sends it, names as in a large source tree.
void FillEntry(BMessage* entry, uint32 i)
{
	uint32 mixed = i * 2654435761u;
	bool folder = mixed % 23 == 0;
	std::string name = std::string("project-1.0/") + kFolders[mixed % 7];
	if (!folder)
		name += std::string(kStems[(mixed >> 8) % 8]) + std::to_string(i) + kExtensions[(mixed >> 4) % 6];
	std::string length = std::to_string(folder ? 0 : 100 + (mixed >> 6) % 900000);
	std::string fields[9] = {length, "Defl:N", length, "0%", "2024-05-17", "12:30", "0badf00d",
		"  ", name};
	entry->MakeEmpty();
	entry->what = kMsgListingLine;
	for (int f = 0; f < 9; f++)
		entry->AddString(std::to_string(f).c_str(), fields[f].c_str());
}

void WaitIdle()
{
	while (kit::wait_for_loopers_idle(10'000'000) != B_OK) {}
}

struct Figures {
	std::vector<double> typing;
	std::vector<double> erasing;
};

void Report(const char* backend, const char* what, std::vector<double> times)
{
	double worst = *std::max_element(times.begin(), times.end());
	std::printf("%-9s %-28s keys %2zu  median %7.2f ms  worst %7.2f ms\n", backend, what,
		times.size(), bench::Median(times) * 1000, worst * 1000);
}

void Measure(ZipApp* app, bool qt, PaintClock* clock)
{
	const uint32 kRows = 1000000;
	ZipWindow* window = app->mainWindow;
	WaitIdle();
	BMessage entry;
	for (uint32 i = 0; i < kRows; i++) {
		FillEntry(&entry, i);
		window->PostMessage(&entry);
	}
	WaitIdle();
	window->Lock();
	int32 rows = window->ContentsList()->CountRows();
	window->Unlock();
	std::printf("%-9s rows in the list: %d\n", qt ? "qt" : "headless", int(rows));

	kit::testing::Desktop desktop;
	window->Lock();
	window->ContentsList()->FocusFilter();
	window->Unlock();
	WaitIdle();
	const std::string word = "looper42";
	auto key = [&](uint32 code) {
		int paintsBefore = clock ? clock->paints.load() : 0;
		double start = bench::Now();
		desktop.TypeKey(window, code);
		WaitIdle();
		if (clock == nullptr)
			return bench::Now() - start;
		// The repaint comes once the server has the new picture; it is over once no paint
		// has followed for a while.
		while (clock->paints.load() == paintsBefore)
			snooze(500);
		for (int seen = -1; seen != clock->paints.load();) {
			seen = clock->paints.load();
			snooze(30000);
		}
		return clock->lastEnd.load() - start;
	};
	const char* backend = qt ? "qt" : "headless";
	// In the order of arrival, where neighbouring rows lie near in memory, then sorted by
	// size, where they lie anywhere.
	for (const char* order : {"arrival order", "sorted by Size"}) {
		if (order[0] == 's') {
			window->Lock();
			MiCLV* list = window->ContentsList()->listView;
			list->SetSortKey(MiItem::kSizeColumn);
			list->SortItems();
			window->Unlock();
			WaitIdle();
		}
		Figures figures;
		for (char c : word)
			figures.typing.push_back(key(uint8(c)));
		window->Lock();
		int32 shown = window->ContentsList()->CountShown();
		window->Unlock();
		for (size_t i = 0; i < word.size(); i++)
			figures.erasing.push_back(key(B_BACKSPACE));
		std::printf("%-9s %s, rows shown for \"%s\": %d of %d\n", backend, order,
			word.c_str(), int(shown), int(rows));
		Report(backend, ("typing \"" + word + "\"").c_str(), figures.typing);
		Report(backend, "taking it back", figures.erasing);
		std::printf("%-9s each key, ms: %s\n", backend, [&] {
			std::string all;
			for (double t : figures.typing)
				all += std::to_string(int(t * 1e4) / 10.0).substr(0, 5) + " ";
			all += "/ ";
			for (double t : figures.erasing)
				all += std::to_string(int(t * 1e4) / 10.0).substr(0, 5) + " ";
			return all;
		}().c_str());
		std::fflush(stdout);
	}
	app->PostMessage(B_QUIT_REQUESTED);
}

int RunBackend(const char* backend, int argc, char** argv)
{
	bool qt = strcmp(backend, "qt") == 0;
	if (kit::start_display_server(&argc, argv) == nullptr)
		return 1;
	PaintClock clock;
	if (qt)
		qApp->installEventFilter(&clock);
	ZipApp app;
	std::thread driver(Measure, &app, qt, qt ? &clock : nullptr);
	app.Run();
	driver.join();
	return 0;
}

}

int main(int argc, char** argv)
{
	return bench::RunOnEachBackend(argc, argv, RunBackend);
}
