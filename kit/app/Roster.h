#pragma once
// Applications by signature. Our own application and loopers registered in this process run;
// the desktop's file manager is reached through the desktop's folder opener; no other outside
// application is known here.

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

	// In-process registration of a looper under a signature (tests stand in outside services).
	status_t RegisterSignature(const char* signature, BLooper* looper) const;
	status_t UnregisterSignature(const char* signature) const;
	// The address of the looper registered under the signature, or of our own application;
	// invalid when neither runs.
	BMessenger MessengerFor(const char* signature) const;
};

extern const BRoster* be_roster;
