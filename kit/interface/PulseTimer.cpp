#include "kit/interface/PulseTimer.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "kit/app/AppDefs.h"
#include "kit/app/Message.h"

namespace kit {

namespace {

struct Entry {
	std::weak_ptr<LooperPort> port;
	std::shared_ptr<std::atomic<bool>> pending;
	bigtime_t rate;
	bigtime_t next;
};

class PulseTimer {
public:
	PulseTimer() : fThread([this] { Run(); }) { fThread.detach(); }

	void Schedule(int32 window, const std::shared_ptr<LooperPort>& port,
		const std::shared_ptr<std::atomic<bool>>& pending, bigtime_t rate)
	{
		std::lock_guard lock(fMutex);
		if (rate <= 0)
			fEntries.erase(window);
		else
			fEntries[window] = Entry{port, pending, rate, system_time() + rate};
		fChanged.notify_one();
	}

private:
	void Run()
	{
		std::unique_lock lock(fMutex);
		for (;;) {
			bigtime_t now = system_time();
			bigtime_t next = now + 1000000;
			for (auto it = fEntries.begin(); it != fEntries.end();) {
				Entry& entry = it->second;
				std::shared_ptr<LooperPort> port = entry.port.lock();
				if (!port || port->queue.IsClosed()) {
					it = fEntries.erase(it);
					continue;
				}
				if (entry.next <= now) {
					if (!entry.pending->exchange(true)) {
						auto* pulse = new BMessage(B_PULSE);
						deliver(port, pulse, false, B_INFINITE_TIMEOUT);
					}
					entry.next = now + entry.rate;
				}
				next = std::min(next, entry.next);
				++it;
			}
			fChanged.wait_for(lock, std::chrono::microseconds(std::max<bigtime_t>(next - now, 1000)));
		}
	}

	std::mutex fMutex;
	std::condition_variable fChanged;
	std::map<int32, Entry> fEntries;
	std::thread fThread;
};

}

void schedule_pulses(int32 window, const std::shared_ptr<LooperPort>& port,
	const std::shared_ptr<std::atomic<bool>>& pending, bigtime_t rate)
{
	// Never destroyed: its thread runs for the life of the process.
	static PulseTimer* timer = new PulseTimer;
	timer->Schedule(window, port, pending, rate);
}

}
