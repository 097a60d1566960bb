#pragma once
// Points in the kit where a test can hold a thread, to open wide a moment in which other
// threads may act and so show a race that is otherwise rare. Nothing is installed outside
// tests; an unset point costs one load.

#include <atomic>

namespace kit {

enum class PausePoint {
	// In BLocker::Unlock, on the unlocking thread, once the lock can be taken by others. The
	// lock may be deleted from here on: Unlock touches nothing of it after this point.
	LockReleased,
	// In BWindow::Show, on the showing thread, once the window is shown. The window may have
	// quit and be deleted from here on: Show touches nothing of it after this point.
	WindowShown,
	// In kit::walk_tree, on the walking thread, before each entry is visited.
	TreeWalkEntry,
};

using PauseHook = void (*)(PausePoint point);

// Installs the hook called at every pause point (null: none). Only tests install one.
void set_pause_hook(PauseHook hook);

extern std::atomic<PauseHook> gPauseHook;

inline void pause_point(PausePoint point)
{
	if (PauseHook hook = gPauseHook.load(std::memory_order_acquire))
		hook(point);
}

}
