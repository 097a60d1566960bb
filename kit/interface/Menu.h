#pragma once
// A list of menu items laid out in a row or a column. A menu owns its items (and through them
// its submenus) and lives on the thread of the window that shows it. The display server draws
// menus natively: every change is sent to it as a whole tree (see MenuModel.h), and picks come
// back as messages naming an item by its id.

#include <functional>
#include <vector>

#include "kit/app/Messenger.h"
#include "kit/interface/View.h"

class BMenuItem;

enum menu_layout {
	B_ITEMS_IN_ROW = 0,
	B_ITEMS_IN_COLUMN,
};

class BMenu : public BView {
public:
	explicit BMenu(const char* title, menu_layout layout = B_ITEMS_IN_COLUMN);
	~BMenu() override;

	bool AddItem(BMenuItem* item);
	bool AddItem(BMenuItem* item, int32 index);
	// Adds an item that opens the submenu.
	bool AddItem(BMenu* submenu);
	bool AddSeparatorItem();
	// The removed item is the caller's.
	BMenuItem* RemoveItem(int32 index);
	bool RemoveItem(BMenuItem* item);

	int32 CountItems() const { return int32(fItems.size()); }
	BMenuItem* ItemAt(int32 index) const;
	BMenu* SubmenuAt(int32 index) const;
	int32 IndexOf(const BMenuItem* item) const;
	// Searches this menu and, depth first, its submenus.
	BMenuItem* FindItem(const char* label) const;
	BMenuItem* FindItem(uint32 command) const;
	BMenuItem* FindItemById(int32 id) const;
	BMenuItem* FindMarked() const;

	// Sets the target of every item of this menu (not of its submenus).
	status_t SetTargetForItems(BHandler* target);
	status_t SetTargetForItems(BMessenger messenger);

	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const;
	// In radio mode exactly one item is marked: invoking an item marks it and unmarks the rest.
	void SetRadioMode(bool radio) { fRadioMode = radio; }
	bool IsRadioMode() const { return fRadioMode; }

	// The letter of the item's label that picks it with the keyboard, underlined (a byte
	// offset into the label), or -1: each item of a menu gets its own, the first letter of
	// its label where no earlier item took it, else the first free letter of a later word,
	// else any free letter or digit. Separators get none.
	int32 MnemonicOffset(int32 index) const;

	menu_layout Layout() const { return fLayout; }
	const char* Title() const { return Name(); }
	BMenu* Supermenu() const { return fSuper; }
	BMenuItem* Superitem() const { return fSuperitem; }

	// Kit internals: an item of this menu or of a submenu changed; the root sends the new tree.
	virtual void ItemChanged();
	void SetSuperitem(BMenuItem* item, BMenu* super) { fSuperitem = item; fSuper = super; }

private:
	// The first item, depth first through the submenus, that matches.
	BMenuItem* FindFirst(const std::function<bool(const BMenuItem*)>& match) const;

	std::vector<BMenuItem*> fItems;
	menu_layout fLayout;
	BMenu* fSuper = nullptr;
	BMenuItem* fSuperitem = nullptr;
	bool fEnabled = true;
	bool fRadioMode = false;
};
