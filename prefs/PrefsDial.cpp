/*
 * Shows the stored settings on two tabs and writes them back on Accept. The constructor seeds and
 * loads the store, then copies it into the tab views, which hold the edits from then on; Accept
 * copies everything back, saves and notifies the target. The window itself receives the controls'
 * messages and passes them to the tab they belong to.
 */
#include "prefs/PrefsDial.h"

#include <cstdio>

#include "kit/app/AppDefs.h"
#include "kit/app/Messenger.h"
#include "kit/interface/TabView.h"
#include "prefs/ComprPrefView.h"
#include "prefs/ExtrPrefView.h"
#include "prefs/PrefDefaults.h"
#include "prefs/Preference.h"
#include "runner/MessageCodes.h"

namespace {

// A key written as the table has it, whatever the store held under that name.
void put_bool(BMessage* store, const char* name, bool value)
{
	// Replacing fails when the name is missing or holds another type; clearing the name first then
	// leaves exactly one item of the right type.
	if (store->ReplaceBool(name, value) != B_OK) {
		store->RemoveName(name);
		store->AddBool(name, value);
	}
}

void put_ref(BMessage* store, const char* name, const entry_ref& ref)
{
	if (store->ReplaceRef(name, &ref) != B_OK) {
		store->RemoveName(name);
		store->AddRef(name, &ref);
	}
}

}

PrefsDial::PrefsDial(Preference* prefs, BHandler* target)
	:
	BWindow(BRect(116, 199, 529, 464), "VeskAlert", B_TITLED_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
		B_NOT_RESIZABLE | B_ASYNCHRONOUS_CONTROLS),
	prefs(prefs),
	target(target)
{
	auto* tabs = new BTabView(Bounds(), "tab_view", B_WIDTH_AS_USUAL, B_FOLLOW_ALL);
	tabs->SetViewColor(216, 216, 216);
	BRect frame = tabs->Bounds();
	frame.InsetBy(5, 5);
	// Bounds of 413 by 265 inset by 5 give 5,5 to 408,260; the bottom then rises by the tab
	// strip's height so that the page fits under it.
	frame.bottom -= tabs->TabHeight();
	extrView = new ExtrPrefView(frame, this);
	comprView = new ComprPrefView(frame, this);
	tabs->AddTab(extrView);
	tabs->TabAt(0)->SetLabel("Uncompressing");
	tabs->AddTab(comprView);
	tabs->TabAt(1)->SetLabel("Compressing");
	AddChild(tabs);

	// Seeding comes first: loading replaces seeded values with stored ones, and where it fails or
	// skips a key the default remains to be shown.
	SeedDefaults(prefs);
	prefs->Load();
	extrView->SetJunkPath(prefs->GetBool(kPrefJunkPath, false));
	extrView->SetJunkFile(prefs->GetBool(kPrefJunkFile, false));
	extrView->SetOpenFolder(prefs->GetBool(kPrefOpenFolder, false));
	extrView->SetUseSameFolder(prefs->GetBool(kPrefUseSameFolder, true));
	entry_ref folder;
	// Seeding passes over a key that holds another type, so the lookup can still fail here.
	if (prefs->FindRef(kPrefExtrDir, &folder) != B_OK)
		folder = DefaultExtrDir();
	extrView->SetExtrDir(folder);
	comprView->SetJunkPath(prefs->GetBool(kPrefJunkPathComp, false));
	comprView->SetMakeOld(prefs->GetBool(kPrefMakeOld, true));
	comprView->SetDelFiles(prefs->GetBool(kPrefDelFiles, false));
	comprView->SetAddDirs(prefs->GetBool(kPrefAddDirs, false));
	comprView->SetFreshen(prefs->GetBool(kPrefFreshen, false));
	comprView->SetStoreFullPaths(prefs->GetBool(kPrefStoreFullPaths, false));
	SetTitle("Preferences");
	SetEscapeMessage(new BMessage(kMsgPrefsCancel));
}

PrefsDial::~PrefsDial() = default;

status_t PrefsDial::Adelante()
{
	Show();
	return B_OK;
}

void PrefsDial::Accept()
{
	accepted = true;
	put_bool(prefs, kPrefJunkPath, extrView->GetJunkPath());
	put_bool(prefs, kPrefJunkFile, extrView->GetJunkFile());
	put_bool(prefs, kPrefOpenFolder, extrView->GetOpenFolder());
	put_bool(prefs, kPrefUseSameFolder, extrView->GetUseSameFolder());
	put_ref(prefs, kPrefExtrDir, extrView->GetExtrDir());
	put_bool(prefs, kPrefJunkPathComp, comprView->GetJunkPath());
	put_bool(prefs, kPrefMakeOld, comprView->GetMakeOld());
	put_bool(prefs, kPrefDelFiles, comprView->GetDelFiles());
	put_bool(prefs, kPrefAddDirs, comprView->GetAddDirs());
	put_bool(prefs, kPrefFreshen, comprView->GetFreshen());
	put_bool(prefs, kPrefStoreFullPaths, comprView->GetStoreFullPaths());
	prefs->Save();
	// Only now: the target reads the store again and must find what was saved.
	if (target != nullptr)
		BMessenger(target).SendMessage(kMsgPreferencesSaved);
	// Quit needs the window locked and destroys it, so no member may be used after this call.
	Lock();
	Quit();
}

void PrefsDial::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgNoDirEntries:
		case kMsgDeleteOriginals:
		case kMsgFreshen:
		case kMsgJunkDirNames:
		case kMsgMakeOld:
		case kMsgUpdateAndAdd:
		case kMsgStoreFullPaths:
			comprView->MessageReceived(message);
			fputs("yotambién2\n", stdout);
			break;
		case kMsgJunkFileAttributes:
		case kMsgJunkPaths:
		case kMsgOpenDestination:
		case kMsgUseDirectory:
		case kMsgSameDirectory:
		case kMsgSelectDirectory:
		// B_REFS_RECEIVED and B_CANCEL are how a file panel reports a choice or its closing.
		case B_REFS_RECEIVED:
		case B_CANCEL:
			extrView->MessageReceived(message);
			fputs("yotambién\n", stdout);
			break;
		case kMsgPrefsAccept:
			Accept();
			break;
		case kMsgPrefsCancel:
			accepted = false;
			Lock();
			Quit();
			break;
		default:
			BWindow::MessageReceived(message);
			break;
	}
}
