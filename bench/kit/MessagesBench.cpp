// One looper receiving a million posted messages shaped like listing rows (nine strings),
// against building the same messages without posting them, in the same run: the passes
// alternate for several rounds and the median of each round's ratio is reported, wall and
// CPU. Also what such a message costs in memory while it is kept, as the list keeps rows.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "kit/app/Looper.h"

namespace {

constexpr int kMessages = 1'000'000;
constexpr int kRounds = 7;
constexpr int kKept = 100'000;

BMessage row(int i)
{
	static const char* const kNames[9] = {"0", "1", "2", "3", "4", "5", "6", "7", "8"};
	char name[64];
	snprintf(name, sizeof(name), "docs/chapter-%07d/section.txt", i);
	const char* texts[9] = {"    12345", "Defl:N", "    4567", " 63%", "2026-12-22", "03:14",
		"1a2b3c4d", "  ", name};
	BMessage message(FourCC("inls"));
	for (int f = 0; f < 9; f++)
		message.AddString(kNames[f], texts[f]);
	return message;
}

size_t row_text_bytes(int i)
{
	size_t bytes = 0;
	BMessage message = row(i);
	for (int f = 0; f < 9; f++) {
		char name[2] = {char('0' + f), 0};
		bytes += strlen(message.GetString(name, ""));
	}
	return bytes;
}

// Counts what it handles and says when the last of a pass has arrived.
class Counter : public BLooper {
public:
	Counter() : BLooper("counter", B_NORMAL_PRIORITY, 100) {}
	void MessageReceived(BMessage* message) override
	{
		// Touch a field, as the list does when it makes a row.
		if (message->GetString("8") != nullptr)
			handled++;
		if (handled == expected)
			release_sem(done);
	}
	int handled = 0;
	int expected = 0;
	sem_id done = create_sem(0, "pass done");
};

struct Times {
	double wall;
	double cpu;
};

double cpu_seconds()
{
	rusage usage;
	getrusage(RUSAGE_SELF, &usage);
	return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
		+ double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

template <class Pass>
Times timed(Pass pass)
{
	double cpu = cpu_seconds();
	bigtime_t start = system_time();
	pass();
	return {double(system_time() - start) / 1e6, cpu_seconds() - cpu};
}

double median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	return values[values.size() / 2];
}

// The median, and the spread of the rounds: on a shared machine a round may land its two
// threads on processors far apart, or beside another program.
std::string spread(const std::vector<double>& values)
{
	char text[64];
	snprintf(text, sizeof(text), "%.2f x (%.2f to %.2f)", median(values),
		*std::min_element(values.begin(), values.end()),
		*std::max_element(values.begin(), values.end()));
	return text;
}

size_t heap_in_use()
{
	return mallinfo2().uordblks;
}

// Keeps every message it is sent, as a window that lists rows keeps what arrives.
class Keeper : public BLooper {
public:
	Keeper() : BLooper("keeper", B_NORMAL_PRIORITY, 100) { kept.reserve(kKept); }
	~Keeper() override
	{
		for (BMessage* message : kept)
			delete message;
	}
	void MessageReceived(BMessage*) override
	{
		kept.push_back(DetachCurrentMessage());
		if (kept.size() == size_t(kKept))
			release_sem(done);
	}
	std::vector<BMessage*> kept;
	sem_id done = create_sem(0, "all kept");
};

// Heap bytes per kept row. The rows are built and posted on this thread, so they come from
// the main arena, which is what mallinfo2 reports.
double kept_bytes(bool moved)
{
	auto* keeper = new Keeper;
	keeper->Run();
	size_t before = heap_in_use();
	for (int i = 0; i < kKept; i++) {
		BMessage message = row(i);
		if (moved)
			keeper->PostMessage(std::move(message));
		else
			keeper->PostMessage(&message);
	}
	acquire_sem(keeper->done);
	double bytes = double(heap_in_use() - before) / kKept;
	keeper->Lock();
	keeper->Quit();
	return bytes;
}

}

int main()
{
	auto* counter = new Counter;
	counter->Run();
	size_t checksum = 0;

	auto build = [&] {
		for (int i = 0; i < kMessages; i++) {
			BMessage message = row(i);
			checksum += size_t(message.CountNames(B_STRING_TYPE));
		}
	};
	// Posting leaves the handled count to the looper until the pass's last message arrives.
	auto posted = [&](auto post) {
		return [&, post] {
			counter->Lock();
			counter->handled = 0;
			counter->expected = kMessages;
			counter->Unlock();
			for (int i = 0; i < kMessages; i++)
				post(i);
			acquire_sem(counter->done);
		};
	};
	auto moved = posted([&](int i) { counter->PostMessage(row(i)); });
	auto copied = posted([&](int i) {
		BMessage message = row(i);
		counter->PostMessage(&message);
	});

	std::vector<double> movedWall, movedCpu, copiedWall, copiedCpu, buildWall, buildCpu;
	for (int round = 0; round < kRounds; round++) {
		Times b = timed(build);
		Times m = timed(moved);
		Times c = timed(copied);
		buildWall.push_back(b.wall);
		buildCpu.push_back(b.cpu);
		movedWall.push_back(m.wall / b.wall);
		movedCpu.push_back(m.cpu / b.cpu);
		copiedWall.push_back(c.wall / b.wall);
		copiedCpu.push_back(c.cpu / b.cpu);
	}
	counter->Lock();
	counter->Quit();

	double perMoved = kept_bytes(true);
	double perCopied = kept_bytes(false);

	printf("messages: %d of nine strings, %d rounds (checksum %zu)\n", kMessages, kRounds,
		checksum);
	printf("build only:                        %.3f s wall, %.3f s CPU (median)\n",
		median(buildWall), median(buildCpu));
	printf("build, post (moved) and dispatch:  %s wall, %s CPU of building\n",
		spread(movedWall).c_str(), spread(movedCpu).c_str());
	printf("build, post (copied) and dispatch: %s wall, %s CPU of building\n",
		spread(copiedWall).c_str(), spread(copiedCpu).c_str());
	printf("a kept row message: %.0f bytes of heap posted moved, %.0f copied (sizeof %zu),"
		" for %zu bytes of row text\n", perMoved, perCopied, sizeof(BMessage),
		row_text_bytes(kKept / 2));
	return 0;
}
