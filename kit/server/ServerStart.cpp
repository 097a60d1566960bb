/*
 * Creates the process's display server on the first successful call, choosing the backend from
 * KIT_BACKEND, and returns that same server afterwards. A failed start prints the reason, returns
 * null and leaves gServer unset, so a later call tries again.
 */
#include "kit/server/DisplayServer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kit/server/Extensions.h"
#include "kit/server/HeadlessServer.h"
#include "kit/server/QtServer.h"

namespace kit {

namespace {

DisplayServer* gServer = nullptr;

// Qt ends the process when it cannot reach a display; say so plainly instead.
bool display_reachable()
{
	const char* platform = getenv("QT_QPA_PLATFORM");
	// A platform such as offscreen needs no display. Comparing prefixes lets names like
	// wayland-egl count as wayland; an unset or empty value goes on to the display check.
	if (platform != nullptr && *platform != '\0' && strncmp(platform, "xcb", 3) != 0
		&& strncmp(platform, "wayland", 7) != 0)
		return true;
	const char* display = getenv("DISPLAY");
	const char* wayland = getenv("WAYLAND_DISPLAY");
	return (display != nullptr && *display != '\0') || (wayland != nullptr && *wayland != '\0');
}

}

DisplayServer* start_display_server(int* argc, char** argv)
{
	if (gServer != nullptr)
		return gServer;
	// An empty variable counts as unset and selects qt.
	const char* backend = getenv("KIT_BACKEND");
	if (backend == nullptr || *backend == '\0')
		backend = "qt";
	if (strcmp(backend, "headless") == 0) {
		gServer = new HeadlessServer;
	} else if (strcmp(backend, "qt") == 0) {
		if (!display_reachable()) {
			fprintf(stderr, "display server: no display (set DISPLAY, or QT_QPA_PLATFORM=offscreen, "
				"or KIT_BACKEND=headless)\n");
			return nullptr;
		}
		gServer = new qt::QtServer(argc, argv);
	} else {
		fprintf(stderr, "display server: unknown KIT_BACKEND \"%s\" (qt or headless)\n", backend);
		return nullptr;
	}
	install_server_extensions(gServer);
	set_server_link(gServer);
	set_display_server(gServer);
	return gServer;
}

DisplayServer* installed_display_server()
{
	return gServer;
}

}
