// One looper receiving a million posted messages shaped like listing rows (nine strings),
// against building the same messages without posting them, in the same run.

#include <atomic>
#include <cstdio>
#include <string>

#include "kit/app/Looper.h"

namespace {

constexpr int kMessages = 1'000'000;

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

class Counter : public BLooper {
public:
	Counter() : BLooper("counter", B_NORMAL_PRIORITY, 100) {}
	void MessageReceived(BMessage* message) override
	{
		// Touch a field, as the list does when it makes a row.
		if (message->GetString("8") != nullptr)
			count++;
	}
	std::atomic<int> count{0};
};

double seconds_since(bigtime_t start)
{
	return double(system_time() - start) / 1e6;
}

}

int main()
{
	bigtime_t start = system_time();
	size_t checksum = 0;
	for (int i = 0; i < kMessages; i++) {
		BMessage message = row(i);
		checksum += message.CountNames(B_STRING_TYPE);
	}
	double build = seconds_since(start);

	auto* counter = new Counter;
	counter->Run();
	start = system_time();
	for (int i = 0; i < kMessages; i++)
		counter->PostMessage(row(i));
	kit::wait_for_loopers_idle(600'000'000);
	double post = seconds_since(start);
	int handled = counter->count.load();
	counter->Lock();
	counter->Quit();

	printf("messages: %d of nine strings (checksum %zu), %d handled\n", kMessages, checksum, handled);
	printf("build only:               %.3f s, %.0f messages/s\n", build, kMessages / build);
	printf("build, post and dispatch: %.3f s, %.0f messages/s\n", post, kMessages / post);
	printf("posting and dispatching cost %.2f x building\n", (post - build) / build);
	return handled == kMessages ? 0 : 1;
}
