/*
 * Hosts the contents list for tests and records what reaches the window. Listing lines become rows
 * and their names are kept; other messages that arrive here are only counted by code, not carried
 * out. Messages are handled on the window's thread while tests read the records from their own, so
 * fMutex guards both records. The free functions read the list itself and take no lock.
 */
#include "tests/list/ListWindow.h"

#include "kit/app/Message.h"
#include "list/MiCLV.h"
#include "list/MiCol.h"
#include "list/MiItem.h"
#include "runner/MessageCodes.h"

ListWindow::ListWindow()
	: BWindow(BRect(100, 100, 699, 499), "Contents", B_TITLED_WINDOW, 0)
{
	contents = new MiCol(Bounds());
	list = contents->listView;
	AddChild(contents);
	Show();
}

void ListWindow::MessageReceived(BMessage* message)
{
	if (message->what == kMsgListingLine) {
		contents->AddCLVItems(list, message);
		std::lock_guard lock(fMutex);
		fReceived.push_back(message->GetString("8", ""));
		return;
	}
	std::lock_guard lock(fMutex);
	fCounts[message->what]++;
}

void ListWindow::Close()
{
	// Quit has to be called with the window locked.
	Lock();
	Quit();
}

int32 ListWindow::Count(uint32 what) const
{
	std::lock_guard lock(fMutex);
	auto found = fCounts.find(what);
	return found == fCounts.end() ? 0 : found->second;
}

int32 ListWindow::Commands() const
{
	std::lock_guard lock(fMutex);
	int32 total = 0;
	for (const auto& [what, count] : fCounts)
		total += count;
	return total;
}

std::vector<std::string> ListWindow::Received() const
{
	std::lock_guard lock(fMutex);
	return fReceived;
}

BMessage EntryMessage(const std::vector<std::string>& fields)
{
	BMessage entry(kMsgListingLine);
	// Fields are named by position, "0" upward, so the ninth is "8", the entry's name.
	for (size_t i = 0; i < fields.size(); i++)
		entry.AddString(std::to_string(i).c_str(), fields[i].c_str());
	return entry;
}

std::vector<std::string> RowCells(MiCLV* list, int32 index)
{
	auto* row = dynamic_cast<MiItem*>(list->ItemAt(index));
	std::vector<std::string> cells;
	if (row == nullptr)
		return cells;
	for (int32 column = 0; column < MiItem::kColumnCount; column++) {
		const BBitmap* icon = row->GetColumnContentBitmap(column);
		const char* text = row->GetColumnContentText(column);
		// The second test of icon matters when Folder_MICN is null: an empty cell would otherwise
		// equal it and read as a folder.
		cells.push_back(icon == Folder_MICN && icon ? "[folder]" : icon ? "[icon]" : text ? text : "");
	}
	return cells;
}

std::vector<std::string> RowNames(MiCLV* list)
{
	std::vector<std::string> names;
	for (int32 i = 0; i < list->CountItems(); i++) {
		names.push_back(MiItem::EntryName(list->ItemAt(i)));
	}
	return names;
}

std::vector<int32> Selection(MiCLV* list)
{
	std::vector<int32> selected;
	// A negative index marks the end of the selection.
	for (int32 n = 0; list->CurrentSelection(n) >= 0; n++)
		selected.push_back(list->CurrentSelection(n));
	return selected;
}
