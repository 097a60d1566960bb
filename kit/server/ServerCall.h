#pragma once
// Asks the Qt server something on its own thread and hands the answer to the calling thread,
// which must not be the server's (it waits for it). For the read-backs of tests and tools.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "kit/kernel/OS.h"

namespace kit {

namespace qt {
class QtServer;
}

// Queues work for the server's thread; false when no Qt server runs.
bool post_to_qt_server(std::function<void(qt::QtServer& server)> work);

// Runs ask on the server's thread with a fresh Result; true with *result set when it
// answered true within the time-out.
template <class Result>
bool ask_qt_server(std::function<bool(qt::QtServer& server, Result& result)> ask, Result* result,
	bigtime_t timeout)
{
	// Shared with the server's thread, which may answer after this thread gave up.
	struct Answer {
		std::mutex mutex;
		std::condition_variable done;
		bool answered = false;
		bool found = false;
		Result result;
	};
	auto answer = std::make_shared<Answer>();
	bool posted = post_to_qt_server([ask, answer](qt::QtServer& server) {
		Result taken;
		bool found = ask(server, taken);
		std::lock_guard lock(answer->mutex);
		answer->result = std::move(taken);
		answer->found = found;
		answer->answered = true;
		answer->done.notify_all();
	});
	if (!posted || result == nullptr)
		return false;
	std::unique_lock lock(answer->mutex);
	if (!answer->done.wait_for(lock, std::chrono::microseconds(timeout),
			[&] { return answer->answered; }))
		return false;
	*result = std::move(answer->result);
	return answer->found;
}

}
