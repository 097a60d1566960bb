#pragma once
// The question before something is replaced: Yes, No, Cancel and "Apply to all". Created
// for one question by a thread that is not the window's; Adelante() shows it, blocks until a
// button is pressed and returns the answer, by which time the window is gone. Its controls
// are as wide as their labels need in the desktop's font, and the window as wide as they
// (at least 336 pixels) and as high as the question's lines (up to twelve).

#include "kit/interface/Window.h"

class BButton;
class BCheckBox;
class MiDialView;

// The answer of the last question window: 0 Cancel, 1 Yes, 2 Yes to all, 3 No, 4 No to all.
// Written by the window before it quits, read by its caller after the window's thread ended.
extern int32 botonPulsed;

class MiDial final : public BWindow {
public:
	// over: the frame of the window it is centred over; none, the screen's middle.
	explicit MiDial(const char* text, BRect over = BRect());
	~MiDial() override;

	// Shows the window and waits for its answer; the window no longer exists afterwards.
	// Closed other than by its buttons, it answers Cancel.
	int32 Adelante();

	void MessageReceived(BMessage* message) override;

private:
	void Answer(int32 code);

	MiDialView* view;
	BButton* yesButton;
	BButton* noButton;
	BButton* cancelButton;
	BCheckBox* applyAllBox;
	bool applyAll = false;
};
