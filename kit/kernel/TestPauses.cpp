/*
 * Keeps the hook for pause_point; the release store pairs with its acquire load.
 */
#include "kit/kernel/TestPauses.h"

std::atomic<kit::PauseHook> kit::gPauseHook{nullptr};

void kit::set_pause_hook(PauseHook hook)
{
	gPauseHook.store(hook, std::memory_order_release);
}
