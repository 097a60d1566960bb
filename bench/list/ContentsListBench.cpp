// Appends a million "inls" messages shaped as the engine sends them for a real listing to
// the contents list of a window, through MiCol::AddCLVItems as the main window does; prints
// microseconds per row and the bytes each row costs beyond its texts, and where they go.
// Then sorts the million rows by Size (by value) and prints milliseconds.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <string>
#include <vector>

#include "kit/app/Message.h"
#include "kit/columnlist/CLVRowMemory.h"
#include "kit/interface/Window.h"
#include "list/MiCLV.h"
#include "list/MiCol.h"
#include "list/MiItem.h"
#include "runner/MessageCodes.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start)
{
	return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The heap (small and mapped blocks) and the row memory beside it.
size_t memory_in_use()
{
	struct mallinfo2 info = mallinfo2();
	return info.uordblks + info.hblkhd + kit::row_memory::BytesInUse();
}

const char* const kFolders[] = {"src/", "src/kit/app/", "src/kit/interface/", "docs/",
	"tests/fixtures/", "share/locale/de/LC_MESSAGES/", "assets/images/icons/"};
const char* const kStems[] = {"Looper", "message_queue", "README", "window-frame",
	"IndexBuilder", "a", "translation", "sprite_sheet_large"};
const char* const kExtensions[] = {".cpp", ".h", ".txt", ".png", ".mo", ""};

// The nine fields of entry i, as unzip -v prints them and the engine splits them.
void fill_entry(BMessage* entry, uint32 i)
{
	uint32 mixed = i * 2654435761u;
	bool folder = mixed % 23 == 0;
	std::string name = std::string("project-1.0/") + kFolders[mixed % 7];
	if (!folder)
		name += std::string(kStems[(mixed >> 8) % 8]) + std::to_string(i) + kExtensions[(mixed >> 4) % 6];
	uint32 length = folder ? 0 : 100 + (mixed >> 6) % 900000;
	bool stored = folder || (mixed >> 3) % 5 == 0;
	uint32 size = stored ? length : length / 3 + (mixed >> 9) % (length / 3 + 1);
	int ratio = length == 0 ? 0 : 100 - int(100.0 * size / length);
	char date[16], time[8], crc[12];
	snprintf(date, sizeof date, "20%02u-%02u-%02u", 10 + mixed % 16, 1 + (mixed >> 5) % 12,
		1 + (mixed >> 7) % 28);
	snprintf(time, sizeof time, "%02u:%02u", (mixed >> 11) % 24, (mixed >> 13) % 60);
	snprintf(crc, sizeof crc, "%08x", folder ? 0 : mixed ^ 0x5bd1e995u);
	std::string fields[9] = {std::to_string(length), stored ? "Stored" : "Defl:N",
		std::to_string(size), std::to_string(ratio) + "%", date, time, crc, "  ", name};
	entry->MakeEmpty();
	entry->what = kMsgListingLine;
	for (int f = 0; f < 9; f++)
		entry->AddString(std::to_string(f).c_str(), fields[f].c_str());
}

size_t shown_text_bytes(const BMessage& entry)
{
	size_t bytes = 0;
	for (int f = 0; f < 9; f++) {
		if (f != 7)  // the blanks before the name are never shown
			bytes += strlen(entry.GetString(std::to_string(f).c_str(), ""));
	}
	return bytes;
}

struct Figures {
	double appendMs = 0;
	double bytesPerRow = 0;
	double textPerRow = 0;
	double blockPerRow = 0;
	double sortMs = 0;
};

Figures run(uint32 count)
{
	BWindow* window = new BWindow(BRect(0, 0, 799, 599), "bench", B_TITLED_WINDOW, 0);
	window->Lock();
	auto* contents = new MiCol(window->Bounds());
	window->AddChild(contents);
	MiCLV* list = contents->listView;

	// Built ahead in batches, untimed and outside the memory figure: the rows' own cost is
	// what the figures are of.
	const uint32 kBatch = 10000;
	std::vector<BMessage> batch(kBatch);
	Figures figures;
	size_t grown = 0, texts = 0;
	for (uint32 first = 0; first < count; first += kBatch) {
		uint32 n = std::min(kBatch, count - first);
		for (uint32 i = 0; i < n; i++) {
			fill_entry(&batch[i], first + i);
			texts += shown_text_bytes(batch[i]);
		}
		size_t before = memory_in_use();
		auto start = Clock::now();
		for (uint32 i = 0; i < n; i++)
			contents->AddCLVItems(list, &batch[i]);
		figures.appendMs += ms_since(start);
		grown += memory_in_use() - before;
	}
	size_t blocks = 0;
	for (int32 i = 0; i < list->CountItems(); i++)
		blocks += static_cast<MiItem*>(list->ItemAt(i))->Cells().HeapBytes();
	figures.bytesPerRow = double(grown) / count;
	figures.textPerRow = double(texts) / count;
	figures.blockPerRow = double(blocks) / count;

	auto start = Clock::now();
	list->SetSortKey(MiItem::kSizeColumn);
	list->SortItems();
	figures.sortMs = ms_since(start);
	window->Quit();
	return figures;
}

}

int main()
{
	const uint32 kRows = 1000000;
	// The best of three, since other work on the machine only ever adds time.
	Figures best = run(kRows);
	for (int i = 1; i < 3; i++) {
		Figures next = run(kRows);
		best.appendMs = std::min(best.appendMs, next.appendMs);
		best.sortMs = std::min(best.sortMs, next.sortMs);
	}
	double beyond = best.bytesPerRow - best.textPerRow;
	printf("rows %u through AddCLVItems: %.1f ms, %.3f us/row\n", kRows, best.appendMs,
		best.appendMs * 1000 / kRows);
	printf("  memory %.1f bytes/row: texts %.1f, beyond them %.1f\n", best.bytesPerRow,
		best.textPerRow, beyond);
	printf("  beyond the texts: the row object %zu, its cell block's tags, NULs and icon %.1f,\n"
		"  the list's pointer 8, rounding and the list's spare room %.1f\n", sizeof(MiItem),
		best.blockPerRow - best.textPerRow, beyond - double(sizeof(MiItem)) - 8
			- (best.blockPerRow - best.textPerRow));
	printf("sort %u rows by Size: %.1f ms\n", kRows, best.sortMs);
	return 0;
}
