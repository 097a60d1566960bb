// Listing archives of 100,000 and 1,000,000 entries until every row is in the window, against
// `unzip -v -q A >/dev/null` in the same run. Each round times the raw unzip and the engine
// one right after the other, in alternating order, and the figures are the medians of the
// rounds' ratios: of wall time, and of processor time (this process's threads and its
// children's against the raw child's). Two windows: one that keeps its rows in the contents
// list, as the main window does, and one that keeps each row's message. The same unzip into a
// pipe that a reader drains, letting it fill, is the second floor. Memory is what the heap
// and the rows' memory hold once every row is in, per row, beside the texts the row shows.
// BENCH_MAX_ENTRIES limits the largest archive, BENCH_ROUNDS sets the rounds (5).

#include <cstdio>
#include <cstdlib>
#include <malloc.h>

#include "archive/ListingParser.h"
#include "archive/ZipPrograms.h"
#include "bench/archive/BenchSupport.h"
#include "kit/columnlist/CLVRowMemory.h"
#include "kit/interface/Window.h"
#include "list/MiCLV.h"
#include "list/MiCol.h"
#include "runner/MessageCodes.h"

namespace {

size_t MemoryInUse()
{
	struct mallinfo2 info = mallinfo2();
	return info.uordblks + info.hblkhd + kit::row_memory::BytesInUse();
}

// The main window's part in a listing: a row in the contents list for every "inls".
class ListWindow final : public BWindow {
public:
	ListWindow() : BWindow(BRect(0, 0, 799, 599), "listing bench", B_TITLED_WINDOW, 0)
	{
		contents = new MiCol(Bounds());
		AddChild(contents);
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kMsgListingLine)
			contents->AddCLVItems(contents->listView, message);
		else
			BWindow::MessageReceived(message);
	}

	MiCol* contents;
};

// An engine around a ListWindow, as harness::Engine is around its stand-in.
struct ListEngine {
	ListEngine() : app(new harness::AppStandIn), window(new ListWindow)
	{
		app->Run();
		window->Show();
		handler = new ZipMiArch(window, &dialogs);
		handler->SetApplication(BMessenger(app));
		dialogs.PrintAlerts(true);
	}
	~ListEngine()
	{
		MiArch::Retire(handler);
		kit::wait_for_loopers_idle(600'000'000);
		window->Lock();
		window->Quit();
		app->Lock();
		app->Quit();
	}
	bool Finish(thread_id operation)
	{
		return wait_for_thread(operation, nullptr) == B_OK
			&& kit::wait_for_loopers_idle(600'000'000) == B_OK;
	}
	int32 Rows() const { return window->contents->listView->CountItems(); }

	harness::ScriptedDialogs dialogs;
	harness::AppStandIn* app;
	ListWindow* window;
	ZipMiArch* handler;
};

// The bytes of the texts a row of the list shows (the blanks before the name are not kept).
double ShownTextPerRow(const std::string& unzip, const std::string& archive)
{
	std::string listing;
	harness::RunProgram({unzip, "-v", "-q", archive}, "/", &listing);
	ListingParser parser;
	size_t bytes = 0, rows = 0;
	for (size_t at = 0; at < listing.size();) {
		size_t end = listing.find('\n', at);
		end = end == std::string::npos ? listing.size() : end + 1;
		if (std::optional<ListingEntry> entry = parser.Feed(std::string_view(listing).substr(at,
				end - at))) {
			for (int i = 0; i < ListingEntry::kFieldCount; i++)
				bytes += i == ListingEntry::kBlanks ? 0 : entry->fields[i].size();
			rows++;
		}
		at = end;
	}
	return rows ? double(bytes) / double(rows) : 0;
}

struct Figures {
	std::vector<double> wall, cpu;
	double keptPerRow = 0;
	double namesPerRow = 0;
};

template <class AnEngine, class Rows>
bench::Timing TimeEngine(AnEngine& engine, const std::string& archive, int count, Figures* figures,
	Rows rows)
{
	size_t before = MemoryInUse();
	engine.handler->SetFilePath(archive.c_str());
	double cpu = bench::CpuSeconds(), start = bench::Now();
	engine.Finish(engine.handler->GoOpen());
	bench::Timing took{bench::Now() - start, bench::CpuSeconds() - cpu};
	if (rows(engine) != count)
		std::fprintf(stderr, "expected %d rows, got %d\n", count, int(rows(engine)));
	figures->keptPerRow = double(MemoryInUse() - before) / count;
	figures->namesPerRow = double(engine.handler->EntryNames().HeapBytes()) / count;
	return took;
}

void Add(Figures* figures, bench::Timing took, bench::Timing floor)
{
	figures->wall.push_back(took.wall / floor.wall);
	figures->cpu.push_back(took.cpu / floor.cpu);
}

}

int main()
{
	const char* limit = getenv("BENCH_MAX_ENTRIES");
	int maxEntries = limit ? atoi(limit) : 1000000;
	const char* roundsText = getenv("BENCH_ROUNDS");
	int rounds = roundsText ? std::max(1, atoi(roundsText)) : 5;
	std::string unzip = ZipPrograms::Get().unzip;
	for (int count : {100000, 1000000}) {
		if (count > maxEntries)
			break;
		std::string archive = bench::ArchiveOfEntries(count);
		std::vector<std::string> raw = {unzip, "-v", "-q", archive};
		std::vector<double> floorWall, floorCpu;
		Figures list, messages, pipe;
		for (int round = 0; round < rounds; round++) {
			// Even rounds time the raw run first, odd ones the engines first.
			bench::Timing floor;
			auto time_floor = [&] {
				floor = bench::TimeRun(raw, bench::Output::kDevNull);
				floorWall.push_back(floor.wall);
				floorCpu.push_back(floor.cpu);
			};
			if (round % 2 == 0)
				time_floor();
			bench::Timing inList, inMessages, inPipe;
			{
				ListEngine engine;
				inList = TimeEngine(engine, archive, count, &list,
					[](ListEngine& e) { return e.Rows(); });
			}
			{
				bench::Engine engine;
				inMessages = TimeEngine(engine, archive, count, &messages,
					[](bench::Engine& e) { return int32(e.window->KeptRows()); });
			}
			inPipe = bench::TimeRun(raw, bench::Output::kLetFill);
			if (round % 2 == 1)
				time_floor();
			Add(&list, inList, floor);
			Add(&messages, inMessages, floor);
			Add(&pipe, inPipe, floor);
		}
		std::printf("%d entries, %d rounds: unzip -v -q A >/dev/null %.3f s wall, %.3f s cpu "
			"(medians); rows show %.1f bytes of text\n", count, rounds, bench::Median(floorWall),
			bench::Median(floorCpu), ShownTextPerRow(unzip, archive));
		std::printf("  %-34s %6s %6s %15s %14s\n", "median ratio to it", "wall", "cpu",
			"kept bytes/row", "of them names");
		auto print = [](const char* title, const Figures& f, bool memory) {
			std::printf("  %-34s %6.2f %6.2f", title, bench::Median(f.wall), bench::Median(f.cpu));
			if (memory)
				std::printf(" %15.1f %14.1f", f.keptPerRow, f.namesPerRow);
			std::printf("\n");
		};
		print("engine, rows in the contents list", list, true);
		print("engine, rows kept as messages", messages, true);
		print("unzip into a pipe it lets fill", pipe, false);
		std::fflush(stdout);
	}
	return 0;
}
