#include "app/ZipApp.h"

#include <string>
#include <sys/stat.h>

#include "app/AboutConfig.h"
#include "app/HelpWindow.h"
#include "app/ZipWindow.h"
#include "archive/MiArch.h"
#include "archive/StagingJournal.h"
#include "archive/ZipMiArch.h"
#include "dialogs/MiDialog.h"
#include "dialogs/Pictures.h"
#include "dialogs/ShownTitles.h"
#include "kit/app/AppDefs.h"
#include "kit/bubble/BubbleHelper.h"
#include "kit/interface/Alert.h"
#include "kit/storage/PrivateFolder.h"
#include "kit/interface/Bitmap.h"
#include "kit/interface/DesktopIdentity.h"
#include "kit/kernel/OS.h"
#include "kit/storage/FindDirectory.h"
#include "kit/storage/Path.h"
#include "runner/MessageCodes.h"

BubbleHelper miBubbleHelper;

namespace {

// Shown without waiting for its answer: the application's thread relays the progress of an
// operation that goes on meanwhile, and nothing waits for what the alert answers.
void show_alert(const char* text, const char* shownTitle = nullptr)
{
	BAlert* alert = new BAlert("About...", text, "Vesk", nullptr, nullptr, B_WIDTH_AS_USUAL,
		B_INFO_ALERT);
	if (shownTitle != nullptr)
		alert->SetShownTitle(shownTitle);
	alert->Go(nullptr);
}

}

ZipApp::ZipApp(bool withMainWindow)
	:
	BApplication(kSignature)
{
	// Where staged extractions note their folders, so that a program killed midway has what
	// it left removed at its next start.
	BPath settings;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &settings, true) == B_OK) {
		std::string folder = std::string(settings.Path()) + "/veskzip";
		mkdir(folder.c_str(), 0700);
		StagingJournal::SetPath(folder + "/staging-folders");
	}
	// The files a killed run handed to the desktop's applications.
	kit::remove_stale_run_folders(kHandedFilesPrefix);
	if (!withMainWindow)
		return;
	mainWindow = new ZipWindow;
	// The progress window, the questions and the alerts stand above it.
	kit::set_main_window(mainWindow);
}

ZipApp::~ZipApp()
{
	ZipWindow::FreeLeftovers();
}

void ZipApp::PresentToDesktop()
{
	kit::DesktopIdentity identity;
	identity.name = kDesktopName;
	identity.title = kProgramTitle;
	identity.icons.emplace_back(MakePicture(VeskZip16, kVeskZip16Width, kVeskZip16Height));
	identity.icons.emplace_back(MakePicture(VeskZip32, kVeskZip32Width, kVeskZip32Height));
	kit::set_desktop_identity(std::move(identity));
}

std::string ZipApp::AboutText()
{
	return std::string("VeskZip 0.9, by ") + kAboutAuthor + ".\n\n"
		"It lists, extracts, adds and deletes the entries of zip archives with the Info-ZIP "
		"programs zip and unzip.\n\n"
		"Please report problems to " + kAboutContact + ".\n\n"
		"Icons by " + kAboutIcons + ".";
}

void ZipApp::AboutRequested()
{
	show_alert(AboutText().c_str(), kAboutTitle);
}

void ZipApp::RefsReceived(BMessage* message)
{
	if (progressWindow != nullptr) {
		show_alert("Sorry, In this version of VeskZip, you can't open\ntwo files at the same "
			"time. At this moment, veskZip\n is working.");
		return;
	}
	entry_ref ref;
	if (message->FindRef("refs", 0, &ref) != B_OK)
		return;
	BMessage data(B_SIMPLE_DATA);
	data.AddRef("refs", &ref);
	// The window may be gone already when the refs come as the program quits.
	if (!kit::lock_live_window(mainWindow, B_INFINITE_TIMEOUT))
		return;
	mainWindow->MessageReceived(&data);
	mainWindow->Unlock();
}

void ZipApp::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgNewProgress:
			if (progressWindow == nullptr) {
				int32 type = message->GetInt32(kTypeField, int32(kProgressTypeExtracting));
				int32 files = message->GetInt32(kNumFilesField, 0);
				int32 operation = message->GetInt32(kOperationField, 0);
				progressWindow = new MiDialog("ExtDlg", files, type,
					ProgressTitle(operation, uint32(type)).c_str());
				progressWindow->Lock();
				progressWindow->Play();
				progressWindow->Unlock();
			}
			break;
		case kMsgPlayAnimation:
			if (progressWindow != nullptr) {
				progressWindow->Lock();
				progressWindow->Play();
				progressWindow->Unlock();
			}
			break;
		case kMsgStopAnimation:
			if (progressWindow != nullptr) {
				progressWindow->Lock();
				progressWindow->Stop();
				progressWindow->Unlock();
			}
			break;
		case kMsgProgressStep:
		case kMsgResetProgress:
			if (progressWindow != nullptr)
				progressWindow->MessageReceived(message);
			break;
		case kMsgShowHelp:
			if (helpWindow.IsValid()) {
				helpWindow.SendMessage(kit::kBringToFront);
			} else {
				auto* help = new HelpWindow;
				helpWindow = BMessenger(help);
				help->Show();
			}
			break;
		case kMsgCloseProgress:
			if (progressWindow != nullptr) {
				progressWindow->Hide();
				progressWindow->Lock();
				progressWindow->Quit();
				progressWindow = nullptr;
			}
			break;
		default:
			BApplication::MessageReceived(message);
			break;
	}
}

void ZipApp::ReadyToRun()
{
	if (mainWindow == nullptr)
		return;
	fCleaner = spawn_thread([](void*) -> status_t {
		ZipMiArch::RemoveLeftBehind(nullptr);
		return B_OK;
	}, "Cleaning file Thread", B_LOW_PRIORITY, nullptr);
	resume_thread(fCleaner);
}

thread_id ZipApp::Run()
{
	thread_id thread = BApplication::Run();
	if (fCleaner >= 0)
		wait_for_thread(fCleaner, nullptr);
	// The windows and the loop are gone, so nothing an ending thread posts can make it wait.
	MiArch::WaitForRetired();
	// The files handed out go with the run (each window removed its own as it closed).
	kit::remove_run_folder(kHandedFilesPrefix);
	return thread;
}
