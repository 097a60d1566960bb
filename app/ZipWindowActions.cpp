// The main window's actions on the open archive: each prepares the archive handler and
// starts one of its operations, which runs on a thread of its own.

#include "app/ZipWindow.h"

#include "app/Indexer.h"
#include "archive/ZipMiArch.h"
#include "dialogs/BTN.h"
#include "kit/interface/Alert.h"
#include "kit/interface/MenuBar.h"
#include "kit/interface/MenuItem.h"
#include "kit/interface/StringView.h"
#include "kit/storage/Entry.h"
#include "kit/storage/Path.h"
#include "list/MiCLV.h"
#include "list/MiCol.h"
#include "list/MiItem.h"

namespace {

const char* const kArchiveItems[] = {"Add...", "Close", "Extract...", "Delete...", "View",
	"Select All", "Deselect All", "Invert Selection"};
// The commands beyond those that work on the entries of an open archive too.
const char* const kEntryItems[] = {"Test", "Find"};

// The entry's path, links at its end followed; the reference's own path when the entry
// cannot be looked up (a dangling link), so that the engine reports what is wrong with it.
std::string real_path(const entry_ref& ref)
{
	BEntry entry(&ref, true);
	BPath path;
	if (entry.InitCheck() == B_OK && entry.GetPath(&path) == B_OK && path.Path() != nullptr)
		return path.Path();
	return ref.Path();
}

entry_ref folder_of(const std::string& path)
{
	entry_ref ref;
	size_t slash = path.rfind('/');
	if (slash == std::string::npos)
		return ref;
	get_ref_for_path(slash == 0 ? "/" : path.substr(0, slash).c_str(), &ref);
	return ref;
}

}

void ZipWindow::AbreArchivo(entry_ref ref)
{
	Lock();
	contentsList->listView->MakeEmpty();
	std::string path = real_path(ref);
	std::string name = path.substr(path.rfind('/') + 1);
	SetTitle(name.substr(0, B_FILE_NAME_LENGTH - 1).c_str());
	contentsList->SetFilterText("");
	SetStatus("File: " + path);
	DropHandler();
	archiveHandler = new ZipMiArch(this);
	archiveFolder = folder_of(path);
	archiveHandler->SetFilePath(path.c_str());
	archiveHandler->GoOpen();
	ChangeMenus(true);
	CargaPreferencias();
	Unlock();
}

void ZipWindow::CreateFile(entry_ref folder, BString* name)
{
	Lock();
	contentsList->listView->MakeEmpty();
	std::string folderPath = real_path(folder);
	SetTitle(name->String());
	std::string full = (folderPath == "/" ? "" : folderPath) + "/" + name->String();
	contentsList->SetFilterText("");
	SetStatus("File: " + full);
	DropHandler();
	archiveHandler = new ZipMiArch(this);
	archiveFolder = folder_of(full);
	name->SetTo(full.c_str());
	archiveHandler->SetFilePath(name->String());
	archiveHandler->createMiArch(*name);
	CargaPreferencias();
	ChangeMenus(true);
	Unlock();
}

void ZipWindow::AddFiles(BMessage* reply)
{
	if (archiveHandler == nullptr)
		return;
	contentsList->Invalidate();
	BList names;
	entry_ref ref;
	for (int32 i = 0; reply->FindRef("refs", i, &ref) == B_OK; i++) {
		BEntry entry(&ref, false);
		if (entry.IsDirectory()) {
			Indexer walk(ref, &names);
		} else {
			BPath path;
			std::string text = entry.GetPath(&path) == B_OK && path.Path() ? path.Path()
				: ref.Path();
			names.AddItem(new BString(text.c_str()));
		}
	}
	archiveHandler->AddItemLista(&names);
	for (int32 i = 0; i < names.CountItems(); i++)
		delete static_cast<BString*>(names.ItemAt(i));
	archiveHandler->GoAddFile();
}

void ZipWindow::ExtractFile(entry_ref folder)
{
	if (archiveHandler == nullptr)
		return;
	archiveHandler->SetDirectorio(real_path(folder).c_str());
	archiveHandler->GoExtractTo();
}

void ZipWindow::UnarchFile(entry_ref folder)
{
	if (archiveHandler == nullptr)
		return;
	archiveHandler->SetDirectorio(real_path(folder).c_str());
	MiCLV* list = contentsList->listView;
	for (int32 i = 0; i < list->CountItems(); i++) {
		BString name(MiItem::EntryName(list->ItemAt(i)));
		archiveHandler->AddItemLista(&name);
	}
	archiveHandler->GoUnarchFile();
}

void ZipWindow::UnarchFiles(entry_ref folder)
{
	if (archiveHandler == nullptr)
		return;
	archiveHandler->SetDirectorio(real_path(folder).c_str());
	MiCLV* list = contentsList->listView;
	for (int32 i = 0, row; (row = list->CurrentSelection(i)) >= 0; i++) {
		BString name(MiItem::EntryName(list->ItemAt(row)));
		archiveHandler->AddItemLista(&name);
	}
	archiveHandler->GoUnarchFile();
}

void ZipWindow::BorraSeleccion()
{
	BAlert* alert = new BAlert("alert", "Are you sure you want to delete selected files?", "No",
		"Yes", nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT);
	if (alert->Go() != 1 || archiveHandler == nullptr)
		return;
	MiCLV* list = contentsList->listView;
	for (int32 i = 0, row; (row = list->CurrentSelection(i)) >= 0; i++) {
		BString name(MiItem::EntryName(list->ItemAt(row)));
		archiveHandler->AddItemLista(&name);
	}
	archiveHandler->GoDeleteFile();
}

void ZipWindow::ChangeMenus(bool enable)
{
	Lock();
	for (const char* label : kArchiveItems)
		if (BMenuItem* item = menuBar->FindItem(label))
			item->SetEnabled(enable);
	for (const char* label : kEntryItems)
		if (BMenuItem* item = menuBar->FindItem(label))
			item->SetEnabled(enable);
	for (int i = 2; i < 6; i++)
		toolbarButtons[i]->SetEnabled(enable);
	Unlock();
}

void ZipWindow::CloseArchive()
{
	Lock();
	contentsList->listView->MakeEmpty();
	SetTitle(kTitle);
	contentsList->SetFilterText("");
	SetStatus("Empty");
	DropHandler();
	archiveFolder = entry_ref();
	ChangeMenus(false);
	Unlock();
}
