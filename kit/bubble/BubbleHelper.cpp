/*
 * Keeps tooltip texts by view token under a mutex and tells the display server of each change.
 * SetHelp and EnableHelp update the local copy first and send their command once the lock is
 * released; Help and IsHelpEnabled answer from the local copy alone.
 */
#include "kit/bubble/BubbleHelper.h"

#include "kit/interface/ServerExtensions.h"
#include "kit/interface/View.h"
#include "kit/interface/Window.h"

namespace {

void send(uint32 what, const BView* view, BMessage message)
{
	// -1 fills in for a missing window or view, as when EnableHelp sends with a null view.
	int32 window = view != nullptr && view->Window() != nullptr ? view->Window()->Token() : -1;
	kit::ExtensionCommand command{what, window, view != nullptr ? view->Token() : -1,
		std::move(message), {}};
	kit::server_link()->Send(std::move(command));
}

}

BubbleHelper::BubbleHelper() = default;

BubbleHelper::~BubbleHelper() = default;

void BubbleHelper::SetHelp(BView* view, const char* text)
{
	if (view == nullptr)
		return;
	std::string value = text != nullptr ? text : "";
	{
		std::lock_guard lock(fMutex);
		if (value.empty())
			fTexts.erase(view->Token());
		else
			fTexts[view->Token()] = value;
	}
	// The server keeps texts by view token, so a view not yet in a window gets its tooltip
	// as soon as the server learns of the view.
	BMessage message;
	// A removal is sent too, as an empty text.
	message.AddString("text", value.c_str());
	send(kit::kSetToolTip, view, std::move(message));
}

std::string BubbleHelper::Help(const BView* view) const
{
	if (view == nullptr)
		return "";
	std::lock_guard lock(fMutex);
	auto it = fTexts.find(view->Token());
	return it == fTexts.end() ? "" : it->second;
}

void BubbleHelper::EnableHelp(bool enable)
{
	{
		std::lock_guard lock(fMutex);
		fEnabled = enable;
	}
	BMessage message;
	message.AddBool("enabled", enable);
	send(kit::kEnableToolTips, nullptr, std::move(message));
}

bool BubbleHelper::IsHelpEnabled() const
{
	std::lock_guard lock(fMutex);
	return fEnabled;
}
