#pragma once
// What the Qt backend tells the desktop of a window, read back: for tests and tools that
// check it without including Qt themselves.

#include <string>
#include <vector>

#include "kit/kernel/OS.h"

namespace kit {

struct DesktopWindow {
	std::string title;          // what the frame and the window lists show
	// The class hint the X desktop reads (WM_CLASS): the instance and the class.
	std::string instanceName;
	std::string className;
	std::string desktopEntry;   // the desktop entry the window belongs to (Wayland's app id)
	std::vector<int32> iconSizes;  // the widths the icon is drawn at, smallest first
	int32 transientFor = -1;    // the kit token of the window it stands above, -1 for none
	bool modal = false;
};

// On the server's thread; the calling thread, which must not be that one, waits for it.
// False when no Qt server runs, it has no such window, or no answer came within the time-out.
bool inspect_desktop_window(int32 windowToken, DesktopWindow* window, bigtime_t timeout);

}
