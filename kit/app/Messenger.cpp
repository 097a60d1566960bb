/*
 * Addresses a looper and one of its handlers by a pair of integer tokens, and sends messages to
 * them. Tokens are looked up anew whenever a target is queried or sent to, so a messenger holds no
 * pointer to either object. The asynchronous sends build a message for the queue, put a reply
 * address on it and pass it to Deliver. The synchronous send attaches a shared delivery record
 * instead, goes through Deliver too, then sleeps on that record until the reply is in.
 */
#include "kit/app/Messenger.h"

#include "kit/app/Looper.h"
#include "kit/app/Roster.h"
#include "kit/kernel/KillableWait.h"

namespace {

bigtime_t deadline_after(bigtime_t timeout)
{
	// Comparing by subtraction keeps the sum below from passing B_INFINITE_TIMEOUT: at time 1000,
	// a timeout of B_INFINITE_TIMEOUT - 400 counts as infinite, while 500 gives a deadline of
	// 1500.
	if (timeout == B_INFINITE_TIMEOUT || timeout >= B_INFINITE_TIMEOUT - system_time())
		return B_INFINITE_TIMEOUT;
	// A negative timeout counts as zero, so the deadline is now.
	return system_time() + std::max<bigtime_t>(timeout, 0);
}

}

BMessenger::BMessenger(const BHandler* handler, const BLooper* looper, status_t* result)
{
	status_t status = B_OK;
	if (handler != nullptr) {
		BLooper* owner = handler->Looper();
		// On either error both tokens keep their default of -1, and only result tells the caller
		// why.
		if (owner == nullptr || (looper != nullptr && looper != owner)) {
			status = owner == nullptr ? B_BAD_HANDLER : B_MISMATCHED_VALUES;
		} else {
			// A looper named as its own handler is stored as -1, which Target turns back into the
			// looper.
			fHandlerToken = handler == owner ? -1 : handler->Token();
			fLooperToken = owner->Token();
		}
	} else if (looper != nullptr) {
		fLooperToken = looper->Token();
	} else {
		status = B_BAD_VALUE;
	}
	if (result)
		*result = status;
}

BMessenger::BMessenger(const char* signature, status_t* result)
{
	*this = be_roster->MessengerFor(signature);
	if (result)
		*result = IsValid() ? B_OK : B_BAD_VALUE;
}

void BMessenger::SetTo(int32 handlerToken, int32 looperToken)
{
	fHandlerToken = handlerToken;
	fLooperToken = looperToken;
}

bool BMessenger::IsValid() const
{
	auto port = kit::port_for_token(fLooperToken);
	return port && !port->queue.IsClosed();
}

BHandler* BMessenger::Target(BLooper** looper) const
{
	auto port = kit::port_for_token(fLooperToken);
	BLooper* owner = nullptr;
	if (port) {
		std::lock_guard lock(port->mutex);
		owner = port->looper;
	}
	if (looper)
		*looper = owner;
	if (owner == nullptr)
		return nullptr;
	return fHandlerToken < 0 ? owner : kit::handler_for_token(fHandlerToken);
}

bool BMessenger::LockTarget() const
{
	return kit::lock_looper(kit::port_for_token(fLooperToken)) != nullptr;
}

status_t BMessenger::Deliver(BMessage* copy, bigtime_t timeout) const
{
	// The token must be set before the message is queued, since the looper's thread may take it at
	// once.
	copy->SetTargetToken(fHandlerToken);
	return kit::deliver(kit::port_for_token(fLooperToken), copy, true, deadline_after(timeout));
}

status_t BMessenger::SendMessage(uint32 command, BHandler* replyTo) const
{
	BMessage message(command);
	return SendMessage(&message, replyTo);
}

status_t BMessenger::SendMessage(BMessage* message, BHandler* replyTo, bigtime_t timeout) const
{
	if (message == nullptr)
		return B_BAD_VALUE;
	BMessage* copy = kit::posted_message(*message);
	kit::set_reply_handler(copy, replyTo);
	return Deliver(copy, timeout);
}

status_t BMessenger::SendMessage(BMessage&& message, BHandler* replyTo) const
{
	BMessage* moved = kit::posted_message(std::move(message));
	kit::set_reply_handler(moved, replyTo);
	return Deliver(moved, B_INFINITE_TIMEOUT);
}

status_t BMessenger::SendMessage(BMessage* message, const BMessenger& replyTo) const
{
	if (message == nullptr)
		return B_BAD_VALUE;
	BMessage* copy = kit::posted_message(*message);
	copy->SetReplyAddress(replyTo.HandlerToken(), replyTo.LooperToken());
	return Deliver(copy, B_INFINITE_TIMEOUT);
}

status_t BMessenger::SendMessage(BMessage&& message, const BMessenger& replyTo) const
{
	BMessage* moved = kit::posted_message(std::move(message));
	moved->SetReplyAddress(replyTo.HandlerToken(), replyTo.LooperToken());
	return Deliver(moved, B_INFINITE_TIMEOUT);
}

status_t BMessenger::SendMessage(uint32 command, BMessage* reply) const
{
	BMessage message(command);
	return SendMessage(&message, reply);
}

status_t BMessenger::SendMessage(BMessage* message, BMessage* reply, bigtime_t deliveryTimeout,
	bigtime_t replyTimeout) const
{
	if (message == nullptr || reply == nullptr)
		return B_BAD_VALUE;
	auto port = kit::port_for_token(fLooperToken);
	if (port) {
		// The lock covers only this check and is released before Deliver runs.
		std::lock_guard lock(port->mutex);
		// The receiver could never answer: it would be waiting for itself.
		if (port->looper != nullptr && port->looper->Thread() == find_thread(nullptr))
			return B_MESSAGE_TO_SELF;
	}
	// Shared by this call and the queued message, so the record outlives whichever of them
	// finishes first, also after a time-out.
	auto delivery = std::make_shared<kit::MessageDelivery>();
	delivery->waiting = true;
	auto* copy = new BMessage(*message);
	copy->Delivery() = delivery;
	status_t status = Deliver(copy, deliveryTimeout);
	if (status != B_OK)
		return status;
	std::unique_lock lock(delivery->mutex);
	// The reply's time starts only after delivery: time-outs of 100 and 200 may add up to 300. A
	// reply that came before this wait is seen through replied, so it is not missed.
	if (!kit::killable_wait(lock, delivery->changed, deadline_after(replyTimeout),
			[&] { return delivery->replied; })) {
		// Set while the lock is still held, so the receiver's side can see under the same mutex
		// that nobody waits any more.
		delivery->waiting = false;
		return B_TIMED_OUT;
	}
	*reply = delivery->reply;
	reply->SetIsReply(true);
	return B_OK;
}

void kit::set_reply_handler(BMessage* message, BHandler* replyTo)
{
	if (replyTo == nullptr)
		return;
	BMessenger address(replyTo);
	message->SetReplyAddress(address.HandlerToken(), address.LooperToken());
}

bool BMessenger::operator==(const BMessenger& other) const
{
	return fHandlerToken == other.fHandlerToken && fLooperToken == other.fLooperToken;
}
