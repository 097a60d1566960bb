/*
 * Joins an owned model message to a messenger that finds the target. Invoke sends the given
 * message or else the model, and fails when there is neither.
 */
#include "kit/interface/Invoker.h"

#include "kit/app/Handler.h"
#include "kit/app/Looper.h"

BInvoker::BInvoker(BMessage* message, BHandler* handler, BLooper* looper)
	: fMessage(message)
{
	SetTarget(handler, looper);
}

BInvoker::BInvoker(BMessage* message, BMessenger target)
	: fMessage(message), fTarget(target)
{
}

BInvoker::~BInvoker()
{
	delete fMessage;
}

status_t BInvoker::SetMessage(BMessage* message)
{
	// Setting the same message again must not delete it, or the stored pointer would dangle.
	if (message != fMessage)
		delete fMessage;
	fMessage = message;
	return B_OK;
}

status_t BInvoker::SetTarget(const BHandler* handler, const BLooper* looper)
{
	// Two nulls clear the target and count as success, leaving HasTarget false.
	if (handler == nullptr && looper == nullptr) {
		fTarget = BMessenger();
		return B_OK;
	}
	status_t status = B_OK;
	fTarget = BMessenger(handler, looper, &status);
	return status;
}

status_t BInvoker::SetTarget(BMessenger messenger)
{
	fTarget = messenger;
	return B_OK;
}

BHandler* BInvoker::Target(BLooper** looper) const
{
	return fTarget.Target(looper);
}

status_t BInvoker::Invoke(BMessage* message)
{
	if (message == nullptr)
		message = fMessage;
	if (message == nullptr)
		return B_BAD_VALUE;
	return fTarget.SendMessage(message);
}
