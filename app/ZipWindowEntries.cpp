// Entries in hand: an entry opened with the desktop's application, and its changes put back.

#include "app/ZipWindow.h"

#include <cstdlib>

#include "app/OpenedEntries.h"
#include "archive/EntryNames.h"
#include "archive/ZipMiArch.h"
#include "kit/app/Roster.h"
#include "kit/interface/Alert.h"
#include "kit/interface/View.h"
#include "kit/storage/Entry.h"
#include "kit/storage/TypeString.h"
#include "list/MiCLV.h"
#include "list/MiCol.h"
#include "list/MiItem.h"
#include "runner/MessageCodes.h"

namespace {

// Told without waiting for an answer, so that the window goes on meanwhile.
void tell(const std::string& text, alert_type type = B_WARNING_ALERT)
{
	BAlert* alert = new BAlert("Entries", text.c_str(), "OK", nullptr, nullptr, B_WIDTH_AS_USUAL,
		type);
	alert->SetShortcut(0, B_ESCAPE);
	alert->Go(nullptr);
}

}

// True means the invocation is dealt with, even when only an alert came of it. False sends the
// caller on to the extract panel. The caller has already made sure of a handler and a written
// archive, so archiveHandler is used here unchecked.
bool ZipWindow::OpenInvokedEntry(const BMessage* invocation)
{
	// The list's own invocation (a double click, or Enter) names its source; the context
	// menu's "Unarch Selection" sends the same command without.
	if (!invocation->HasData("source", B_POINTER_TYPE))
		return false;
	MiCLV* list = contentsList->listView;
	int32 row = list->CurrentSelection(0);
	// Exactly one row must be selected. With rows 3 and 7 selected, the second lookup gives 7 and
	// the extract panel takes both.
	if (row < 0 || list->CurrentSelection(1) >= 0)
		return false;
	auto* item = static_cast<MiItem*>(list->ItemAt(row));
	std::string name = MiItem::EntryName(item);
	if (name.empty() || name.back() == '/')
		return false;
	std::string shown = VisibleName(name);
	// One operation at a time: the engine's runs share what they read of their programs.
	if (archiveHandler->IsBusy()) {
		tell(shown + " is not opened while another operation on the archive runs. Open it again "
			"once that has ended.", B_INFO_ALERT);
		return true;
	}
	// Asked before Begin, so that nothing is set up or extracted for an entry no program could
	// open.
	if (be_roster->FindOpener(nullptr) != B_OK) {
		tell("No program is there to open " + shown + " with. VeskZip opens files with the "
			"desktop's \"xdg-open\" (of the package xdg-utils), or with the program that "
			"VESKZIP_OPENER names.", B_STOP_ALERT);
		return true;
	}
	// The column's text is read as hexadecimal: "1A2B" gives 6699. A missing text gives 0.
	const char* crcText = item->GetColumnContentText(MiItem::kCrcColumn);
	uint32 crc = uint32(strtoul(crcText != nullptr ? crcText : "", nullptr, 16));
	std::string folder, why;
	int32 cookie = fOpened->Begin(name, crc, &folder, &why);
	if (cookie == 0) {
		tell(why);
		return true;
	}
	// The cookie comes back with the ready or failed message, by which EntryMessage finds this
	// opening again.
	archiveHandler->GoOpenEntry(name, folder, cookie);
	return true;
}

// MessageReceived has already turned away ready and failed messages from a dropped handler.
// Changes and answers pass no such check, so an answer may arrive when no archive is open.
void ZipWindow::EntryMessage(BMessage* message)
{
	int32 cookie = message->GetInt32(kCookieField, 0);
	switch (message->what) {
		case kMsgEntryReady: {
			std::string problem = fOpened->Ready(cookie, message->GetString(kPathField, ""));
			if (!problem.empty())
				tell(problem, B_STOP_ALERT);
			break;
		}
		case kMsgEntryFailed: {
			fOpened->Failed(cookie);
			std::string text = message->GetString(kTextField, "");
			if (!text.empty())
				tell(text);
			break;
		}
		case kMsgEntryChanged:
			fOpened->Changed(message->GetInt32("watch", -1));
			break;
		case kMsgEntryAnswer: {
			std::string name, path;
			// Answered runs first, so the answer is taken note of even when the archive has since
			// been closed.
			if (!fOpened->Answered(cookie, message->GetInt32("which", 0), &name, &path)
					|| archiveHandler == nullptr)
				break;
			if (archiveHandler->IsBusy()) {
				tell(VisibleName(name) + " was not put back, as another operation on the "
					"archive runs. Save it again once that has ended to be asked again.",
					B_INFO_ALERT);
				break;
			}
			archiveHandler->GoUpdateEntry(name, path);
			break;
		}
	}
}

// Each refusal must still answer the drag, with an empty list. A drag that is accepted gets its
// answer later, in DragFilesReady, once the engine has extracted the files.
void ZipWindow::DragWanted(int32 drag)
{
	// Nothing to give, or nothing that can give it now: the drop takes nothing.
	if (archiveHandler == nullptr || !unwrittenArchive.empty() || archiveHandler->IsBusy()) {
		if (archiveHandler != nullptr && archiveHandler->IsBusy())
			tell("The entries dragged are not extracted while another operation on the "
				"archive runs. Drag them again once that has ended.", B_INFO_ALERT);
		BView::ProvideDraggedFiles(drag, {});
		return;
	}
	MiCLV* list = contentsList->listView;
	std::vector<std::string> names;
	// CurrentSelection takes a position in the selection and gives a row, negative past the last:
	// with rows 2 and 5 selected it gives 2, 5, then ends the loop.
	for (int32 i = 0, row; (row = list->CurrentSelection(i)) >= 0; i++)
		names.push_back(MiItem::EntryName(list->ItemAt(row)));
	std::string why;
	std::string folder = names.empty() ? "" : fOpened->BeginDrag(drag, names, &why);
	if (folder.empty()) {
		// An empty selection leaves no reason to tell, so the drag ends silently.
		if (!why.empty())
			tell(why);
		BView::ProvideDraggedFiles(drag, {});
		return;
	}
	// The drag's number serves as the cookie.
	archiveHandler->GoExtractInto(names, folder, drag);
}

void ZipWindow::DragFilesReady(int32 drag)
{
	BView::ProvideDraggedFiles(drag, fOpened->DraggedFiles(drag));
}

// False leaves the drop to OpenDropped, which opens the first file. True means it was added, put
// off until an archive is created, or refused with an alert.
bool ZipWindow::AddDropped(BMessage* drop)
{
	bool onlyArchives = true;
	int32 usable = 0;
	entry_ref ref;
	for (int32 i = 0; drop->FindRef("refs", i, &ref) == B_OK; i++) {
		BEntry entry(&ref, false);
		if (entry.InitCheck() != B_OK || !entry.Exists())
			continue;
		usable++;
		BString type;
		// One file of another kind makes the whole drop an addition: "a.zip" with "notes.txt" adds
		// both, while "a.zip" with "b.zip" opens "a.zip".
		if (entry.IsSymLink() || entry.IsDirectory() || get_type_string(ref, &type) != B_OK
				|| type != B_ZIP_MIME_TYPE)
			onlyArchives = false;
	}
	if (usable == 0 || onlyArchives)
		return false;
	if (archiveHandler == nullptr) {
		// No archive to add them to: a new one, named in the create panel.
		fDroppedFiles = *drop;
		BMessage create(kMsgCreateArchive);
		// Without this mark the create command would empty the files just kept.
		create.AddBool(kForDropField, true);
		PostMessage(&create);
		return true;
	}
	if (archiveHandler->IsBusy()) {
		tell("The files dropped are not added while another operation on the archive runs. "
			"Drop them again once that has ended.", B_INFO_ALERT);
		return true;
	}
	HandPanelOptionsToHandler();
	AddFiles(drop);
	return true;
}
