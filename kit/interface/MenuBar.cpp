/*
 * Keeps the display server's native menu bar in step with a BMenu tree and turns its picks and the
 * window's key presses into item calls. Attaching, moving, resizing or changing an item ends in
 * SendModel, which sends the whole tree again. Picks come back as messages holding an item id,
 * while keys arrive through dispatch_menu_shortcut, which looks for the bar in the window's view
 * tree anew rather than remembering one.
 */
#include "kit/interface/MenuBar.h"

#include <cctype>
#include <cmath>

#include "kit/interface/MenuItem.h"
#include "kit/interface/MenuModel.h"
#include "kit/interface/ServerExtensions.h"
#include "kit/interface/Window.h"

namespace {

// The modifiers a shortcut is told apart by. Ctrl is the command key here, so the control
// bit that may come with it is not a modifier of its own.
const uint32 kShortcutModifiers = B_SHIFT_KEY | B_COMMAND_KEY | B_OPTION_KEY;

// Searches depth first, so of two items with the same shortcut the earlier one wins. An item with
// a submenu is not matched itself. Disabled items are returned too; the caller decides what to do
// with them.
BMenuItem* find_shortcut(const BMenu* menu, uint32 key, uint32 modifiers)
{
	for (int32 i = 0; i < menu->CountItems(); i++) {
		BMenuItem* item = menu->ItemAt(i);
		if (item->Submenu() != nullptr) {
			if (BMenuItem* found = find_shortcut(item->Submenu(), key, modifiers))
				return found;
			continue;
		}
		uint32 itemModifiers = 0;
		char shortcut = item->Shortcut(&itemModifiers);
		if (shortcut == 0 || std::tolower(uint8(shortcut)) != std::tolower(int(key)))
			continue;
		// The command bit is added because items may store only the extra modifiers: one stored
		// with B_SHIFT_KEY matches Command+Shift but not Command alone.
		if (((itemModifiers | B_COMMAND_KEY) & kShortcutModifiers) == (modifiers & kShortcutModifiers))
			return item;
	}
	return nullptr;
}

// A hidden view ends the search of its whole branch, so a bar inside a hidden parent gets no keys.
BMenuBar* find_menu_bar(BView* view)
{
	if (view == nullptr || view->IsHidden())
		return nullptr;
	if (BMenuBar* bar = dynamic_cast<BMenuBar*>(view))
		return bar;
	for (int32 i = 0; i < view->CountChildren(); i++) {
		if (BMenuBar* bar = find_menu_bar(view->ChildAt(i)))
			return bar;
	}
	return nullptr;
}

}

BMenuBar::BMenuBar(BRect frame, const char* name, uint32 resizingMode, menu_layout layout,
	bool resizeToFit)
	: BMenu(name, layout),
	  fResizeToFit(resizeToFit)
{
	SetResizingMode(resizingMode);
	SetFlags(B_WILL_DRAW | B_FRAME_EVENTS);
	MoveTo(frame.LeftTop());
	ResizeTo(frame.Width(), frame.Height());
	SetViewColor(ui_color(B_MENU_BACKGROUND_COLOR));
}

BMenuBar::~BMenuBar() = default;

float BMenuBar::PreferredHeight() const
{
	return LineHeight() + 6;
}

void BMenuBar::AttachedToWindow()
{
	BMenu::AttachedToWindow();
	if (fResizeToFit) {
		float width = Frame().Width();
		// Both edge bits must be set, hence the comparison with the full mask. In a parent of
		// width 400 a bar at left 10 gets width 390 and so ends at the parent's right edge.
		if ((ResizingMode() & B_FOLLOW_LEFT_RIGHT) == B_FOLLOW_LEFT_RIGHT) {
			BRect parent = Parent() != nullptr ? Parent()->Bounds() : Window()->Bounds();
			width = parent.Width() - Frame().left;
		}
		// A rectangle's height is one less than the rows it covers: a preferred 20 becomes 19.
		ResizeTo(width, PreferredHeight() - 1);
	}
	Window()->SetKeyFilter(kit::dispatch_menu_shortcut);
	SendModel();
}

void BMenuBar::DetachedFromWindow()
{
	// Sent ahead of the base call, while the window's token can still be read.
	if (Window() != nullptr) {
		kit::ExtensionCommand command{kit::kRemoveMenuBar, Window()->Token(), Token(), {}, {}};
		kit::server_link()->Send(std::move(command));
	}
	BMenu::DetachedFromWindow();
}

void BMenuBar::FrameMoved(BPoint where)
{
	BMenu::FrameMoved(where);
	SendModel();
}

void BMenuBar::FrameResized(float width, float height)
{
	BMenu::FrameResized(width, height);
	SendModel();
}

void BMenuBar::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kit::kMenuItemPicked: {
			// The item may have gone or been disabled since the server was given the tree, so the
			// id is looked up and the item checked again.
			BMenuItem* item = FindItemById(message->GetInt32("id", 0));
			if (item != nullptr && item->IsEnabled())
				item->Invoke();
			break;
		}
		case kit::kMenusBeginning:
			if (Window() != nullptr)
				Window()->MenusBeginning();
			break;
		default:
			BMenu::MessageReceived(message);
	}
}

BMenuItem* BMenuBar::ItemForShortcut(uint32 key, uint32 modifiers) const
{
	if ((modifiers & B_COMMAND_KEY) == 0 || key == 0)
		return nullptr;
	return find_shortcut(this, key, modifiers);
}

BMenuItem* BMenuBar::ItemForMnemonic(uint32 key) const
{
	if (key >= 'A' && key <= 'Z')
		key += 'a' - 'A';
	for (int32 i = 0; i < CountItems(); i++) {
		BMenuItem* item = ItemAt(i);
		int32 offset = MnemonicOffset(i);
		if (offset < 0 || item->Submenu() == nullptr || !item->IsEnabled())
			continue;
		char letter = item->Label()[offset];
		if (letter >= 'A' && letter <= 'Z')
			letter = char(letter + 'a' - 'A');
		if (uint32(uint8(letter)) == key)
			return item;
	}
	return nullptr;
}

BMenuItem* BMenuBar::FirstMenu() const
{
	for (int32 i = 0; i < CountItems(); i++) {
		BMenuItem* item = ItemAt(i);
		if (item->Submenu() != nullptr && item->IsEnabled())
			return item;
	}
	return nullptr;
}

// True means the request was sent, not that the menu is open yet. Null is accepted, so the results
// of FirstMenu and ItemForMnemonic can be passed on unchecked.
bool BMenuBar::OpenMenu(BMenuItem* item)
{
	if (item == nullptr || item->Menu() != this || item->Submenu() == nullptr
		|| !item->IsEnabled() || Window() == nullptr)
		return false;
	BMessage message;
	message.AddInt32("id", item->Id());
	kit::ExtensionCommand command{kit::kOpenMenu, Window()->Token(), Token(), std::move(message),
		{}};
	kit::server_link()->Send(std::move(command));
	return true;
}

void BMenuBar::ItemChanged()
{
	SendModel();
}

// Does nothing while the bar has no window; AttachedToWindow later sends whatever was built up
// until then.
void BMenuBar::SendModel()
{
	if (Window() == nullptr)
		return;
	BMessage message;
	BMessage model = kit::menu_model(this);
	message.AddMessage("model", &model);
	message.AddRect("frame", ConvertToWindow(Bounds()));
	kit::ExtensionCommand command{kit::kSetMenuBar, Window()->Token(), Token(),
		std::move(message), {}};
	kit::server_link()->Send(std::move(command));
}


namespace kit {

bool dispatch_menu_shortcut(BWindow* window, BMessage* keyDown)
{
	int32 modifiers = keyDown->GetInt32("modifiers", 0);
	const char* typed = keyDown->GetString("bytes", "");
	uint32 held = uint32(modifiers) & kShortcutModifiers;
	if (held == 0 && uint8(typed[0]) == B_FUNCTION_KEY
		&& keyDown->GetInt32("key", 0) == B_F10_KEY) {
		BMenuBar* bar = find_menu_bar(window->TopView());
		return bar != nullptr && bar->OpenMenu(bar->FirstMenu());
	}
	if (held == B_OPTION_KEY && typed[0] != '\0' && typed[1] == '\0') {
		BMenuBar* bar = find_menu_bar(window->TopView());
		return bar != nullptr && bar->OpenMenu(bar->ItemForMnemonic(uint8(typed[0])));
	}
	if ((uint32(modifiers) & B_COMMAND_KEY) == 0)
		return false;
	// Falls back to the first typed byte when no raw character came; if that is 0 too,
	// ItemForShortcut finds nothing.
	int32 key = keyDown->GetInt32("raw_char", 0);
	if (key == 0) {
		const char* bytes = keyDown->GetString("bytes", "");
		key = uint8(bytes[0]);
	}
	BMenuBar* bar = find_menu_bar(window->TopView());
	if (bar == nullptr)
		return false;
	BMenuItem* item = bar->ItemForShortcut(uint32(key), uint32(modifiers));
	if (item == nullptr)
		return false;
	// A disabled item keeps its key: the key does nothing rather than reach the focus view.
	if (item->IsEnabled())
		item->Invoke();
	return true;
}

}
