#include "kit/app/Looper.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>

#include "kit/app/Messenger.h"
#include "kit/kernel/KillableWait.h"

#include <exception>

namespace kit {

namespace {

struct PortTable {
	std::mutex mutex;
	std::unordered_map<int32, std::weak_ptr<LooperPort>> ports;
	std::unordered_map<thread_id, BLooper*> byThread;
};

PortTable& ports()
{
	static PortTable* instance = new PortTable;
	return *instance;
}

struct Activity {
	std::mutex mutex;
	std::condition_variable idle;
	std::atomic<int64> pending{0};
	std::atomic<int32> waiters{0};
};

Activity& activity()
{
	static Activity* instance = new Activity;
	return *instance;
}

}

std::shared_ptr<LooperPort> port_for_token(int32 looperToken)
{
	PortTable& t = ports();
	std::lock_guard lock(t.mutex);
	auto it = t.ports.find(looperToken);
	return it == t.ports.end() ? nullptr : it->second.lock();
}

BLooper* lock_looper(const std::shared_ptr<LooperPort>& port)
{
	if (!port)
		return nullptr;
	BLooper* looper;
	{
		std::lock_guard lock(port->mutex);
		looper = port->looper;
		if (looper == nullptr)
			return nullptr;
		port->pins++;
	}
	// Pinned, the looper is not deleted before this thread has let go of its lock.
	bool locked = looper->Lock();
	std::lock_guard lock(port->mutex);
	if (--port->pins == 0)
		port->unpinned.notify_all();
	if (locked && port->looper == nullptr) {
		// It began to go meanwhile; let go while its retiring waits for the port.
		looper->Unlock();
		locked = false;
	}
	return locked ? looper : nullptr;
}

namespace {

// At most this many messages wait in a batch before they are handed over.
constexpr size_t kBatchLimit = 64;

// Messages loopers were done with, handed back by their queues, for this thread's next
// posts: one for a sender that posts one at a time, up to a batch for one that batches.
struct Spares {
	std::vector<BMessage*> messages;
	~Spares()
	{
		for (BMessage* message : messages)
			delete message;
	}
};
thread_local Spares tSpares;
// The queue this thread empties, while it runs a looper's loop.
thread_local const LooperPort* tOwnPort = nullptr;

// What a thread's DeliveryBatch holds back, for one port at a time.
struct Batch {
	int32 depth = 0;
	std::shared_ptr<LooperPort> port;
	std::vector<BMessage*> messages;
};
thread_local Batch tBatch;

BMessage* spare_or_new()
{
	if (tSpares.messages.empty())
		return new BMessage;
	BMessage* spare = tSpares.messages.back();
	tSpares.messages.pop_back();
	return spare;
}

void flush_batch()
{
	kit::set_before_wait(nullptr);
	if (tBatch.messages.empty())
		return;
	std::shared_ptr<LooperPort> port = std::move(tBatch.port);
	std::vector<BMessage*> messages;
	messages.swap(tBatch.messages);
	tBatch.port.reset();
	// Held, they counted as work pending; in the queue, the queue counts them.
	struct Handed {
		~Handed() { kit::add_pending_work(-1); }
	} handed;
	port->queue.PushAll(messages.data(), messages.size(), B_INFINITE_TIMEOUT,
		&tSpares.messages, kBatchLimit);
}

void drop_batch()
{
	kit::set_before_wait(nullptr);
	if (tBatch.messages.empty())
		return;
	for (BMessage* message : tBatch.messages)
		delete message;
	tBatch.messages.clear();
	tBatch.port.reset();
	kit::add_pending_work(-1);
}

}

BMessage* posted_message(BMessage&& message)
{
	// The message taken keeps the spare's block for the sender's next one.
	BMessage* posted = spare_or_new();
	posted->TakeFields(message);
	return posted;
}

BMessage* posted_message(const BMessage& message)
{
	BMessage* posted = spare_or_new();
	*posted = message;
	return posted;
}

status_t deliver(const std::shared_ptr<LooperPort>& port, BMessage* message, bool bounded,
	bigtime_t deadline)
{
	// Owned here until the queue takes it, also when a killed sender unwinds from the push.
	std::unique_ptr<BMessage> owned(message);
	if (!port)
		return B_BAD_PORT_ID;
	// Only this thread empties its own queue: waiting for room in it would wait for good
	// (a window that posts to itself while the engine floods it with rows).
	if (port.get() == tOwnPort)
		bounded = false;
	if (tBatch.depth > 0 && bounded && deadline == B_INFINITE_TIMEOUT
			&& message->Delivery() == nullptr) {
		if (tBatch.port != port)
			flush_batch();
		if (tBatch.messages.empty())
			kit::add_pending_work(1);
		tBatch.port = port;
		tBatch.messages.push_back(owned.release());
		kit::set_before_wait(&flush_batch);
		if (tBatch.messages.size() >= kBatchLimit)
			flush_batch();
		return B_OK;
	}
	// What was held back goes first.
	flush_batch();
	BMessage* spare = nullptr;
	status_t status = port->queue.Push(message, bounded, deadline,
		tSpares.messages.empty() ? &spare : nullptr);
	if (status == B_OK)
		owned.release();
	if (spare != nullptr)
		tSpares.messages.push_back(spare);
	return status;
}

DeliveryBatch::DeliveryBatch() : fUnwinding(std::uncaught_exceptions())
{
	tBatch.depth++;
}

DeliveryBatch::~DeliveryBatch() noexcept(false)
{
	if (--tBatch.depth > 0)
		return;
	// A thread unwinding (killed) hands nothing over: it may not wait for room now.
	if (std::uncaught_exceptions() > fUnwinding)
		drop_batch();
	else
		flush_batch();
}

void DeliveryBatch::Flush()
{
	flush_batch();
}

void add_pending_work(int32 delta)
{
	Activity& a = activity();
	if (a.pending.fetch_add(delta) + delta == 0 && a.waiters.load() > 0) {
		std::lock_guard lock(a.mutex);
		a.idle.notify_all();
	}
}

status_t wait_for_loopers_idle(bigtime_t timeout)
{
	Activity& a = activity();
	bigtime_t deadline = system_time() + timeout;
	a.waiters++;
	std::unique_lock lock(a.mutex);
	// Idle must hold for a moment: a message handled may post another from a reader thread.
	bool idle = false;
	while (!idle) {
		bool zero = kit::killable_wait(lock, a.idle, deadline, [&] { return a.pending.load() == 0; });
		if (!zero)
			break;
		lock.unlock();
		snooze(2000);
		lock.lock();
		idle = a.pending.load() == 0;
	}
	a.waiters--;
	return idle ? B_OK : B_TIMED_OUT;
}

}

using kit::LooperPort;

BLooper::BLooper(const char* name, int32 priority, int32 capacity)
	: BHandler(name),
	  fPort(std::make_shared<LooperPort>(capacity)),
	  fPriority(priority),
	  fThreadName(name ? name : "looper")
{
	fPort->looper = this;
	fPort->token = Token();
	{
		kit::PortTable& t = kit::ports();
		std::lock_guard lock(t.mutex);
		t.ports[Token()] = fPort;
	}
	AddHandler(this);
	// Constructed locked, as loopers always were; Run() hands the lock to the looper's thread.
	Lock();
}

BLooper::~BLooper()
{
	fPort->queue.Close();
	// Deleted without quitting (a looper never run): a thread on its way to the lock gets it
	// and finds the looper gone.
	while (IsLocked())
		Unlock();
	Retire();
	{
		kit::PortTable& t = kit::ports();
		std::lock_guard lock(t.mutex);
		t.ports.erase(Token());
		if (fThread >= 0)
			t.byThread.erase(fThread);
	}
	for (BHandler* handler : fHandlers) {
		if (handler != this)
			handler->SetLooper(nullptr);
	}
	// Messages still queued are dropped with the queue when the last sender lets go of it.
	while (BMessage* message = fPort->queue.NextMessage())
		delete message;
}

status_t BLooper::PostMessage(uint32 command)
{
	BMessage message(command);
	return PostMessage(&message);
}

status_t BLooper::PostMessage(BMessage* message, BHandler* target, BHandler* replyTo)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	if (target != nullptr && target->Looper() != this)
		return B_MISMATCHED_VALUES;
	BMessage* copy = kit::posted_message(*message);
	copy->SetTargetToken(target ? target->Token() : -1);
	kit::set_reply_handler(copy, replyTo);
	return kit::deliver(fPort, copy, true, B_INFINITE_TIMEOUT);
}

status_t BLooper::PostMessage(BMessage&& message, BHandler* target)
{
	if (target != nullptr && target->Looper() != this)
		return B_MISMATCHED_VALUES;
	BMessage* moved = kit::posted_message(std::move(message));
	moved->SetTargetToken(target ? target->Token() : -1);
	return kit::deliver(fPort, moved, true, B_INFINITE_TIMEOUT);
}

void BLooper::DispatchMessage(BMessage* message, BHandler* target)
{
	if (target == nullptr)
		target = this;
	if (message->what == B_QUIT_REQUESTED && target == this) {
		if (QuitRequested())
			Quit();
		return;
	}
	target->MessageReceived(message);
}

void BLooper::MessageReceived(BMessage* message)
{
	BHandler::MessageReceived(message);
}

BMessage* BLooper::DetachCurrentMessage()
{
	BMessage* message = fCurrentMessage;
	fDetached = message != nullptr;
	fCurrentMessage = nullptr;
	// A message built by adding to it may have room to spare; one that is kept gives it back.
	if (message != nullptr)
		message->TrimFields();
	return message;
}

void BLooper::AddHandler(BHandler* handler)
{
	if (handler == nullptr || handler->Looper() == this)
		return;
	handler->SetLooper(this);
	fHandlers.push_back(handler);
}

bool BLooper::RemoveHandler(BHandler* handler)
{
	auto it = std::find(fHandlers.begin(), fHandlers.end(), handler);
	if (it == fHandlers.end() || handler == this)
		return false;
	fHandlers.erase(it);
	handler->SetLooper(nullptr);
	if (fPreferred == handler)
		fPreferred = nullptr;
	return true;
}

BHandler* BLooper::HandlerAt(int32 index) const
{
	if (index < 0 || index >= CountHandlers())
		return nullptr;
	return fHandlers[size_t(index)];
}

thread_id BLooper::Run()
{
	if (fThread >= 0)
		return B_BAD_THREAD_STATE;
	thread_id thread = spawn_thread(LoopEntry, fThreadName.c_str(), fPriority, this);
	if (thread < 0)
		return thread;
	fThread = thread;
	{
		kit::PortTable& t = kit::ports();
		std::lock_guard lock(t.mutex);
		t.byThread[thread] = this;
	}
	// The constructor's lock is the creator's; the looper's thread takes its own.
	while (fLock.IsLocked())
		fLock.Unlock();
	resume_thread(thread);
	return thread;
}

status_t BLooper::LoopEntry(void* data)
{
	static_cast<BLooper*>(data)->Loop();
	return B_OK;
}

namespace {

// Posted by Quit() from another thread; never reaches a handler.
constexpr uint32 kStopLooper = FourCC("_QIT");
constexpr int32 kStopToken = -2;

}

void BLooper::Loop()
{
	// A killed looper thread unwinds through here: close the queue so that senders learn the
	// looper is gone instead of blocking on its full queue for ever.
	struct CloseOnUnwind {
		std::shared_ptr<LooperPort> port;
		~CloseOnUnwind()
		{
			kit::tOwnPort = nullptr;
			if (port)
				port->queue.Close();
		}
	} guard{fPort};
	kit::tOwnPort = fPort.get();

	// The message handled last goes back to the queue with the next Pop, to carry another.
	std::unique_ptr<BMessage> spent;
	while (!fTerminating) {
		BMessage* message = fPort->queue.Pop(B_INFINITE_TIMEOUT, spent.release());
		if (message == nullptr)
			continue;
		if (message->what == kStopLooper && message->TargetToken() == kStopToken) {
			delete message;
			break;
		}
		Lock();
		BHandler* target = this;
		int32 token = message->TargetToken();
		if (token >= 0) {
			target = kit::handler_for_token(token);
			// A message for a handler that is gone, or that moved to another looper, is dropped.
			if (target == nullptr || target->Looper() != this)
				target = nullptr;
		} else if (fPreferred != nullptr) {
			target = fPreferred;
		}
		if (message->Delivery()) {
			std::lock_guard lock(message->Delivery()->mutex);
			message->Delivery()->delivered = true;
		}
		fCurrentMessage = message;
		fDetached = false;
		if (target != nullptr)
			DispatchMessage(message, target);
		if (!fDetached) {
			message->Recycle();
			spent.reset(message);
		}
		fCurrentMessage = nullptr;
		fDetached = false;
		Unlock();
	}
	fPort->queue.Close();
	while (IsLocked())
		Unlock();
	Retire();
	if (fDeleteWhenDone) {
		// A thread that locked it through its port before it retired is let finish.
		Lock();
		delete this;
	}
}

void BLooper::Retire()
{
	std::unique_lock lock(fPort->mutex);
	fPort->looper = nullptr;
	fPort->unpinned.wait(lock, [this] { return fPort->pins == 0; });
}

void BLooper::Quit()
{
	if (fThread < 0) {
		while (IsLocked())
			Unlock();
		Retire();
		if (fDeleteWhenDone)
			delete this;
		return;
	}
	if (find_thread(nullptr) == fThread) {
		fTerminating = true;
		return;
	}
	// From another thread, which holds the lock: let the looper finish its current message,
	// then end it and wait until it is gone.
	thread_id thread = fThread;
	std::shared_ptr<LooperPort> port = fPort;
	// The looper may be quitting on its own thread too, which deletes it as soon as this
	// thread lets go: nothing of it is touched once the last lock is given back.
	int32 held = fLock.LockingThread() == find_thread(nullptr) ? fLock.CountLocks() : 0;
	for (; held > 0; held--)
		fLock.Unlock();
	auto* stop = new BMessage(kStopLooper);
	stop->SetTargetToken(kStopToken);
	kit::deliver(port, stop, false, B_INFINITE_TIMEOUT);
	wait_for_thread(thread, nullptr);
}

bool BLooper::QuitRequested()
{
	return true;
}

bool BLooper::Lock()
{
	return fLock.Lock();
}

void BLooper::Unlock()
{
	fLock.Unlock();
}

status_t BLooper::LockWithTimeout(bigtime_t timeout)
{
	return fLock.LockWithTimeout(timeout);
}

bool BLooper::IsLocked() const
{
	return fLock.IsLocked();
}

thread_id BLooper::LockingThread() const
{
	return fLock.LockingThread();
}

int32 BLooper::CountLocks() const
{
	return fLock.CountLocks();
}

BMessageQueue* BLooper::MessageQueue() const
{
	return &fPort->queue;
}

void BLooper::SetThreadName(const char* name)
{
	fThreadName = name ? name : "";
	if (fThread >= 0)
		rename_thread(fThread, fThreadName.c_str());
}

BLooper* BLooper::LooperForThread(thread_id thread)
{
	kit::PortTable& t = kit::ports();
	std::lock_guard lock(t.mutex);
	auto it = t.byThread.find(thread);
	return it == t.byThread.end() ? nullptr : it->second;
}
