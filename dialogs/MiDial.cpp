#include "dialogs/MiDial.h"

#include <algorithm>
#include <cmath>

#include "dialogs/MiDialView.h"
#include "dialogs/ShownTitles.h"
#include "kit/interface/Button.h"
#include "kit/interface/CheckBox.h"
#include "kit/interface/TextView.h"
#include "kit/kernel/OS.h"
#include "runner/MessageCodes.h"

int32 botonPulsed = 0;

namespace {

constexpr float kRowLeft = 5;        // Cancel, at the left
constexpr float kRowRight = 9;       // right of Yes
constexpr float kGap = 10;           // between Cancel, the box and No
constexpr float kPairGap = 8;        // between No and Yes
constexpr float kTextTop = 10;
constexpr float kBottom = 10;        // under the buttons
constexpr float kLeastTextHeight = 40;
constexpr float kTextBelow = 8;      // between the question's last line and the buttons
// A question longer than this is cut, the window staying on the screen.
constexpr int32 kMostLines = 12;

BButton* MakeButton(const char* name, const char* label, uint32 code)
{
	// Buttons draw but take no keyboard focus; Yes still takes Enter as the default.
	return new BButton(BRect(270, 30, 339, 50), name, label, new BMessage(code),
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
}

// The width (in pixels) and height a control needs for its label in the desktop's font.
BPoint PreferredSize(BView* control)
{
	float width = 0, height = 0;
	control->GetPreferredSize(&width, &height);
	return BPoint(std::ceil(width), std::ceil(height));
}

}

MiDial::MiDial(const char* text, BRect over)
	: BWindow(BRect(50, 50, 385, 130), "VeskAlert", B_MODAL_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
		B_NOT_RESIZABLE | B_ASYNCHRONOUS_CONTROLS)
{
	SetShownTitle(kProgramTitle);
	yesButton = MakeButton("_pri_", "Yes", kMsgQuestionYes);
	noButton = MakeButton("_sec_", "No", kMsgQuestionNo);
	cancelButton = MakeButton("_ter_", "Cancel", kMsgQuestionCancel);
	applyAllBox = new BCheckBox(BRect(0, 0, 80, 15), "_cuar_", "Apply to all",
		new BMessage(kMsgApplyToAll), B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE);

	// The bottom row by what its labels need: Cancel and the box at the left, No and Yes at
	// the right, the window at least as wide as it always was.
	BPoint yes = PreferredSize(yesButton), no = PreferredSize(noButton);
	BPoint cancel = PreferredSize(cancelButton), box = PreferredSize(applyAllBox);
	float buttonHeight = std::max({yes.y, no.y, cancel.y});
	float row = kRowLeft + cancel.x + kGap + box.x + kGap + no.x + kPairGap + yes.x + kRowRight;
	float width = std::max(Bounds().Width() + 1, row);
	ResizeTo(width - 1, Bounds().Height());

	view = new MiDialView(Bounds(), text);
	AddChild(view);
	// The text as high as its lines, so that a long name is read whole.
	BTextView* textView = view->TextView();
	int32 lines = std::clamp(textView->CountLines(), int32(1), kMostLines);
	float textHeight = std::max(kLeastTextHeight,
		std::ceil(lines * textView->LineHeight()) + kTextBelow);
	float buttonsTop = kTextTop + textHeight;
	ResizeTo(width - 1, buttonsTop + buttonHeight + kBottom - 1);
	BRect textFrame = textView->Frame();
	textView->ResizeTo(textFrame.Width(), textHeight - 1);
	textView->SetTextRect(BRect(0, 0, textFrame.Width(), textHeight - 1));

	float yesLeft = width - kRowRight - yes.x;
	float noLeft = yesLeft - kPairGap - no.x;
	struct Placed {
		BView* control;
		BPoint size;
		float left;
	} placed[] = {
		{yesButton, BPoint(yes.x, buttonHeight), yesLeft},
		{noButton, BPoint(no.x, buttonHeight), noLeft},
		{cancelButton, BPoint(cancel.x, buttonHeight), kRowLeft},
		{applyAllBox, box, kRowLeft + cancel.x + kGap},
	};
	for (const Placed& p : placed) {
		p.control->ResizeTo(p.size.x - 1, p.size.y - 1);
		p.control->MoveTo(p.left, buttonsTop + std::floor((buttonHeight - p.size.y) / 2));
		view->AddChild(p.control);
	}
	SetDefaultButton(yesButton);
	SetEscapeMessage(new BMessage(kMsgQuestionCancel));

	// Over the window it asks for, else in the middle of the screen.
	if (over.IsValid()) {
		MoveTo(std::floor(over.left + (over.Width() - Frame().Width()) / 2),
			std::floor(over.top + (over.Height() - Frame().Height()) / 2));
	} else {
		CenterOnScreen();
	}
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
