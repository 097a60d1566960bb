#pragma once
// A window: a looper whose thread is named "w>" followed by the title, holding a tree of
// views. Its state lives here; the display server only shows it and sends input back as
// messages, which the window hands to the view under the pointer or with the focus. Use a
// window with it locked. Show() starts its thread; Quit() (locked) ends and deletes it.
//
// The title is the window's name, by which the program and its tests find it (and its
// thread); what the desktop shows in the frame and its window lists is the shown title,
// the title itself unless the program sets one apart.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "kit/app/Looper.h"
#include "kit/interface/InterfaceDefs.h"
#include "kit/interface/ServerProtocol.h"
#include "kit/support/Rect.h"

class BButton;
class BView;

class BWindow : public BLooper {
public:
	BWindow(BRect frame, const char* title, window_type type, uint32 flags,
		uint32 workspace = B_CURRENT_WORKSPACE);
	BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
		uint32 workspace = B_CURRENT_WORKSPACE);
	~BWindow() override;

	// Hooks.
	void Quit() override;
	bool QuitRequested() override;
	void DispatchMessage(BMessage* message, BHandler* target) override;
	void MessageReceived(BMessage* message) override;
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void WindowActivated(bool active);
	virtual void MenusBeginning() {}

	// Starts the window's thread, as the first Show does; a caller that must know the thread
	// of a window that may delete itself once shown runs it first.
	thread_id Run() override;
	// Showing. Hiding nests: each Hide needs a Show. The first Show starts the thread. Both
	// take the window's lock, from any thread.
	virtual void Show();
	virtual void Hide();
	bool IsHidden() const { return fHidden > 0; }
	void Activate(bool active = true);
	bool IsActive() const { return fActive; }
	virtual void Minimize(bool minimize);

	// Views.
	void AddChild(BView* child, BView* before = nullptr);
	bool RemoveChild(BView* child);
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* FindView(const char* name) const;
	// The deepest shown view under a point in window coordinates.
	BView* FindView(BPoint where) const;
	BView* CurrentFocus() const { return fFocus; }
	void SetDefaultButton(BButton* button);
	BButton* DefaultButton() const { return fDefaultButton; }
	// Escape with no modifier held posts this message to the window, as its Cancel button
	// would: a panel, a question or a settings window closes as cancelled. The window owns
	// the message; null takes it away.
	void SetEscapeMessage(BMessage* message);

	// Updates. NeedsUpdate says whether the window is updating views (a Draw() called by the
	// window rather than directly).
	bool NeedsUpdate() const { return fUpdating; }
	void UpdateIfNeeded();
	void DisableUpdates() { fUpdatesDisabled++; }
	void EnableUpdates();
	void Flush();
	void Sync() { Flush(); }

	// Pulses go to the views that want them (B_PULSE_NEEDED). 0 stops them; short intervals
	// are raised to kMinPulseRate.
	void SetPulseRate(bigtime_t rate);
	bigtime_t PulseRate() const { return fPulseRate; }

	// Geometry: the frame is on the screen, the bounds start at (0, 0). Resizing keeps to the
	// size limits, applies the views' resizing modes at once and calls the FrameResized hooks
	// from the window's thread.
	BRect Frame() const { return fDescription.frame; }
	BRect Bounds() const;
	void MoveBy(float dx, float dy);
	void MoveTo(BPoint where);
	void MoveTo(float x, float y) { MoveTo(BPoint(x, y)); }
	void ResizeBy(float dw, float dh);
	void ResizeTo(float width, float height);
	void CenterOnScreen();
	void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight);
	void GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight, float* maxHeight) const;
	void ConvertToScreen(BPoint* point) const;
	BPoint ConvertToScreen(BPoint point) const;
	BRect ConvertToScreen(BRect rect) const;
	void ConvertFromScreen(BPoint* point) const;
	BPoint ConvertFromScreen(BPoint point) const;

	// Renames the window and its thread; what is shown follows unless it was set apart.
	void SetTitle(const char* title);
	const char* Title() const { return fTitle.c_str(); }
	// What the desktop shows; null or empty makes it follow the title again.
	void SetShownTitle(const char* title);
	const char* ShownTitle() const { return fDescription.title.c_str(); }
	// What the window says of its state in a few words (the main window: how much of its
	// archive is listed, and the result of the last operation), for what reads windows from
	// outside: the desktop's assistive tools, tests, benchmarks. The display server
	// publishes it once it has painted the window as it stood when the text was set.
	void SetStatusText(const char* text);
	const char* StatusText() const { return fStatusText.c_str(); }
	// The window the desktop keeps this one above and groups it with; null for none. A
	// modal or floating window has the main window (kit::set_main_window) unless told.
	void SetTransientFor(BWindow* owner);
	// The owner's token, -1 for none.
	int32 TransientFor() const { return fDescription.transientFor; }
	window_look Look() const { return fDescription.look; }
	window_feel Feel() const { return fDescription.feel; }
	uint32 Flags() const { return fDescription.flags; }
	status_t SetLook(window_look look);
	status_t SetFeel(window_feel feel);
	status_t SetFlags(uint32 flags);
	status_t SetType(window_type type);
	bool IsModal() const;
	uint32 Workspaces() const { return fWorkspaces; }

	// Shortcuts: the key with the command key (and the extra modifiers) sends the message
	// to the target (the window when none). The window owns the message. Every window starts
	// with the command key and Q, a quit request to the application; adding one for that
	// key replaces it.
	void AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target = nullptr);
	void RemoveShortcut(uint32 key, uint32 modifiers);
	bool HasShortcut(uint32 key, uint32 modifiers) const;

	// A hook for the menu bar and other key takers that come before the focus view: called
	// with each B_KEY_DOWN on the window's thread; true when the key was taken.
	using KeyFilter = bool (*)(BWindow* window, BMessage* keyDown);
	void SetKeyFilter(KeyFilter filter) { fKeyFilter = filter; }

	// Kit internals.
	BView* TopView() const { return fTopView; }
	const std::shared_ptr<kit::WindowInput>& Input() const { return fInput; }
	void ViewInvalidated(BView* view);
	void ViewDetached(BView* view);
	void FrameEventPending();
	BView* MouseTarget() const { return fMouseTarget; }
	void SetFocus(BView* view);
	void UpdateDescription();
	// A view drew outside Draw(); its layer is sent at the end of the current message.
	void DirectDrawing(BView* view);
	void NavigateFocus(bool forward);

	static constexpr bigtime_t kMinPulseRate = 50000;

private:
	void Withdraw();
	void Init(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
		uint32 workspace);
	void HandleMouse(BMessage* message);
	void HandleKey(BMessage* message);
	void HandleResized(float width, float height);
	void ApplySize(float width, float height);
	void RunUpdate();
	void RunPulse();
	void DeliverFrameEvents();
	void PostUpdate();
	bool HandleShortcut(BMessage* message);

	kit::WindowDescription fDescription;
	std::string fTitle;
	bool fShownApart = false;
	uint32 fWorkspaces;
	BView* fTopView = nullptr;
	BView* fFocus = nullptr;
	BButton* fDefaultButton = nullptr;
	BView* fMouseTarget = nullptr;    // the view that took the current press
	BView* fHoverView = nullptr;      // the view the pointer was last over
	bool fMouseTargetInside = false;
	std::shared_ptr<kit::WindowInput> fInput;
	int32 fHidden = 1;
	bool fActive = false;
	bool fCreatedOnServer = false;
	bool fUpdating = false;
	bool fUpdatePosted = false;
	int32 fUpdatesDisabled = 0;
	bool fFrameEventsPending = false;
	bool fResizeNoticePending = false;
	bigtime_t fPulseRate = 500000;  // the customary half second until told otherwise
	KeyFilter fKeyFilter = nullptr;
	std::unique_ptr<BMessage> fEscapeMessage;
	struct Shortcut {
		uint32 key;
		uint32 modifiers;
		std::unique_ptr<BMessage> message;
		int32 targetToken;
	};
	std::vector<Shortcut> fShortcuts;
	std::vector<int32> fDirectViews;  // tokens of views drawn outside Draw() this message
	std::string fStatusText;
	bool fStatusPending = false;  // set, and not yet sent after an update
	std::shared_ptr<std::atomic<bool>> fPulsePending = std::make_shared<std::atomic<bool>>(false);
};

namespace kit {
// Every window that exists, in creation order; for the test desktop.
std::vector<BWindow*> live_windows();
// Locks the window if it still exists (a window being deleted counts as gone). False when it
// is gone, or when the lock was not had within the time-out.
bool lock_live_window(BWindow* window, bigtime_t timeout);
// The window's queue and pointer state, without taking its lock (its thread may be busy).
// False when the window is gone.
bool live_window_channels(BWindow* window, std::shared_ptr<LooperPort>* port,
	std::shared_ptr<WindowInput>* input);
// The window that modal and floating windows made from now on stand above unless they are
// told otherwise (BWindow::SetTransientFor); null for none. Any thread.
void set_main_window(BWindow* window);
}
