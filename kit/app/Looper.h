#pragma once
// A thread with a message queue. Messages are handled in the order they arrive, one at a time,
// with the looper locked. Other threads never call into a looper: they post to its queue.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "kit/app/Handler.h"
#include "kit/app/Message.h"
#include "kit/app/MessageQueue.h"
#include "kit/kernel/Locker.h"
#include "kit/kernel/OS.h"

namespace kit { struct LooperPort; }

class BLooper : public BHandler {
public:
	explicit BLooper(const char* name = nullptr, int32 priority = B_NORMAL_PRIORITY,
		int32 capacity = B_LOOPER_PORT_DEFAULT_CAPACITY);
	~BLooper() override;

	// Copies the message into the queue, or moves it (blocking while it is full). The target
	// defaults to the preferred handler, else the looper itself.
	status_t PostMessage(uint32 command);
	status_t PostMessage(BMessage* message, BHandler* target = nullptr, BHandler* replyTo = nullptr);
	status_t PostMessage(BMessage&& message, BHandler* target = nullptr);

	// Handles one message; called with the looper locked on its thread, or by any thread that
	// wants a handler to handle a message at once, on that thread.
	virtual void DispatchMessage(BMessage* message, BHandler* target);
	void MessageReceived(BMessage* message) override;
	BMessage* CurrentMessage() const { return fCurrentMessage; }
	BMessage* DetachCurrentMessage();

	void AddHandler(BHandler* handler);
	bool RemoveHandler(BHandler* handler);
	int32 CountHandlers() const { return int32(fHandlers.size()); }
	BHandler* HandlerAt(int32 index) const;
	BHandler* PreferredHandler() const { return fPreferred; }
	void SetPreferredHandler(BHandler* handler) { fPreferred = handler; }

	// Starts the looper's thread. Quit ends it and deletes the looper: from the looper's own
	// thread after the current message, from another thread (which must hold the lock) at once,
	// waiting for the thread to end. A looper never run is deleted directly.
	virtual thread_id Run();
	virtual void Quit();
	virtual bool QuitRequested();

	bool Lock();
	void Unlock();
	status_t LockWithTimeout(bigtime_t timeout);
	bool IsLocked() const;
	thread_id LockingThread() const;
	int32 CountLocks() const;

	thread_id Thread() const { return fThread; }
	bool IsRunning() const { return fThread >= 0; }
	BMessageQueue* MessageQueue() const;
	int32 Priority() const { return fPriority; }

	static BLooper* LooperForThread(thread_id thread);

	// Kit internals.
	const std::shared_ptr<kit::LooperPort>& Port() const { return fPort; }

protected:
	// Runs on the looper's thread before the first message; for subclasses that name threads.
	void SetThreadName(const char* name);
	const char* ThreadName() const { return fThreadName.c_str(); }
	// The loop itself; BApplication runs it on its own thread.
	void Loop();
	// From here on lock_looper finds nothing; returns once no thread is on its way to the
	// lock through the port. Called before the looper is deleted, without its lock.
	void Retire();
	static status_t LoopEntry(void* data);
	// BApplication outlives its loop: main() deletes it after Run() returns.
	bool fDeleteWhenDone = true;

private:
	friend class BApplication;

	std::shared_ptr<kit::LooperPort> fPort;
	std::vector<BHandler*> fHandlers;
	BHandler* fPreferred = nullptr;
	BMessage* fCurrentMessage = nullptr;
	bool fDetached = false;
	bool fTerminating = false;
	// Set once, before the thread starts; read by any thread without the lock (a messenger
	// asking whether it sends to itself).
	std::atomic<thread_id> fThread{-1};
	int32 fPriority;
	std::string fThreadName;
	BLocker fLock;
};

namespace kit {

// A looper's queue as seen by senders; it outlives the looper, so a sender holding it
// learns that the looper is gone instead of touching freed memory.
struct LooperPort {
	explicit LooperPort(int32 capacity) : queue(capacity) {}
	BMessageQueue queue;
	std::mutex mutex;         // guards looper and pins
	BLooper* looper = nullptr;  // null once the looper is about to go
	int32 token = -1;
	// Threads between finding the looper here and holding its lock (lock_looper).
	int32 pins = 0;
	std::condition_variable unpinned;
};

std::shared_ptr<LooperPort> port_for_token(int32 looperToken);

// Locks the port's looper and returns it, or null when it is gone or going: a looper that
// quits (on its own thread or another) is deleted only once no thread is on its way to its
// lock and none holds it, so that the pointer stays good until the caller unlocks it.
BLooper* lock_looper(const std::shared_ptr<LooperPort>& port);

// Puts a message into a looper's queue. Used by messengers and, unbounded, by the display
// server, whose input must reach a window even when the window's queue is full.
status_t deliver(const std::shared_ptr<LooperPort>& port, BMessage* message, bool bounded,
	bigtime_t deadline);

// While one lives on a thread, the thread's asynchronous messages to loopers are handed
// over in groups: in one turn of the queue's lock and at most one wake-up, when it ends,
// when many have gathered, when the thread sends otherwise (to another looper, or waiting
// for a reply) and before it waits for anything in the kit. A reader that turns each block
// of a child's output into many messages so costs the looper a wake-up a block, not one a
// message. The order of one thread's messages to one looper is kept. Sends held back
// return B_OK; one that fails later (the looper gone) is dropped, as a message sent just
// before a looper ends is. Scopes nest; the outermost hands over.
class DeliveryBatch {
public:
	DeliveryBatch();
	// May wait for room in a queue (and so be killed), unless the thread is unwinding:
	// then what it holds is dropped.
	~DeliveryBatch() noexcept(false);
	DeliveryBatch(const DeliveryBatch&) = delete;
	DeliveryBatch& operator=(const DeliveryBatch&) = delete;
	// Hands over what is held now.
	void Flush();

private:
	int fUnwinding;
};

// A message to post with the fields of this one, taken or copied: one a queue handed back
// when this thread has it at hand, else a new one.
BMessage* posted_message(BMessage&& message);
BMessage* posted_message(const BMessage& message);

// Waits until every looper's queue is empty and no looper is handling a message.
// B_OK, or B_TIMED_OUT. For tests, which must never sleep to synchronise.
status_t wait_for_loopers_idle(bigtime_t timeout);
// Counts work that wait_for_loopers_idle must also wait for (the display server's own queue).
void add_pending_work(int32 delta);

}
