#pragma once
// Applications by signature. Our own application and loopers registered in this process run;
// the desktop's file manager is reached through the desktop's folder opener; no other outside
// application is known here. A file is opened with the application the desktop gives its
// kind, through the desktop's opener: VESKZIP_OPENER, else xdg-open, found on PATH.

#include <string>

#include "kit/app/Messenger.h"

class BLooper;

// The signatures of outside services the program talks to.
#define B_FILE_MANAGER_SIGNATURE "application/x-vnd.Be-TRAK"

class BRoster {
public:
	bool IsRunning(const char* signature) const;
	// Hands the message to the application of that signature, starting it if it is an outside
	// service. B_OK, or B_LAUNCH_FAILED / B_BAD_VALUE.
	status_t Launch(const char* signature, BMessage* initialMessage = nullptr,
		thread_id* team = nullptr) const;
	status_t Launch(const char* signature, int argc, const char* const* args,
		thread_id* team = nullptr) const;
	// Opens the file with the desktop's application for it: the opener gets its path as its
	// one argument and outlives the program. B_LAUNCH_FAILED_APP_NOT_FOUND without an opener.
	status_t Launch(const entry_ref* ref, thread_id* team = nullptr) const;
	// The program that opens files, as a path; B_LAUNCH_FAILED_APP_NOT_FOUND without one.
	status_t FindOpener(std::string* program) const;

	// In-process registration of a looper under a signature (tests stand in outside services).
	status_t RegisterSignature(const char* signature, BLooper* looper) const;
	status_t UnregisterSignature(const char* signature) const;
	// The address of the looper registered under the signature, or of our own application;
	// invalid when neither runs.
	BMessenger MessengerFor(const char* signature) const;
};

extern const BRoster* be_roster;
