/*
 * Plays the part of a desktop's menus, tooltips and drags by recording extension commands and
 * answering them on request. Install routes the commands to Handle, which stores them under fMutex
 * and notifies fChanged; the wait, pick and drop methods work on that state later, from whichever
 * thread calls them. Answers go out through the stored reply (pop-up menus) or as input posted to
 * the window's port (menu bar, drops, drags). Methods copy what they need, release fMutex, and
 * only then call the server or post.
 */
#include "kit/server/HeadlessExtensions.h"

#include <cstring>

#include "kit/app/AppDefs.h"
#include "kit/interface/ServerExtensions.h"
#include "kit/kernel/KillableWait.h"
#include "kit/server/FileDrop.h"

namespace kit {

namespace {

// depth is the index of the label matched at this level, and labels must not be empty. With
// {"File", "Recent", "a.txt"}, depth 0 finds File in the bar, depth 1 Recent in its submenu, and
// depth 2 returns the id of a.txt. The first item with the right label and a submenu decides; a
// later one of the same label is not tried.
int32 find_in(const BMessage& model, const std::vector<std::string>& labels, size_t depth)
{
	BMessage item;
	for (int32 i = 0; model.FindMessage("item", i, &item) == B_OK; i++) {
		const char* label = item.GetString("label", "");
		if (labels[depth] != label)
			continue;
		if (depth + 1 == labels.size())
			return item.GetInt32("id", 0);
		BMessage sub;
		if (item.FindMessage("submenu", &sub) == B_OK)
			return find_in(sub, labels, depth + 1);
	}
	return 0;
}

// Checks an item before its submenu, and a submenu before the next sibling. Separators never
// match, even for an empty label. A match without an id returns 0 and so looks like no match.
int32 find_anywhere(const BMessage& model, const char* label)
{
	BMessage item;
	for (int32 i = 0; model.FindMessage("item", i, &item) == B_OK; i++) {
		if (!item.GetBool("separator") && strcmp(item.GetString("label", ""), label) == 0)
			return item.GetInt32("id", 0);
		BMessage sub;
		if (item.FindMessage("submenu", &sub) == B_OK) {
			if (int32 id = find_anywhere(sub, label))
				return id;
		}
	}
	return 0;
}

}

int32 find_menu_item_id(const BMessage& model, const std::vector<std::string>& labels)
{
	return labels.empty() ? 0 : find_in(model, labels, 0);
}

int32 find_menu_item_id(const BMessage& model, const char* label)
{
	return label != nullptr ? find_anywhere(model, label) : 0;
}

HeadlessExtensions& HeadlessExtensions::Get()
{
	// Allocated and never deleted, so the handlers that captured `this` stay valid while static
	// objects are destroyed at exit.
	static HeadlessExtensions* instance = new HeadlessExtensions;
	return *instance;
}

void HeadlessExtensions::Install(HeadlessServer* server)
{
	{
		std::lock_guard lock(fMutex);
		fServer = server;
	}
	for (uint32 what : {kSetMenuBar, kRemoveMenuBar, kOpenMenu, kShowPopUpMenu, kSetToolTip,
			kEnableToolTips, kSetStatusText, kStartFileDrag, kProvideFiles})
		server->SetExtensionHandler(what, [this](const ExtensionCommand& c) { Handle(c); });
}

void HeadlessExtensions::Handle(const ExtensionCommand& command)
{
	std::lock_guard lock(fMutex);
	switch (command.what) {
		case kSetMenuBar:
			fMenuBars[command.window] = command.message;
			fMenuBarViews[command.window] = command.view;
			break;
		case kRemoveMenuBar:
			// Another view's bar may have replaced this one in the window; a late removal from the
			// old view must not erase the new bar.
			if (fMenuBarViews.count(command.window) && fMenuBarViews[command.window] == command.view) {
				fMenuBars.erase(command.window);
				fMenuBarViews.erase(command.window);
				fOpenedMenus.erase(command.window);
			}
			break;
		case kOpenMenu: {
			auto it = fMenuBars.find(command.window);
			if (it == fMenuBars.end())
				break;
			BMessage model, item;
			it->second.FindMessage("model", &model);
			int32 id = command.message.GetInt32("id", 0);
			for (int32 i = 0; model.FindMessage("item", i, &item) == B_OK; i++) {
				if (item.GetInt32("id", 0) == id && item.HasData("submenu", B_MESSAGE_TYPE))
					fOpenedMenus[command.window] = item.GetString("label", "");
			}
			break;
		}
		case kStartFileDrag: {
			Drag drag;
			drag.drag = command.message.GetInt32("drag", 0);
			drag.window = command.window;
			drag.view = command.view;
			drag.count = command.message.GetInt32("count", 0);
			drag.label = command.message.GetString("label", "");
			fDrag = drag;
			fChanged.notify_all();
			break;
		}
		case kProvideFiles: {
			// The entry is created even when the command carries no path, so an empty answer still
			// ends the wait in AcceptDrag. Several answers for one drag add up.
			std::vector<std::string>& paths = fProvided[command.message.GetInt32("drag", 0)];
			const char* path = nullptr;
			for (int32 i = 0; command.message.FindString("path", i, &path) == B_OK; i++)
				paths.push_back(path);
			fChanged.notify_all();
			break;
		}
		case kShowPopUpMenu: {
			// Picking and dismissing post to the reply unchecked, so a pop-up without one is never
			// stored.
			if (!command.reply)
				break;
			PopUp popUp;
			command.message.FindMessage("model", &popUp.model);
			command.message.FindPoint("where", &popUp.where);
			popUp.reply = command.reply;
			fPopUps.push_back(std::move(popUp));
			break;
		}
		case kSetToolTip: {
			const char* text = command.message.GetString("text", "");
			if (text[0] == '\0')
				fToolTips.erase(command.view);
			else
				fToolTips[command.view] = text;
			break;
		}
		case kEnableToolTips:
			fToolTipsEnabled = command.message.GetBool("enabled", true);
			break;
		case kSetStatusText:
			fStatusTexts[command.window] = command.message.GetString("text", "");
			break;
	}
	// Waiters for pop-ups, drags and answers share this one condition, so all are woken and each
	// tests its own predicate.
	fChanged.notify_all();
}

std::optional<BMessage> HeadlessExtensions::MenuBar(int32 window) const
{
	std::lock_guard lock(fMutex);
	auto it = fMenuBars.find(window);
	if (it == fMenuBars.end())
		return std::nullopt;
	return it->second;
}

bool HeadlessExtensions::PickMenuItem(int32 window, const std::vector<std::string>& labels)
{
	int32 view = -1;
	int32 id = 0;
	HeadlessServer* server;
	{
		std::lock_guard lock(fMutex);
		auto it = fMenuBars.find(window);
		if (it == fMenuBars.end())
			return false;
		BMessage model;
		it->second.FindMessage("model", &model);
		id = find_menu_item_id(model, labels);
		view = fMenuBarViews[window];
		server = fServer;
	}
	if (id == 0 || server == nullptr)
		return false;
	// CloseMenu locks fMutex itself, so it must be called after the block above has released it.
	CloseMenu(window);
	std::optional<HeadlessWindow> info = server->Window(window);
	if (!info)
		return false;
	BMessage pick(kMenuItemPicked);
	pick.AddInt32("id", id);
	post_input(info->port, std::move(pick), view);
	return true;
}

std::string HeadlessExtensions::OpenedMenu(int32 window) const
{
	std::lock_guard lock(fMutex);
	auto it = fOpenedMenus.find(window);
	return it == fOpenedMenus.end() ? "" : it->second;
}

void HeadlessExtensions::CloseMenu(int32 window)
{
	std::lock_guard lock(fMutex);
	fOpenedMenus.erase(window);
}

bool HeadlessExtensions::WaitForPopUp(bigtime_t timeout, BMessage* model, BPoint* where)
{
	std::unique_lock lock(fMutex);
	// The deadline is fixed once, so wake-ups for other commands do not lengthen the wait. The
	// pop-up stays open until it is picked or dismissed.
	if (!killable_wait(lock, fChanged, system_time() + timeout, [&] { return !fPopUps.empty(); }))
		return false;
	if (model != nullptr)
		*model = fPopUps.back().model;
	if (where != nullptr)
		*where = fPopUps.back().where;
	return true;
}

bool HeadlessExtensions::IsPopUpOpen() const
{
	std::lock_guard lock(fMutex);
	return !fPopUps.empty();
}

bool HeadlessExtensions::PickPopUpItem(const char* label)
{
	PopUp popUp;
	int32 id = 0;
	{
		std::lock_guard lock(fMutex);
		if (fPopUps.empty())
			return false;
		// The search comes before the pop-up is taken: an unknown label leaves it open, to be
		// picked again or dismissed.
		id = find_menu_item_id(fPopUps.back().model, label);
		if (id == 0)
			return false;
		popUp = std::move(fPopUps.back());
		fPopUps.pop_back();
	}
	BMessage reply;
	reply.AddInt32("id", id);
	popUp.reply->Post(std::move(reply));
	return true;
}

bool HeadlessExtensions::DismissPopUp()
{
	PopUp popUp;
	{
		std::lock_guard lock(fMutex);
		if (fPopUps.empty())
			return false;
		popUp = std::move(fPopUps.back());
		fPopUps.pop_back();
	}
	BMessage reply;
	// Id 0 says that nothing was picked; PickPopUpItem never sends it.
	reply.AddInt32("id", 0);
	popUp.reply->Post(std::move(reply));
	return true;
}

std::string HeadlessExtensions::ToolTip(int32 view) const
{
	std::lock_guard lock(fMutex);
	// Texts are kept while tooltips are off and show again once they are enabled.
	if (!fToolTipsEnabled)
		return "";
	auto it = fToolTips.find(view);
	return it == fToolTips.end() ? "" : it->second;
}

std::string HeadlessExtensions::StatusText(int32 window) const
{
	std::lock_guard lock(fMutex);
	auto it = fStatusTexts.find(window);
	return it == fStatusTexts.end() ? "" : it->second;
}

bool HeadlessExtensions::DropFiles(int32 window, const std::vector<std::string>& paths,
	BPoint where)
{
	HeadlessServer* server;
	{
		std::lock_guard lock(fMutex);
		server = fServer;
	}
	if (server == nullptr)
		return false;
	std::optional<HeadlessWindow> info = server->Window(window);
	if (!info)
		return false;
	// The window's frame is in screen coordinates: with its left at 100 and where.x at 5, the drop
	// is at 105.
	BPoint screen(info->description.frame.left + where.x, info->description.frame.top + where.y);
	BMessage drop;
	if (!make_file_drop(paths, screen, where, &drop))
		return false;
	post_input(info->port, std::move(drop), window);
	return true;
}

namespace {

// Posts a message of the drag to the view that began it.
void post_to_drag(HeadlessServer* server, const HeadlessExtensions::Drag& drag, BMessage message)
{
	std::optional<HeadlessWindow> info = server->Window(drag.window);
	if (info)
		post_input(info->port, std::move(message), drag.view);
}

}

bool HeadlessExtensions::WaitForDrag(bigtime_t timeout, Drag* drag)
{
	std::unique_lock lock(fMutex);
	if (!killable_wait(lock, fChanged, system_time() + timeout, [&] { return fDrag.has_value(); }))
		return false;
	if (drag != nullptr)
		*drag = *fDrag;
	return true;
}

bool HeadlessExtensions::TakeDrag(Drag* drag, HeadlessServer** server)
{
	std::lock_guard lock(fMutex);
	if (!fDrag)
		return false;
	*drag = *fDrag;
	*server = fServer;
	// An answer left from an earlier request under this id would otherwise satisfy AcceptDrag's
	// wait at once.
	fProvided.erase(drag->drag);
	return true;
}

void HeadlessExtensions::EndDrag(HeadlessServer* server, const Drag& drag, bool accepted)
{
	{
		std::lock_guard lock(fMutex);
		// Cleared before the view is told, so that a new drag it starts in response is not wiped
		// out.
		fDrag.reset();
	}
	BMessage ended(B_DRAG_ENDED);
	ended.AddInt32("drag", drag.drag);
	ended.AddBool("accepted", accepted);
	post_to_drag(server, drag, std::move(ended));
}

// Asks, waits, then ends the drag, in that order. It does not wait for a drag to begin
// (WaitForDrag does); the timeout covers only the answer. The view is told the drop was accepted
// even when no answer came.
bool HeadlessExtensions::AcceptDrag(bigtime_t timeout, std::vector<std::string>* paths)
{
	Drag drag;
	HeadlessServer* server;
	if (!TakeDrag(&drag, &server))
		return false;
	BMessage wanted(B_COPY_TARGET);
	wanted.AddInt32("drag", drag.drag);
	post_to_drag(server, drag, std::move(wanted));
	bool answered;
	{
		std::unique_lock lock(fMutex);
		answered = killable_wait(lock, fChanged, system_time() + timeout,
			[&] { return fProvided.count(drag.drag) > 0; });
		if (answered && paths != nullptr)
			*paths = fProvided[drag.drag];
		fProvided.erase(drag.drag);
	}
	EndDrag(server, drag, true);
	return answered;
}

bool HeadlessExtensions::RefuseDrag()
{
	Drag drag;
	HeadlessServer* server;
	if (!TakeDrag(&drag, &server))
		return false;
	EndDrag(server, drag, false);
	return true;
}

}
