#pragma once
// The extension commands of menus, tooltips and file drops (ExtensionCommand::what), and the
// messages the server posts back for them. Fields are listed with each code.

#include "kit/support/SupportDefs.h"

namespace kit {

// Kit to server.
enum : uint32 {
	// A window's menu bar, named by its view token: "model" (a menu message, MenuModel.h) and
	// "frame" (BRect, window coordinates). Sent again on every change.
	kSetMenuBar = FourCC("mbST"),
	kRemoveMenuBar = FourCC("mbRM"),
	// Opens one of the bar's menus, as a click on its title would: "id" (int32), the id of
	// the bar's item that holds the menu. The menu then takes the keyboard.
	kOpenMenu = FourCC("mbOP"),
	// Opens a pop-up menu: "model" and "where" (BPoint, screen). Synchronous: the reply has
	// "id" (int32), the picked item's id, or 0 when the menu was dismissed.
	kShowPopUpMenu = FourCC("puGO"),
	// The tooltip of a view, named by its token whether or not it is in a window yet:
	// "text" (string; empty removes it).
	kSetToolTip = FourCC("ttST"),
	// Whether tooltips show at all: "enabled" (bool).
	kEnableToolTips = FourCC("ttEN"),
	// A text field being edited, named by its text view's token: "text" (string), "frame"
	// (BRect, window coordinates), "caret" (int32, a byte offset) and "anchor" (int32, where
	// a selection starts; the caret when there is none). A server may edit it in a native
	// line edit over that frame; sent again when the kit changes the text or selects in it.
	kEditText = FourCC("teED"),
	// The field is no longer edited (it lost the focus).
	kEndEditText = FourCC("teEN"),
	// A drag of files out of a view begins, its button held: "drag" (int32, the kit's id),
	// "count" (int32, the items dragged) and "label" (string, what the drag shows). The
	// desktop is offered "text/uri-list"; only when a drop takes it does the server post
	// B_COPY_TARGET to the view and wait, its own events going on, for kProvideFiles. It
	// posts B_DRAG_ENDED to the view at the end either way.
	kStartFileDrag = FourCC("fdST"),
	// The files of a drag: "drag" (int32) and one "path" (string, absolute) per file; none
	// when there are none to give.
	kProvideFiles = FourCC("fdPV"),
	// What a window says of its state in words (BWindow::SetStatusText), sent after the
	// update that draws it: "text" (string). The server publishes it once it has painted
	// the window since: on X as the window's _KIT_STATUS property (UTF8_STRING) and as the
	// window's accessible description.
	kSetStatusText = FourCC("wsST"),
};

// Server to kit.
enum : uint32 {
	// An item of a menu bar was picked: "id" (int32). Posted to the menu bar's view token.
	kMenuItemPicked = FourCC("mbPK"),
	// One of the bar's menus is opening: the window's MenusBeginning runs, and what it
	// changes reaches the open menu. Posted to the menu bar's view token.
	kMenusBeginning = FourCC("mbBG"),
	// The native line edit's text changed: "text" (string), "caret" (int32, a byte offset).
	// Posted to the text view's token. Enter is not taken by the line edit: it reaches the
	// window as a key.
	kTextEdited = FourCC("teCH"),
};

// Files dropped on a window become B_SIMPLE_DATA, posted to the window itself, with one
// "refs" (entry_ref) per file, "_drop_point_" (BPoint, screen) and "be:window_where" (BPoint,
// window coordinates). At most this many files are taken from one drop.
const int32 kMaxDroppedFiles = 10000;

}
