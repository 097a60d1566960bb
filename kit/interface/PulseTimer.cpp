/*
 * Runs one detached thread that sends windows their pulses and posts messages at set times.
 * Schedule and DeliverAt change the two maps under fMutex and wake the thread as needed; Run sends
 * what is due and sleeps until the earliest time left, for a second at most. Ports are held
 * weakly, so a waiting entry does not keep one alive.
 */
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

	void DeliverAt(const std::shared_ptr<LooperPort>& port, BMessage* message, bigtime_t when)
	{
		// Counted before the message is in the map, so that the thread cannot take the count down
		// first.
		add_pending_work(1);
		std::lock_guard lock(fMutex);
		// Only a message due before all the others shortens the thread's sleep.
		bool first = fLater.empty() || when < fLater.begin()->first;
		fLater.emplace(when, Later{port, std::unique_ptr<BMessage>(message)});
		if (first)
			fChanged.notify_one();
	}

private:
	struct Later {
		std::weak_ptr<LooperPort> port;
		std::unique_ptr<BMessage> message;
	};

	void Run()
	{
		std::unique_lock lock(fMutex);
		for (;;) {
			bigtime_t now = system_time();
			bigtime_t next = now + 1000000;
			while (!fLater.empty() && fLater.begin()->first <= now) {
				Later due = std::move(fLater.begin()->second);
				fLater.erase(fLater.begin());
				if (std::shared_ptr<LooperPort> port = due.port.lock())
					deliver(port, due.message.release(), false, B_INFINITE_TIMEOUT);
				// Delivered, the queue counts it.
				add_pending_work(-1);
			}
			if (!fLater.empty())
				next = std::min(next, fLater.begin()->first);
			for (auto it = fEntries.begin(); it != fEntries.end();) {
				Entry& entry = it->second;
				std::shared_ptr<LooperPort> port = entry.port.lock();
				if (!port || port->queue.IsClosed()) {
					it = fEntries.erase(it);
					continue;
				}
				if (entry.next <= now) {
					// While the last pulse is unhandled the flag is still set, and this one is
					// dropped.
					if (!entry.pending->exchange(true)) {
						auto* pulse = new BMessage(B_PULSE);
						deliver(port, pulse, false, B_INFINITE_TIMEOUT);
					}
					// Counted from now, not from the time it was due: with a rate of 100000, a
					// pulse due at 500000 but reached at 730000 is followed by one at 830000, with
					// no catching up.
					entry.next = now + entry.rate;
				}
				next = std::min(next, entry.next);
				++it;
			}
			// Pulses are never due more often than every 50 ms; what comes later is due to
			// the microsecond.
			fChanged.wait_for(lock, std::chrono::microseconds(std::max<bigtime_t>(next - now, 1)));
		}
	}

	std::mutex fMutex;
	std::condition_variable fChanged;
	std::map<int32, Entry> fEntries;
	std::multimap<bigtime_t, Later> fLater;
	// Declared last: members are built in this order, and the thread uses those above as soon as
	// it starts.
	std::thread fThread;
};

PulseTimer& timer()
{
	// Never destroyed: its thread runs for the life of the process.
	static PulseTimer* timer = new PulseTimer;
	return *timer;
}

}

void schedule_pulses(int32 window, const std::shared_ptr<LooperPort>& port,
	const std::shared_ptr<std::atomic<bool>>& pending, bigtime_t rate)
{
	timer().Schedule(window, port, pending, rate);
}

void deliver_at(const std::shared_ptr<LooperPort>& port, BMessage* message, bigtime_t when)
{
	timer().DeliverAt(port, message, when);
}

}
