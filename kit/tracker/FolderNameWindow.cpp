/*
 * Asks for a folder name in a small modal window and sends the answer to the messenger it was
 * given. The constructor lays out and places the views; the field and the Create button both carry
 * kCreate, Cancel and Escape both kCancel, so the answers meet in MessageReceived, which then
 * quits the window.
 */
#include "kit/tracker/FolderNameWindow.h"

#include <algorithm>
#include <cmath>

#include "kit/app/Message.h"
#include "kit/interface/Button.h"
#include "kit/interface/StringView.h"
#include "kit/interface/TextControl.h"

namespace {

enum : uint32 {
	kCreate = FourCC("fnOK"),
	kCancel = FourCC("fnCN"),
};

const float kMargin = 10;
const float kRowHeight = 24;

}

FolderNameWindow::FolderNameWindow(BMessenger panel, const char* proposed, BRect over)
	:
	BWindow(BRect(0, 0, 359, 3 * kRowHeight + 4 * kMargin - 1), "New Folder",
		B_TITLED_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_ASYNCHRONOUS_CONTROLS),
	fPanel(panel)
{
	// A BRect includes its last pixel: the height of 3 * 24 + 4 * 10 - 1 = 111 covers 112 pixels.
	// The - 1 in the frames below has the same reason.
	BRect bounds = Bounds();
	auto* background = new BView(bounds, "background", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	background->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	AddChild(background);
	auto* label = new BStringView(BRect(kMargin, kMargin, bounds.right - kMargin,
		kMargin + kRowHeight - 1), "label", "Name of the new folder:");
	background->AddChild(label);
	float fieldTop = kMargin + kRowHeight + kMargin / 2;
	fName = new BTextControl(BRect(kMargin, fieldTop, bounds.right - kMargin,
		fieldTop + kRowHeight - 1), "name", nullptr, proposed, new BMessage(kCreate));
	background->AddChild(fName);

	// The buttons at the bottom right, as wide as their labels need.
	float buttonTop = bounds.bottom - kMargin - kRowHeight + 1;
	auto* create = new BButton(BRect(0, buttonTop, 79, bounds.bottom - kMargin), "create",
		"Create", new BMessage(kCreate));
	auto* cancel = new BButton(BRect(0, buttonTop, 79, bounds.bottom - kMargin), "cancel",
		"Cancel", new BMessage(kCancel));
	// Placed from the right edge: with both widths at 80, Create spans 270 to 349 and Cancel 180
	// to 259, which leaves ten pixels between them and ten at the window's edge.
	float createWidth = std::max(80.0f, std::ceil(create->StringWidth("Create")) + 24);
	float cancelWidth = std::max(80.0f, std::ceil(cancel->StringWidth("Cancel")) + 24);
	create->ResizeTo(createWidth - 1, kRowHeight - 1);
	create->MoveTo(bounds.right - kMargin - createWidth + 1, buttonTop);
	cancel->ResizeTo(cancelWidth - 1, kRowHeight - 1);
	cancel->MoveTo(create->Frame().left - kMargin - cancelWidth, buttonTop);
	background->AddChild(cancel);
	background->AddChild(create);
	SetDefaultButton(create);
	SetEscapeMessage(new BMessage(kCancel));

	// Centred across, but with a third of the spare height above; floor keeps the window on whole
	// pixels.
	MoveTo(std::floor(over.left + (over.Width() - bounds.Width()) / 2),
		std::floor(over.top + (over.Height() - bounds.Height()) / 3));
	fName->FocusAndSelectAll();
}

void FolderNameWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kCreate: {
			// Leaving the field after a change is no answer; Enter and the button are.
			bool fromField = message->HasData("enter", B_BOOL_TYPE);
			if (fromField && !message->GetBool("enter"))
				return;
			BMessage named(kFolderNamed);
			// The text goes out as typed, even when empty, so judging the name is left to the
			// receiver.
			named.AddString("name", fName->Text());
			fPanel.SendMessage(&named);
			// Quit needs the looper locked and ends the window, so the message is sent before it
			// and no member is used after it.
			Lock();
			Quit();
			break;
		}
		case kCancel:
			Lock();
			Quit();
			break;
		default:
			BWindow::MessageReceived(message);
	}
}
