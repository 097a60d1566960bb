#include "kit/kernel/Locker.h"

#include "kit/kernel/KillableWait.h"
#include "kit/kernel/TestPauses.h"

BLocker::BLocker(const char*)
{
}

BLocker::~BLocker() = default;

bool BLocker::Lock()
{
	return LockWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}

status_t BLocker::LockWithTimeout(bigtime_t timeout)
{
	thread_id self = find_thread(nullptr);
	std::unique_lock lock(fMutex);
	if (fOwner == self) {
		fCount++;
		return B_OK;
	}
	bigtime_t deadline = timeout == B_INFINITE_TIMEOUT ? B_INFINITE_TIMEOUT
		: system_time() + timeout;
	if (!kit::killable_wait(lock, fReleased, deadline, [&] { return fCount == 0; }))
		return B_TIMED_OUT;
	fOwner = self;
	fCount = 1;
	return B_OK;
}

void BLocker::Unlock()
{
	{
		std::lock_guard lock(fMutex);
		if (fCount == 0 || fOwner != find_thread(nullptr))
			return;
		if (--fCount > 0)
			return;
		fOwner = -1;
		// Told while the mutex is held: once it is let go, a thread that takes the free lock
		// may delete it (a looper quitting), and nothing of it may be touched any more.
		fReleased.notify_one();
	}
	kit::pause_point(kit::PausePoint::LockReleased);
}

bool BLocker::IsLocked() const
{
	std::lock_guard lock(fMutex);
	return fCount > 0 && fOwner == find_thread(nullptr);
}

thread_id BLocker::LockingThread() const
{
	std::lock_guard lock(fMutex);
	return fCount > 0 ? fOwner : -1;
}

int32 BLocker::CountLocks() const
{
	std::lock_guard lock(fMutex);
	return fCount;
}
