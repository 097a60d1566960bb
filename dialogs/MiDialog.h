#pragma once
// The progress window of an archive operation: an animation, a bar that grows by one step
// per file, the name of the file and a count ("3 of 12"). Its title names its thread
// ("w>" and the title), by which the archive engine learns that it exists; the application
// always calls it "ExtDlg". Made, driven and quit by the application, whose thread calls
// MessageReceived directly for each step: the window locks itself around every change.

#include "kit/interface/Window.h"

class AnimCutre;
class BStatusBar;
class BView;

class MiDialog final : public BWindow {
public:
	// files: the bar's maximum. type "EXTP" shows the extracting frames, any other the
	// adding ones. The window is shown with its animation running, under shownTitle when
	// one is given (the title stays its name).
	MiDialog(const char* title, int32 files, int32 type, const char* shownTitle = nullptr);
	~MiDialog() override;

	// "inbr" (with "nomArch", the file now, maybe absent): one step, the name, "k of N".
	// "rsbr": the bar back to nothing, with a maximum of 1. "btnm", "cldl": hidden.
	void MessageReceived(BMessage* message) override;
	// Called with the window locked: the steps still waiting in the queue are shown first
	// (ApplyWaitingSteps), then the pulses stop and the window is gone.
	void Quit() override;
	// Shows each "inbr" waiting in the window's queue, in order, and returns how many. The
	// window stays locked meanwhile, so that its thread does not show them a second time.
	int32 ApplyWaitingSteps();

	void Play();
	// The frame on show stays.
	void Stop();

	AnimCutre* anim;
	BStatusBar* statusBar;

private:
	void Step(const BMessage* message);

	BView* fDialogView;
};
