/*
 * Runs a window as a looper whose thread turns input, update, pulse and frame messages into calls
 * on a tree of views. A message enters at DispatchMessage, which handles the window's own kinds,
 * leaves the rest to BLooper, and then flushes what views drew outside an update. Requests for
 * drawing or frame notices set a flag and post one message to the window itself, so many changes
 * lead to one pass over the tree. The passes that draw, pulse or deliver frame events collect
 * tokens first and look each view up again, because a hook may remove views. A registry under its
 * own mutex lets other threads find and lock windows that still exist.
 */
#include "kit/interface/Window.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "kit/app/Application.h"
#include "kit/interface/Button.h"
#include "kit/interface/PulseTimer.h"
#include "kit/interface/ServerExtensions.h"
#include "kit/interface/TextView.h"
#include "kit/interface/View.h"
#include "kit/kernel/TestPauses.h"

namespace {

// Messages the window posts to itself; never seen by handlers.
constexpr uint32 kUpdateMessage = FourCC("_UPD");
constexpr uint32 kFrameEventsMessage = FourCC("_FEV");

// Guards gWindows and gChannels together: both change under one hold of it, so an index found in
// one is valid in the other.
std::mutex gRegistryMutex;
std::vector<BWindow*> gWindows;

// Held by shared pointers, so a thread that has copied them can go on using them after the window
// has left the registry.
struct Channels {
	std::shared_ptr<kit::LooperPort> port;
	std::shared_ptr<kit::WindowInput> input;
};
std::vector<Channels> gChannels;  // parallel to gWindows
// The main window's token, or -1 for none. Atomic, because Init and the destructor use it without
// holding the registry's lock.
std::atomic<int32> gMainWindow{-1};

void look_and_feel(window_type type, window_look* look, window_feel* feel)
{
	*feel = B_NORMAL_WINDOW_FEEL;
	// The feel set above stands for the cases that do not touch it: document, bordered and the
	// titled default.
	switch (type) {
		case B_MODAL_WINDOW:
			*look = B_MODAL_WINDOW_LOOK;
			*feel = B_MODAL_APP_WINDOW_FEEL;
			break;
		case B_DOCUMENT_WINDOW:
			*look = B_DOCUMENT_WINDOW_LOOK;
			break;
		case B_BORDERED_WINDOW:
			*look = B_BORDERED_WINDOW_LOOK;
			break;
		case B_FLOATING_WINDOW:
			*look = B_FLOATING_WINDOW_LOOK;
			*feel = B_FLOATING_APP_WINDOW_FEEL;
			break;
		default:
			*look = B_TITLED_WINDOW_LOOK;
			break;
	}
}

void post_to_self(BLooper* looper, uint32 what)
{
	// Goes through the looper's port, so the work is done in a later turn of the message loop and
	// not inside the call that asked for it.
	auto* message = new BMessage(what);
	kit::deliver(looper->Port(), message, false, B_INFINITE_TIMEOUT);
}

// The target of a shortcut that goes to the application, whichever it is when the key comes.
constexpr int32 kApplicationTarget = -2;

// Shortcuts compare letters without case and only the extra modifiers beside the command key.
uint32 shortcut_key(uint32 key)
{
	// Stored keys and typed keys both pass through here, so 'Q' (81) and 'q' (113) both compare as
	// 113.
	return uint32(tolower(int(key)));
}

uint32 shortcut_modifiers(uint32 modifiers)
{
	// Every other bit is dropped, the command key's included, so Command with Shift compares as
	// Shift alone.
	return modifiers & (B_SHIFT_KEY | B_OPTION_KEY | B_CONTROL_KEY);
}

// Visits a view before its children, in index order. Children are fetched by index as the walk
// goes, so a visitor that adds or removes views could make it skip or repeat some.
template <class Visit>
void walk(BView* view, Visit&& visit)
{
	visit(view);
	for (int32 i = 0; BView* child = view->ChildAt(i); i++)
		walk(child, visit);
}

}

// Returns a copy, so the caller can go through it without the lock. A window in it may be gone by
// the time it is used; lock_live_window checks that again.
std::vector<BWindow*> kit::live_windows()
{
	std::lock_guard lock(gRegistryMutex);
	return gWindows;
}

// The pointer is only compared, not followed, so it may belong to a window already deleted. Either
// output may be null when it is not wanted, and neither is written when the result is false.
bool kit::live_window_channels(BWindow* window, std::shared_ptr<LooperPort>* port,
	std::shared_ptr<WindowInput>* input)
{
	std::lock_guard lock(gRegistryMutex);
	auto it = std::find(gWindows.begin(), gWindows.end(), window);
	if (it == gWindows.end())
		return false;
	const Channels& channels = gChannels[size_t(it - gWindows.begin())];
	if (port)
		*port = channels.port;
	if (input)
		*input = channels.input;
	return true;
}

// On true the caller holds the window's lock and must release it. Each try is made without
// waiting, and the registry's lock is let go between tries: a destructor holds its window's lock
// while it waits for the registry, so waiting here with the registry held would deadlock the two
// threads.
bool kit::lock_live_window(BWindow* window, bigtime_t timeout)
{
	// An infinite timeout is kept as it is, since adding the current time to it would overflow.
	bigtime_t deadline = timeout == B_INFINITE_TIMEOUT ? B_INFINITE_TIMEOUT : system_time() + timeout;
	for (;;) {
		{
			std::lock_guard lock(gRegistryMutex);
			if (std::find(gWindows.begin(), gWindows.end(), window) == gWindows.end())
				return false;
			// Taken under the registry's lock, so the window cannot leave it meanwhile; a
			// window leaves the registry only once its destructor holds its own lock.
			if (window->LockWithTimeout(0) == B_OK)
				return true;
		}
		// Tested after the try, so a timeout of 0 still makes one attempt.
		if (deadline != B_INFINITE_TIMEOUT && system_time() >= deadline)
			return false;
		snooze(500);
	}
}

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32 workspace)
	: BLooper(title)
{
	window_look look;
	window_feel feel;
	look_and_feel(type, &look, &feel);
	Init(frame, title, look, feel, flags, workspace);
}

BWindow::BWindow(BRect frame, const char* title, window_look look, window_feel feel,
	uint32 flags, uint32 workspace)
	: BLooper(title)
{
	Init(frame, title, look, feel, flags, workspace);
}

// The order counts. The description and input state are filled in before CreateWindow carries them
// to the server, the server hears of the window before its top view is attached, and the registry
// comes after the tree is built, because other threads can find the window from then on.
void BWindow::Init(BRect frame, const char* title, window_look look, window_feel feel,
	uint32 flags, uint32 workspace)
{
	fTitle = title ? title : "";
	fDescription.frame = frame;
	fDescription.title = fTitle;
	fDescription.look = look;
	fDescription.feel = feel;
	fDescription.flags = flags;
	// A window with any other feel, such as a modal or floating one, is tied to the main window.
	// With no main window this stores -1, the value SetTransientFor uses for no owner.
	if (feel != B_NORMAL_WINDOW_FEEL)
		fDescription.transientFor = gMainWindow.load();
	fWorkspaces = workspace;
	fInput = std::make_shared<kit::WindowInput>();
	SetThreadName(("w>" + fTitle).c_str());
	kit::server_link()->Send(kit::CreateWindow{Token(), fDescription, Port(), fInput});
	fCreatedOnServer = true;
	fTopView = new BView(BView::TopViewTag{}, Bounds());
	fTopView->AttachTree(this);
	// The desktop's quit key asks the application from any window, a modal one included;
	// a window's own shortcut or menu item for the key comes first.
	fShortcuts.push_back({shortcut_key('q'), 0, std::make_unique<BMessage>(B_QUIT_REQUESTED),
		kApplicationTarget});
	{
		std::lock_guard lock(gRegistryMutex);
		gWindows.push_back(this);
		gChannels.push_back({Port(), fInput});
	}
	if (be_app != nullptr)
		be_app->AddWindow(this, this);
}

// The window's own lock is taken before the registry is left. lock_live_window relies on this: a
// thread that got the lock through it keeps the window alive until it unlocks.
BWindow::~BWindow()
{
	Lock();
	{
		std::lock_guard lock(gRegistryMutex);
		auto it = std::find(gWindows.begin(), gWindows.end(), this);
		if (it != gWindows.end()) {
			// The offset is computed from the iterator, so this entry has to go before
			// gWindows.erase invalidates it.
			gChannels.erase(gChannels.begin() + (it - gWindows.begin()));
			gWindows.erase(it);
		}
	}
	int32 self = Token();
	// Clears the main window only if it is this one. The exchange needs a variable because it
	// writes the value it found there when the two differ.
	gMainWindow.compare_exchange_strong(self, -1);
	Withdraw();
	// The count is read again on each turn, so the loop holds even if removing or deleting one
	// view takes others away with it.
	while (fTopView->CountChildren() > 0) {
		BView* child = fTopView->ChildAt(fTopView->CountChildren() - 1);
		fTopView->RemoveChild(child);
		delete child;
	}
	fTopView->DetachTree();
	delete fTopView;
	fTopView = nullptr;
	Unlock();
}

// Leaves the application's list, the pulse timer and the display server, once.
void BWindow::Withdraw()
{
	if (be_app != nullptr)
		be_app->RemoveWindow(this);
	// A rate of 0 asks for no pulses, as SetPulseRate does for a hidden window.
	kit::schedule_pulses(Token(), Port(), fPulsePending, 0);
	// Quit runs this and the destructor runs it again; the flag keeps the second run from sending
	// another DestroyWindow.
	if (fCreatedOnServer) {
		kit::server_link()->Send(kit::DestroyWindow{Token()});
		fCreatedOnServer = false;
	}
}

void BWindow::Quit()
{
	// Must come first: BLooper::Quit can delete this object, and nothing of it may be touched
	// after that.
	Withdraw();
	BLooper::Quit();
}

bool BWindow::QuitRequested()
{
	return true;
}

void BWindow::FrameMoved(BPoint) {}
void BWindow::FrameResized(float, float) {}
void BWindow::WindowActivated(bool) {}

// --- Messages ----------------------------------------------------------------------------------

void BWindow::DispatchMessage(BMessage* message, BHandler* target)
{
	if (target == this) {
		switch (message->what) {
			case B_MOUSE_DOWN:
			case B_MOUSE_UP:
			case B_MOUSE_MOVED:
			case B_MOUSE_WHEEL_CHANGED:
				HandleMouse(message);
				break;
			case B_KEY_DOWN:
			case B_KEY_UP:
				HandleKey(message);
				break;
			case B_WINDOW_RESIZED: {
				float width = 0;
				float height = 0;
				message->FindFloat("width", &width);
				message->FindFloat("height", &height);
				HandleResized(width, height);
				break;
			}
			case kit::kBringToFront:
				Activate();
				break;
			case B_WINDOW_MOVED: {
				BPoint where;
				// MoveTo has set the frame before its own message arrives, so this changes it only
				// for a move made elsewhere. FrameMoved is called either way.
				if (message->FindPoint("where", &where) == B_OK && where != Frame().LeftTop())
					fDescription.frame.OffsetTo(where);
				FrameMoved(Frame().LeftTop());
				break;
			}
			case B_WINDOW_ACTIVATED: {
				bool active = message->GetBool("active", true);
				// A repeat of the current state is dropped, so the hooks run once for each change.
				// A message without the field counts as an activation.
				if (active != fActive) {
					fActive = active;
					WindowActivated(active);
					walk(fTopView, [active](BView* view) { view->WindowActivated(active); });
				}
				break;
			}
			case B_PULSE:
				fPulsePending->store(false);
				RunPulse();
				break;
			case kUpdateMessage:
				// Cleared before the drawing, so that a request made while a view draws can post
				// another update; cleared afterwards, that request would be lost.
				fUpdatePosted = false;
				RunUpdate();
				break;
			case kFrameEventsMessage:
				DeliverFrameEvents();
				break;
			default:
				BLooper::DispatchMessage(message, target);
				break;
		}
	} else {
		BLooper::DispatchMessage(message, target);
	}
	// Runs after every message, whoever its target was, so what a Pulse or a key hook drew
	// directly is sent without the view having to call Flush.
	Flush();
}

void BWindow::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}

// Walks down from the top view, converting the point at each level because a child's frame is in
// its parent's coordinates. Where siblings overlap, the last child wins. Testing the child's own
// fHidden is enough, since a hidden ancestor was already passed over on the way down. A point
// outside every child gives the top view, never null.
BView* BWindow::FindView(BPoint where) const
{
	BView* view = fTopView;
	for (;;) {
		BPoint local = view->ConvertFromWindow(where);
		BView* hit = nullptr;
		for (int32 i = view->CountChildren() - 1; i >= 0; i--) {
			BView* child = view->ChildAt(i);
			if (child->fHidden == 0 && child->Frame().Contains(local)) {
				hit = child;
				break;
			}
		}
		if (hit == nullptr)
			return view;
		view = hit;
	}
}

// A press makes the view under the pointer the mouse target, which then gets the moves and
// releases wherever the pointer goes, until no button is held. The wheel goes to the view under
// the pointer even during a press.
void BWindow::HandleMouse(BMessage* message)
{
	BPoint where;
	message->FindPoint("where", &where);
	int32 buttons = 0;
	message->FindInt32("buttons", &buttons);

	BView* target = nullptr;
	switch (message->what) {
		case B_MOUSE_DOWN:
			target = FindView(where);
			fMouseTarget = target;
			fMouseTargetInside = true;
			break;
		case B_MOUSE_UP:
			target = fMouseTarget != nullptr ? fMouseTarget : FindView(where);
			break;
		case B_MOUSE_MOVED:
			target = fMouseTarget != nullptr ? fMouseTarget : FindView(where);
			break;
		case B_MOUSE_WHEEL_CHANGED:
			target = FindView(where);
			break;
	}
	if (target == nullptr)
		return;
	BPoint local = target->ConvertFromWindow(where);
	// The view reads its own coordinates from "where" and can still find the window's in the
	// second field. Old values are removed first, because adding to a field appends and a reader
	// would go on getting the first value.
	message->RemoveName(kit::kWindowWhereField);
	message->AddPoint(kit::kWindowWhereField, where);
	message->RemoveName("where");
	message->AddPoint("where", local);

	switch (message->what) {
		case B_MOUSE_DOWN:
			target->MouseDown(local);
			break;
		case B_MOUSE_UP:
			// Dropped before MouseUp runs, so the hook already finds the press over. With two
			// buttons down and one released, buttons is not 0 and the view keeps the pointer.
			if (fMouseTarget != nullptr && buttons == 0)
				fMouseTarget = nullptr;
			target->MouseUp(local);
			break;
		case B_MOUSE_WHEEL_CHANGED:
			target->MessageReceived(message);
			break;
		case B_MOUSE_MOVED:
			if (fMouseTarget != nullptr) {
				// The transit compares this move with the last one. Dragging out of the view gives
				// B_EXITED_VIEW once, then B_OUTSIDE_VIEW for each move until the pointer returns
				// with B_ENTERED_VIEW.
				bool inside = target->Bounds().Contains(local);
				uint32 transit = inside ? (fMouseTargetInside ? B_INSIDE_VIEW : B_ENTERED_VIEW)
					: (fMouseTargetInside ? B_EXITED_VIEW : B_OUTSIDE_VIEW);
				fMouseTargetInside = inside;
				target->MouseMoved(local, transit, nullptr);
				break;
			}
			if (target != fHoverView) {
				// The old view hears of the exit before the new one hears of the entry, each with
				// the point in its own coordinates. Moves during a press do not come here, so a
				// change of hover view is noticed at the first move after the release.
				if (BView* previous = fHoverView) {
					fHoverView = nullptr;
					previous->MouseMoved(previous->ConvertFromWindow(where), B_EXITED_VIEW, nullptr);
				}
				fHoverView = target;
				target->MouseMoved(local, B_ENTERED_VIEW, nullptr);
			} else {
				target->MouseMoved(local, B_INSIDE_VIEW, nullptr);
			}
			break;
	}
}

// A key press is offered in turn to the filter, the shortcuts, the escape message, the default
// button and the focused view, and the first to take it ends the search. A release goes only to
// the focused view.
void BWindow::HandleKey(BMessage* message)
{
	const char* bytes = nullptr;
	if (message->FindString("bytes", &bytes) != B_OK || bytes == nullptr || bytes[0] == '\0')
		return;
	int32 length = int32(strlen(bytes));
	if (message->what == B_KEY_UP) {
		if (fFocus != nullptr)
			fFocus->KeyUp(bytes, length);
		return;
	}
	if (fKeyFilter != nullptr && fKeyFilter(this, message))
		return;
	if (HandleShortcut(message))
		return;
	// Only a bare Escape counts; with one of these modifiers held it goes on to the focused view.
	// The window keeps the message for the next Escape.
	if (length == 1 && bytes[0] == B_ESCAPE && fEscapeMessage != nullptr
		&& (uint32(message->GetInt32("modifiers", 0)) & (B_SHIFT_KEY | B_COMMAND_KEY
			| B_CONTROL_KEY | B_OPTION_KEY)) == 0) {
		PostMessage(fEscapeMessage.get());
		return;
	}
	if (length == 1 && bytes[0] == B_ENTER && fDefaultButton != nullptr
		&& fDefaultButton->IsEnabled()) {
		// Enter presses the default button whichever view has the focus, except an editable text
		// view, which gets the key as typing. With no focus the cast gives null and the button is
		// pressed.
		auto* text = dynamic_cast<BTextView*>(fFocus);
		if (text == nullptr || !text->IsEditable()) {
			fDefaultButton->KeyDown(bytes, length);
			return;
		}
	}
	if (fFocus != nullptr)
		fFocus->KeyDown(bytes, length);
	else if (length == 1 && bytes[0] == B_TAB)
		NavigateFocus((modifiers() & B_SHIFT_KEY) == 0);
}

// True means the key is used up, which includes a matching shortcut whose target no longer exists.
bool BWindow::HandleShortcut(BMessage* message)
{
	int32 held = 0;
	message->FindInt32("modifiers", &held);
	if (!(uint32(held) & B_COMMAND_KEY))
		return false;
	const char* bytes = message->GetString("bytes", "");
	// Only the first byte is compared. Through uint8 a byte such as 0xC3 becomes 195; as a signed
	// char it would reach tolower as a negative number, which tolower does not accept.
	uint32 key = shortcut_key(uint8(bytes[0]));
	uint32 extra = shortcut_modifiers(uint32(held));
	for (const Shortcut& shortcut : fShortcuts) {
		if (shortcut.key != key || shortcut.modifiers != extra)
			continue;
		if (shortcut.targetToken == kApplicationTarget) {
			be_app_messenger.SendMessage(shortcut.message.get());
			return true;
		}
		// AddShortcut stores -1 for a null target, which means the window. Other targets are kept
		// as tokens, so a handler deleted since then is found missing here and not called.
		BHandler* target = shortcut.targetToken >= 0 ? kit::handler_for_token(shortcut.targetToken) : this;
		if (target == nullptr)
			return true;
		if (target->Looper() == this) {
			// A target in this window is called at once on this thread, without a trip through the
			// queue. The time goes on a copy, or the stored message would gain another "when" with
			// each use.
			BMessage copy(*shortcut.message);
			copy.AddInt64("when", system_time());
			DispatchMessage(&copy, target);
		} else {
			BMessenger(target).SendMessage(shortcut.message.get());
		}
		return true;
	}
	return false;
}

// Takes ownership of the message. An earlier shortcut with the same key and modifiers is deleted,
// which is how a window replaces the quit key that Init adds.
void BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target)
{
	if (message == nullptr)
		return;
	key = shortcut_key(key);
	uint32 extra = shortcut_modifiers(modifiers);
	RemoveShortcut(key, modifiers);
	fShortcuts.push_back({key, extra, std::unique_ptr<BMessage>(message),
		target != nullptr ? target->Token() : -1});
}

void BWindow::RemoveShortcut(uint32 key, uint32 modifiers)
{
	key = shortcut_key(key);
	uint32 extra = shortcut_modifiers(modifiers);
	fShortcuts.erase(std::remove_if(fShortcuts.begin(), fShortcuts.end(),
		[&](const Shortcut& s) { return s.key == key && s.modifiers == extra; }), fShortcuts.end());
}

bool BWindow::HasShortcut(uint32 key, uint32 modifiers) const
{
	key = shortcut_key(key);
	uint32 extra = shortcut_modifiers(modifiers);
	return std::any_of(fShortcuts.begin(), fShortcuts.end(),
		[&](const Shortcut& s) { return s.key == key && s.modifiers == extra; });
}

// --- Showing -----------------------------------------------------------------------------------

thread_id BWindow::Run()
{
	// The thread starts with the views' first drawing waiting for it.
	PostUpdate();
	return BLooper::Run();
}

// Others look at whether a window runs and shows under its lock (the test desktop finding a
// window), so it is shown and hidden under the lock too, whichever thread does it.
void BWindow::Show()
{
	if (!Lock())
		return;
	// Hiding is counted: after two calls of Hide the first Show only lowers the count from 2 to 1,
	// and the second makes the window appear. One Show too many gives -1, which is put back to 0
	// below so that the next Hide still takes effect.
	if (--fHidden == 0) {
		kit::server_link()->Send(kit::ShowWindow{Token(), true});
		// SetPulseRate schedules nothing while fHidden is above 0, so the stored rate is applied
		// again here.
		SetPulseRate(fPulseRate);
	}
	if (fHidden < 0)
		fHidden = 0;
	// Run() hands every lock this thread holds to the window's thread.
	if (IsRunning() || Run() < 0)
		Unlock();
	// The window may answer, quit and be deleted from here on.
	kit::pause_point(kit::PausePoint::WindowShown);
}

void BWindow::Hide()
{
	if (!Lock())
		return;
	if (++fHidden == 1)
		kit::server_link()->Send(kit::ShowWindow{Token(), false});
	Unlock();
}

// A false argument or a hidden window sends nothing. fActive is left alone; it changes when
// B_WINDOW_ACTIVATED arrives.
void BWindow::Activate(bool active)
{
	if (!Lock())
		return;
	if (active && fHidden == 0)
		kit::server_link()->Send(kit::ActivateWindow{Token()});
	Unlock();
}

void BWindow::Minimize(bool minimize)
{
	// Shares the count of Hide and Show, so each minimize needs its own restore.
	if (minimize)
		Hide();
	else
		Show();
}

// --- Views -------------------------------------------------------------------------------------

void BWindow::AddChild(BView* child, BView* before)
{
	fTopView->AddChild(child, before);
}

bool BWindow::RemoveChild(BView* child)
{
	return fTopView->RemoveChild(child);
}

int32 BWindow::CountChildren() const
{
	return fTopView->CountChildren();
}

BView* BWindow::ChildAt(int32 index) const
{
	return fTopView->ChildAt(index);
}

BView* BWindow::FindView(const char* name) const
{
	return fTopView->FindView(name);
}

void BWindow::SetEscapeMessage(BMessage* message)
{
	// Takes ownership and deletes the message set before; null turns the escape message off.
	fEscapeMessage.reset(message);
}

void BWindow::SetDefaultButton(BButton* button)
{
	if (button == fDefaultButton)
		return;
	BButton* previous = fDefaultButton;
	fDefaultButton = button;
	// Both buttons are asked to draw after the field has changed, so each finds its new state.
	if (previous != nullptr)
		previous->Invalidate();
	if (button != nullptr)
		button->Invalidate();
}

void BWindow::SetFocus(BView* view)
{
	if (view == fFocus)
		return;
	// The view losing the focus to another hears of it, as it would from MakeFocus(false);
	// its own MakeFocus(false) comes back here with null, which tells nobody again.
	if (fFocus != nullptr && view != nullptr)
		fFocus->MakeFocus(false);
	// Read only now, because the call above normally has set fFocus to null already; the old view
	// was then invalidated by that inner call and is not invalidated twice.
	BView* previous = fFocus;
	fFocus = view;
	if (previous != nullptr)
		previous->Invalidate();
	if (view != nullptr)
		view->Invalidate();
}

// The candidates are collected anew each time, in tree order, so views hidden or disabled since
// then are passed over. The order wraps: with three candidates, forward from the third gives the
// first. With the focus on none of them, forward starts at the first and backward at the last.
void BWindow::NavigateFocus(bool forward)
{
	std::vector<BView*> candidates;
	walk(fTopView, [&](BView* view) {
		if (!(view->Flags() & B_NAVIGABLE) || view->IsHidden())
			return;
		if (auto* control = dynamic_cast<BControl*>(view); control && !control->IsEnabled())
			return;
		candidates.push_back(view);
	});
	if (candidates.empty())
		return;
	auto it = std::find(candidates.begin(), candidates.end(), fFocus);
	BView* next;
	if (it == candidates.end())
		next = forward ? candidates.front() : candidates.back();
	else if (forward)
		next = it + 1 == candidates.end() ? candidates.front() : *(it + 1);
	else
		next = it == candidates.begin() ? candidates.back() : *(it - 1);
	next->MakeFocus(true);
}

// These fields point at views the window does not own through them. Each must be cleared when its
// view leaves, or the next key or mouse event would call a view that is gone.
void BWindow::ViewDetached(BView* view)
{
	if (fFocus == view)
		fFocus = nullptr;
	if (fDefaultButton == view)
		fDefaultButton = nullptr;
	if (fMouseTarget == view)
		fMouseTarget = nullptr;
	if (fHoverView == view)
		fHoverView = nullptr;
	fDirectViews.erase(std::remove(fDirectViews.begin(), fDirectViews.end(), view->Token()),
		fDirectViews.end());
}

// --- Updates -----------------------------------------------------------------------------------

void BWindow::ViewInvalidated(BView*)
{
	PostUpdate();
}

void BWindow::PostUpdate()
{
	// The flag stays set until the message is handled, so any number of invalidations post one
	// update. While updates are disabled nothing is posted, but the views keep their mark and the
	// last EnableUpdates posts for them all.
	if (fUpdatePosted || fUpdatesDisabled > 0)
		return;
	fUpdatePosted = true;
	post_to_self(this, kUpdateMessage);
}

void BWindow::EnableUpdates()
{
	if (fUpdatesDisabled > 0 && --fUpdatesDisabled == 0)
		PostUpdate();
}

void BWindow::UpdateIfNeeded()
{
	// Draws at once on the window's own thread; on any other it does nothing and leaves the
	// drawing to the posted message.
	if (find_thread(nullptr) == Thread())
		RunUpdate();
}

void BWindow::RunUpdate()
{
	// An update posted before updates were disabled can still arrive; it is dropped and the views
	// stay marked.
	if (fUpdatesDisabled > 0)
		return;
	fUpdating = true;
	std::vector<int32> tokens;
	walk(fTopView, [&](BView* view) {
		if (view->NeedsDraw())
			tokens.push_back(view->Token());
	});
	// A Draw may add or remove views; each is looked up again before it draws.
	for (int32 token : tokens) {
		auto* view = dynamic_cast<BView*>(kit::handler_for_token(token));
		if (view != nullptr && view->Window() == this && view->NeedsDraw())
			view->RunDraw();
	}
	fUpdating = false;
	// After the drawing it describes, so that the server tells it once it shows.
	if (fStatusPending) {
		fStatusPending = false;
		BMessage message;
		message.AddString("text", fStatusText.c_str());
		kit::server_link()->Send(kit::ExtensionCommand{kit::kSetStatusText, Token(), -1,
			std::move(message), {}});
	}
}

// Null counts as empty, and an unchanged text sends nothing. The text waits for the next update,
// so of several changes before it only the last is sent.
void BWindow::SetStatusText(const char* text)
{
	std::string given = text != nullptr ? text : "";
	if (given == fStatusText)
		return;
	fStatusText = std::move(given);
	fStatusPending = true;
	PostUpdate();
}

void BWindow::DirectDrawing(BView* view)
{
	if (std::find(fDirectViews.begin(), fDirectViews.end(), view->Token()) == fDirectViews.end())
		fDirectViews.push_back(view->Token());
}

void BWindow::Flush()
{
	std::vector<int32> tokens;
	// Emptied before the views run, so a view that registers during the flush goes into the new
	// list and does not disturb the one being walked.
	tokens.swap(fDirectViews);
	for (int32 token : tokens) {
		auto* view = dynamic_cast<BView*>(kit::handler_for_token(token));
		if (view != nullptr && view->Window() == this)
			view->FlushDirect();
	}
}

void BWindow::FrameEventPending()
{
	if (fFrameEventsPending)
		return;
	fFrameEventsPending = true;
	post_to_self(this, kFrameEventsMessage);
}

// Runs for its own message and also straight from HandleResized. Every view is asked, since each
// keeps its own note of whether it moved or was resized.
void BWindow::DeliverFrameEvents()
{
	fFrameEventsPending = false;
	std::vector<int32> tokens;
	walk(fTopView, [&](BView* view) { tokens.push_back(view->Token()); });
	for (int32 token : tokens) {
		auto* view = dynamic_cast<BView*>(kit::handler_for_token(token));
		if (view != nullptr && view->Window() == this)
			view->DeliverFrameEvents();
	}
}

// --- Pulses ------------------------------------------------------------------------------------

void BWindow::SetPulseRate(bigtime_t rate)
{
	if (rate < 0)
		rate = 0;
	if (rate > 0 && rate < kMinPulseRate)
		rate = kMinPulseRate;
	fPulseRate = rate;
	bool wanted = false;
	// Pulses are scheduled only if at least one view wants them and the window is not hidden. The
	// rate is remembered either way, for Show to apply.
	walk(fTopView, [&](BView* view) { wanted = wanted || (view->Flags() & B_PULSE_NEEDED); });
	kit::schedule_pulses(Token(), Port(), fPulsePending,
		wanted && fHidden == 0 ? fPulseRate : 0);
}

void BWindow::RunPulse()
{
	std::vector<int32> tokens;
	walk(fTopView, [&](BView* view) {
		if (view->Flags() & B_PULSE_NEEDED)
			tokens.push_back(view->Token());
	});
	for (int32 token : tokens) {
		auto* view = dynamic_cast<BView*>(kit::handler_for_token(token));
		// The flag is tested again because the Pulse of an earlier view may have cleared it.
		if (view != nullptr && view->Window() == this && (view->Flags() & B_PULSE_NEEDED))
			view->Pulse();
	}
}

// --- Geometry ----------------------------------------------------------------------------------

BRect BWindow::Bounds() const
{
	return BRect(0, 0, Frame().Width(), Frame().Height());
}

void BWindow::UpdateDescription()
{
	// After Withdraw the server has been told to drop the window, so the setters still change the
	// description but send nothing.
	if (fCreatedOnServer)
		kit::server_link()->Send(kit::UpdateWindow{Token(), fDescription});
}

void BWindow::MoveBy(float dx, float dy)
{
	MoveTo(Frame().LeftTop() + BPoint(dx, dy));
}

// The new position is in the description on return, while FrameMoved comes later through the
// posted message, on the window's own thread.
void BWindow::MoveTo(BPoint where)
{
	if (where == Frame().LeftTop())
		return;
	fDescription.frame.OffsetTo(where);
	UpdateDescription();
	BMessage moved(B_WINDOW_MOVED);
	moved.AddPoint("where", where);
	kit::post_input(Port(), std::move(moved));
}

void BWindow::ResizeBy(float dw, float dh)
{
	ResizeTo(Frame().Width() + dw, Frame().Height() + dh);
}

void BWindow::ResizeTo(float width, float height)
{
	// std::clamp requires that the low bound is not above the high one, and the inner max ensures
	// it: a minimum of 200 with a maximum of 100 gives the range 200 to 200.
	width = std::clamp(width, fDescription.minWidth, std::max(fDescription.minWidth, fDescription.maxWidth));
	height = std::clamp(height, fDescription.minHeight, std::max(fDescription.minHeight, fDescription.maxHeight));
	if (width == Frame().Width() && height == Frame().Height())
		return;
	ApplySize(width, height);
	UpdateDescription();
	// FrameResized comes from the window's thread, as it does for a resize by the user.
	fResizeNoticePending = true;
	BMessage resized(B_WINDOW_RESIZED);
	resized.AddFloat("width", width);
	resized.AddFloat("height", height);
	kit::post_input(Port(), std::move(resized));
}

// The top left corner stays where it is: a width of 300 with the left edge at 50 puts the right
// edge at 350.
void BWindow::ApplySize(float width, float height)
{
	fDescription.frame.right = fDescription.frame.left + width;
	fDescription.frame.bottom = fDescription.frame.top + height;
	fTopView->ResizeTo(width, height);
}

// Serves sizes from the server and the notices ResizeTo posts. ResizeTo(300, 200) has applied the
// size already, so its notice shows no change and gets through only because fResizeNoticePending
// is set. Clearing the flag then lets a second message with the same size be dropped, and
// FrameResized runs once.
void BWindow::HandleResized(float width, float height)
{
	width = std::clamp(width, fDescription.minWidth, std::max(fDescription.minWidth, fDescription.maxWidth));
	height = std::clamp(height, fDescription.minHeight, std::max(fDescription.minHeight, fDescription.maxHeight));
	bool changed = width != Frame().Width() || height != Frame().Height();
	if (!changed && !fResizeNoticePending)
		return;  // the server's echo of a size the kit set
	fResizeNoticePending = false;
	if (changed)
		ApplySize(width, height);
	// The views are told first, so the window's FrameResized finds its children already up to
	// date.
	DeliverFrameEvents();
	FrameResized(Frame().Width(), Frame().Height());
}

void BWindow::CenterOnScreen()
{
	BRect screen = kit::server_link()->ScreenFrame();
	// Rounded down to whole coordinates: a window 401 wide on a screen 1000 wide from 0 gives
	// 299.5, so it is placed at 299.
	MoveTo(BPoint(std::floor(screen.left + (screen.Width() - Frame().Width()) / 2),
		std::floor(screen.top + (screen.Height() - Frame().Height()) / 2)));
}

void BWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight)
{
	fDescription.minWidth = std::max(0.0f, minWidth);
	// A maximum below the minimum is raised to it, which also keeps the clamps below valid. The
	// new limits are sent before the window is resized to fit them.
	fDescription.maxWidth = std::max(fDescription.minWidth, maxWidth);
	fDescription.minHeight = std::max(0.0f, minHeight);
	fDescription.maxHeight = std::max(fDescription.minHeight, maxHeight);
	UpdateDescription();
	float width = std::clamp(Frame().Width(), fDescription.minWidth, fDescription.maxWidth);
	float height = std::clamp(Frame().Height(), fDescription.minHeight, fDescription.maxHeight);
	ResizeTo(width, height);
}

void BWindow::GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight) const
{
	if (minWidth)
		*minWidth = fDescription.minWidth;
	if (maxWidth)
		*maxWidth = fDescription.maxWidth;
	if (minHeight)
		*minHeight = fDescription.minHeight;
	if (maxHeight)
		*maxHeight = fDescription.maxHeight;
}

void BWindow::ConvertToScreen(BPoint* point) const { *point = ConvertToScreen(*point); }
void BWindow::ConvertFromScreen(BPoint* point) const { *point = ConvertFromScreen(*point); }

BPoint BWindow::ConvertToScreen(BPoint point) const
{
	return point + Frame().LeftTop();
}

BRect BWindow::ConvertToScreen(BRect rect) const
{
	return rect.OffsetByCopy(Frame().left, Frame().top);
}

BPoint BWindow::ConvertFromScreen(BPoint point) const
{
	return point - Frame().LeftTop();
}

void BWindow::SetTitle(const char* title)
{
	fTitle = title ? title : "";
	SetName(fTitle.c_str());
	SetThreadName(("w>" + fTitle).c_str());
	// While SetShownTitle has a title of its own in force, the new one is only stored in fTitle
	// and shows once that is withdrawn.
	if (!fShownApart)
		fDescription.title = fTitle;
	UpdateDescription();
}

void BWindow::SetShownTitle(const char* title)
{
	fShownApart = title != nullptr && *title != '\0';
	fDescription.title = fShownApart ? title : fTitle;
	UpdateDescription();
}

void BWindow::SetTransientFor(BWindow* owner)
{
	// A window given as its own owner counts as having none.
	fDescription.transientFor = owner != nullptr && owner != this ? owner->Token() : -1;
	UpdateDescription();
}

void kit::set_main_window(BWindow* window)
{
	// Init reads this when a window is built, so windows that exist already keep the owner they
	// have.
	gMainWindow = window != nullptr ? window->Token() : -1;
}

status_t BWindow::SetLook(window_look look)
{
	fDescription.look = look;
	UpdateDescription();
	return B_OK;
}

status_t BWindow::SetFeel(window_feel feel)
{
	fDescription.feel = feel;
	UpdateDescription();
	return B_OK;
}

status_t BWindow::SetFlags(uint32 flags)
{
	fDescription.flags = flags;
	UpdateDescription();
	return B_OK;
}

status_t BWindow::SetType(window_type type)
{
	// Replaces look and feel together and leaves transientFor as it was.
	look_and_feel(type, &fDescription.look, &fDescription.feel);
	UpdateDescription();
	return B_OK;
}

bool BWindow::IsModal() const
{
	return fDescription.feel == B_MODAL_APP_WINDOW_FEEL || fDescription.feel == B_MODAL_ALL_WINDOW_FEEL
		|| fDescription.feel == B_MODAL_SUBSET_WINDOW_FEEL;
}
