// The main window's actions on the open archive: each prepares the archive handler and
// starts one of its operations, which runs on a thread of its own.

#include "app/ZipWindow.h"

#include <cstring>
#include <unordered_set>
#include <vector>

#include "app/ChosenFiles.h"
#include "app/FolderWalk.h"
#include "app/StatusLine.h"
#include "app/StatusTexts.h"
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
#include "prefs/PrefDefaults.h"
#include "prefs/Preference.h"

namespace {

// The toolbar's Extract button.
constexpr int kExtractButton = 3;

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

// 1204 as "1,204".
std::string with_thousands(size_t count)
{
	std::string digits = std::to_string(count);
	for (size_t at = digits.size(); at > 3; at -= 3)
		digits.insert(at - 3, ",");
	return digits;
}

std::string counted(size_t count, const char* one, const char* many)
{
	return with_thousands(count) + " " + (count == 1 ? one : many);
}

// A selected folder's row stands for everything in it, which goes with it: the question
// says how much, for the rows the list shows.
std::string delete_question(MiCLV* list, const std::vector<std::string>& selected)
{
	std::unordered_set<std::string> folders;
	for (const std::string& name : selected)
		if (!name.empty() && name.back() == '/')
			folders.insert(name);
	if (folders.empty())
		return "Are you sure you want to delete selected files?";
	std::unordered_set<std::string> chosen(selected.begin(), selected.end());
	size_t entries = 0;
	for (int32 i = 0; i < list->CountItems(); i++) {
		std::string name = MiItem::EntryName(list->ItemAt(i));
		if (folders.count(name))
			continue;
		bool goes = chosen.count(name) > 0;
		for (size_t slash = name.find('/'); !goes && slash != std::string::npos
				&& slash + 1 < name.size(); slash = name.find('/', slash + 1))
			goes = folders.count(name.substr(0, slash + 1)) > 0;
		entries += goes ? 1 : 0;
	}
	std::string text = "Delete " + counted(folders.size(), "folder", "folders");
	if (entries > 0)
		text += " and " + counted(entries, "entry", "entries");
	return text + "?";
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
	contentsList->BeginListing();
	std::string path = real_path(ref);
	std::string name = path.substr(path.rfind('/') + 1);
	SetTitle(name.substr(0, B_FILE_NAME_LENGTH - 1).c_str());
	contentsList->SetFilterText("");
	unwrittenArchive.clear();
	statusLine->ShowArchive(path);
	SetListSummary(status_texts::Listing());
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
	// Nothing is written until files are added: zip makes the archive with them.
	SetTitle((std::string(name->String()) + kNewArchiveMark).c_str());
	std::string full = (folderPath == "/" ? "" : folderPath) + "/" + name->String();
	contentsList->SetFilterText("");
	unwrittenArchive = full;
	statusLine->ShowArchive(full);
	fListSummary.clear();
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
	// Ended walks are forgotten; waiting for one that ends by itself costs nothing.
	std::erase_if(fWalks, [](thread_id walk) {
		thread_info info;
		return get_thread_info(walk, &info) != B_OK;
	});
	thread_id walk = folder_walk::Start(*reply, BMessenger(this), archiveHandler->Token());
	if (walk >= 0)
		fWalks.push_back(walk);
}

void ZipWindow::FilesWalked(BMessage* message)
{
	// The files of an archive closed or replaced since go nowhere.
	if (archiveHandler == nullptr
		|| archiveHandler->Token() != folder_walk::HandlerOf(*message))
		return;
	for (const ChosenFolder& chosen : folder_walk::FoldersOf(*message))
		archiveHandler->AddItemsFrom(chosen.folder, chosen.names);
	archiveHandler->GoAddFile();
	std::vector<NotReached> missed = folder_walk::NotReachedOf(*message);
	if (!missed.empty()) {
		// Told without waiting for its answer: the add goes on under it.
		BAlert* alert = new BAlert("alert", not_reached_text(missed).c_str(), "OK", nullptr,
			nullptr, B_WIDTH_AS_USUAL, B_WARNING_ALERT);
		alert->Go(nullptr);
	}
}

void ZipWindow::EndWalks()
{
	for (thread_id walk : fWalks)
		kill_thread(walk);
	for (thread_id walk : fWalks)
		wait_for_thread(walk, nullptr);
	fWalks.clear();
}

void ZipWindow::ExtractFile(entry_ref folder)
{
	if (archiveHandler == nullptr)
		return;
	NoteDestination(folder);
	archiveHandler->SetDirectorio(real_path(folder).c_str());
	archiveHandler->GoExtractTo();
}

void ZipWindow::UnarchFile(entry_ref folder)
{
	if (archiveHandler == nullptr)
		return;
	NoteDestination(folder);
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
	NoteDestination(folder);
	archiveHandler->SetDirectorio(real_path(folder).c_str());
	MiCLV* list = contentsList->listView;
	for (int32 i = 0, row; (row = list->CurrentSelection(i)) >= 0; i++) {
		BString name(MiItem::EntryName(list->ItemAt(row)));
		archiveHandler->AddItemLista(&name);
	}
	archiveHandler->GoUnarchFile();
}

void ZipWindow::NoteDestination(const entry_ref& folder)
{
	if (lastExtrDir == folder)
		return;
	lastExtrDir = folder;
	if (settings->ReplaceRef(kPrefLastExtrDir, &folder) != B_OK) {
		settings->RemoveName(kPrefLastExtrDir);
		settings->AddRef(kPrefLastExtrDir, &folder);
	}
	// Kept for the next run; a store that cannot be written costs only this convenience.
	settings->Save();
}

void ZipWindow::BorraSeleccion()
{
	MiCLV* list = contentsList->listView;
	std::vector<std::string> selected;
	for (int32 i = 0, row; (row = list->CurrentSelection(i)) >= 0; i++)
		selected.push_back(MiItem::EntryName(list->ItemAt(row)));
	std::string question = delete_question(list, selected);
	BAlert* alert = new BAlert("alert", question.c_str(), "No", "Yes", nullptr,
		B_WIDTH_AS_USUAL, B_INFO_ALERT);
	if (alert->Go() != 1 || archiveHandler == nullptr)
		return;
	for (const std::string& name : selected) {
		BString item(name.c_str());
		archiveHandler->AddItemLista(&item);
	}
	archiveHandler->GoDeleteFile();
}

void ZipWindow::ChangeMenus(bool enable)
{
	Lock();
	// An archive not written yet holds nothing to extract or delete.
	bool written = enable && unwrittenArchive.empty();
	for (const char* label : kArchiveItems) {
		bool needsEntries = strcmp(label, "Extract...") == 0 || strcmp(label, "Delete...") == 0;
		if (BMenuItem* item = menuBar->FindItem(label))
			item->SetEnabled(needsEntries ? written : enable);
	}
	// Testing needs entries; finding them, an archive with rows.
	for (const char* label : kEntryItems)
		if (BMenuItem* item = menuBar->FindItem(label))
			item->SetEnabled(strcmp(label, "Test") == 0 ? written : enable);
	for (int i = 2; i < 6; i++)
		toolbarButtons[i]->SetEnabled(i == kExtractButton ? written : enable);
	Unlock();
}

void ZipWindow::CheckWritten()
{
	if (unwrittenArchive.empty())
		return;
	BEntry archive(unwrittenArchive.c_str());
	if (!archive.Exists())
		return;
	std::string name = unwrittenArchive.substr(unwrittenArchive.rfind('/') + 1);
	unwrittenArchive.clear();
	SetTitle(name.substr(0, B_FILE_NAME_LENGTH - 1).c_str());
	ChangeMenus(true);
}

void ZipWindow::CloseArchive()
{
	Lock();
	contentsList->listView->MakeEmpty();
	SetTitle(kTitle);
	contentsList->SetFilterText("");
	unwrittenArchive.clear();
	statusLine->ShowEmpty();
	fListSummary.clear();
	DropHandler();
	archiveFolder = entry_ref();
	ChangeMenus(false);
	Unlock();
}
