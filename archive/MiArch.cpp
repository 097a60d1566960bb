/*
 * Cancels on a message, sets the junk option and deletes handlers once their threads are done.
 * Retire() gives a busy handler to a reaper thread that waits for it, and WaitForRetired() joins
 * the reapers listed in gReapers, which gReapersMutex guards.
 */
#include "archive/MiArch.h"

#include <cstdio>
#include <mutex>
#include <vector>

#include "kit/app/Message.h"
#include "kit/kernel/OS.h"

void MiArch::MessageReceived(BMessage* message)
{
	if (message->what == FourCC("btnm")) {
		printf("erere\n");
		canceledFlag = true;
	}
}

void MiArch::SetJunkPath(bool flag)
{
	junkDirsFlag = flag;
	printf("junk = %d\n", flag ? 1 : 0);
}

namespace {

std::mutex gReapersMutex;
std::vector<thread_id> gReapers;

status_t RetireEntry(void* data)
{
	MiArch* handler = static_cast<MiArch*>(data);
	handler->WaitForThreads();
	delete handler;
	return B_OK;
}

}

void MiArch::Retire(MiArch* handler)
{
	if (handler == nullptr)
		return;
	if (!handler->HasThreads()) {
		delete handler;
		return;
	}
	thread_id reaper = spawn_thread(RetireEntry, "Retiring archive", B_LOW_PRIORITY, handler);
	if (reaper < 0) {
		// No thread to wait on: wait here rather than free what a thread can still reach.
		RetireEntry(handler);
		return;
	}
	{
		// Listed before it is resumed, so that no running reaper is missing from the list.
		std::lock_guard lock(gReapersMutex);
		gReapers.push_back(reaper);
	}
	resume_thread(reaper);
}

void MiArch::WaitForRetired()
{
	for (;;) {
		// Swapped out so that the lock is free during the waits; the next round picks up reapers
		// added meanwhile.
		std::vector<thread_id> reapers;
		{
			std::lock_guard lock(gReapersMutex);
			reapers.swap(gReapers);
		}
		if (reapers.empty())
			return;
		for (thread_id reaper : reapers)
			wait_for_thread(reaper, nullptr);
	}
}
