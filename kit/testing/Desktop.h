#pragma once
// The test desktop: finds windows and views, clicks and types as a user would (the input
// goes to the window's looper exactly as the display server sends it), reads back what
// the kit shows, and waits until every looper is idle so that a test never sleeps.
// Use it from the test's own thread, which must not hold any window's lock.

#include <string>
#include <vector>

#include "kit/interface/InterfaceDefs.h"
#include "kit/interface/ServerProtocol.h"
#include "kit/support/Rect.h"

class BView;
class BWindow;

namespace kit::testing {

// What a view shows, read under its window's lock.
struct ViewInfo {
	bool exists = false;
	std::string name;
	std::string label;       // controls' and boxes' labels, string views' and text views' texts
	int32 value = 0;         // controls
	bool enabled = true;     // controls; true for other views
	bool hidden = false;     // hidden itself or by an ancestor
	bool focused = false;
	BRect frame;             // in the parent's coordinates
	BRect windowFrame;       // in the window's coordinates
};

struct WindowInfo {
	bool exists = false;
	std::string title;
	std::string shownTitle;  // what the desktop shows
	int32 transientFor = -1; // the token of the window it stands above
	BRect frame;
	window_look look = B_TITLED_WINDOW_LOOK;
	window_feel feel = B_NORMAL_WINDOW_FEEL;
	uint32 flags = 0;
	bool hidden = true;
	thread_id thread = -1;
};

class Desktop {
public:
	// Installs the display server KIT_BACKEND names (headless in tests) if none is.
	Desktop();

	static constexpr bigtime_t kTimeout = 10000000;

	// Every window of the process that is running, in creation order.
	std::vector<BWindow*> Windows() const;
	// The first window with that title, waiting for it to exist and be shown; null at the
	// time-out.
	BWindow* WaitForWindow(const char* title, bigtime_t timeout = kTimeout) const;
	bool WaitForWindowGone(const char* title, bigtime_t timeout = kTimeout) const;
	bool HasWindow(BWindow* window) const;
	WindowInfo Inspect(BWindow* window) const;

	BView* FindView(BWindow* window, const char* name) const;
	ViewInfo Inspect(BView* view) const;
	// What the view last drew (its Draw's list, then anything drawn outside Draw).
	DisplayList DisplayListOf(BView* view) const;

	// Press and release at the view's centre, or at a point in its coordinates, with the
	// modifier keys (B_SHIFT_KEY, B_COMMAND_KEY ...) held throughout.
	void Click(BView* view, uint32 buttons = B_PRIMARY_MOUSE_BUTTON, int32 clicks = 1,
		uint32 modifiers = 0) const;
	void ClickAt(BView* view, BPoint where, uint32 buttons = B_PRIMARY_MOUSE_BUTTON,
		int32 clicks = 1, uint32 modifiers = 0) const;
	// The parts of a click, in view coordinates.
	void MouseDown(BView* view, BPoint where, uint32 buttons = B_PRIMARY_MOUSE_BUTTON,
		int32 clicks = 1, uint32 modifiers = 0) const;
	void MouseMove(BView* view, BPoint where, uint32 buttons = 0) const;
	void MouseUp(BView* view, BPoint where) const;
	// In window coordinates.
	void MouseDownAt(BWindow* window, BPoint where, uint32 buttons, int32 clicks = 1,
		uint32 modifiers = 0) const;
	void MouseMoveAt(BWindow* window, BPoint where, uint32 buttons) const;
	void MouseUpAt(BWindow* window, BPoint where, uint32 modifiers = 0) const;
	void Wheel(BView* view, float deltaX, float deltaY) const;

	// Types each character of the text (UTF-8), as key down and key up.
	void Type(BWindow* window, const char* text, uint32 modifiers = 0) const;
	// One key: a character or one of the key bytes (B_ENTER, B_ESCAPE, B_TAB ...).
	void TypeKey(BWindow* window, uint32 key, uint32 modifiers = 0) const;
	// A function key, F1 to F12, by its number.
	void TypeFunctionKey(BWindow* window, int32 number, uint32 modifiers = 0) const;

	// As the user would with the window's frame and close box.
	void ResizeWindow(BWindow* window, float width, float height) const;
	void MoveWindow(BWindow* window, BPoint where) const;
	void CloseWindow(BWindow* window) const;

	// Waits until every looper is idle with an empty queue and the server has nothing queued.
	bool WaitIdle(bigtime_t timeout = kTimeout) const;

private:
	void Post(BWindow* window, BMessage message) const;
	void SetPointer(BWindow* window, BPoint where, uint32 buttons, uint32 modifiers) const;
};

}
