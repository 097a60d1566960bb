#include "kit/app/MessageQueue.h"

#include <algorithm>

#include "kit/app/Looper.h"
#include "kit/app/Message.h"
#include "kit/kernel/KillableWait.h"

namespace {

// Enough to carry a burst, a sender's batch among them; more would only hold memory.
constexpr size_t kMaxSpent = 64;

// A sleep and the wake that ends it cost the looper and its sender several microseconds of
// system calls, and more where waking another processor is dear: while messages stream in,
// the looper waits about that long for the next one before it sleeps.
constexpr bigtime_t kMaxLinger = 10;
// Senders and the looper hold the queue's lock for a few instructions; waiting that long
// for it costs less than sleeping in the kernel.
constexpr int kLockSpins = 64;

inline void cpu_relax()
{
#if defined(__x86_64__) || defined(__i386__)
	__builtin_ia32_pause();
#elif defined(__aarch64__)
	asm volatile("yield");
#endif
}

}

std::unique_lock<std::mutex> BMessageQueue::LockQueue() const
{
	for (int spin = 0; spin < kLockSpins; spin++) {
		if (fMutex.try_lock())
			return std::unique_lock(fMutex, std::adopt_lock);
		cpu_relax();
	}
	return std::unique_lock(fMutex);
}

BMessageQueue::BMessageQueue(int32 capacity)
	: fCapacity(capacity)
{
	fSpent.reserve(kMaxSpent);
}

BMessageQueue::~BMessageQueue()
{
	Close();
	for (BMessage* message : fMessages)
		delete message;
	for (BMessage* message : fSpent)
		delete message;
	if (fBusy)
		kit::add_pending_work(-1);
}

void BMessageQueue::UpdateBusy()
{
	bool busy = !fMessages.empty() || fHandling;
	if (busy != fBusy) {
		fBusy = busy;
		kit::add_pending_work(busy ? 1 : -1);
	}
}

void BMessageQueue::AddMessage(BMessage* message)
{
	Push(message, false, B_INFINITE_TIMEOUT);
}

bool BMessageQueue::RemoveMessage(BMessage* message)
{
	BAutolock inspect(fInspect);
	std::lock_guard lock(fMutex);
	auto it = std::find(fMessages.begin(), fMessages.end(), message);
	if (it == fMessages.end())
		return false;
	fMessages.erase(it);
	fSize.store(int32(fMessages.size()), std::memory_order_relaxed);
	UpdateBusy();
	// All of them: Pop wakes senders only as the queue passes its half, which this may be.
	fNotFull.notify_all();
	return true;
}

BMessage* BMessageQueue::NextMessage()
{
	BAutolock inspect(fInspect);
	std::lock_guard lock(fMutex);
	if (fMessages.empty())
		return nullptr;
	BMessage* message = fMessages.front();
	fMessages.pop_front();
	fSize.store(int32(fMessages.size()), std::memory_order_relaxed);
	UpdateBusy();
	if (fPushWaiters > 0)
		fNotFull.notify_all();
	return message;
}

BMessage* BMessageQueue::FindMessage(int32 index) const
{
	std::lock_guard lock(fMutex);
	if (index < 0 || index >= int32(fMessages.size()))
		return nullptr;
	return fMessages[size_t(index)];
}

BMessage* BMessageQueue::FindMessage(uint32 what, int32 index) const
{
	std::lock_guard lock(fMutex);
	for (BMessage* message : fMessages) {
		if (message->what == what && index-- == 0)
			return message;
	}
	return nullptr;
}

int32 BMessageQueue::CountMessages() const
{
	std::lock_guard lock(fMutex);
	return int32(fMessages.size());
}

status_t BMessageQueue::Push(BMessage* message, bool bounded, bigtime_t deadline,
	BMessage** spare)
{
	// A looper handling a stream takes a message every so often: a sender that finds its
	// queue full waits that long for room before it sleeps and has to be woken.
	if (bounded && fCapacity > 0 && fSize.load(std::memory_order_relaxed) >= fCapacity) {
		bigtime_t until = std::min(system_time() + kMaxLinger, deadline);
		while (fSize.load(std::memory_order_relaxed) >= fCapacity && system_time() < until) {
			for (int i = 0; i < 16; i++)
				cpu_relax();
		}
	}
	std::unique_lock lock = LockQueue();
	if (bounded && fCapacity > 0 && int32(fMessages.size()) >= fCapacity) {
		fPushWaiters++;
		bool room;
		try {
			room = kit::killable_wait(lock, fNotFull, deadline,
				[&] { return fClosed || int32(fMessages.size()) < fCapacity; });
		} catch (...) {
			fPushWaiters--;
			throw;
		}
		fPushWaiters--;
		if (!room)
			return B_TIMED_OUT;
	}
	if (fClosed)
		return B_BAD_PORT_ID;
	// Appending leaves alone what someone looking through the queue under Lock() sees, so
	// senders need not wait for them.
	fMessages.push_back(message);
	fSize.store(int32(fMessages.size()), std::memory_order_relaxed);
	fPushes++;
	UpdateBusy();
	// The looper sleeps only on an empty queue: the first message wakes it, the rest it finds.
	bool wake = fPopWaiters > 0 && fMessages.size() == 1;
	if (spare != nullptr && *spare == nullptr && !fSpent.empty()) {
		*spare = fSpent.back();
		fSpent.pop_back();
	}
	lock.unlock();
	if (wake)
		fNotEmpty.notify_one();
	return B_OK;
}

status_t BMessageQueue::PushAll(BMessage* const* messages, size_t count, bigtime_t deadline,
	std::vector<BMessage*>* spares, size_t wanted)
{
	size_t done = 0;
	status_t status = B_OK;
	while (done < count) {
		std::unique_lock lock = LockQueue();
		if (fCapacity > 0 && int32(fMessages.size()) >= fCapacity) {
			fPushWaiters++;
			bool room;
			try {
				room = kit::killable_wait(lock, fNotFull, deadline,
					[&] { return fClosed || int32(fMessages.size()) < fCapacity; });
			} catch (...) {
				fPushWaiters--;
				lock.unlock();
				for (size_t i = done; i < count; i++)
					delete messages[i];
				throw;
			}
			fPushWaiters--;
			if (!room) {
				status = B_TIMED_OUT;
				break;
			}
		}
		if (fClosed) {
			status = B_BAD_PORT_ID;
			break;
		}
		bool wasEmpty = fMessages.empty();
		while (done < count && (fCapacity <= 0 || int32(fMessages.size()) < fCapacity))
			fMessages.push_back(messages[done++]);
		fSize.store(int32(fMessages.size()), std::memory_order_relaxed);
		fPushes++;
		UpdateBusy();
		bool wake = fPopWaiters > 0 && wasEmpty;
		while (spares != nullptr && spares->size() < wanted && !fSpent.empty()) {
			spares->push_back(fSpent.back());
			fSpent.pop_back();
		}
		lock.unlock();
		if (wake)
			fNotEmpty.notify_one();
	}
	for (size_t i = done; i < count; i++)
		delete messages[i];
	return status;
}

BMessage* BMessageQueue::Pop(bigtime_t deadline, BMessage* spent)
{
	// Not sched_yield: under load it hands the processor to other programs for whole time
	// slices, and each call is a trip into the scheduler.
	if (fLinger > 0 && fSize.load(std::memory_order_relaxed) == 0) {
		bigtime_t until = system_time() + fLinger;
		while (fSize.load(std::memory_order_relaxed) == 0 && system_time() < until) {
			for (int i = 0; i < 16; i++)
				cpu_relax();
		}
		// Spinning in vain costs as much as it waits: less of it next time.
		if (fSize.load(std::memory_order_relaxed) == 0)
			fLinger /= 2;
	}
	std::unique_lock lock = LockQueue();
	fHandling = false;
	UpdateBusy();
	if (spent != nullptr && fSpent.size() < kMaxSpent) {
		fSpent.push_back(spent);
		spent = nullptr;
	}
	if (spent != nullptr) {
		lock.unlock();
		delete spent;
		lock = LockQueue();
	}
	bool sleeps = fMessages.empty();
	uint32 pushes = fPushes;
	fPopWaiters++;
	bool got;
	try {
		got = kit::killable_wait(lock, fNotEmpty, deadline, [&] { return !fMessages.empty(); });
	} catch (...) {
		fPopWaiters--;
		throw;
	}
	fPopWaiters--;
	// Lingering pays while messages stream in: a sleep during which several senders' turns
	// came says a stream has begun. A sender's batch comes in one turn, and the next one
	// is a block of output away: lingering after it would be in vain.
	if (sleeps)
		fLinger = fPushes - pushes > 1 ? kMaxLinger : fLinger / 2;
	if (!got)
		return nullptr;
	BMessage* message = fMessages.front();
	fMessages.pop_front();
	fSize.store(int32(fMessages.size()), std::memory_order_relaxed);
	fHandling = true;
	// Blocked senders are woken once, when half the queue is free: they wait only on a full
	// queue, so every wait is followed by the queue passing the half on its way down.
	if (fPushWaiters > 0 && int32(fMessages.size()) == fCapacity / 2)
		fNotFull.notify_all();
	return message;
}

void BMessageQueue::Close()
{
	{
		std::lock_guard lock(fMutex);
		fClosed = true;
		fHandling = false;
		UpdateBusy();
	}
	fNotFull.notify_all();
}

bool BMessageQueue::IsClosed() const
{
	std::lock_guard lock(fMutex);
	return fClosed;
}
