#pragma once
// A recursive lock whose waits a killed thread unwinds from.

#include <condition_variable>
#include <mutex>

#include "kit/kernel/OS.h"

class BLocker {
public:
	explicit BLocker(const char* name = nullptr);
	~BLocker();
	BLocker(const BLocker&) = delete;
	BLocker& operator=(const BLocker&) = delete;

	bool Lock();
	// B_OK, B_TIMED_OUT; the timeout is relative, B_INFINITE_TIMEOUT for none.
	status_t LockWithTimeout(bigtime_t timeout);
	void Unlock();
	bool IsLocked() const;  // by the calling thread
	thread_id LockingThread() const;
	int32 CountLocks() const;

private:
	mutable std::mutex fMutex;
	std::condition_variable fReleased;
	thread_id fOwner = -1;
	int32 fCount = 0;
};

class BAutolock {
public:
	explicit BAutolock(BLocker& locker) : fLocker(locker), fLocked(locker.Lock()) {}
	explicit BAutolock(BLocker* locker) : BAutolock(*locker) {}
	~BAutolock() { if (fLocked) fLocker.Unlock(); }
	bool IsLocked() const { return fLocked; }
	BAutolock(const BAutolock&) = delete;
	BAutolock& operator=(const BAutolock&) = delete;
private:
	BLocker& fLocker;
	bool fLocked;
};
