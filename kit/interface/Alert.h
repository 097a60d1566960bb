#pragma once
// A modal window with an icon, a text and one to three buttons. Go() shows it and blocks the
// calling thread (any thread: a window's, the application's, or one that belongs to no
// looper) until a button is pressed, then returns that button's index, counted from the
// left. The last button is the default (Enter); a button may have a shortcut key (Escape).
// Without a button for Escape, Escape presses "Cancel", else "No", else the only button.

#include <memory>

#include "kit/interface/Window.h"

class BButton;
class BInvoker;
class BTextView;

enum alert_type : uint32 {
	B_EMPTY_ALERT = 0,
	B_INFO_ALERT,
	B_IDEA_ALERT,
	B_WARNING_ALERT,
	B_STOP_ALERT,
};

enum button_width : uint32 {
	B_WIDTH_AS_USUAL = 0,   // at least the usual width, wider when the label needs it
	B_WIDTH_FROM_WIDEST,    // every button as wide as the widest
	B_WIDTH_FROM_LABEL,     // each button as wide as its label needs
};

enum button_spacing : uint32 {
	B_EVEN_SPACING = 0,     // the buttons side by side at the right
	B_OFFSET_SPACING,       // the first button apart at the left, the others at the right
};

namespace kit { struct AlertResult; }

class BAlert : public BWindow {
public:
	BAlert(const char* title, const char* text, const char* button0,
		const char* button1 = nullptr, const char* button2 = nullptr,
		button_width width = B_WIDTH_AS_USUAL, alert_type type = B_INFO_ALERT);
	BAlert(const char* title, const char* text, const char* button0, const char* button1,
		const char* button2, button_width width, button_spacing spacing,
		alert_type type = B_INFO_ALERT);
	~BAlert() override;

	// Shows the alert and waits for a button; the alert is deleted before Go returns.
	// -1 when the alert was closed by other means.
	int32 Go();
	// Shows the alert and returns at once; the invoker's message gets "which" (int32).
	status_t Go(BInvoker* invoker);

	void SetShortcut(int32 index, char key);
	char Shortcut(int32 index) const;
	BButton* ButtonAt(int32 index) const;
	BTextView* TextView() const { return fTextView; }
	alert_type Type() const { return fType; }

	void DispatchMessage(BMessage* message, BHandler* target) override;
	void MessageReceived(BMessage* message) override;

private:
	void Build(const char* text, const char* const labels[3], button_width width,
		button_spacing spacing);
	void Finish(int32 index);
	// The button Escape presses when none has it as its shortcut; null for none.
	BButton* EscapeButton() const;

	alert_type fType;
	BTextView* fTextView = nullptr;
	BButton* fButtons[3] = {};
	char fShortcuts[3] = {};
	int32 fButtonCount = 0;
	std::shared_ptr<kit::AlertResult> fResult;
	BInvoker* fInvoker = nullptr;
};
