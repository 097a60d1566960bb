#pragma once
// The address of a handler in a looper, or of a looper that serves an application signature.
// Sending never calls into the receiver: the message is copied into the target's queue.

#include <condition_variable>
#include <mutex>

#include "kit/app/Message.h"

class BHandler;
class BLooper;

class BMessenger {
public:
	BMessenger() = default;
	BMessenger(const BHandler* handler, const BLooper* looper = nullptr, status_t* result = nullptr);
	// A looper registered in this process under the signature.
	explicit BMessenger(const char* signature, status_t* result = nullptr);

	bool IsValid() const;
	bool IsTargetLocal() const { return true; }
	BHandler* Target(BLooper** looper) const;
	bool LockTarget() const;

	// Asynchronous: replies go to replyTo when given.
	status_t SendMessage(uint32 command, BHandler* replyTo = nullptr) const;
	status_t SendMessage(BMessage* message, BHandler* replyTo = nullptr,
		bigtime_t timeout = B_INFINITE_TIMEOUT) const;
	// Moves the message into the target's queue instead of copying it.
	status_t SendMessage(BMessage&& message, BHandler* replyTo = nullptr) const;
	// Replies go to the address of replyTo: for a sender on another thread than the reply
	// handler's, which may be gone by the time the message is sent.
	status_t SendMessage(BMessage* message, const BMessenger& replyTo) const;
	status_t SendMessage(BMessage&& message, const BMessenger& replyTo) const;
	// Synchronous: waits for delivery, then for the reply (B_NO_REPLY when the receiver drops
	// the message unanswered). B_TIMED_OUT when either time-out passes.
	status_t SendMessage(BMessage* message, BMessage* reply,
		bigtime_t deliveryTimeout = B_INFINITE_TIMEOUT,
		bigtime_t replyTimeout = B_INFINITE_TIMEOUT) const;
	status_t SendMessage(uint32 command, BMessage* reply) const;

	bool operator==(const BMessenger& other) const;
	bool operator!=(const BMessenger& other) const { return !(*this == other); }

	int32 HandlerToken() const { return fHandlerToken; }
	int32 LooperToken() const { return fLooperToken; }
	void SetTo(int32 handlerToken, int32 looperToken);

private:
	status_t Deliver(BMessage* copy, bigtime_t timeout) const;

	int32 fHandlerToken = -1;  // -1: the looper's preferred handler
	int32 fLooperToken = -1;
};

namespace kit {

// What travels with a message from its sender to its receiver and back.
struct MessageDelivery {
	std::mutex mutex;
	std::condition_variable changed;
	bool waiting = false;      // a synchronous sender waits for the reply
	bool replied = false;
	bool delivered = false;
	BMessage reply;
};

// Makes the message carry the handler its replies go to, if any.
void set_reply_handler(BMessage* message, BHandler* replyTo);

}
