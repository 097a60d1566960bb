/*
 * Asks for a password in a modal window and puts it in the caller's buffer. The calling thread
 * builds the window and waits in Go, while the window's thread takes the buttons and keys and
 * writes the answer through the two pointers, fPassword and fGiven, before it quits. Go reads the
 * answer only after that thread has ended, so the pointers need no lock of their own.
 */
#include "dialogs/PasswordDial.h"

#include <algorithm>
#include <cmath>

#include "dialogs/ShownTitles.h"
#include "dialogs/pictures/Padlock.h"
#include "kit/interface/Bitmap.h"
#include "kit/interface/Button.h"
#include "kit/interface/CheckBox.h"
#include "kit/interface/StringView.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/TextView.h"
#include "kit/kernel/OS.h"

namespace {

const uint32 kMsgPasswordOk = FourCC("PWOK");
const uint32 kMsgPasswordCancel = FourCC("PWCN");
const uint32 kMsgShowPassword = FourCC("PWSH");

const rgb_color GRIS_FONDO = {217, 217, 217, 0};
const rgb_color GRIS_BANDA = {193, 193, 193, 0};
const rgb_color ROJO_AVISO = {150, 20, 20, 255};

constexpr float kWidth = 400;
constexpr float kLeft = 50;
// The question's text: three lines.
constexpr float kTextHeight = 48;

// The background: the grey band down the left edge with the padlock over it, as the
// question window has its hammer; Escape anywhere in it cancels.
class PasswordView final : public BView {
public:
	explicit PasswordView(BRect frame)
		: BView(frame, "view", B_FOLLOW_ALL, B_WILL_DRAW),
		  fIcon(BRect(0, 0, kPadlockWidth - 1, kPadlockHeight - 1), B_CMAP8)
	{
		SetViewColor(GRIS_FONDO);
		// Copied in one call, which needs a picture width that is a multiple of four, as bitmap
		// rows are padded.
		fIcon.SetBits(Padlock, int32(sizeof Padlock), 0, B_CMAP8);
	}

	void Draw(BRect updateRect) override
	{
		BView::Draw(updateRect);
		SetDrawingMode(B_OP_COPY);
		SetLowColor(GRIS_BANDA);
		FillRect(BRect(0, 0, 30, Bounds().Height()), B_SOLID_LOW);
		SetDrawingMode(B_OP_OVER);
		DrawBitmap(&fIcon, BPoint(10, 10));
	}

	void KeyDown(const char* bytes, int32 numBytes) override
	{
		if (numBytes == 1 && bytes[0] == B_ESCAPE && Window() != nullptr) {
			// Posted rather than handled here, so that Escape takes the same path through
			// MessageReceived as the Cancel button.
			Window()->PostMessage(kMsgPasswordCancel);
			return;
		}
		BView::KeyDown(bytes, numBytes);
	}

private:
	BBitmap fIcon;
};

BTextControl* MakeField(BView* parent, const char* name, const char* label, float top)
{
	// The field carries the OK message, so Enter inside it accepts. Typing starts hidden, in step
	// with the unticked "Show password" box.
	auto* field = new BTextControl(BRect(kLeft, top, kWidth - 10, top + 22), name, label, "",
		new BMessage(kMsgPasswordOk));
	field->SetDivider(70);
	field->HideTyping(true);
	parent->AddChild(field);
	return field;
}

}

std::string PasswordDial::Text(const PasswordQuestion& question)
{
	// A verdict goes on a line of its own before the question; an empty one adds nothing. The hex
	// bytes are curly quotation marks in UTF-8.
	std::string text;
	if (!question.verdict.empty())
		text = "unzip says: " + question.verdict + ".\n";
	if (question.purpose == PasswordQuestion::kEncrypting)
		return text + "zip encrypts what it adds to \xe2\x80\x9c" + question.archive
			+ "\xe2\x80\x9d with this password. Type it twice:";
	return text + "\xe2\x80\x9c" + question.entry + "\xe2\x80\x9d in \xe2\x80\x9c"
		+ question.archive + "\xe2\x80\x9d is encrypted. Type its password:";
}

PasswordDial::PasswordDial(const PasswordQuestion& question, SecretBuffer* password)
	: BWindow(BRect(50, 50, 50 + kWidth, question.purpose == PasswordQuestion::kEncrypting
			? 250 : 190), "Password", B_MODAL_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
		B_NOT_RESIZABLE | B_ASYNCHRONOUS_CONTROLS),
	  fQuestion(question),
	  fPassword(password)
{
	SetShownTitle(kProgramTitle);
	bool twice = question.purpose == PasswordQuestion::kEncrypting;
	BView* view = new PasswordView(Bounds());
	AddChild(view);
	fText = new BTextView(BRect(kLeft, 10, kWidth - 10, 10 + kTextHeight), "_text_",
		BRect(0, 0, kWidth - 60, kTextHeight), B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	fText->SetViewColor(GRIS_FONDO);
	fText->SetWordWrap(true);
	fText->MakeEditable(false);
	fText->MakeSelectable(false);
	fText->SetText(Text(question).c_str());
	view->AddChild(fText);
	// unzip's verdict may take the text past its three lines: the window grows for it.
	float textHeight = std::max(kTextHeight, float(fText->CountLines()) * fText->LineHeight());
	// Four lines of 16 pixels need 64, so extra is 16 and the first field starts at 80 instead of
	// 64.
	float extra = std::ceil(textHeight - kTextHeight);
	if (extra > 0) {
		ResizeBy(0, extra);
		fText->ResizeBy(0, extra);
		fText->SetTextRect(BRect(0, 0, kWidth - 60, kTextHeight + extra));
	}
	float top = 64 + extra;
	fField = MakeField(view, "_password_", "Password:", top);
	top += 28;
	// Without a second field fVerify and fMismatch stay null; Accept and MessageReceived test
	// fVerify to tell the two cases apart.
	if (twice) {
		fVerify = MakeField(view, "_verify_", "Again:", top);
		top += 28;
	}
	fShow = new BCheckBox(BRect(kLeft + 70, top, kWidth - 10, top + 18), "_show_",
		"Show password", new BMessage(kMsgShowPassword));
	view->AddChild(fShow);
	top += 24;
	if (twice) {
		// What a user must know before trusting it with anything.
		auto* weak = new BStringView(BRect(kLeft, top, kWidth - 10, top + 16), "_weak_",
			"zip's encryption is the traditional one: it is weak.");
		view->AddChild(weak);
		top += 20;
		fMismatch = new BStringView(BRect(kLeft, top, kWidth - 10, top + 16), "_mismatch_", "");
		fMismatch->SetHighColor(ROJO_AVISO);
		view->AddChild(fMismatch);
	}
	// Measured after the window has grown, so the buttons keep their distance from its bottom
	// edge.
	float bottom = Bounds().Height() - 30;
	fCancel = new BButton(BRect(kLeft, bottom, kLeft + 75, bottom + 22), "_cancel_", "Cancel",
		new BMessage(kMsgPasswordCancel));
	fOk = new BButton(BRect(kWidth - 85, bottom, kWidth - 10, bottom + 22), "_ok_", "OK",
		new BMessage(kMsgPasswordOk));
	view->AddChild(fCancel);
	view->AddChild(fOk);
	SetDefaultButton(fOk);
	fField->MakeFocus(true);
}

PasswordDial::~PasswordDial() = default;

bool PasswordDial::Go()
{
	// Starts as false, so a window that closes without reaching Finish counts as cancelled. The
	// window writes to this local, which stays valid because Go does not return before the thread
	// has ended.
	bool given = false;
	fGiven = &given;
	thread_id thread = Run();
	Show();
	wait_for_thread(thread, nullptr);
	// The local is read, not a member: the window has deleted itself by now.
	return given;
}

void PasswordDial::Accept()
{
	SecretBuffer typed;
	fField->CopySecret(&typed);
	// An empty field is no answer: the window stays open and the caller's buffer is untouched.
	if (typed.IsEmpty())
		return;
	if (fVerify != nullptr) {
		SecretBuffer again;
		fVerify->CopySecret(&again);
		// Compared before anything is handed over; on a difference the window stays open for
		// another try.
		if (!typed.Equals(again)) {
			fMismatch->SetText("The two passwords differ.");
			return;
		}
	}
	*fPassword = std::move(typed);
	// Must come after the password is moved, since Finish ends the window and lets the waiting
	// caller go on.
	Finish(true);
}

void PasswordDial::Finish(bool given)
{
	if (fGiven != nullptr)
		*fGiven = given;
	// Quit needs the lock and deletes the window, so no member may be used after it.
	Lock();
	Quit();
}

void PasswordDial::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgPasswordOk:
			Accept();
			break;
		case kMsgPasswordCancel:
			Finish(false);
			break;
		case kMsgShowPassword: {
			// The box already has its new value here: ticked means 1, so hide is false and both
			// fields show their text.
			bool hide = fShow->Value() == 0;
			fField->HideTyping(hide);
			if (fVerify != nullptr)
				fVerify->HideTyping(hide);
			break;
		}
		default:
			BWindow::MessageReceived(message);
	}
}
