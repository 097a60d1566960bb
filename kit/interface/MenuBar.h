#pragma once
// The row of menus at the top of a window. The display server shows it as a native menu bar
// over the view's frame; the kit keeps every item and decides every pick. A window's first
// shown menu bar (depth first) is its key menu bar: its items' shortcuts work in that window.

#include "kit/interface/Menu.h"

class BMenuBar : public BMenu {
public:
	// With resizeToFit the bar takes the height its font needs and, following the window's
	// left and right edges, the window's width.
	BMenuBar(BRect frame, const char* name,
		uint32 resizingMode = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
		menu_layout layout = B_ITEMS_IN_ROW, bool resizeToFit = true);
	~BMenuBar() override;

	void AttachedToWindow() override;
	void DetachedFromWindow() override;
	void FrameMoved(BPoint where) override;
	void FrameResized(float width, float height) override;
	void MessageReceived(BMessage* message) override;

	// The enabled item whose shortcut is key with exactly these modifiers, or null.
	// Letters compare without case; the command key must be among the modifiers.
	BMenuItem* ItemForShortcut(uint32 key, uint32 modifiers) const;

	// The enabled menu of the bar whose mnemonic is key (a letter, either case), or null.
	BMenuItem* ItemForMnemonic(uint32 key) const;
	// Opens the menu of the bar's item, as a click on it would; false for an item that holds
	// no menu or is disabled.
	bool OpenMenu(BMenuItem* item);
	// The first enabled menu of the bar, or null.
	BMenuItem* FirstMenu() const;

	// The height a bar needs for its font.
	float PreferredHeight() const;

	void ItemChanged() override;

private:
	void SendModel();

	bool fResizeToFit;
};

namespace kit {

// The window's key-down hook: invokes the menu item the key names, if any, and says whether
// the key was taken. F10 opens the bar's first menu and Alt with a menu's underlined letter
// opens that menu, as the desktop's windows do. Called on the window's thread with the
// window locked.
bool dispatch_menu_shortcut(BWindow* window, BMessage* keyDown);

}
