#pragma once
// A looper that keeps a copy of every message it gets and the thread it got it on, for tests
// of what controls and menus send. Read it after Desktop::WaitIdle.

#include <mutex>
#include <vector>

#include "kit/app/Looper.h"

class MessageRecorder : public BLooper {
public:
	MessageRecorder() : BLooper("recorder") { Run(); }

	void MessageReceived(BMessage* message) override
	{
		std::lock_guard lock(fMutex);
		fMessages.push_back(*message);
		fThreads.push_back(find_thread(nullptr));
	}

	std::vector<BMessage> Messages() const
	{
		std::lock_guard lock(fMutex);
		return fMessages;
	}

	int32 Count(uint32 what) const
	{
		std::lock_guard lock(fMutex);
		int32 count = 0;
		for (const BMessage& message : fMessages)
			count += message.what == what ? 1 : 0;
		return count;
	}

	bool AllOnOwnThread() const
	{
		std::lock_guard lock(fMutex);
		for (thread_id thread : fThreads) {
			if (thread != Thread())
				return false;
		}
		return true;
	}

	void Clear()
	{
		std::lock_guard lock(fMutex);
		fMessages.clear();
		fThreads.clear();
	}

	// Ends the looper from the test's thread.
	void Stop()
	{
		Lock();
		Quit();
	}

private:
	mutable std::mutex fMutex;
	std::vector<BMessage> fMessages;
	std::vector<thread_id> fThreads;
};
