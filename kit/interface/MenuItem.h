#pragma once
// One entry of a menu: a label, a model message, an optional shortcut and a submenu.
// Items belong to the menu they were added to, which deletes them; they live on the thread of
// that menu's window. A pick or a shortcut invokes the item there: its message, with "when",
// "source" and "index" added, goes to its target (by default the window).

#include "kit/interface/Invoker.h"
#include "kit/support/String.h"

class BMenu;

class BMenuItem : public BInvoker {
public:
	// The shortcut is taken together with the command key; modifiers are the extra keys held
	// as well (B_SHIFT_KEY, B_OPTION_KEY, B_CONTROL_KEY).
	BMenuItem(const char* label, BMessage* message, char shortcut = 0, uint32 modifiers = 0);
	// An item that opens a submenu; the item owns it and takes its label from its name.
	explicit BMenuItem(BMenu* submenu, BMessage* message = nullptr);
	~BMenuItem() override;

	virtual void SetLabel(const char* label);
	const char* Label() const { return fLabel.String(); }
	virtual void SetEnabled(bool enabled);
	// False also when the menu holding the item is disabled.
	bool IsEnabled() const;
	virtual void SetMarked(bool marked);
	bool IsMarked() const { return fMarked; }
	virtual void SetShortcut(char shortcut, uint32 modifiers);
	char Shortcut(uint32* modifiers = nullptr) const;

	BMenu* Submenu() const { return fSubmenu; }
	BMenu* Menu() const { return fMenu; }
	bool IsSeparator() const { return fSeparator; }

	// Sends nothing and fails for a disabled item; marks the item in a menu in radio mode.
	status_t Invoke(BMessage* message = nullptr) override;

	// Kit internals: an id unique in the process, by which the display server names the
	// item in picks; and the holding menu, set by BMenu.
	int32 Id() const { return fId; }
	void SetMenu(BMenu* menu) { fMenu = menu; }

protected:
	// For BSeparatorItem.
	struct SeparatorTag {};
	explicit BMenuItem(SeparatorTag);

private:
	void Changed();

	BString fLabel;
	BMenu* fMenu = nullptr;
	BMenu* fSubmenu = nullptr;
	char fShortcut = 0;
	uint32 fModifiers = 0;
	bool fEnabled = true;
	bool fMarked = false;
	bool fSeparator = false;
	int32 fId;
};

// A line between groups of items; never enabled, never picked.
class BSeparatorItem final : public BMenuItem {
public:
	BSeparatorItem();
	void SetEnabled(bool enabled) override;
};
