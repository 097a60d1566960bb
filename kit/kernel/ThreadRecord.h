#pragma once
// The registry's record of one thread or child process. Internal to the kernel kit.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <pthread.h>

#include "kit/kernel/OS.h"

namespace kit {

struct ThreadRecord {
	enum class Kind { Thread, Adopted, Process };
	enum class State { Suspended, Running, Ended };

	thread_id id = -1;
	Kind kind = Kind::Thread;

	std::mutex mutex;                 // guards everything below but `killed`
	std::condition_variable changed;  // resumed, ended, reaped
	std::string name;
	int32 priority = B_NORMAL_PRIORITY;
	State state = State::Suspended;
	status_t exitValue = B_OK;
	std::atomic<bool> killed{false};

	// The wait this thread is blocked in, so that a killer can wake it.
	std::mutex* waitMutex = nullptr;
	std::condition_variable* waitCv = nullptr;
	int wakeFd = -1;  // eventfd for descriptor waits, made on first use
	bool polling = false;  // blocked in a descriptor wait

	thread_func func = nullptr;
	void* data = nullptr;
	// A started thread is finished once joined, after its function has returned (state Ended):
	// its thread-local destructors have run and its descriptors are closed. The others are
	// finished as they end.
	pthread_t handle{};
	bool started = false;
	bool joining = false;   // claimed by the one thread that joins it
	bool finished = false;  // what wait_for_thread waits for

	pid_t pid = 0;
	int pidfd = -1;       // closed once the child is reaped
	bool reaped = false;  // the child's pid is gone; it ends (state) right after
	bool endsGroup = false;  // what is left of its process group is killed at its end

	~ThreadRecord();
};

using RecordRef = std::shared_ptr<ThreadRecord>;

// Registry access for the kernel kit's own files.
thread_id register_record(const RecordRef& record);
RecordRef lookup_record(thread_id id);
void record_ended(const RecordRef& record, status_t exitValue);
// The calling thread's record; threads the kit did not start are adopted on first use.
RecordRef current_record();
// Wakes the record's current wait, if any.
void wake_record(ThreadRecord& record);

}
