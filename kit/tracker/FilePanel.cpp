/*
 * Passes the calls of a panel's owner on to a window that runs in a thread of its own. The
 * constructor builds that window and keeps both a plain pointer and a messenger to it. The
 * messenger can tell whether the window still exists and the pointer cannot, so calls that reach
 * into the window lock through the messenger first and use the pointer if that worked. Otherwise
 * they do nothing or answer false, nullptr or B_NO_INIT. The window reports back through
 * SelectionChanged, WasHidden and SendMessage, which a subclass may override.
 */
#include "kit/tracker/FilePanel.h"

#include "kit/app/Application.h"
#include "kit/storage/Directory.h"
#include "kit/storage/Entry.h"
#include "kit/storage/StorageDefs.h"
#include "kit/tracker/FilePanelWindow.h"

namespace {

// Holds the panel's window locked for one call, if the window still exists.
class WindowLock {
public:
	WindowLock(const BMessenger& messenger, BWindow* window)
		:
		fWindow(window),
		fLocked(messenger.LockTarget())
	{
	}
	~WindowLock()
	{
		// A failed lock means that the pointer may lead to a deleted window, so it must not be
		// touched here either.
		if (fLocked)
			fWindow->Unlock();
	}
	explicit operator bool() const { return fLocked; }

private:
	BWindow* fWindow;
	bool fLocked;
};

} // namespace

// A save panel names one file, so multiple selection is dropped in that mode whatever the caller
// passed. The messenger can be made only after the window, which has already read its start folder
// by then.
BFilePanel::BFilePanel(file_panel_mode mode, BMessenger* target, const entry_ref* directory,
	uint32 nodeFlavors, bool allowMultipleSelection, BMessage* message, BRefFilter* filter,
	bool modal, bool hideWhenDone)
	:
	fMode(mode),
	fNodeFlavors(nodeFlavors == 0 ? uint32(B_FILE_NODE) : nodeFlavors)
{
	FilePanelWindow::Settings settings;
	settings.mode = mode;
	settings.target = target ? *target : be_app_messenger;
	settings.nodeFlavors = fNodeFlavors;
	settings.multipleSelection = mode == B_OPEN_PANEL && allowMultipleSelection;
	settings.filter = filter;
	settings.modal = modal;
	settings.hideWhenDone = hideWhenDone;
	fWindow = new FilePanelWindow(this, settings, directory, message);
	fWindowMessenger = BMessenger(fWindow);
}

// Quit needs the window locked and deletes it together with its lock. A WindowLock would not do
// here, because its destructor would unlock the deleted window.
BFilePanel::~BFilePanel()
{
	if (fWindowMessenger.LockTarget())
		fWindow->Quit();
}

void BFilePanel::Show()
{
	WindowLock lock(fWindowMessenger, fWindow);
	if (!lock)
		return;
	// The first showing skips the reload because the window read its folder when it was built. A
	// panel already on screen is only brought to the front.
	if (fWindow->IsHidden()) {
		// What changed in the folder while the panel was hidden shows at once.
		if (fShownBefore)
			fWindow->Reload();
		fShownBefore = true;
		fWindow->Show();
	} else
		fWindow->Activate();
}

void BFilePanel::SetNewFolderButton(bool shown)
{
	WindowLock lock(fWindowMessenger, fWindow);
	if (lock)
		fWindow->SetNewFolderButton(shown);
}

void BFilePanel::Hide()
{
	WindowLock lock(fWindowMessenger, fWindow);
	if (!lock)
		return;
	// This is the panel window's own Hide, so WasHidden has run by the time the call returns, on
	// the caller's thread and with the window locked. It is not called if the window was hidden
	// already.
	fWindow->Hide();
}

bool BFilePanel::IsShowing() const
{
	WindowLock lock(fWindowMessenger, fWindow);
	if (!lock)
		return false;
	return !fWindow->IsHidden();
}

// Nothing is locked here: the caller has to lock the window before using the pointer.
BWindow* BFilePanel::Window() const
{
	return fWindowMessenger.IsValid() ? fWindow : nullptr;
}

void BFilePanel::SelectionChanged()
{
}

void BFilePanel::WasHidden()
{
}

void BFilePanel::SendMessage(const BMessenger* messenger, BMessage* message)
{
	if (messenger)
		messenger->SendMessage(message);
}

void BFilePanel::SetTarget(BMessenger target)
{
	WindowLock lock(fWindowMessenger, fWindow);
	if (!lock)
		return;
	fWindow->SetTarget(target);
}

void BFilePanel::GetTarget(BMessenger* target) const
{
	WindowLock lock(fWindowMessenger, fWindow);
	if (!lock)
		return;
	*target = fWindow->Target();
}

void BFilePanel::SetMessage(BMessage* message)
{
	WindowLock lock(fWindowMessenger, fWindow);
	if (!lock)
		return;
	fWindow->SetMessage(message);
}

void BFilePanel::SetRefFilter(BRefFilter* filter)
{
	WindowLock lock(fWindowMessenger, fWindow);
	if (!lock)
		return;
	fWindow->SetFilter(filter);
}

BRefFilter* BFilePanel::RefFilter() const
{
	WindowLock lock(fWindowMessenger, fWindow);
	if (!lock)
		return nullptr;
	return fWindow->Filter();
}

void BFilePanel::SetButtonLabel(file_panel_button button, const char* label)
{
	WindowLock lock(fWindowMessenger, fWindow);
	if (!lock)
		return;
	fWindow->SetButtonLabel(button, label);
}

void BFilePanel::SetSaveText(const char* text)
{
	WindowLock lock(fWindowMessenger, fWindow);
	if (!lock)
		return;
	fWindow->SetSaveText(text);
}

void BFilePanel::SetHideWhenDone(bool hideWhenDone)
{
	WindowLock lock(fWindowMessenger, fWindow);
	if (!lock)
		return;
	fWindow->SetHideWhenDone(hideWhenDone);
}

bool BFilePanel::HidesWhenDone() const
{
	WindowLock lock(fWindowMessenger, fWindow);
	if (!lock)
		return false;
	return fWindow->HidesWhenDone();
}

void BFilePanel::SetShowHidden(bool show)
{
	WindowLock lock(fWindowMessenger, fWindow);
	if (!lock)
		return;
	fWindow->SetShowHidden(show);
}

// The other overloads end here after turning their argument into an entry_ref. An error from that
// conversion is returned before the window is asked, and the panel then keeps its folder.
status_t BFilePanel::SetPanelDirectory(const entry_ref* directory)
{
	if (directory == nullptr)
		return B_BAD_VALUE;
	WindowLock lock(fWindowMessenger, fWindow);
	if (!lock)
		return B_NO_INIT;
	return fWindow->SetFolder(*directory);
}

status_t BFilePanel::SetPanelDirectory(const BEntry* entry)
{
	entry_ref ref;
	if (entry == nullptr)
		return B_BAD_VALUE;
	if (status_t status = entry->GetRef(&ref); status != B_OK)
		return status;
	return SetPanelDirectory(&ref);
}

status_t BFilePanel::SetPanelDirectory(const BDirectory* directory)
{
	BEntry entry;
	if (directory == nullptr)
		return B_BAD_VALUE;
	if (status_t status = directory->GetEntry(&entry); status != B_OK)
		return status;
	return SetPanelDirectory(&entry);
}

status_t BFilePanel::SetPanelDirectory(const char* path)
{
	entry_ref ref;
	if (path == nullptr)
		return B_BAD_VALUE;
	if (status_t status = get_ref_for_path(path, &ref); status != B_OK)
		return status;
	return SetPanelDirectory(&ref);
}

void BFilePanel::GetPanelDirectory(entry_ref* directory) const
{
	if (directory == nullptr)
		return;
	WindowLock lock(fWindowMessenger, fWindow);
	if (!lock)
		return;
	*directory = fWindow->Folder();
}

void BFilePanel::Refresh()
{
	WindowLock lock(fWindowMessenger, fWindow);
	if (!lock)
		return;
	fWindow->Reload();
}

// The chosen entries are gathered anew on each call and fNextSelected is an index into them. With
// a and b chosen, the calls give a, then b, then B_ENTRY_NOT_FOUND until Rewind. If the selection
// changes in between, the index stays and counts in the new list, so call Rewind first.
status_t BFilePanel::GetNextSelectedRef(entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	WindowLock lock(fWindowMessenger, fWindow);
	if (!lock)
		return B_NO_INIT;
	std::vector<entry_ref> refs = fWindow->ChosenRefs();
	if (fNextSelected >= int32(refs.size()))
		return B_ENTRY_NOT_FOUND;
	*ref = refs[size_t(fNextSelected++)];
	return B_OK;
}
