/*
 * Keeps an ordered list of owned items and links each submenu back to its superitem and supermenu.
 * Adding, removing or enabling calls ItemChanged, which climbs those links to the root. Lookups by
 * label, command or id share one depth-first search, while marks and targets concern this menu's
 * own items only.
 */
#include "kit/interface/Menu.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "kit/interface/MenuItem.h"

BMenu::BMenu(const char* title, menu_layout layout)
	: BView(BRect(0, 0, -1, -1), title, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW),
	  fLayout(layout)
{
}

BMenu::~BMenu()
{
	for (BMenuItem* item : fItems) {
		// Unlinks the item first, so it no longer points at a menu that is being destroyed.
		item->SetMenu(nullptr);
		delete item;
	}
}

bool BMenu::AddItem(BMenuItem* item)
{
	return AddItem(item, CountItems());
}

bool BMenu::AddItem(BMenuItem* item, int32 index)
{
	// An item that already belongs to a menu is refused, as two menus would both delete it. An
	// index equal to the count appends. On false the item is still the caller's.
	if (item == nullptr || item->Menu() != nullptr || index < 0 || index > CountItems())
		return false;
	fItems.insert(fItems.begin() + index, item);
	item->SetMenu(this);
	// Without this link, changes in the submenu would not reach the root and it would ignore this
	// menu's enabled state.
	if (item->Submenu() != nullptr)
		item->Submenu()->SetSuperitem(item, this);
	ItemChanged();
	return true;
}

bool BMenu::AddItem(BMenu* submenu)
{
	if (submenu == nullptr || submenu->Superitem() != nullptr)
		return false;
	BMenuItem* item = new BMenuItem(submenu);
	if (!AddItem(item)) {
		delete item;
		return false;
	}
	return true;
}

bool BMenu::AddSeparatorItem()
{
	return AddItem(new BSeparatorItem);
}

BMenuItem* BMenu::RemoveItem(int32 index)
{
	if (index < 0 || index >= CountItems())
		return nullptr;
	BMenuItem* item = fItems[size_t(index)];
	fItems.erase(fItems.begin() + index);
	// Clearing the menu lets the caller add the item again, since AddItem refuses one that still
	// has a menu.
	item->SetMenu(nullptr);
	// The submenu keeps its superitem but loses its supermenu: its changes stop climbing here, and
	// AddItem(BMenu*) still refuses it because the item holds it.
	if (item->Submenu() != nullptr)
		item->Submenu()->SetSuperitem(item, nullptr);
	ItemChanged();
	return item;
}

bool BMenu::RemoveItem(BMenuItem* item)
{
	int32 index = IndexOf(item);
	if (index < 0)
		return false;
	RemoveItem(index);
	return true;
}

namespace {

// Only ASCII letters and digits qualify, so the offset never lands inside a multi-byte character.
bool is_mnemonic_character(char c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Lowercases ASCII so that "S" and "s" count as the same key.
char folded(char c)
{
	return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

}

// Replays the choice for every item from the first up to index, because each pick depends on the
// earlier ones. "Save", "Save As", "Send" give 0, 5 and 1: S is taken after the first, A starts a
// word, and Send has no other word start, so its e is used.
int32 BMenu::MnemonicOffset(int32 index) const
{
	std::string taken;
	int32 found = -1;
	for (int32 i = 0; i <= index && i < CountItems(); i++) {
		// Reset for each item, so a separator or a label with no free character yields -1 and not
		// the previous item's offset.
		found = -1;
		const BMenuItem* item = fItems[size_t(i)];
		if (item->IsSeparator())
			continue;
		const char* label = item->Label();
		auto free = [&](size_t at) {
			return is_mnemonic_character(label[at])
				&& taken.find(folded(label[at])) == std::string::npos;
		};
		size_t length = strlen(label);
		// The label's start, then the start of each word, then anything.
		for (size_t at = 0; at < length && found < 0; at++) {
			bool wordStart = at == 0 || label[at - 1] == ' ';
			if (wordStart && free(at))
				found = int32(at);
		}
		for (size_t at = 0; at < length && found < 0; at++) {
			if (free(at))
				found = int32(at);
		}
		if (found >= 0)
			taken += folded(label[found]);
	}
	// A negative index skips the loop and one past the end runs through all items, so both are
	// turned into -1 here.
	return index >= 0 && index < CountItems() ? found : -1;
}

BMenuItem* BMenu::ItemAt(int32 index) const
{
	if (index < 0 || index >= CountItems())
		return nullptr;
	return fItems[size_t(index)];
}

BMenu* BMenu::SubmenuAt(int32 index) const
{
	BMenuItem* item = ItemAt(index);
	return item != nullptr ? item->Submenu() : nullptr;
}

int32 BMenu::IndexOf(const BMenuItem* item) const
{
	auto it = std::find(fItems.begin(), fItems.end(), item);
	return it == fItems.end() ? -1 : int32(it - fItems.begin());
}

// An item is tested before its submenu, and that submenu before the next item, so with duplicates
// the one reached first in this order wins.
BMenuItem* BMenu::FindFirst(const std::function<bool(const BMenuItem*)>& match) const
{
	for (BMenuItem* item : fItems) {
		if (match(item))
			return item;
		if (item->Submenu() != nullptr) {
			if (BMenuItem* found = item->Submenu()->FindFirst(match))
				return found;
		}
	}
	return nullptr;
}

BMenuItem* BMenu::FindItem(const char* label) const
{
	if (label == nullptr)
		return nullptr;
	return FindFirst([label](const BMenuItem* item) {
		// Separators are ruled out before their label is compared.
		return !item->IsSeparator() && strcmp(item->Label(), label) == 0;
	});
}

BMenuItem* BMenu::FindItem(uint32 command) const
{
	return FindFirst([command](const BMenuItem* item) {
		return item->Message() != nullptr && item->Message()->what == command;
	});
}

BMenuItem* BMenu::FindItemById(int32 id) const
{
	return FindFirst([id](const BMenuItem* item) { return item->Id() == id; });
}

BMenuItem* BMenu::FindMarked() const
{
	for (BMenuItem* item : fItems) {
		if (item->IsMarked())
			return item;
	}
	return nullptr;
}

status_t BMenu::SetTargetForItems(BHandler* target)
{
	status_t result = B_OK;
	for (BMenuItem* item : fItems) {
		status_t status = item->SetTarget(target);
		// A failure does not stop the loop; the remaining items still get the target, and the last
		// error is returned.
		if (status != B_OK)
			result = status;
	}
	return result;
}

status_t BMenu::SetTargetForItems(BMessenger messenger)
{
	status_t result = B_OK;
	for (BMenuItem* item : fItems) {
		status_t status = item->SetTarget(messenger);
		if (status != B_OK)
			result = status;
	}
	return result;
}

void BMenu::SetEnabled(bool enabled)
{
	if (fEnabled == enabled)
		return;
	fEnabled = enabled;
	ItemChanged();
}

// A menu counts as enabled only if all its supermenus are too, so disabling a parent covers its
// submenus without changing their own flags.
bool BMenu::IsEnabled() const
{
	if (!fEnabled)
		return false;
	return fSuper == nullptr || fSuper->IsEnabled();
}

void BMenu::ItemChanged()
{
	// Stops silently at a menu without a supermenu, so a root must override this to act on the
	// change.
	if (fSuper != nullptr)
		fSuper->ItemChanged();
}
