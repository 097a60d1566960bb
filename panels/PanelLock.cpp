/*
 * Asks for the looper again as the scope ends, and unlocks only if the lock was taken and a looper
 * comes back.
 */
#include "panels/PanelLock.h"

#include "kit/app/Looper.h"

PanelLock::~PanelLock()
{
	BLooper* looper = nullptr;
	fWindow.Target(&looper);
	if (fLocked && looper != nullptr)
		looper->Unlock();
}
