#pragma once
// The headless server's menus, pop-up menus, tooltips and file drops: it keeps what the kit
// sends, and lets tests act as the user of a native menu or the desktop's file manager would.
// Every call may come from any thread; none waits on a looper.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kit/server/HeadlessServer.h"

namespace kit {

class HeadlessExtensions {
public:
	static HeadlessExtensions& Get();
	void Install(HeadlessServer* server);

	// The last menu bar the window sent (its model and frame), if any.
	std::optional<BMessage> MenuBar(int32 window) const;
	// Picks the item found by its labels from the bar down ("File", "Open..."), as a click
	// in the native menu would: the pick is posted even when the item shows disabled, since
	// the kit, not the server, decides. False when no such item exists.
	bool PickMenuItem(int32 window, const std::vector<std::string>& labels);

	// The title of the bar's menu the kit opened last in the window ("File"), "" for none;
	// picking an item or closing the menu forgets it.
	std::string OpenedMenu(int32 window) const;
	void CloseMenu(int32 window);

	// Waits until a pop-up menu is open; its model in *model. False at the time-out.
	bool WaitForPopUp(bigtime_t timeout, BMessage* model = nullptr, BPoint* where = nullptr);
	bool IsPopUpOpen() const;
	// Picks the open pop-up's item of that label (searched in submenus too), or dismisses
	// the menu. False when no pop-up is open or no item has that label.
	bool PickPopUpItem(const char* label);
	bool DismissPopUp();

	// The tooltip the server would show over a view; "" for none or while tooltips are off.
	std::string ToolTip(int32 view) const;

	// The window's status text as the server last published it; "" for none.
	std::string StatusText(int32 window) const;

	// Drops files on a window at a point in its coordinates, as the desktop's file manager
	// would. False when the window is unknown or no path was usable.
	bool DropFiles(int32 window, const std::vector<std::string>& paths, BPoint where);

	// A drag of files out of a view (kStartFileDrag), as the desktop's drop targets see it.
	struct Drag {
		int32 drag = 0;
		int32 window = -1;
		int32 view = -1;
		int32 count = 0;
		std::string label;
	};
	// Waits until a drag of files is under way; false at the time-out.
	bool WaitForDrag(bigtime_t timeout, Drag* drag = nullptr);
	// A drop takes the drag: the view is asked for the files, and its answer waited for
	// (false at the time-out); the drag then ends, accepted.
	bool AcceptDrag(bigtime_t timeout, std::vector<std::string>* paths);
	// The drag ends with no drop: nothing is asked.
	bool RefuseDrag();

private:
	struct PopUp {
		BMessage model;
		BPoint where;
		std::shared_ptr<ServerReply> reply;
	};

	void Handle(const ExtensionCommand& command);
	// The drag under way, and the server to tell the view; false when none is.
	bool TakeDrag(Drag* drag, HeadlessServer** server);
	void EndDrag(HeadlessServer* server, const Drag& drag, bool accepted);

	HeadlessServer* fServer = nullptr;
	mutable std::mutex fMutex;
	std::condition_variable fChanged;
	std::map<int32, BMessage> fMenuBars;        // by window
	std::map<int32, int32> fMenuBarViews;       // window -> menu bar view token
	std::map<int32, std::string> fOpenedMenus;  // window -> title of the menu open
	std::vector<PopUp> fPopUps;                 // open ones, innermost last
	std::map<int32, std::string> fToolTips;     // by view token
	std::optional<Drag> fDrag;                  // the drag under way
	// Answers to drags, by drag id.
	std::map<int32, std::vector<std::string>> fProvided;
	std::map<int32, std::string> fStatusTexts;  // by window
	bool fToolTipsEnabled = true;
};

// Finds the id of the item with that label in a menu model, depth first; 0 when none. With
// labels, walks down the submenus named by all but the last.
int32 find_menu_item_id(const BMessage& model, const std::vector<std::string>& labels);
int32 find_menu_item_id(const BMessage& model, const char* label);

}
