#include "kit/kernel/OS.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <deque>
#include <exception>
#include <map>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

#include "kit/kernel/KillableWait.h"
#include "kit/kernel/ThreadRecord.h"

namespace kit {

namespace {

// Records of ended threads are kept for a while so that a late wait_for_thread still gets
// the exit value; beyond this many the oldest are forgotten.
constexpr size_t kEndedKept = 4096;

struct Registry {
	std::mutex mutex;
	std::map<thread_id, RecordRef> records;
	std::deque<thread_id> ended;
	thread_id nextId = 1;
};

Registry& registry()
{
	static Registry* instance = new Registry;  // outlives every thread, even at exit
	return *instance;
}

// Marks an adopted thread ended when it exits.
struct CurrentHolder {
	RecordRef record;
	~CurrentHolder()
	{
		if (record && record->kind == ThreadRecord::Kind::Adopted)
			record_ended(record, B_OK);
	}
};

thread_local CurrentHolder tCurrent;
thread_local int tKillsDeferred = 0;

// Kills take effect at waits, except while unwinding (destructors may still wait) and while
// a DeferKills lives.
bool kills_deferred()
{
	return tKillsDeferred > 0 || std::uncaught_exceptions() > 0;
}

void set_os_thread_name(pthread_t thread, const std::string& name)
{
	// Linux keeps 15 bytes of a thread's name; the kit keeps the whole name.
	pthread_setname_np(thread, name.substr(0, 15).c_str());
}

// A thread's function returning is not yet its end: its thread-local destructors run after,
// Qt's per-thread clean-up among them, and a waiter that went on into exit() would tear down
// what they still use. So a thread of ours is finished once joined. Whoever joins claims the
// thread first, under its record's mutex: a waiter, or for the threads nobody waits for, the
// reaper. The reaper is no kit thread: it has no record and makes no kit call.
struct Reaper {
	std::mutex mutex;
	std::condition_variable work;
	std::deque<RecordRef> ending;
	bool started = false;
};

Reaper& reaper()
{
	static Reaper* instance = new Reaper;  // outlives every thread, even at exit
	return *instance;
}

// Once joined.
void finish(ThreadRecord& record)
{
	{
		std::lock_guard lock(record.mutex);
		record.joining = false;
		record.finished = true;
		// Nothing waits on the thread's behalf any more; the record may be kept for long.
		if (record.wakeFd >= 0) {
			close(record.wakeFd);
			record.wakeFd = -1;
		}
	}
	record.changed.notify_all();
}

bool claim_join(ThreadRecord& record)
{
	std::lock_guard lock(record.mutex);
	if (record.joining || record.finished)
		return false;
	record.joining = true;
	return true;
}

void reap()
{
	pthread_setname_np(pthread_self(), "kit reaper");
	Reaper& r = reaper();
	std::unique_lock lock(r.mutex);
	for (;;) {
		r.work.wait(lock, [&] { return !r.ending.empty(); });
		RecordRef record = std::move(r.ending.front());
		r.ending.pop_front();
		lock.unlock();
		if (claim_join(*record)) {
			pthread_join(record->handle, nullptr);
			finish(*record);
		}
		record.reset();
		lock.lock();
	}
}

// Hands a thread whose function has returned to the reaper, unless a waiter joins it first.
void join_later(RecordRef record)
{
	Reaper& r = reaper();
	{
		std::lock_guard lock(r.mutex);
		if (!r.started) {
			try {
				std::thread(reap).detach();
				r.started = true;
			} catch (const std::system_error&) {
			}
		}
		if (r.started) {
			r.ending.push_back(std::move(record));
			r.work.notify_one();
			return;
		}
	}
	// No reaper could be made: the thread is left to end on its own.
	if (claim_join(*record)) {
		pthread_detach(record->handle);
		finish(*record);
	}
}

// Joins a claimed thread in short steps, so that a kill or the deadline is seen even while
// the thread's destructors take long; they are usually done at once. False on time-out.
bool join_in_steps(ThreadRecord& record, bigtime_t deadline)
{
	constexpr bigtime_t kStep = 10000;
	for (;;) {
		throw_if_killed();
		bigtime_t step = kStep;
		if (deadline != B_INFINITE_TIMEOUT)
			step = std::clamp<bigtime_t>(deadline - system_time(), 0, kStep);
		timespec until;
		clock_gettime(CLOCK_REALTIME, &until);  // the clock pthread_timedjoin_np counts on
		until.tv_sec += time_t(step / 1000000);
		until.tv_nsec += long(step % 1000000) * 1000;
		if (until.tv_nsec >= 1000000000) {
			until.tv_sec++;
			until.tv_nsec -= 1000000000;
		}
		if (pthread_timedjoin_np(record.handle, nullptr, &until) != ETIMEDOUT)
			return true;
		if (step == 0)
			return false;
	}
}

void thread_entry(RecordRef record)
{
	tCurrent.record = record;
	{
		// Also keeps the thread here until spawn_thread has kept its handle. The name is read
		// under the lock since another thread may rename this one at any time.
		std::unique_lock lock(record->mutex);
		set_os_thread_name(pthread_self(), record->name);
		record->changed.wait(lock, [&] { return record->state != ThreadRecord::State::Suspended; });
	}
	status_t result = B_INTERRUPTED;
	if (!record->killed) {
		try {
			result = record->func(record->data);
		} catch (const ThreadKilled&) {
			result = B_INTERRUPTED;
		}
	}
	record_ended(record, result);
	tCurrent.record.reset();
	join_later(std::move(record));
}

void* thread_start(void* data)
{
	auto* start = static_cast<RecordRef*>(data);
	RecordRef record = std::move(*start);
	delete start;
	thread_entry(std::move(record));
	return nullptr;
}

bigtime_t deadline_for(uint32 flags, bigtime_t timeout)
{
	if (flags & B_ABSOLUTE_TIMEOUT)
		return timeout;
	if (flags & B_RELATIVE_TIMEOUT) {
		if (timeout >= B_INFINITE_TIMEOUT - system_time())
			return B_INFINITE_TIMEOUT;
		return system_time() + std::max<bigtime_t>(timeout, 0);
	}
	return B_INFINITE_TIMEOUT;
}

}

ThreadRecord::~ThreadRecord()
{
	// Every started thread keeps its record until it is joined; this is only for safety.
	if (started && !finished)
		pthread_detach(handle);
	if (wakeFd >= 0)
		close(wakeFd);
	if (pidfd >= 0)
		close(pidfd);
}

thread_id register_record(const RecordRef& record)
{
	Registry& r = registry();
	std::lock_guard lock(r.mutex);
	record->id = r.nextId++;
	if (r.nextId <= 0)
		r.nextId = 1;
	r.records[record->id] = record;
	return record->id;
}

RecordRef lookup_record(thread_id id)
{
	Registry& r = registry();
	std::lock_guard lock(r.mutex);
	auto it = r.records.find(id);
	return it == r.records.end() ? nullptr : it->second;
}

void record_ended(const RecordRef& record, status_t exitValue)
{
	{
		std::lock_guard lock(record->mutex);
		if (record->state == ThreadRecord::State::Ended)
			return;
		record->state = ThreadRecord::State::Ended;
		record->exitValue = exitValue;
		// A thread of ours is finished once joined; the others have nothing more to wait for.
		if (record->kind != ThreadRecord::Kind::Thread)
			record->finished = true;
	}
	record->changed.notify_all();
	Registry& r = registry();
	std::lock_guard lock(r.mutex);
	r.ended.push_back(record->id);
	while (r.ended.size() > kEndedKept) {
		r.records.erase(r.ended.front());
		r.ended.pop_front();
	}
}

RecordRef current_record()
{
	if (!tCurrent.record) {
		auto record = std::make_shared<ThreadRecord>();
		record->kind = ThreadRecord::Kind::Adopted;
		record->state = ThreadRecord::State::Running;
		char name[64] = {};
		pthread_getname_np(pthread_self(), name, sizeof(name));
		record->name = name;
		register_record(record);
		tCurrent.record = record;
	}
	return tCurrent.record;
}

void wake_record(ThreadRecord& record)
{
	for (;;) {
		std::unique_lock lock(record.mutex);
		if (record.wakeFd >= 0) {
			uint64_t one = 1;
			(void)!write(record.wakeFd, &one, sizeof(one));
		}
		if (record.waitMutex == nullptr)
			return;
		// The waiter holds its wait mutex while it registers, and registering takes the record's
		// mutex: only a try_lock here avoids a lock-order deadlock. The waiter releases its mutex
		// inside the wait, so this succeeds soon.
		if (record.waitMutex->try_lock()) {
			record.waitCv->notify_all();
			record.waitMutex->unlock();
			return;
		}
		lock.unlock();
		std::this_thread::yield();
	}
}

WaitRegistration::WaitRegistration(std::mutex* mutex, std::condition_variable* cv)
{
	RecordRef record = current_record();
	if (record->kind != ThreadRecord::Kind::Thread)
		return;
	std::lock_guard lock(record->mutex);
	record->waitMutex = mutex;
	record->waitCv = cv;
	fRecord = record.get();
}

WaitRegistration::~WaitRegistration()
{
	if (fRecord == nullptr)
		return;
	auto* record = static_cast<ThreadRecord*>(fRecord);
	std::lock_guard lock(record->mutex);
	record->waitMutex = nullptr;
	record->waitCv = nullptr;
}

DeferKills::DeferKills()
{
	tKillsDeferred++;
}

DeferKills::~DeferKills()
{
	tKillsDeferred--;
}

namespace {

thread_local BeforeWaitHook tBeforeWait = nullptr;

}

void set_before_wait(BeforeWaitHook hook)
{
	tBeforeWait = hook;
}

bool before_wait_set()
{
	return tBeforeWait != nullptr;
}

void run_before_wait()
{
	// Once: whoever set it sets it again when there is something to do again.
	if (BeforeWaitHook hook = tBeforeWait) {
		tBeforeWait = nullptr;
		hook();
	}
}

void throw_if_killed()
{
	const RecordRef& record = tCurrent.record;
	if (record && record->kind == ThreadRecord::Kind::Thread && record->killed.load()
		&& !kills_deferred())
		throw ThreadKilled();
}

int killable_poll(int fd, short events, bigtime_t deadline)
{
	RecordRef record = current_record();
	bool killable = record->kind == ThreadRecord::Kind::Thread;
	if (killable) {
		std::lock_guard lock(record->mutex);
		if (record->wakeFd < 0)
			record->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
	}
	// Seen by get_thread_info as waiting, as a wait on a condition is.
	struct Polling {
		ThreadRecord& record;
		explicit Polling(ThreadRecord& r) : record(r) { Set(true); }
		~Polling() { Set(false); }
		void Set(bool value)
		{
			std::lock_guard lock(record.mutex);
			record.polling = value;
		}
	} polling(*record);
	run_before_wait();
	for (;;) {
		throw_if_killed();
		pollfd fds[2] = {{fd, events, 0}, {record->wakeFd, POLLIN, 0}};
		int timeout = -1;
		if (deadline != B_INFINITE_TIMEOUT) {
			bigtime_t left = deadline - system_time();
			if (left <= 0)
				left = 0;
			timeout = int(std::min<bigtime_t>((left + 999) / 1000, 1 << 30));
		}
		// A kill leaves the wake descriptor readable; while kills wait, it must not be polled.
		bool watchKills = killable && record->wakeFd >= 0 && !kills_deferred();
		int ready = poll(fds, watchKills ? 2 : 1, timeout);
		if (ready < 0 && errno == EINTR)
			continue;
		if (ready < 0)
			return -1;
		if (fds[0].revents != 0)
			return fds[0].revents;
		if (ready == 0)
			return 0;
	}
}

}

using namespace kit;

thread_id spawn_thread(thread_func func, const char* name, int32 priority, void* data)
{
	if (func == nullptr)
		return B_BAD_VALUE;
	auto record = std::make_shared<ThreadRecord>();
	record->kind = ThreadRecord::Kind::Thread;
	record->name = name ? name : "unnamed thread";
	record->priority = priority;
	record->func = func;
	record->data = data;
	thread_id id = register_record(record);
	bool started = false;
	{
		// The thread waits for this lock before it looks at its record, handle included.
		std::lock_guard lock(record->mutex);
		auto* start = new RecordRef(record);
		started = pthread_create(&record->handle, nullptr, thread_start, start) == 0;
		record->started = started;
		if (!started) {
			delete start;
			record->finished = true;
		}
	}
	if (!started) {
		record_ended(record, B_NO_MORE_THREADS);
		return B_NO_MORE_THREADS;
	}
	return id;
}

status_t resume_thread(thread_id id)
{
	RecordRef record = lookup_record(id);
	if (!record || record->kind != ThreadRecord::Kind::Thread)
		return B_BAD_THREAD_ID;
	{
		std::lock_guard lock(record->mutex);
		if (record->state == ThreadRecord::State::Ended)
			return B_BAD_THREAD_ID;
		if (record->state != ThreadRecord::State::Suspended)
			return B_BAD_THREAD_STATE;
		record->state = ThreadRecord::State::Running;
	}
	record->changed.notify_all();
	return B_OK;
}

status_t wait_for_thread_process(const RecordRef& record, bigtime_t deadline, status_t* exitValue);

status_t wait_for_thread_etc(thread_id id, uint32 flags, bigtime_t timeout, status_t* exitValue)
{
	RecordRef record = lookup_record(id);
	if (!record)
		return B_BAD_THREAD_ID;
	if (record.get() == current_record().get())
		return B_BAD_VALUE;
	bigtime_t deadline = deadline_for(flags, timeout);
	if (record->kind == ThreadRecord::Kind::Process)
		return wait_for_thread_process(record, deadline, exitValue);
	std::unique_lock lock(record->mutex);
	// A thread still suspended would never end: waiting resumes it, as the original did.
	if (record->state == ThreadRecord::State::Suspended) {
		record->state = ThreadRecord::State::Running;
		record->changed.notify_all();
	}
	for (;;) {
		if (!killable_wait(lock, record->changed, deadline, [&] {
				return record->finished
					|| (record->state == ThreadRecord::State::Ended && !record->joining);
			}))
			return B_TIMED_OUT;
		if (record->finished)
			break;
		// Its function has returned and nobody joins it yet: this waiter does. Given up (a
		// time-out, a kill), the join goes on in the reaper.
		record->joining = true;
		lock.unlock();
		struct Claim {
			RecordRef record;
			bool joined = false;
			~Claim()
			{
				if (joined)
					return;
				{
					std::lock_guard lock(record->mutex);
					record->joining = false;
				}
				record->changed.notify_all();
				join_later(record);
			}
		} claim{record};
		claim.joined = join_in_steps(*record, deadline);
		if (!claim.joined)
			return B_TIMED_OUT;
		finish(*record);
		lock.lock();
	}
	if (exitValue)
		*exitValue = record->exitValue;
	return B_OK;
}

status_t wait_for_thread(thread_id id, status_t* exitValue)
{
	return wait_for_thread_etc(id, 0, B_INFINITE_TIMEOUT, exitValue);
}

status_t kill_process(const RecordRef& record);

status_t kill_thread(thread_id id)
{
	RecordRef record = lookup_record(id);
	if (!record)
		return B_BAD_THREAD_ID;
	switch (record->kind) {
		case ThreadRecord::Kind::Process:
			return kill_process(record);
		case ThreadRecord::Kind::Adopted:
			return B_NOT_ALLOWED;
		case ThreadRecord::Kind::Thread:
			break;
	}
	{
		std::lock_guard lock(record->mutex);
		if (record->state == ThreadRecord::State::Ended)
			return B_BAD_THREAD_ID;
		record->killed = true;
		if (record->state == ThreadRecord::State::Suspended)
			record->state = ThreadRecord::State::Running;
	}
	record->changed.notify_all();
	if (record.get() == tCurrent.record.get())
		throw ThreadKilled();
	wake_record(*record);
	return B_OK;
}

status_t rename_thread(thread_id id, const char* name)
{
	RecordRef record = lookup_record(id);
	if (!record || name == nullptr)
		return record ? B_BAD_VALUE : B_BAD_THREAD_ID;
	std::lock_guard lock(record->mutex);
	if (record->state == ThreadRecord::State::Ended)
		return B_BAD_THREAD_ID;
	record->name = name;
	// Not ended, so a thread of ours is not joined yet and its handle is good.
	if (record->kind == ThreadRecord::Kind::Thread)
		set_os_thread_name(record->handle, record->name);
	else if (record.get() == tCurrent.record.get())
		set_os_thread_name(pthread_self(), record->name);
	return B_OK;
}

status_t set_thread_priority(thread_id id, int32 priority)
{
	RecordRef record = lookup_record(id);
	if (!record)
		return B_BAD_THREAD_ID;
	// Recorded, not applied: Linux gives ordinary users no higher priorities.
	std::lock_guard lock(record->mutex);
	int32 old = record->priority;
	record->priority = priority;
	return old;
}

thread_id find_thread(const char* name)
{
	if (name == nullptr) {
		// Every lock asks this: answer without touching the record's reference count.
		if (tCurrent.record)
			return tCurrent.record->id;
		return current_record()->id;
	}
	Registry& r = registry();
	std::lock_guard lock(r.mutex);
	for (auto& [id, record] : r.records) {
		std::lock_guard recordLock(record->mutex);
		if (record->state != ThreadRecord::State::Ended && record->name == name)
			return id;
	}
	return B_NAME_NOT_FOUND;
}

static void fill_info(ThreadRecord& record, thread_info* info)
{
	*info = thread_info();
	info->thread = record.id;
	strncpy(info->name, record.name.c_str(), sizeof(info->name) - 1);
	info->priority = record.priority;
	info->state = record.state == ThreadRecord::State::Suspended ? B_THREAD_SUSPENDED
		: record.waitMutex != nullptr || record.polling ? B_THREAD_WAITING : B_THREAD_RUNNING;
	info->is_process = record.kind == ThreadRecord::Kind::Process;
	info->pid = record.pid;
}

status_t get_thread_info(thread_id id, thread_info* info)
{
	RecordRef record = lookup_record(id);
	if (!record || info == nullptr)
		return record ? B_BAD_VALUE : B_BAD_THREAD_ID;
	std::lock_guard lock(record->mutex);
	if (record->state == ThreadRecord::State::Ended)
		return B_BAD_THREAD_ID;
	fill_info(*record, info);
	return B_OK;
}

status_t get_next_thread_info(int32* cookie, thread_info* info)
{
	if (cookie == nullptr || info == nullptr)
		return B_BAD_VALUE;
	Registry& r = registry();
	std::lock_guard lock(r.mutex);
	for (auto it = r.records.lower_bound(*cookie); it != r.records.end(); ++it) {
		std::lock_guard recordLock(it->second->mutex);
		if (it->second->state == ThreadRecord::State::Ended)
			continue;
		fill_info(*it->second, info);
		*cookie = it->first + 1;
		return B_OK;
	}
	return B_BAD_VALUE;
}

status_t snooze_until(bigtime_t time)
{
	std::mutex mutex;
	std::condition_variable cv;
	std::unique_lock lock(mutex);
	killable_wait(lock, cv, time, [] { return false; });
	return B_OK;
}

status_t snooze(bigtime_t microseconds)
{
	return snooze_until(system_time() + std::max<bigtime_t>(microseconds, 0));
}

void check_thread_killed()
{
	throw_if_killed();
}
