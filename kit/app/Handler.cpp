/*
 * Keeps a process-wide table from tokens to living handlers, guarded by one mutex. The constructor
 * enters each handler under the next token and the destructor takes it out, so looking up the
 * token of a destroyed handler gives null instead of a dangling pointer.
 */
#include "kit/app/Handler.h"

#include <mutex>
#include <unordered_map>

#include "kit/app/Looper.h"

namespace {

struct HandlerTable {
	std::mutex mutex;
	std::unordered_map<int32, BHandler*> handlers;
	int32 nextToken = 1;
};

HandlerTable& table()
{
	// Never freed, so handlers destroyed while the program exits still find it.
	static HandlerTable* instance = new HandlerTable;
	return *instance;
}

}

BHandler::BHandler(const char* name)
	: fName(name ? name : "")
{
	HandlerTable& t = table();
	std::lock_guard lock(t.mutex);
	fToken = t.nextToken++;
	t.handlers[fToken] = this;
}

BHandler::~BHandler()
{
	HandlerTable& t = table();
	std::lock_guard lock(t.mutex);
	t.handlers.erase(fToken);
}

void BHandler::MessageReceived(BMessage* message)
{
	if (fNextHandler != nullptr)
		fNextHandler->MessageReceived(message);
}

bool BHandler::LockLooper()
{
	return fLooper != nullptr && fLooper->Lock();
}

void BHandler::UnlockLooper()
{
	if (fLooper != nullptr)
		fLooper->Unlock();
}

void BHandler::SetLooper(BLooper* looper)
{
	fLooper = looper;
}

BHandler* kit::handler_for_token(int32 token)
{
	HandlerTable& t = table();
	std::lock_guard lock(t.mutex);
	auto it = t.handlers.find(token);
	return it == t.handlers.end() ? nullptr : it->second;
}
