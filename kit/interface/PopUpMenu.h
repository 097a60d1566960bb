#pragma once
// A menu that opens at a point of the screen and closes after one pick or a dismissal.
// Go() blocks only the calling thread (a window's thread, or any other) while the display
// server shows the menu; the server never waits for that thread.

#include "kit/interface/Menu.h"

class BPopUpMenu : public BMenu {
public:
	explicit BPopUpMenu(const char* title, bool radioMode = true, bool labelFromMarked = false,
		menu_layout layout = B_ITEMS_IN_COLUMN);
	~BPopUpMenu() override;

	// Opens the menu with its top-left corner at the screen point and waits until it closes.
	// Returns the picked item, or null when it was dismissed; with deliversMessage the item
	// is also invoked. A menu without items returns null at once.
	BMenuItem* Go(BPoint screenWhere, bool deliversMessage = false);

	bool IsLabelFromMarked() const { return fLabelFromMarked; }

private:
	bool fLabelFromMarked;
};
