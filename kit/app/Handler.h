#pragma once
// Something that handles messages. A handler belongs to at most one looper, and is known to
// messengers by a token, so that a message whose handler is gone is dropped, not delivered.

#include <string>

#include "kit/support/SupportDefs.h"

class BLooper;
class BMessage;

class BHandler {
public:
	explicit BHandler(const char* name = nullptr);
	virtual ~BHandler();
	BHandler(const BHandler&) = delete;
	BHandler& operator=(const BHandler&) = delete;

	// The default passes the message to the next handler, if any.
	virtual void MessageReceived(BMessage* message);

	BLooper* Looper() const { return fLooper; }
	const char* Name() const { return fName.c_str(); }
	void SetName(const char* name) { fName = name ? name : ""; }
	virtual void SetNextHandler(BHandler* handler) { fNextHandler = handler; }
	BHandler* NextHandler() const { return fNextHandler; }
	bool LockLooper();
	void UnlockLooper();

	int32 Token() const { return fToken; }
	// Kit internals: the looper sets itself when the handler is added.
	void SetLooper(BLooper* looper);

private:
	std::string fName;
	BLooper* fLooper = nullptr;
	BHandler* fNextHandler = nullptr;
	int32 fToken = -1;
};

namespace kit {
// The handler that holds this token, if it still exists. Only safe to use the pointer while
// the handler cannot be destroyed, e.g. on its looper's thread.
BHandler* handler_for_token(int32 token);
}
