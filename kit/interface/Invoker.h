#pragma once
// Something that sends a model message to a target when invoked. The message is the
// invoker's; the target is a messenger, so a target that is gone drops the message.

#include "kit/app/Message.h"
#include "kit/app/Messenger.h"

class BHandler;
class BLooper;

class BInvoker {
public:
	BInvoker() = default;
	BInvoker(BMessage* message, BHandler* handler, BLooper* looper = nullptr);
	BInvoker(BMessage* message, BMessenger target);
	virtual ~BInvoker();
	BInvoker(const BInvoker&) = delete;
	BInvoker& operator=(const BInvoker&) = delete;

	// Takes ownership of the message (null for none).
	virtual status_t SetMessage(BMessage* message);
	BMessage* Message() const { return fMessage; }
	uint32 Command() const { return fMessage ? fMessage->what : 0; }

	virtual status_t SetTarget(const BHandler* handler, const BLooper* looper = nullptr);
	virtual status_t SetTarget(BMessenger messenger);
	bool IsTargetLocal() const { return true; }
	BHandler* Target(BLooper** looper = nullptr) const;
	BMessenger Messenger() const { return fTarget; }
	bool HasTarget() const { return fTarget.IsValid(); }

	// Sends the given message, or a copy of the model message, to the target.
	virtual status_t Invoke(BMessage* message = nullptr);

private:
	BMessage* fMessage = nullptr;
	BMessenger fTarget;
};
