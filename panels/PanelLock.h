#pragma once
// Holds a file panel's window locked for one scope, if the window still exists; any thread
// may take it, the window's own included (the lock is recursive).

#include "kit/app/Messenger.h"

class BFilePanel;

class PanelLock {
public:
	explicit PanelLock(const BMessenger& window) : fWindow(window), fLocked(window.LockTarget()) {}
	~PanelLock();
	PanelLock(const PanelLock&) = delete;
	PanelLock& operator=(const PanelLock&) = delete;

	explicit operator bool() const { return fLocked; }

private:
	BMessenger fWindow;
	bool fLocked;
};
