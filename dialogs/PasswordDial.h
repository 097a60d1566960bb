#pragma once
// The password question: a masked field (twice when zip is to encrypt), "Show password", OK
// and Cancel. Enter is OK, Escape is Cancel. Created for one question by a thread that is not
// the window's; Go() shows it, blocks until it is answered and hands the password over, by
// which time the window is gone. The typed text lives only in the fields' secret buffers and
// in the caller's: never in a message.

#include "archive/ArchiveDialogs.h"
#include "kit/interface/Window.h"

class BButton;
class BCheckBox;
class BStringView;
class BTextControl;
class BTextView;

class PasswordDial final : public BWindow {
public:
	PasswordDial(const PasswordQuestion& question, SecretBuffer* password);
	~PasswordDial() override;

	// Shows the window and waits: true with the password in the buffer given, false on
	// Cancel (or when closed otherwise).
	bool Go();

	void MessageReceived(BMessage* message) override;

	// The question's text, as the window shows it.
	static std::string Text(const PasswordQuestion& question);

private:
	void Accept();
	void Finish(bool given);

	PasswordQuestion fQuestion;
	SecretBuffer* fPassword;
	bool* fGiven = nullptr;
	BTextView* fText;
	BTextControl* fField;
	BTextControl* fVerify = nullptr;
	BCheckBox* fShow;
	BStringView* fMismatch = nullptr;
	BButton* fOk;
	BButton* fCancel;
};
