#pragma once
// The queue of a looper. Senders block while it is full; the display server's input bypasses
// the bound. A window may look through its waiting messages under Lock().

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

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
	status_t Push(BMessage* message, bool bounded, bigtime_t deadline);
	BMessage* Pop(bigtime_t deadline);
	void Close();
	bool IsClosed() const;

private:
	mutable BLocker fInspect;
	mutable std::mutex fMutex;
	std::condition_variable fNotEmpty;
	std::condition_variable fNotFull;
	std::deque<BMessage*> fMessages;
	int32 fCapacity;
	int32 fPushWaiters = 0;
	int32 fPopWaiters = 0;
	std::atomic<int32> fSize{0};
	bool fClosed = false;
};
