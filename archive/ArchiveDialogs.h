#pragma once
// How the archive engine asks the user and tells of failures. Both calls block the calling
// thread (an operation thread or a runner's reader) until the user has answered; they must
// not be called on a window's own thread. The program hands the engine its question window
// and alerts (dialogs/KitArchiveDialogs); without them every text goes to standard error and
// every question is answered Cancel. Tests give scripted ones.

#include <string>

#include "kit/support/SecretBuffer.h"
#include "kit/support/SupportDefs.h"

class BMessenger;

// The answer codes of a question.
enum : int32 {
	kAnswerCancel = 0,
	kAnswerYes = 1,
	kAnswerYesToAll = 2,
	kAnswerNo = 3,
	kAnswerNoToAll = 4,
};

// What a password question says.
struct PasswordQuestion {
	enum Purpose {
		kReading,     // an encrypted entry unzip is about to read: one field
		kEncrypting,  // a password for zip to encrypt with: asked twice, weak encryption said
	};
	Purpose purpose = kReading;
	std::string archive;  // the archive's file name
	std::string entry;    // the entry unzip asks for, in its visible form (kReading)
	// The program's verdict on the last password tried, in its own words ("password
	// incorrect"); empty the first time.
	std::string verdict;
};

class ArchiveDialogs {
public:
	enum AlertKind { kStopAlert, kWarningAlert, kInfoAlert };

	virtual ~ArchiveDialogs() = default;
	// Yes, No and Cancel with "Apply to all": one of the answer codes.
	virtual int32 Ask(const std::string& question) = 0;
	// The same, put over the window owner addresses (the main window of the handler that
	// asks) where the dialogs can; as Ask by default.
	virtual int32 AskOver(const BMessenger& owner, const std::string& question)
	{
		(void)owner;
		return Ask(question);
	}
	// An alert titled "title" with one button "Cancel" (Escape presses it).
	virtual void Alert(AlertKind kind, const std::string& text) = 0;
	// Asks for a password: true with it in *password (for kEncrypting, typed twice alike),
	// false when the user cancelled. The password goes nowhere else.
	virtual bool AskPassword(const PasswordQuestion& question, SecretBuffer* password)
	{
		(void)question;
		(void)password;
		return false;
	}
};

// The dialogs of handlers made without their own: the ones installed, else standard error.
ArchiveDialogs* DefaultArchiveDialogs();
void SetDefaultArchiveDialogs(ArchiveDialogs* dialogs);
