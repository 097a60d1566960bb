/*
 * Keeps at most one handler per command code and dispatches commands to them; registering a code
 * again replaces its handler. One mutex guards the list for both paths.
 */
#include "kit/server/DisplayServer.h"

#include <algorithm>

namespace kit {

void DisplayServer::SetExtensionHandler(uint32 what, ExtensionHandler handler)
{
	std::lock_guard lock(fExtensionsMutex);
	auto it = std::find_if(fExtensions.begin(), fExtensions.end(),
		[what](const auto& entry) { return entry.first == what; });
	if (it != fExtensions.end())
		it->second = std::move(handler);
	else
		fExtensions.emplace_back(what, std::move(handler));
}

void DisplayServer::RunExtension(const ExtensionCommand& command)
{
	// Copied so that it runs with the mutex released: a handler may then itself call
	// SetExtensionHandler without deadlock.
	ExtensionHandler handler;
	{
		std::lock_guard lock(fExtensionsMutex);
		for (const auto& entry : fExtensions) {
			if (entry.first == command.what)
				handler = entry.second;
		}
	}
	if (handler)
		handler(command);
	else if (command.reply)
		command.reply->Post(BMessage(B_NO_REPLY_WHAT));  // nobody will answer it
}

}
