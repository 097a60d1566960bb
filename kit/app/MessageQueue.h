#pragma once
// The queue of a looper. Senders block while it is full; the display server's input bypasses
// the bound. A window may look through its waiting messages under Lock().

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "kit/kernel/Locker.h"
#include "kit/support/SupportDefs.h"

class BMessage;

class BMessageQueue {
public:
	explicit BMessageQueue(int32 capacity = 0);  // 0: unbounded
	~BMessageQueue();

	bool Lock() { return fInspect.Lock(); }
	void Unlock() { fInspect.Unlock(); }

	void AddMessage(BMessage* message);  // never blocks
	bool RemoveMessage(BMessage* message);
	BMessage* NextMessage();             // never blocks; nullptr when empty
	BMessage* FindMessage(int32 index) const;
	BMessage* FindMessage(uint32 what, int32 index = 0) const;
	int32 CountMessages() const;
	bool IsEmpty() const { return CountMessages() == 0; }

	// Kit internals. Push waits while the queue is full (bounded), up to the deadline;
	// B_OK, B_TIMED_OUT or B_BAD_PORT_ID once closed. Pop waits for a message.
	// The looper hands the message it is done with, recycled, to its next Pop, and a Push
	// with no spare at hand takes one back: a stream of messages then costs no allocation,
	// and the looper's thread frees nothing a sender's thread allocated, which would make
	// both contend for the allocator's lock.
	status_t Push(BMessage* message, bool bounded, bigtime_t deadline,
		BMessage** spare = nullptr);
	// Pushes them all in order, in as few turns of the lock as the bound allows, waking
	// the looper at most once a turn; up to wanted spares come back. Whatever is not
	// pushed (the queue closed, or the deadline passed) is deleted.
	status_t PushAll(BMessage* const* messages, size_t count, bigtime_t deadline,
		std::vector<BMessage*>* spares, size_t wanted);
	BMessage* Pop(bigtime_t deadline, BMessage* spent = nullptr);
	void Close();
	bool IsClosed() const;

private:
	std::unique_lock<std::mutex> LockQueue() const;
	// Tells wait_for_loopers_idle when the queue turns busy (a message waits or is being
	// handled) or idle, rather than of every message, which senders and the looper would
	// all count on one shared word.
	void UpdateBusy();

	mutable BLocker fInspect;
	int32 fCapacity;
	// How long the looper waits for the next message before it sleeps; its own.
	bigtime_t fLinger = 0;
	std::condition_variable fNotEmpty;
	std::condition_variable fNotFull;
	// What every push and pop reads and writes, in one cache line: senders and the looper
	// run on different processors, and each line they share costs a trip between them.
	alignas(64) mutable std::mutex fMutex;
	int32 fPushWaiters = 0;
	int32 fPopWaiters = 0;
	// The queue's length, for the looper to watch while it lingers without the lock.
	std::atomic<int32> fSize{0};
	bool fClosed = false;
	bool fHandling = false;  // the looper has taken a message and not come back for another
	uint32 fPushes = 0;      // turns of senders, for the looper to tell a stream from a burst
	bool fBusy = false;
	alignas(64) std::deque<BMessage*> fMessages;
	std::vector<BMessage*> fSpent;
};
