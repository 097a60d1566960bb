/*
 * Holds a menu entry's state and turns a pick or shortcut into a message. Setters report through
 * Changed to the holding menu; an item in no menu just keeps its state. Invoke marks the item in
 * radio mode, then sends a copy of the message to the item's target or to the window at the root
 * of its menu chain.
 */
#include "kit/interface/MenuItem.h"

#include <atomic>

#include "kit/interface/Menu.h"
#include "kit/interface/Window.h"

namespace {

// Atomic, so that items made on different threads still get different ids. Ids start at 1, which
// leaves 0 to stand for no item in a message.
int32 next_item_id()
{
	static std::atomic<int32> next{1};
	return next++;
}

}

BMenuItem::BMenuItem(const char* label, BMessage* message, char shortcut, uint32 modifiers)
	: BInvoker(message, static_cast<BHandler*>(nullptr)),
	  fLabel(label),
	  fShortcut(shortcut),
	  fModifiers(modifiers),
	  fId(next_item_id())
{
}

BMenuItem::BMenuItem(BMenu* submenu, BMessage* message)
	: BInvoker(message, static_cast<BHandler*>(nullptr)),
	  fLabel(submenu != nullptr ? submenu->Name() : ""),
	  fSubmenu(submenu),
	  fId(next_item_id())
{
}

BMenuItem::BMenuItem(SeparatorTag)
	: BInvoker(nullptr, static_cast<BHandler*>(nullptr)),
	  fEnabled(false),
	  fSeparator(true),
	  fId(next_item_id())
{
}

BMenuItem::~BMenuItem()
{
	delete fSubmenu;
}

void BMenuItem::SetLabel(const char* label)
{
	fLabel.SetTo(label);
	Changed();
}

void BMenuItem::SetEnabled(bool enabled)
{
	if (fEnabled == enabled)
		return;
	fEnabled = enabled;
	Changed();
}

bool BMenuItem::IsEnabled() const
{
	if (!fEnabled)
		return false;
	if (fSubmenu != nullptr && !fSubmenu->IsEnabled())
		return false;
	return fMenu == nullptr || fMenu->IsEnabled();
}

void BMenuItem::SetMarked(bool marked)
{
	if (fMarked == marked)
		return;
	fMarked = marked;
	// Only marking clears the others, so SetMarked(false) can leave a radio menu with nothing
	// marked.
	if (marked && fMenu != nullptr && fMenu->IsRadioMode()) {
		for (int32 i = 0; i < fMenu->CountItems(); i++) {
			BMenuItem* other = fMenu->ItemAt(i);
			if (other != this && other->fMarked) {
				other->fMarked = false;
				other->Changed();
			}
		}
	}
	Changed();
}

void BMenuItem::SetShortcut(char shortcut, uint32 modifiers)
{
	fShortcut = shortcut;
	fModifiers = modifiers;
	Changed();
}

char BMenuItem::Shortcut(uint32* modifiers) const
{
	if (modifiers != nullptr)
		*modifiers = fModifiers;
	return fShortcut;
}

status_t BMenuItem::Invoke(BMessage* message)
{
	if (!IsEnabled() || fSeparator)
		return B_NOT_ALLOWED;
	// Marking comes before the message check, so an item without a message still gets its mark
	// though the call returns B_BAD_VALUE.
	if (fMenu != nullptr && fMenu->IsRadioMode())
		SetMarked(true);
	BMessage* model = message != nullptr ? message : Message();
	if (model == nullptr)
		return B_BAD_VALUE;
	// The additions go into a copy, so the model can be sent again without gathering fields from
	// earlier picks.
	BMessage copy(*model);
	copy.AddInt64("when", system_time());
	copy.AddPointer("source", this);
	if (fMenu != nullptr)
		copy.AddInt32("index", fMenu->IndexOf(this));
	if (HasTarget())
		return BInvoker::Invoke(&copy);
	// Without a target of its own an item speaks to the window its menu is shown in.
	BMenu* root = fMenu;
	while (root != nullptr && root->Supermenu() != nullptr)
		root = root->Supermenu();
	BWindow* window = root != nullptr ? root->Window() : nullptr;
	if (window == nullptr)
		return B_BAD_HANDLER;
	return BMessenger(window).SendMessage(&copy);
}

void BMenuItem::Changed()
{
	if (fMenu != nullptr)
		fMenu->ItemChanged();
}

BSeparatorItem::BSeparatorItem()
	: BMenuItem(SeparatorTag{})
{
}

// Does nothing, so the separator keeps the disabled state its constructor gave it.
void BSeparatorItem::SetEnabled(bool)
{
}
