#include "kit/interface/ServerProtocol.h"

#include <atomic>
#include <cmath>

#include "kit/kernel/KillableWait.h"

namespace kit {

void refresh_system_fonts(ServerLink* link);

namespace {

// The link of a process without a display server: commands are dropped, text is measured
// as the headless server measures it.
class DetachedLink final : public ServerLink {
public:
	void Send(ServerCommand command) override
	{
		// Nothing here will ever answer a synchronous command (a pop-up menu's Go, say), so
		// it is answered at once instead of leaving its caller waiting for good.
		if (auto* extension = std::get_if<ExtensionCommand>(&command); extension && extension->reply)
			extension->reply->Post(BMessage(B_NO_REPLY_WHAT));
	}
	float StringWidth(const FontDescription& font, std::string_view text) override
	{
		return headless_string_width(font, text);
	}
	font_height FontHeight(const FontDescription& font) override { return headless_font_height(font); }
	FontDescription DefaultFont(FontRole role) override
	{
		FontDescription described;
		described.face = role == FontRole::Bold ? B_BOLD_FACE : B_REGULAR_FACE;
		described.fixed = role == FontRole::Fixed;
		return described;
	}
	BRect ScreenFrame() override { return BRect(0, 0, 1279, 1023); }
};

std::atomic<ServerLink*> gLink{nullptr};

}

// The link is stored before the fonts are refreshed. The refresh gets server_link() and not the
// argument, so passing null refreshes from the detached link.
void set_server_link(ServerLink* link)
{
	gLink.store(link);
	refresh_system_fonts(server_link());
}

ServerLink* server_link()
{
	ServerLink* link = gLink.load();
	if (link != nullptr)
		return link;
	// Built on first use and kept for the rest of the process.
	static DetachedLink detached;
	return &detached;
}

float headless_string_width(const FontDescription& font, std::string_view text)
{
	int32 characters = 0;
	for (char c : text) {
		// UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte letter
		// counts once; at size 12 it advances 6 pixels.
		if ((uint8(c) & 0xc0) != 0x80)
			characters++;
	}
	return characters * std::round(font.size / 2);
}

font_height headless_font_height(const FontDescription& font)
{
	font_height height;
	height.ascent = std::ceil(font.size * 0.75f);
	height.descent = std::ceil(font.size * 0.25f);
	height.leading = std::ceil(font.size / 6);
	return height;
}

void ServerReply::Post(BMessage reply)
{
	// The first reply wins: a later one is dropped, so a waiter never sees the reply change.
	std::lock_guard lock(fMutex);
	if (fDone)
		return;
	fReply = std::move(reply);
	fDone = true;
	fPosted.notify_all();
}

bool ServerReply::Wait(bigtime_t deadline, BMessage* reply)
{
	std::unique_lock lock(fMutex);
	// The condition is the flag and not the wake-up itself, so a reply posted before the wait
	// began is still found.
	if (!killable_wait(lock, fPosted, deadline, [this] { return fDone; }))
		return false;
	if (reply != nullptr)
		*reply = fReply;
	return true;
}

bool ServerReply::IsPosted()
{
	std::lock_guard lock(fMutex);
	return fDone;
}

namespace {
std::atomic<uint32> gModifiers{0};
}

void post_input(const std::shared_ptr<LooperPort>& port, BMessage message, int32 targetToken)
{
	// A message without the field leaves the last known modifiers in place. They are read here
	// because the message is moved from just below.
	int32 held = 0;
	if (message.FindInt32("modifiers", &held) == B_OK)
		gModifiers.store(uint32(held));
	auto* copy = new BMessage(std::move(message));
	copy->SetTargetToken(targetToken);
	deliver(port, copy, false, B_INFINITE_TIMEOUT);
}

}

uint32 modifiers()
{
	return kit::gModifiers.load();
}
