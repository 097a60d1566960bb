#pragma once
// Shared pieces of the interface tests: a looper that keeps what it receives, and a window
// that quits itself when the test is done with it.

#include <condition_variable>
#include <mutex>
#include <vector>

#include "kit/app/Looper.h"
#include "kit/app/Message.h"
#include "kit/interface/Window.h"
#include "kit/testing/Desktop.h"

namespace test {

class Recorder final : public BLooper {
public:
	Recorder() : BLooper("recorder") { Run(); }

	void MessageReceived(BMessage* message) override
	{
		std::lock_guard lock(fMutex);
		fMessages.push_back(*message);
		fThreads.push_back(find_thread(nullptr));
	}

	std::vector<BMessage> Messages()
	{
		std::lock_guard lock(fMutex);
		return fMessages;
	}

	std::vector<thread_id> Threads()
	{
		std::lock_guard lock(fMutex);
		return fThreads;
	}

	// How many of the messages had that command.
	int32 Count(uint32 what)
	{
		std::lock_guard lock(fMutex);
		int32 count = 0;
		for (const BMessage& message : fMessages)
			count += message.what == what ? 1 : 0;
		return count;
	}

	void Clear()
	{
		std::lock_guard lock(fMutex);
		fMessages.clear();
		fThreads.clear();
	}

	static void Dispose(Recorder* recorder)
	{
		recorder->Lock();
		recorder->Quit();
	}

private:
	std::mutex fMutex;
	std::vector<BMessage> fMessages;
	std::vector<thread_id> fThreads;
};

struct RecorderDeleter {
	void operator()(Recorder* recorder) const { Recorder::Dispose(recorder); }
};
using RecorderPtr = std::unique_ptr<Recorder, RecorderDeleter>;

inline RecorderPtr make_recorder()
{
	return RecorderPtr(new Recorder);
}

// Quits the window, if it still exists, when the test ends.
struct WindowDeleter {
	void operator()(BWindow* window) const
	{
		if (kit::lock_live_window(window, 5000000))
			window->Quit();
	}
};
using WindowPtr = std::unique_ptr<BWindow, WindowDeleter>;

}
