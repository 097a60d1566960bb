#pragma once
// The form in which menus travel to the display server: a whole tree per message, so that the
// server keeps no state of its own beyond the last tree it was given.
//
//   "title": string (the menu's title), "enabled": bool, then one "item" message per item:
//   "id": int32, "label": string, "shortcut": int32 (0 for none), "modifiers": int32,
//   "enabled": bool, "marked": bool, "separator": bool, "mnemonic": int32 (the byte offset of
//   the letter that picks the item from the keyboard, -1 for none) and "submenu": a menu
//   message.

#include "kit/app/Message.h"

class BMenu;

namespace kit {

BMessage menu_model(const BMenu* menu);

// Bounds on what a server accepts from a tree, so that a damaged message cannot exhaust it.
const int32 kMaxMenuDepth = 8;
const int32 kMaxMenuItems = 1000;

}
