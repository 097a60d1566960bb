#pragma once
// What the Qt backend paints of a window, read back as plain pixels: for tests and tools
// that check the real picture without including Qt themselves.

#include <string>
#include <vector>

#include "kit/interface/InterfaceDefs.h"
#include "kit/kernel/OS.h"

namespace kit {

struct WindowPicture {
	int32 width = 0;
	int32 height = 0;
	std::vector<rgb_color> pixels;  // rows top to bottom, alpha 255
	std::string title;
	// The window's status text as the server has published it (after a paint).
	std::string status;

	// Black outside the picture.
	rgb_color At(int32 x, int32 y) const;
};

// Paints the window as the Qt backend shows it, on the server's thread, and hands the picture
// to the calling thread, which must not be that thread (it waits for it). False when no Qt
// server runs, the window is not on show there, or no answer came within the time-out.
bool grab_window_picture(int32 windowToken, WindowPicture* picture, bigtime_t timeout);

}
