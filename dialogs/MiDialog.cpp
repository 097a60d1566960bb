/*
 * Shows an operation's progress as an animation and a status bar. Each step message ends in Step,
 * either through MessageReceived or through ApplyWaitingSteps, which Quit uses to count the steps
 * still queued. The bar's own value is the count of files done, and the window's lock nests, so
 * these methods can lock again while calling one another.
 */
#include "dialogs/MiDialog.h"

#include <string>
#include <vector>

#include "dialogs/AnimCutre.h"
#include "dialogs/Pictures.h"
#include "kit/app/MessageQueue.h"
#include "kit/interface/StatusBar.h"
#include "runner/MessageCodes.h"

namespace {

const rgb_color kBackground = {216, 216, 216, 255};
const rgb_color kBarColor = {255, 203, 0, 0};
// Asked for a pulse every 100 microseconds; the kit raises it to its shortest interval.
const bigtime_t kPulseRate = 100;

}

MiDialog::MiDialog(const char* title, int32 files, int32 type, const char* shownTitle)
	:
	BWindow(BRect(200, 100, 510, 140), title, B_MODAL_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE | B_NOT_CLOSABLE,
		B_CURRENT_WORKSPACE)
{
	// Held until Show has returned, so that the window's thread cannot work on the controls while
	// they are being set up.
	Lock();
	SetShownTitle(shownTitle);
	fDialogView = new BView(Bounds(), "DialogView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	anim = new AnimCutre(BRect(0, 5, 31, 36));
	for (const uint8* pixels : type == int32(kProgressTypeExtracting) ? kExtractingFrames
			: kAddingFrames)
		anim->AddFrame(MakePicture(pixels, kFrameSize, kFrameSize));
	statusBar = new BStatusBar(BRect(40, 2, 300, 32), "barra", nullptr, nullptr);
	statusBar->SetBarHeight(10);
	statusBar->SetBarColor(kBarColor);
	fDialogView->AddChild(statusBar);
	statusBar->SetMaxValue(float(files));
	fDialogView->SetViewColor(kBackground);
	AddChild(fDialogView);
	fDialogView->AddChild(anim);
	Play();
	Show();
	Unlock();
}

MiDialog::~MiDialog() = default;

void MiDialog::Play()
{
	SetPulseRate(kPulseRate);
}

void MiDialog::Stop()
{
	SetPulseRate(0);
}

void MiDialog::Step(const BMessage* message)
{
	// Read before the bar moves: with 2 of 12 done the text says "3 of 12", then the bar goes to
	// 3.
	int32 done = int32(statusBar->CurrentValue());
	const char* name = nullptr;
	message->FindString(kProgressNameField, &name);
	std::string count = std::to_string(done + 1) + " of "
		+ std::to_string(int32(statusBar->MaxValue()));
	Lock();
	statusBar->Update(1.0, name, count.c_str());
	Unlock();
}

void MiDialog::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgProgressStep:
			Step(message);
			break;
		case kMsgResetProgress:
			Lock();
			statusBar->Reset();
			statusBar->SetMaxValue(1);
			Unlock();
			break;
		case kMsgHideProgressButton:
		case kMsgHideProgress:
			Hide();
			break;
		default:
			BWindow::MessageReceived(message);
			break;
	}
}

void MiDialog::Quit()
{
	// A nested lock; after the Unlock below the caller's own lock remains, which BWindow::Quit
	// needs.
	Lock();
	ApplyWaitingSteps();
	SetPulseRate(0);
	Unlock();
	BWindow::Quit();
}

int32 MiDialog::ApplyWaitingSteps()
{
	Lock();
	// Copies, taken under the queue's lock and shown after it.
	std::vector<BMessage> waiting;
	BMessageQueue* queue = MessageQueue();
	queue->Lock();
	// FindMessage returns null past the end. The messages stay in the queue, so steps shown here
	// would count again if the window went on running.
	for (int32 i = 0; BMessage* message = queue->FindMessage(i); i++) {
		if (message->what == kMsgProgressStep)
			waiting.push_back(*message);
	}
	queue->Unlock();
	for (const BMessage& step : waiting)
		Step(&step);
	Unlock();
	return int32(waiting.size());
}
