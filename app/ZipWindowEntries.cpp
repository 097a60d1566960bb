// Entries in hand: an entry opened with the desktop's application, and its changes put back.

#include "app/ZipWindow.h"

#include <cstdlib>

#include "app/OpenedEntries.h"
#include "archive/EntryNames.h"
#include "archive/ZipMiArch.h"
#include "kit/app/Roster.h"
#include "kit/interface/Alert.h"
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

bool ZipWindow::OpenInvokedEntry(const BMessage* invocation)
{
	// The list's own invocation (a double click, or Enter) names its source; the context
	// menu's "Unarch Selection" sends the same command without.
	if (!invocation->HasData("source", B_POINTER_TYPE))
		return false;
	MiCLV* list = contentsList->listView;
	int32 row = list->CurrentSelection(0);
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
	if (be_roster->FindOpener(nullptr) != B_OK) {
		tell("No program is there to open " + shown + " with. VeskZip opens files with the "
			"desktop's \"xdg-open\" (of the package xdg-utils), or with the program that "
			"VESKZIP_OPENER names.", B_STOP_ALERT);
		return true;
	}
	const char* crcText = item->GetColumnContentText(MiItem::kCrcColumn);
	uint32 crc = uint32(strtoul(crcText != nullptr ? crcText : "", nullptr, 16));
	std::string folder, why;
	int32 cookie = fOpened->Begin(name, crc, &folder, &why);
	if (cookie == 0) {
		tell(why);
		return true;
	}
	archiveHandler->GoOpenEntry(name, folder, cookie);
	return true;
}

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
