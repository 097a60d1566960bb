#pragma once
// The waits that make killing a thread possible. Every blocking call of the kit waits through
// these, so that kill_thread can wake the waiter and unwind it to its entry point.

#include <condition_variable>
#include <mutex>

#include "kit/support/SupportDefs.h"

namespace kit {

// Thrown into a killed thread by its blocking kit call; caught only at the thread's entry.
// Code must not swallow it (catch (...) must rethrow).
struct ThreadKilled {};

// Waits on cv until pred() holds or the deadline (system_time() based; B_INFINITE_TIMEOUT for
// none) passes. Returns true when pred() holds, false on time-out. Throws ThreadKilled when the
// calling thread is killed. lock must hold the mutex that guards pred's state.
template <class Predicate>
bool killable_wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
	bigtime_t deadline, Predicate pred);

// Waits until fd is ready for events (poll flags) or the deadline passes. Returns the poll
// revents, 0 on time-out, -1 with errno on error. Throws ThreadKilled when killed.
int killable_poll(int fd, short events, bigtime_t deadline);

// Whether the calling thread has been killed; throws ThreadKilled if so.
void throw_if_killed();

// What the calling thread does before it blocks in a kit wait: hand over what it holds
// back for others (messages gathered for a looper, see kit::DeliveryBatch), since what it
// waits for may come only once they have them. Null for nothing. The hook runs once: it is
// unset as it runs (a wait inside it does not run it again), and whoever set it sets it
// again when there is something to do again.
using BeforeWaitHook = void (*)();
void set_before_wait(BeforeWaitHook hook);
bool before_wait_set();
void run_before_wait();

// While one lives, the calling thread's kit waits run to their end even if the thread is
// killed; the kill takes effect at its first wait afterwards. For clean-ups that, cut short,
// would leave other threads reaching freed objects.
class DeferKills {
public:
	DeferKills();
	~DeferKills();
	DeferKills(const DeferKills&) = delete;
	DeferKills& operator=(const DeferKills&) = delete;
};

// Internal to the registry: the calling thread's wait registration.
class WaitRegistration {
public:
	WaitRegistration(std::mutex* mutex, std::condition_variable* cv);
	~WaitRegistration();
	WaitRegistration(const WaitRegistration&) = delete;
	WaitRegistration& operator=(const WaitRegistration&) = delete;
private:
	void* fRecord = nullptr;
};

template <class Predicate>
bool killable_wait(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
	bigtime_t deadline, Predicate pred)
{
	if (pred())
		return true;
	throw_if_killed();
	if (before_wait_set()) {
		// Without the caller's lock, which whoever takes what the hook hands over may want.
		lock.unlock();
		run_before_wait();
		lock.lock();
		if (pred())
			return true;
	}
	WaitRegistration registration(lock.mutex(), &cv);
	while (!pred()) {
		throw_if_killed();
		if (deadline == B_INFINITE_TIMEOUT) {
			cv.wait(lock);
		} else {
			bigtime_t left = deadline - system_time();
			if (left <= 0)
				return pred();
			cv.wait_for(lock, std::chrono::microseconds(left));
		}
	}
	return true;
}

}
