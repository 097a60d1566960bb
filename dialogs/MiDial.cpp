#include "dialogs/MiDial.h"

#include "dialogs/MiDialView.h"
#include "dialogs/ShownTitles.h"
#include "kit/interface/Button.h"
#include "kit/interface/CheckBox.h"
#include "kit/kernel/OS.h"
#include "runner/MessageCodes.h"

int32 botonPulsed = 0;

namespace {

BButton* MakeButton(const char* name, const char* label, uint32 code, float left, float top)
{
	// Buttons draw but take no keyboard focus; Yes still takes Enter as the default.
	BButton* button = new BButton(BRect(270, 30, 339, 50), name, label, new BMessage(code),
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	button->MoveTo(left, top);
	return button;
}

}

MiDial::MiDial(const char* text)
	: BWindow(BRect(50, 50, 385, 130), "VeskAlert", B_MODAL_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
		B_NOT_RESIZABLE | B_ASYNCHRONOUS_CONTROLS)
{
	SetShownTitle(kProgramTitle);
	view = new MiDialView(Bounds(), text);
	AddChild(view);
	yesButton = MakeButton("_pri_", "Yes", kMsgQuestionYes, 257, 50);
	noButton = MakeButton("_sec_", "No", kMsgQuestionNo, 179, 50);
	cancelButton = MakeButton("_ter_", "Cancel", kMsgQuestionCancel, 5, 50);
	view->AddChild(yesButton);
	view->AddChild(noButton);
	view->AddChild(cancelButton);
	SetDefaultButton(yesButton);
	SetEscapeMessage(new BMessage(kMsgQuestionCancel));
	applyAllBox = new BCheckBox(BRect(0, 0, 80, 15), "_cuar_", "Apply to all",
		new BMessage(kMsgApplyToAll), B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);
	applyAllBox->MoveTo(100, 52);
	view->AddChild(applyAllBox);
}

MiDial::~MiDial() = default;

int32 MiDial::Adelante()
{
	botonPulsed = 0;
	// Once shown, the window may answer, quit and delete itself at any moment: its thread is
	// known before.
	thread_id thread = Run();
	Show();
	wait_for_thread(thread, nullptr);
	return botonPulsed;
}

void MiDial::Answer(int32 code)
{
	botonPulsed = code;
	Lock();
	Quit();
}

void MiDial::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgQuestionYes:
			Answer(applyAll ? 2 : 1);
			break;
		case kMsgQuestionNo:
			Answer(applyAll ? 4 : 3);
			break;
		case kMsgQuestionCancel:
			Answer(0);
			break;
		case kMsgApplyToAll:
			applyAll = applyAllBox->Value() != 0;
			break;
		default:
			BWindow::MessageReceived(message);
	}
}
