#pragma once
// The application: it builds the main window, opens the files handed to it (refusing them
// while an operation runs), shows the About alert, and relays the engine's progress
// messages to the progress window, which it makes and closes on its own thread. One per
// process; main() makes it, runs it and deletes it.

#include "kit/app/Application.h"
#include "kit/app/Messenger.h"

class BubbleHelper;
class MiDialog;
class ZipWindow;

// The tooltips of every window of the program.
extern BubbleHelper miBubbleHelper;

class ZipApp final : public BApplication {
public:
	// Without the main window for the command line's batch modes, which show only the
	// progress window and the questions.
	explicit ZipApp(bool withMainWindow = true);
	~ZipApp() override;

	void MessageReceived(BMessage* message) override;
	void RefsReceived(BMessage* message) override;
	void AboutRequested() override;
	// Removes, on a thread of its own, what extractions that did not finish left in the
	// folders the staging journal names, and tells the user once.
	void ReadyToRun() override;
	// Returns once the application has quit and every operation the main window ended on
	// its way out is over: no child program and no thread of one is left.
	thread_id Run() override;

	static constexpr const char* kSignature = "application/x-vnd.veskware-veskZip";
	// The name of the program's desktop entry, icon and windows' class.
	static constexpr const char* kDesktopName = "veskzip";
	// Tells the kit how the program shows itself to the desktop (its name, its icon); for
	// main(), before the display server starts.
	static void PresentToDesktop();
	// The About alert's text, with the author, contact and icon credit of the build.
	static std::string AboutText();

	ZipWindow* mainWindow = nullptr;
	// The Help window while it is open.
	BMessenger helpWindow;
	// Set while an operation runs.
	MiDialog* progressWindow = nullptr;

private:
	thread_id fCleaner = -1;
};
