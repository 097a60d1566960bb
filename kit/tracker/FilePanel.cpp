#include "kit/tracker/FilePanel.h"

#include "kit/app/Application.h"
#include "kit/storage/Directory.h"
#include "kit/storage/Entry.h"
#include "kit/storage/StorageDefs.h"
#include "kit/tracker/FilePanelWindow.h"

namespace {

// Holds the panel's window locked for one call.
class WindowLock {
public:
	explicit WindowLock(BWindow* window) : fWindow(window), fLocked(window->Lock()) {}
	~WindowLock()
	{
		if (fLocked)
			fWindow->Unlock();
	}
	bool IsLocked() const { return fLocked; }

private:
	BWindow* fWindow;
	bool fLocked;
};

} // namespace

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
}

BFilePanel::~BFilePanel()
{
	if (fWindow->Lock())
		fWindow->Quit();
}

void BFilePanel::Show()
{
	WindowLock lock(fWindow);
	if (fWindow->IsHidden())
		fWindow->Show();
	else
		fWindow->Activate();
}

void BFilePanel::Hide()
{
	WindowLock lock(fWindow);
	fWindow->Hide();
}

bool BFilePanel::IsShowing() const
{
	WindowLock lock(fWindow);
	return !fWindow->IsHidden();
}

BWindow* BFilePanel::Window() const
{
	return fWindow;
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
	WindowLock lock(fWindow);
	fWindow->SetTarget(target);
}

void BFilePanel::GetTarget(BMessenger* target) const
{
	WindowLock lock(fWindow);
	*target = fWindow->Target();
}

void BFilePanel::SetMessage(BMessage* message)
{
	WindowLock lock(fWindow);
	fWindow->SetMessage(message);
}

void BFilePanel::SetRefFilter(BRefFilter* filter)
{
	WindowLock lock(fWindow);
	fWindow->SetFilter(filter);
}

BRefFilter* BFilePanel::RefFilter() const
{
	WindowLock lock(fWindow);
	return fWindow->Filter();
}

void BFilePanel::SetButtonLabel(file_panel_button button, const char* label)
{
	WindowLock lock(fWindow);
	fWindow->SetButtonLabel(button, label);
}

void BFilePanel::SetSaveText(const char* text)
{
	WindowLock lock(fWindow);
	fWindow->SetSaveText(text);
}

void BFilePanel::SetHideWhenDone(bool hideWhenDone)
{
	WindowLock lock(fWindow);
	fWindow->SetHideWhenDone(hideWhenDone);
}

bool BFilePanel::HidesWhenDone() const
{
	WindowLock lock(fWindow);
	return fWindow->HidesWhenDone();
}

void BFilePanel::SetShowHidden(bool show)
{
	WindowLock lock(fWindow);
	fWindow->SetShowHidden(show);
}

status_t BFilePanel::SetPanelDirectory(const entry_ref* directory)
{
	if (directory == nullptr)
		return B_BAD_VALUE;
	WindowLock lock(fWindow);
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
	WindowLock lock(fWindow);
	*directory = fWindow->Folder();
}

void BFilePanel::Refresh()
{
	WindowLock lock(fWindow);
	fWindow->Reload();
}

status_t BFilePanel::GetNextSelectedRef(entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	WindowLock lock(fWindow);
	std::vector<entry_ref> refs = fWindow->ChosenRefs();
	if (fNextSelected >= int32(refs.size()))
		return B_ENTRY_NOT_FOUND;
	*ref = refs[size_t(fNextSelected++)];
	return B_OK;
}
