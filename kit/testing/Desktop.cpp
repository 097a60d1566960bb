/*
 * Drives live windows from a test's thread and reads their state back. Input becomes a message
 * that Post puts on the window's looper port; calls that start from a view first use locate to
 * find its window and convert the point. Reads hold the window's lock through WindowLock and
 * return defaults or null when the window or view can't be reached. The waiting methods alternate
 * between letting the display server process events and waiting for loopers to go idle, until a
 * deadline passes.
 */
#include "kit/testing/Desktop.h"

#include <algorithm>
#include <cstring>

#include "kit/interface/Box.h"
#include "kit/interface/Control.h"
#include "kit/interface/StringView.h"
#include "kit/interface/TextView.h"
#include "kit/interface/View.h"
#include "kit/interface/Window.h"
#include "kit/server/DisplayServer.h"

namespace kit::testing {

namespace {

// In microseconds, as system_time() counts: five seconds here, ten milliseconds for a glance.
constexpr bigtime_t kLockTimeout = 5000000;
// Looking for a window by title passes over windows that are busy in a handler.
constexpr bigtime_t kGlanceTimeout = 10000;

// Holds a window's lock for as long as it lives, if the window still exists.
class WindowLock {
public:
	// Taking the lock can fail, so check IsLocked() before using the window.
	explicit WindowLock(BWindow* window, bigtime_t timeout = kLockTimeout)
		: fWindow(window), fLocked(lock_live_window(window, timeout)) {}
	// Unlocks only what was really taken; a failed attempt leaves nothing to release, and the
	// window may be gone.
	~WindowLock() { if (fLocked) fWindow->Unlock(); }
	bool IsLocked() const { return fLocked; }
private:
	BWindow* fWindow;
	// Pass ownership on through a unique_ptr, as lock_window_of does: a copy of this object would
	// unlock a second time.
	bool fLocked;
};

// Searches depth first and compares addresses only. The view is never dereferenced, so a pointer
// to a deleted view is simply not found; the root's window must be locked.
bool contains(BView* root, BView* view)
{
	if (root == view)
		return true;
	for (int32 i = 0; BView* child = root->ChildAt(i); i++) {
		if (contains(child, view))
			return true;
	}
	return false;
}

// The window whose tree holds the view, locked; null when the view is in none.
BWindow* lock_window_of(BView* view, std::unique_ptr<WindowLock>* lock)
{
	// Windows busy in a handler are waited for only when no other window holds the view.
	std::vector<BWindow*> busy;
	// First pass: a short try at each window, so one stuck in a handler doesn't delay finding a
	// view elsewhere.
	for (BWindow* window : live_windows()) {
		auto candidate = std::make_unique<WindowLock>(window, kGlanceTimeout);
		if (!candidate->IsLocked()) {
			busy.push_back(window);
		} else if (contains(window->TopView(), view)) {
			*lock = std::move(candidate);
			// The lock now belongs to the caller and outlives this function. Candidates that
			// didn't match were unlocked at the end of their round.
			return window;
		}
	}
	// Second pass, with the full time-out for each window, so several stuck windows add up their
	// waits.
	for (BWindow* window : busy) {
		auto candidate = std::make_unique<WindowLock>(window);
		if (candidate->IsLocked() && contains(window->TopView(), view)) {
			*lock = std::move(candidate);
			return window;
		}
	}
	// Also reached when the view's window stayed locked too long, so null doesn't prove that the
	// view is gone.
	return nullptr;
}

// Encodes a code point in one to four bytes, the first marking the length and the others carrying
// six bits each. For 0xe9, the top bits 3 give 0xc3 and the low bits 0x29 give 0xa9. Key 0 gives
// one NUL byte, so the result is never empty.
std::string utf8(uint32 key)
{
	std::string bytes;
	if (key < 0x80) {
		bytes += char(key);
	} else if (key < 0x800) {
		bytes += char(0xc0 | (key >> 6));
		bytes += char(0x80 | (key & 0x3f));
	} else if (key < 0x10000) {
		bytes += char(0xe0 | (key >> 12));
		bytes += char(0x80 | ((key >> 6) & 0x3f));
		bytes += char(0x80 | (key & 0x3f));
	} else {
		bytes += char(0xf0 | (key >> 18));
		bytes += char(0x80 | ((key >> 12) & 0x3f));
		bytes += char(0x80 | ((key >> 6) & 0x3f));
		bytes += char(0x80 | (key & 0x3f));
	}
	return bytes;
}

}

Desktop::Desktop()
{
	// A server that is already installed is kept, so several Desktop objects share it.
	if (installed_display_server() == nullptr)
		start_display_server();
}

std::vector<BWindow*> Desktop::Windows() const
{
	return live_windows();
}

bool Desktop::HasWindow(BWindow* window) const
{
	// Compares pointers without following them, so asking about a deleted window is fine. A new
	// window at the same address would match.
	std::vector<BWindow*> windows = live_windows();
	return std::find(windows.begin(), windows.end(), window) != windows.end();
}

BWindow* Desktop::WaitForWindow(const char* title, bigtime_t timeout) const
{
	bigtime_t deadline = system_time() + timeout;
	// Looks at least once, even with a time-out of zero.
	do {
		if (DisplayServer* server = installed_display_server())
			server->ProcessEvents(0);
		for (BWindow* window : live_windows()) {
			// A window skipped as busy gets another chance in the next round. The lock ends with
			// the round, so the window returned is not locked.
			WindowLock lock(window, kGlanceTimeout);
			if (lock.IsLocked() && strcmp(window->Title(), title) == 0 && window->IsRunning()
				&& !window->IsHidden())
				return window;
		}
		// Paces the loop at up to two milliseconds a round; the result doesn't matter, as the
		// windows are looked at again anyway.
		wait_for_loopers_idle(2000);
	} while (system_time() < deadline);
	return nullptr;
}

bool Desktop::WaitForWindowGone(const char* title, bigtime_t timeout) const
{
	// One deadline covers both the search and the wait for the threads.
	bigtime_t deadline = system_time() + timeout;
	// A window is gone once its thread has finished too: a test that ends then must not have
	// exit() run under a window thread still cleaning up.
	std::vector<thread_id> threads;
	do {
		if (DisplayServer* server = installed_display_server())
			server->ProcessEvents(0);
		bool found = false;
		for (BWindow* window : live_windows()) {
			// A window too busy to look at may be the one.
			WindowLock lock(window, kGlanceTimeout);
			bool named = lock.IsLocked() && strcmp(window->Title(), title) == 0;
			// Thread ids are noted while the window is still listed, because it can't be asked for
			// them afterwards. Each is kept once, however many rounds see it.
			if (named && window->IsRunning()
				&& std::find(threads.begin(), threads.end(), window->Thread()) == threads.end())
				threads.push_back(window->Thread());
			found = found || !lock.IsLocked() || named;
		}
		if (!found) {
			// If no round saw a running window with that title, the list is empty and the answer
			// is true at once.
			for (thread_id thread : threads) {
				// The absolute deadline keeps several threads from each getting a full time-out.
				// B_BAD_THREAD_ID means the thread has already ended, which counts as success.
				status_t status = wait_for_thread_etc(thread, B_ABSOLUTE_TIMEOUT, deadline, nullptr);
				if (status != B_OK && status != B_BAD_THREAD_ID)
					return false;
			}
			return true;
		}
		wait_for_loopers_idle(2000);
	} while (system_time() < deadline);
	return false;
}

WindowInfo Desktop::Inspect(BWindow* window) const
{
	WindowInfo info;
	WindowLock lock(window);
	if (!lock.IsLocked())
		return info;
	info.exists = true;
	info.title = window->Title();
	info.shownTitle = window->ShownTitle();
	info.transientFor = window->TransientFor();
	info.frame = window->Frame();
	info.look = window->Look();
	info.feel = window->Feel();
	info.flags = window->Flags();
	info.hidden = window->IsHidden();
	info.thread = window->Thread();
	return info;
}

BView* Desktop::FindView(BWindow* window, const char* name) const
{
	WindowLock lock(window);
	// The view is returned after the lock is released; the methods taking a view look up its
	// window afresh.
	return lock.IsLocked() ? window->FindView(name) : nullptr;
}

ViewInfo Desktop::Inspect(BView* view) const
{
	ViewInfo info;
	std::unique_ptr<WindowLock> lock;
	if (lock_window_of(view, &lock) == nullptr)
		return info;
	info.exists = true;
	info.name = view->Name();
	info.hidden = view->IsHidden();
	info.focused = view->IsFocus();
	info.frame = view->Frame();
	// Frame() is in the parent's coordinates, so the parent must convert it. A view without a
	// parent has its frame used as it is.
	info.windowFrame = view->Parent() != nullptr ? view->Parent()->ConvertToWindow(view->Frame())
		: view->Frame();
	if (auto* control = dynamic_cast<BControl*>(view)) {
		info.label = control->Label();
		info.value = control->Value();
		info.enabled = control->IsEnabled();
	} else if (auto* string = dynamic_cast<BStringView*>(view)) {
		info.label = string->Text();
	} else if (auto* text = dynamic_cast<BTextView*>(view)) {
		info.label = text->Text();
	} else if (auto* box = dynamic_cast<BBox*>(view)) {
		// A box may have no label, and assigning null to a std::string is undefined.
		info.label = box->Label() ? box->Label() : "";
	}
	return info;
}

DisplayList Desktop::DisplayListOf(BView* view) const
{
	std::unique_ptr<WindowLock> lock;
	if (lock_window_of(view, &lock) == nullptr)
		return {};
	// The list is copied into the result before the lock is released, so later drawing can't
	// change it.
	return view->LastDisplayList();
}

void Desktop::Post(BWindow* window, BMessage message) const
{
	// Sharing ownership keeps the port alive if the window closes between the lookup and the post.
	// For a window no longer live the message is dropped silently.
	std::shared_ptr<LooperPort> port;
	if (live_window_channels(window, &port, nullptr))
		post_input(port, std::move(message));
}

void Desktop::SetPointer(BWindow* window, BPoint where, uint32 buttons, uint32 modifiers) const
{
	std::shared_ptr<WindowInput> input;
	if (!live_window_channels(window, nullptr, &input))
		return;
	// The input has its own mutex, and the three fields change together under it, so a reader that
	// takes it sees no half-updated state.
	std::lock_guard lock(input->mutex);
	input->where = where;
	input->buttons = buttons;
	input->modifiers = modifiers;
}

void Desktop::MouseDownAt(BWindow* window, BPoint where, uint32 buttons, int32 clicks,
	uint32 modifiers) const
{
	// The shared pointer state is set before the message is posted, so a handler can't run with
	// the state from before this press.
	SetPointer(window, where, buttons, modifiers);
	BMessage message(B_MOUSE_DOWN);
	message.AddInt64("when", system_time());
	message.AddPoint("where", where);
	message.AddInt32("buttons", int32(buttons));
	message.AddInt32("modifiers", int32(modifiers));
	message.AddInt32("clicks", clicks);
	Post(window, std::move(message));
}

void Desktop::MouseMoveAt(BWindow* window, BPoint where, uint32 buttons) const
{
	SetPointer(window, where, buttons, 0);
	BMessage message(B_MOUSE_MOVED);
	message.AddInt64("when", system_time());
	message.AddPoint("where", where);
	message.AddInt32("buttons", int32(buttons));
	message.AddInt32("modifiers", 0);
	Post(window, std::move(message));
}

void Desktop::MouseUpAt(BWindow* window, BPoint where, uint32 modifiers) const
{
	SetPointer(window, where, 0, modifiers);
	BMessage message(B_MOUSE_UP);
	message.AddInt64("when", system_time());
	message.AddPoint("where", where);
	message.AddInt32("buttons", 0);
	message.AddInt32("modifiers", int32(modifiers));
	Post(window, std::move(message));
}

namespace {

// The view's window and a point of the view in window coordinates.
BWindow* locate(BView* view, BPoint* where, bool centre)
{
	// The lock is released on return, so callers post without holding it.
	std::unique_ptr<WindowLock> lock;
	BWindow* window = lock_window_of(view, &lock);
	if (window == nullptr)
		return nullptr;
	// Rounds the centre down to whole coordinates: bounds from 0 to 15 give 7.5, then 7. Otherwise
	// the caller's point is used, and either way it ends up in window coordinates.
	if (centre) {
		BRect bounds = view->Bounds();
		*where = BPoint(std::floor((bounds.left + bounds.right) / 2),
			std::floor((bounds.top + bounds.bottom) / 2));
	}
	*where = view->ConvertToWindow(*where);
	return window;
}

}

void Desktop::Click(BView* view, uint32 buttons, int32 clicks, uint32 modifiers) const
{
	BPoint where;
	if (BWindow* window = locate(view, &where, true)) {
		// Neither post waits for the press to be handled, so the shared pointer state may already
		// say released while the press is still queued.
		MouseDownAt(window, where, buttons, clicks, modifiers);
		MouseUpAt(window, where, modifiers);
	}
}

void Desktop::ClickAt(BView* view, BPoint where, uint32 buttons, int32 clicks,
	uint32 modifiers) const
{
	if (BWindow* window = locate(view, &where, false)) {
		MouseDownAt(window, where, buttons, clicks, modifiers);
		MouseUpAt(window, where, modifiers);
	}
}

void Desktop::MouseDown(BView* view, BPoint where, uint32 buttons, int32 clicks,
	uint32 modifiers) const
{
	if (BWindow* window = locate(view, &where, false))
		MouseDownAt(window, where, buttons, clicks, modifiers);
}

void Desktop::MouseMove(BView* view, BPoint where, uint32 buttons) const
{
	if (BWindow* window = locate(view, &where, false))
		MouseMoveAt(window, where, buttons);
}

void Desktop::MouseUp(BView* view, BPoint where) const
{
	if (BWindow* window = locate(view, &where, false))
		MouseUpAt(window, where);
}

void Desktop::Wheel(BView* view, float deltaX, float deltaY) const
{
	BPoint where;
	BWindow* window = locate(view, &where, true);
	if (window == nullptr)
		return;
	// Leaves the shared pointer state alone; the position travels in the message only.
	BMessage message(B_MOUSE_WHEEL_CHANGED);
	message.AddInt64("when", system_time());
	message.AddPoint("where", where);
	message.AddFloat("be:wheel_delta_x", deltaX);
	message.AddFloat("be:wheel_delta_y", deltaY);
	Post(window, std::move(message));
}

void Desktop::TypeKey(BWindow* window, uint32 key, uint32 modifiers) const
{
	std::string bytes = utf8(key);
	// The same fields go out twice, first as key down, then as key up.
	for (uint32 what : {uint32(B_KEY_DOWN), uint32(B_KEY_UP)}) {
		BMessage message(what);
		message.AddInt64("when", system_time());
		message.AddString("bytes", bytes.c_str());
		// Carries the first byte only; "bytes" has the whole character. For 0xe9 this is -61,
		// while "raw_char" goes through uint8 and gives 195.
		message.AddInt8("byte", int8(bytes[0]));
		message.AddInt32("key", int32(key));
		message.AddInt32("raw_char", int32(uint8(bytes[0])));
		message.AddInt32("modifiers", int32(modifiers));
		Post(window, std::move(message));
	}
}

void Desktop::TypeFunctionKey(BWindow* window, int32 number, uint32 modifiers) const
{
	for (uint32 what : {uint32(B_KEY_DOWN), uint32(B_KEY_UP)}) {
		BMessage message(what);
		message.AddInt64("when", system_time());
		message.AddString("bytes", std::string(1, char(B_FUNCTION_KEY)).c_str());
		message.AddInt8("byte", int8(B_FUNCTION_KEY));
		// All function keys send the same byte, so this field tells them apart: number 1 gives
		// B_F1_KEY, number 3 gives B_F1_KEY + 2. The number isn't range-checked.
		message.AddInt32("key", B_F1_KEY + number - 1);
		message.AddInt32("raw_char", int32(B_FUNCTION_KEY));
		message.AddInt32("modifiers", int32(modifiers));
		Post(window, std::move(message));
	}
}

void Desktop::Type(BWindow* window, const char* text, uint32 modifiers) const
{
	for (const char* p = text; *p != '\0';) {
		auto lead = uint8(*p);
		int length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
		// Masks off the length marker of the lead byte, then the loop adds six bits per following
		// byte. For c3 a9 the mask is 0x1f, leaving 3, and 3 << 6 | 0x29 is 0xe9, the reverse of
		// utf8().
		uint32 key = length == 1 ? lead : lead & (0xff >> (length + 1));
		for (int i = 1; i < length && p[i] != '\0'; i++)
			key = (key << 6) | (uint8(p[i]) & 0x3f);
		TypeKey(window, key, modifiers);
		p += length;
		while (*p != '\0' && (uint8(*p) & 0xc0) == 0x80)
			p++;
	}
}

void Desktop::ResizeWindow(BWindow* window, float width, float height) const
{
	// Only posts the news: the window may not have handled it on return, so call WaitIdle before
	// inspecting the frame.
	BMessage message(B_WINDOW_RESIZED);
	message.AddFloat("width", width);
	message.AddFloat("height", height);
	Post(window, std::move(message));
}

void Desktop::MoveWindow(BWindow* window, BPoint where) const
{
	BMessage message(B_WINDOW_MOVED);
	message.AddPoint("where", where);
	Post(window, std::move(message));
}

void Desktop::CloseWindow(BWindow* window) const
{
	// This is a request that the window may refuse; WaitForWindowGone tells whether it really
	// closed.
	Post(window, BMessage(B_QUIT_REQUESTED));
}

bool Desktop::WaitIdle(bigtime_t timeout) const
{
	bigtime_t deadline = system_time() + timeout;
	DisplayServer* server = installed_display_server();
	do {
		if (server != nullptr)
			server->ProcessEvents(0);
		// With the "qt" backend the wait is cut into slices of 20 milliseconds, so that
		// ProcessEvents runs again on this thread between them. Otherwise one wait takes all the
		// time left, held at zero or more in case the deadline has just passed.
		if (wait_for_loopers_idle(server != nullptr && strcmp(server->BackendName(), "qt") == 0
				? 20000 : std::max<bigtime_t>(0, deadline - system_time())) == B_OK)
			return true;
	} while (system_time() < deadline);
	return false;
}

}
