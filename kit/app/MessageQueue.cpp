#include "kit/app/MessageQueue.h"

#include <algorithm>
#include <thread>

#include "kit/app/Looper.h"
#include "kit/app/Message.h"
#include "kit/kernel/KillableWait.h"

BMessageQueue::BMessageQueue(int32 capacity)
	: fCapacity(capacity)
{
}

BMessageQueue::~BMessageQueue()
{
	Close();
	for (BMessage* message : fMessages)
		delete message;
	kit::add_pending_work(-int32(fMessages.size()));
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
	kit::add_pending_work(-1);
	fNotFull.notify_one();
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
	kit::add_pending_work(-1);
	if (fPushWaiters > 0)
		fNotFull.notify_one();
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

status_t BMessageQueue::Push(BMessage* message, bool bounded, bigtime_t deadline)
{
	std::unique_lock lock(fMutex);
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
	kit::add_pending_work(1);
	// The looper sleeps only on an empty queue: the first message wakes it, the rest it finds.
	bool wake = fPopWaiters > 0 && fMessages.size() == 1;
	lock.unlock();
	if (wake)
		fNotEmpty.notify_one();
	return B_OK;
}

BMessage* BMessageQueue::Pop(bigtime_t deadline)
{
	std::unique_lock lock(fMutex);
	fPopWaiters++;
	bool got;
	try {
		got = kit::killable_wait(lock, fNotEmpty, deadline, [&] { return !fMessages.empty(); });
	} catch (...) {
		fPopWaiters--;
		throw;
	}
	fPopWaiters--;
	if (!got)
		return nullptr;
	BMessage* message = fMessages.front();
	fMessages.pop_front();
	fSize.store(int32(fMessages.size()), std::memory_order_relaxed);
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
	}
	fNotFull.notify_all();
}

bool BMessageQueue::IsClosed() const
{
	std::lock_guard lock(fMutex);
	return fClosed;
}
