#pragma once
// The preferences window: the settings on two tabs, "Uncompressing" and "Compressing",
// modal to the application. "Accept" puts what the tabs show into the store, saves it and
// then tells the target ("TMPF") to read it again; "Cancel" and the close box write nothing.
// Made on the main window's thread, which the construction's Load runs on; everything after
// Adelante runs on the window's own thread. The window does not own the store, which must
// outlive it.

#include "kit/interface/Window.h"

class BHandler;
class ComprPrefView;
class ExtrPrefView;
class Preference;

class PrefsDial : public BWindow {
public:
	// Seeds the store with the defaults it lacks, loads it and shows its values.
	PrefsDial(Preference* prefs, BHandler* target);
	~PrefsDial() override;

	// Shows the window and returns at once.
	status_t Adelante();

	void MessageReceived(BMessage* message) override;

private:
	void Accept();

	Preference* prefs;
	ExtrPrefView* extrView;
	ComprPrefView* comprView;
	bool accepted = false;
	BHandler* target;
};
