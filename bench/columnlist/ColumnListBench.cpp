// Appends rows of nine short texts to a column list one at a time, sorts them by Name, and
// draws every screenful from the top to the bottom; prints milliseconds per step and the
// heap bytes each row costs (texts included). Then, with the Qt backend on the offscreen
// platform, a shown window's screenfuls are drawn with the desktop's font widths and painted
// by the server as the screen would be: what the list records, and what painting it costs.

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

#include "kit/columnlist/CLVColumn.h"
#include "kit/columnlist/CLVContainerView.h"
#include "kit/columnlist/CLVEasyItem.h"
#include "kit/columnlist/CLVRowMemory.h"
#include "kit/columnlist/ColumnListView.h"
#include "kit/interface/Window.h"
#include "kit/server/DisplayServer.h"
#include "kit/server/QtServer.h"
#include "kit/server/QtWindow.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start)
{
	return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The heap and the row memory beside it.
size_t heap_in_use()
{
	struct mallinfo2 info = mallinfo2();
	return info.uordblks + info.hblkhd + kit::row_memory::BytesInUse();
}

// The list of the archive window: expander, icon, then eight text columns.
ColumnListView* make_list(BWindow* window)
{
	CLVContainerView* container = nullptr;
	auto list = new ColumnListView(BRect(0, 0, 799, 599), &container, nullptr,
		B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE,
		B_MULTIPLE_SELECTION_LIST, true, true, true, true, B_FANCY_BORDER, be_plain_font);
	list->AddColumn(new CLVColumn(nullptr, 20, CLV_EXPANDER | CLV_MERGE_WITH_RIGHT, 20));
	list->AddColumn(new CLVColumn(nullptr, 20, CLV_NOT_MOVABLE | CLV_NOT_RESIZABLE
		| CLV_LOCK_AT_BEGINNING | CLV_MERGE_WITH_RIGHT, 20));
	const char* labels[] = {"Name", "Size", "Length", "Ratio", "Date", "Time", "Method", "CRC-32"};
	const float widths[] = {108, 60, 60, 40, 50, 40, 50, 55};
	for (int i = 0; i < 8; i++)
		list->AddColumn(new CLVColumn(labels[i], widths[i], CLV_SORT_KEYABLE, 20));
	list->SetSortFunction(&CLVEasyItem::CompareItems);
	window->AddChild(container);
	return list;
}

struct Figures {
	double appendMs;
	double copyMs;
	double sortMs;
	double drawMs;     // per screenful
	double worstDrawMs;
	double paintMs;    // per screenful, by the Qt server
	int32 screens;
	int32 screen;
	double heapPerRow;
	double textsPerRow;
};

// With the Qt server the window is shown, and each screenful the list records is applied
// by the server and painted at once, as an expose would paint it.
Figures run(int32 count, kit::qt::QtServer* server = nullptr, int32 maxScreens = INT32_MAX)
{
	BWindow* window = new BWindow(BRect(0, 0, 799, 599), "bench", B_TITLED_WINDOW, 0);
	window->Lock();
	ColumnListView* list = make_list(window);
	kit::qt::QtWindow* shown = nullptr;
	if (server) {
		window->Show();
		window->Unlock();
		for (int i = 0; i < 1000 && (shown == nullptr || !shown->isVisible()); i++) {
			server->ProcessEvents(1000);
			shown = server->WindowFor(window->Token());
		}
		window->Lock();
		if (shown == nullptr) {
			fprintf(stderr, "the Qt server never showed the window\n");
			exit(1);
		}
	}

	// The texts are made before timing, in one block read in order, so that the figure is
	// the list's own cost plus the copying of the texts.
	std::string arena;
	std::vector<uint32> starts;
	starts.reserve(static_cast<size_t>(count) * 9 + 1);
	for (int32 i = 0; i < count; i++) {
		uint32 mixed = uint32(i) * 2654435761u;
		const std::string cells[9] = {std::to_string(mixed % 100000), "Defl:N",
			std::to_string(mixed % 50000), std::to_string(mixed % 100) + "%", "12-22-26",
			"03:14", "1a2b3c4d", "  ",
			"dir" + std::to_string(mixed % 97) + "/file" + std::to_string(mixed) + ".txt"};
		for (const std::string& cell : cells) {
			starts.push_back(uint32(arena.size()));
			arena += cell;
			arena += '\0';
		}
	}
	auto text = [&](int32 row, int32 slot) { return arena.c_str() + starts[size_t(row) * 9 + size_t(slot)]; };
	// Where each of the nine texts goes, as the archive window puts them; slot 7 (the
	// blanks before the name) is never shown.
	const int32 columns[9] = {4, 7, 3, 5, 6, 7, 9, -1, 2};

	// The floor: copying the same texts, each into a fresh allocation.
	std::vector<char*> copies(static_cast<size_t>(count) * 8);
	auto start = Clock::now();
	for (int32 i = 0, n = 0; i < count; i++) {
		for (int32 slot = 0; slot < 9; slot++) {
			if (columns[slot] < 0)
				continue;
			const char* source = text(i, slot);
			copies[size_t(n++)] = strdup(source);
		}
	}
	double copyMs = ms_since(start);
	for (char* copy : copies)
		free(copy);
	copies = std::vector<char*>();

	std::vector<std::unique_ptr<CLVEasyItem>> rows;
	rows.reserve(size_t(count));
	size_t heapBefore = heap_in_use();
	start = Clock::now();
	for (int32 i = 0; i < count; i++) {
		auto row = std::make_unique<CLVEasyItem>(0, false, false, 20.0);
		CLVCellBlock::Cell cells[10];
		for (int32 slot = 0; slot < 9; slot++) {
			if (columns[slot] >= 0)
				cells[columns[slot]] = {CLVCellBlock::kTruncatedText, text(i, slot)};
		}
		row->SetColumnContents(cells, 10);
		list->AddItem(row.get());
		rows.push_back(std::move(row));
	}
	double appendMs = ms_since(start);
	size_t heapAfter = heap_in_use();
	size_t textBytes = 0;
	for (int32 i = 0; i < count; i++) {
		for (int32 slot = 0; slot < 9; slot++)
			textBytes += columns[slot] < 0 ? 0 : strlen(text(i, slot));
	}

	start = Clock::now();
	list->SetSortKey(2);
	list->SortItems();
	double sortMs = ms_since(start);

	int32 screen = list->CountRowsOnScreen();
	int32 screens = 0;
	double worstMs = 0;
	start = Clock::now();
	double paintMs = 0;
	for (int32 first = 0; first < count && screens < maxScreens; first += screen) {
		auto one = Clock::now();
		list->ScrollToRow(first);
		list->RunDraw();
		worstMs = std::max(worstMs, ms_since(one));
		screens++;
		if (server) {
			// The window's thread finds nothing left to draw: the list just drew.
			auto paint = Clock::now();
			window->Unlock();
			server->Drain();
			shown->repaint();
			window->Lock();
			paintMs += ms_since(paint);
		}
	}
	double drawMs = ms_since(start) - paintMs;

	Figures figures{appendMs, copyMs, sortMs, drawMs / screens, worstMs, paintMs / screens,
		screens, screen, double(heapAfter - heapBefore) / count, double(textBytes) / count};
	list->MakeEmpty();
	window->Quit();
	return figures;
}

} // namespace

int main(int argc, char** argv)
{
	// The best of three runs, since other work on the machine only ever adds time.
	for (int32 count : {100000, 1000000}) {
		Figures best = run(count);
		for (int i = 1; i < 3; i++) {
			Figures next = run(count);
			best.appendMs = std::min(best.appendMs, next.appendMs);
			best.copyMs = std::min(best.copyMs, next.copyMs);
			best.sortMs = std::min(best.sortMs, next.sortMs);
			best.drawMs = std::min(best.drawMs, next.drawMs);
			best.worstDrawMs = std::min(best.worstDrawMs, next.worstDrawMs);
		}
		printf("rows %7d: append %7.1f ms (%.3f us/row; copying the texts alone %.3f us/row)\n"
			"              sort by Name %7.1f ms\n"
			"              draw %d screens of %d rows: %.4f ms each, worst %.3f ms\n"
			"              heap %.1f bytes/row, of which texts %.1f\n",
			count, best.appendMs, best.appendMs * 1000 / count, best.copyMs * 1000 / count,
			best.sortMs, best.screens, best.screen, best.drawMs, best.worstDrawMs,
			best.heapPerRow, best.textsPerRow);
		fflush(stdout);
	}

	// The same drawing measured with the desktop's own font metrics, which the truncation
	// of long texts asks for every cell.
	if (getenv("DISPLAY") == nullptr)
		setenv("QT_QPA_PLATFORM", "offscreen", 0);
	setenv("KIT_BACKEND", "qt", 1);
	auto* server = dynamic_cast<kit::qt::QtServer*>(kit::start_display_server(&argc, argv));
	if (server == nullptr) {
		printf("no Qt backend: drawing with its metrics not measured\n");
		return 0;
	}
	Figures qt = run(100000, server, 3000);
	printf("Qt (%s): draw %d screens of %d rows with its font widths: %.4f ms each, worst %.3f ms;\n"
		"              the server's painting of each %.4f ms\n", getenv("QT_QPA_PLATFORM")
		? getenv("QT_QPA_PLATFORM") : "display", qt.screens, qt.screen, qt.drawMs,
		qt.worstDrawMs, qt.paintMs);
	return 0;
}
