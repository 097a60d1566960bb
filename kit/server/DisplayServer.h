#pragma once
// The display server: renders the kit's windows and forwards input to them as messages. It
// decides nothing; every state lives in the kit. Backends: "qt" (a Qt Widgets event loop on
// the main thread) and "headless" (keeps what it is sent; input comes from kit/testing).

#include <functional>

#include "kit/app/Application.h"
#include "kit/interface/ServerProtocol.h"

namespace kit {

class DisplayServer : public ServerLink, public DisplayServerHooks {
public:
	virtual const char* BackendName() const = 0;
	// Handles queued commands and pending events on the calling thread, which must be the
	// main thread, until no more are waiting or the time-out passes. For code that drives
	// the server without BApplication::Run (tests).
	virtual void ProcessEvents(bigtime_t timeout) = 0;

	// Extensions of the protocol (menus, tooltips, drop targets, text fields) register a
	// handler for their command code. Handlers run on the server's thread and must not block.
	using ExtensionHandler = std::function<void(const ExtensionCommand& command)>;
	void SetExtensionHandler(uint32 what, ExtensionHandler handler);

protected:
	// Runs the handler for the command, if any; a command without one is dropped.
	void RunExtension(const ExtensionCommand& command);

private:
	std::mutex fExtensionsMutex;
	std::vector<std::pair<uint32, ExtensionHandler>> fExtensions;
};

// Installs the server that KIT_BACKEND names ("qt", the default, or "headless") as the kit's
// link and the application's display server, and returns it. Call it on the main thread
// before windows exist; later calls return the server already installed. A Qt backend that
// cannot open a display falls back to nothing: the result is null and an error is printed.
DisplayServer* start_display_server(int* argc = nullptr, char** argv = nullptr);
// The installed server, or null.
DisplayServer* installed_display_server();

}
