/*
 * Turns a menu tree into one nested message for the display server, calling itself for each
 * submenu; the order of the "item" fields is the order of the items.
 */
#include "kit/interface/MenuModel.h"

#include "kit/interface/Menu.h"
#include "kit/interface/MenuItem.h"

namespace kit {

BMessage menu_model(const BMenu* menu)
{
	BMessage model;
	model.AddString("title", menu->Title());
	model.AddBool("enabled", menu->IsEnabled());
	for (int32 i = 0; i < menu->CountItems(); i++) {
		const BMenuItem* item = menu->ItemAt(i);
		BMessage entry;
		uint32 modifiers = 0;
		char shortcut = item->Shortcut(&modifiers);
		entry.AddInt32("id", item->Id());
		entry.AddString("label", item->Label());
		// Through uint8 a char above 127 stays positive: 0xE9 is sent as 233, not -23.
		entry.AddInt32("shortcut", uint8(shortcut));
		entry.AddInt32("modifiers", int32(modifiers));
		entry.AddBool("enabled", item->IsEnabled());
		entry.AddBool("marked", item->IsMarked());
		entry.AddBool("separator", item->IsSeparator());
		entry.AddInt32("mnemonic", menu->MnemonicOffset(i));
		if (item->Submenu() != nullptr) {
			BMessage sub = menu_model(item->Submenu());
			entry.AddMessage("submenu", &sub);
		}
		model.AddMessage("item", &entry);
	}
	return model;
}

}
