#include "kit/interface/Alert.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>

#include "kit/interface/Button.h"
#include "kit/interface/DesktopIdentity.h"
#include "kit/interface/Invoker.h"
#include "kit/interface/TextView.h"
#include "kit/kernel/KillableWait.h"

namespace kit {

// The answer of an alert, shared by the alert and the thread waiting in Go().
struct AlertResult {
	std::mutex mutex;
	std::condition_variable done;
	bool answered = false;
	int32 index = -1;
	thread_id thread = -1;   // the alert's own thread, which ends once the alert is gone

	void Answer(int32 which)
	{
		std::lock_guard lock(mutex);
		if (answered)
			return;
		answered = true;
		index = which;
		thread = find_thread(nullptr);
		done.notify_all();
	}
};

}

namespace {

constexpr uint32 kButtonPressed = FourCC("_ALB");
constexpr float kAlertWidth = 310;
constexpr float kStripeWidth = 30;
constexpr float kTextLeft = 55;
constexpr float kMargin = 10;
constexpr float kButtonSpacing = 10;
constexpr float kUsualButtonWidth = 75;

// The alert's picture, drawn with shapes so that it needs no image files.
class AlertIcon final : public BView {
public:
	AlertIcon(BRect frame, alert_type type)
		: BView(frame, "_icon_", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW), fType(type)
	{
		SetViewColor(B_TRANSPARENT_COLOR);
	}

	void Draw(BRect) override
	{
		const rgb_color white = make_color(255, 255, 255);
		const rgb_color black = make_color(0, 0, 0);
		BRect r(0, 0, 31, 31);
		switch (fType) {
			case B_INFO_ALERT:
				SetHighColor(make_color(40, 90, 200));
				FillEllipse(r);
				SetHighColor(white);
				FillEllipse(BRect(14, 5, 18, 9));
				FillRect(BRect(14, 12, 18, 26));
				break;
			case B_IDEA_ALERT:
				SetHighColor(make_color(255, 215, 0));
				FillEllipse(BRect(4, 0, 27, 23));
				SetHighColor(make_color(128, 128, 128));
				FillRect(BRect(11, 23, 20, 30));
				SetHighColor(black);
				StrokeEllipse(BRect(4, 0, 27, 23));
				break;
			case B_WARNING_ALERT:
				SetHighColor(make_color(255, 200, 0));
				FillTriangle(BPoint(16, 1), BPoint(31, 30), BPoint(0, 30));
				SetHighColor(black);
				StrokeTriangle(BPoint(16, 1), BPoint(31, 30), BPoint(0, 30));
				FillRect(BRect(14, 10, 17, 21));
				FillRect(BRect(14, 24, 17, 27));
				break;
			case B_STOP_ALERT:
				SetHighColor(make_color(200, 30, 30));
				FillEllipse(r);
				SetHighColor(white);
				FillRect(BRect(14, 5, 18, 19));
				FillEllipse(BRect(14, 22, 18, 26));
				break;
			case B_EMPTY_ALERT:
				break;
		}
	}

private:
	alert_type fType;
};

// The alert's background: a darker band down the left edge behind the icon.
class AlertBackground final : public BView {
public:
	explicit AlertBackground(BRect frame)
		: BView(frame, "_background_", B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
	{
		SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	}

	void Draw(BRect) override
	{
		SetHighColor(tint_color(ViewColor(), B_DARKEN_1_TINT));
		FillRect(BRect(0, 0, kStripeWidth, Bounds().bottom));
	}
};

}

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
	const char* button2, button_width width, alert_type type)
	: BAlert(title, text, button0, button1, button2, width, B_EVEN_SPACING, type)
{
}

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
	const char* button2, button_width width, button_spacing spacing, alert_type type)
	: BWindow(BRect(0, 0, kAlertWidth - 1, 99), title, B_MODAL_WINDOW_LOOK,
		B_MODAL_APP_WINDOW_FEEL,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE | B_NOT_CLOSABLE
			| B_ASYNCHRONOUS_CONTROLS),
	  fType(type),
	  fResult(std::make_shared<kit::AlertResult>())
{
	// Its title names it; the desktop shows the program's name, as for every dialog.
	const std::string& program = kit::desktop_identity().title;
	if (!program.empty())
		SetShownTitle(program.c_str());
	const char* labels[3] = {button0, button1, button2};
	Build(text, labels, width, spacing);
	// Go() may come from another thread than the one that made the alert, so the alert does
	// not keep the constructor's lock; Show() takes it, whichever thread shows.
	while (IsLocked())
		Unlock();
}

BAlert::~BAlert()
{
	// Closed by other means than a button: the waiting caller learns it.
	fResult->Answer(-1);
	delete fInvoker;
}

void BAlert::Build(const char* text, const char* const labels[3], button_width width,
	button_spacing spacing)
{
	auto* background = new AlertBackground(Bounds());
	AddChild(background);
	if (fType != B_EMPTY_ALERT)
		background->AddChild(new AlertIcon(BRect(kStripeWidth - 16, 6, kStripeWidth + 15, 37), fType));

	for (int32 i = 0; i < 3 && labels[i] != nullptr; i++) {
		auto* message = new BMessage(kButtonPressed);
		message->AddInt32("which", i);
		fButtons[i] = new BButton(BRect(0, 0, kUsualButtonWidth - 1, 23), "_button_", labels[i],
			message, B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, B_WILL_DRAW | B_NAVIGABLE);
		fButtonCount = i + 1;
	}
	if (fButtonCount == 0) {
		// An alert must have a way out.
		fButtons[0] = new BButton(BRect(0, 0, kUsualButtonWidth - 1, 23), "_button_", "OK",
			new BMessage(kButtonPressed), B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
		fButtons[0]->Message()->AddInt32("which", 0);
		fButtonCount = 1;
	}

	// Button widths.
	float widths[3] = {};
	float widest = 0;
	float buttonHeight = 0;
	for (int32 i = 0; i < fButtonCount; i++) {
		float w;
		float h;
		fButtons[i]->GetPreferredSize(&w, &h);
		float labelWidth = std::ceil(fButtons[i]->StringWidth(fButtons[i]->Label())) + 20;
		widths[i] = width == B_WIDTH_FROM_LABEL ? labelWidth : std::max(kUsualButtonWidth, labelWidth);
		widest = std::max(widest, widths[i]);
		buttonHeight = std::max(buttonHeight, h);
	}
	if (width == B_WIDTH_FROM_WIDEST)
		std::fill(widths, widths + fButtonCount, widest);

	// The text decides the height.
	float textWidth = kAlertWidth - kTextLeft - kMargin;
	fTextView = new BTextView(BRect(kTextLeft, 6, kTextLeft + textWidth - 1, 6 + 15), "_tv_",
		BRect(0, 0, textWidth - 1, 15), B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	fTextView->MakeEditable(false);
	fTextView->MakeSelectable(false);
	fTextView->SetWordWrap(true);
	fTextView->SetViewColor(background->ViewColor());
	fTextView->SetText(text ? text : "");
	float textHeight = fTextView->CountLines() * fTextView->LineHeight();
	float contentHeight = std::max(textHeight, 32.0f);
	float height = 6 + contentHeight + kMargin + buttonHeight + kMargin;
	ResizeTo(kAlertWidth - 1, height - 1);
	fTextView->ResizeTo(textWidth - 1, textHeight);
	fTextView->SetTextRect(BRect(0, 0, textWidth - 1, textHeight));
	background->AddChild(fTextView);

	// Buttons from the right; with offset spacing the first one stands at the left.
	float x = kAlertWidth - kMargin;
	float top = height - kMargin - buttonHeight;
	int32 lastRight = spacing == B_OFFSET_SPACING && fButtonCount > 1 ? 1 : 0;
	for (int32 i = fButtonCount - 1; i >= lastRight; i--) {
		fButtons[i]->ResizeTo(widths[i] - 1, buttonHeight);
		fButtons[i]->MoveTo(x - widths[i], top);
		x -= widths[i] + kButtonSpacing;
	}
	if (lastRight == 1) {
		fButtons[0]->ResizeTo(widths[0] - 1, buttonHeight);
		fButtons[0]->MoveTo(kTextLeft, top);
	}
	for (int32 i = 0; i < fButtonCount; i++)
		background->AddChild(fButtons[i]);
	fButtons[fButtonCount - 1]->MakeDefault(true);
	CenterOnScreen();
}

int32 BAlert::Go()
{
	std::shared_ptr<kit::AlertResult> result = fResult;
	std::shared_ptr<kit::LooperPort> port = Port();
	Show();
	// From here on the alert may be gone at any moment; only the shared result is touched.
	std::unique_lock lock(result->mutex);
	try {
		kit::killable_wait(lock, result->done, B_INFINITE_TIMEOUT, [&] { return result->answered; });
	} catch (...) {
		// The waiting thread is being killed: close the alert rather than leave it open.
		lock.unlock();
		kit::post_input(port, BMessage(B_QUIT_REQUESTED));
		throw;
	}
	int32 index = result->index;
	thread_id thread = result->thread;
	lock.unlock();
	// The alert is deleted on its own thread right after it answered; wait until it is.
	if (thread >= 0 && thread != find_thread(nullptr))
		wait_for_thread(thread, nullptr);
	return index;
}

status_t BAlert::Go(BInvoker* invoker)
{
	fInvoker = invoker;
	Show();
	return B_OK;
}

void BAlert::SetShortcut(int32 index, char key)
{
	if (index >= 0 && index < 3)
		fShortcuts[index] = key;
}

char BAlert::Shortcut(int32 index) const
{
	return index >= 0 && index < 3 ? fShortcuts[index] : 0;
}

BButton* BAlert::EscapeButton() const
{
	// A button given Escape has it; else the one that leaves things as they are: "Cancel",
	// else "No", else the only button of an alert that just tells.
	for (int32 i = 0; i < fButtonCount; i++) {
		if (fShortcuts[i] == B_ESCAPE)
			return nullptr;
	}
	for (const char* label : {"Cancel", "No"}) {
		for (int32 i = 0; i < fButtonCount; i++) {
			if (strcmp(fButtons[i]->Label(), label) == 0)
				return fButtons[i]->IsEnabled() ? fButtons[i] : nullptr;
		}
	}
	return fButtonCount == 1 && fButtons[0]->IsEnabled() ? fButtons[0] : nullptr;
}

BButton* BAlert::ButtonAt(int32 index) const
{
	return index >= 0 && index < fButtonCount ? fButtons[index] : nullptr;
}

void BAlert::DispatchMessage(BMessage* message, BHandler* target)
{
	if (message->what == B_KEY_DOWN) {
		const char* bytes = message->GetString("bytes", "");
		int32 held = message->GetInt32("modifiers", 0);
		for (int32 i = 0; i < fButtonCount && bytes[0] != '\0' && bytes[1] == '\0'; i++) {
			if (fShortcuts[i] != 0 && fShortcuts[i] == bytes[0]
				&& !(uint32(held) & (B_COMMAND_KEY | B_CONTROL_KEY)) && fButtons[i]->IsEnabled()) {
				fButtons[i]->Invoke();
				return;
			}
		}
		if (BButton* cancel = bytes[0] == B_ESCAPE && bytes[1] == '\0'
				&& !(uint32(held) & (B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY | B_SHIFT_KEY))
				? EscapeButton() : nullptr) {
			cancel->Invoke();
			return;
		}
	}
	BWindow::DispatchMessage(message, target);
}

void BAlert::MessageReceived(BMessage* message)
{
	if (message->what == kButtonPressed) {
		Finish(message->GetInt32("which", 0));
		return;
	}
	BWindow::MessageReceived(message);
}

void BAlert::Finish(int32 index)
{
	if (fInvoker != nullptr) {
		BMessage copy(fInvoker->Message() ? *fInvoker->Message() : BMessage());
		copy.AddInt32("which", index);
		fInvoker->Invoke(&copy);
	}
	fResult->Answer(index);
	Quit();
}
