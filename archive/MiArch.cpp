#include "archive/MiArch.h"

#include <cstdio>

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
	resume_thread(reaper);
}
