// What the main window does with each message: its commands, the contents list's, the
// engine's, the panels' replies and notices, and files dropped on it.

#include "app/ZipWindow.h"

#include "app/StatusLine.h"
#include "app/StatusTexts.h"
#include "archive/ZipMiArch.h"
#include "dialogs/TestResultWindow.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Application.h"
#include "kit/interface/Alert.h"
#include "kit/interface/Control.h"
#include "kit/interface/StringView.h"
#include "kit/storage/Entry.h"
#include "kit/tracker/FilePanel.h"
#include "list/MiCLV.h"
#include "list/MiCol.h"
#include "panels/AddPanel.h"
#include "panels/CreatePanel.h"
#include "panels/MiFilePanel.h"
#include "panels/TDirFilter.h"
#include "panels/ZipFilter.h"
#include "prefs/PrefsDial.h"
#include "runner/MessageCodes.h"

namespace {

// The panels' filters hold no state and serve every panel for the life of the process: a
// panel outlives the window that made it until the application has quit them all.
ZipFilter& zip_filter()
{
	static ZipFilter filter;
	return filter;
}

TDirFilter& dir_filter()
{
	static TDirFilter filter;
	return filter;
}

// The value of the control that sent the notice, read under its panel's lock. The time-out
// keeps the window from waiting for ever on a panel that itself waits for room in the
// window's queue, as it may while a large listing streams in.
bool source_value(BFilePanel* panel, const BMessage* message, int32* value)
{
	auto* control = static_cast<BControl*>(message->GetPointer("source"));
	BWindow* window = panel != nullptr ? panel->Window() : nullptr;
	if (control == nullptr || window == nullptr || !kit::lock_live_window(window, 2000000))
		return false;
	*value = control->Value();
	window->Unlock();
	return true;
}
}

bool ZipWindow::FromDroppedHandler(const BMessage* message) const
{
	int32 sender = -1;
	if (message->FindInt32(ZipMiArch::kSenderField, &sender) != B_OK)
		return false;
	return archiveHandler == nullptr || archiveHandler->Token() != sender;
}

void ZipWindow::MessageReceived(BMessage* message)
{
	// The rows and notices of a handler dropped since it sent them belong to no archive shown;
	// the threads of an abort are ended all the same.
	if ((message->what == kMsgListingLine || message->what == kMsgArchiveChanged
			|| message->what == kMsgListingDone || message->what == kMsgOperationDone
			|| message->what == kMsgTestResult || message->what == kMsgEntryReady
			|| message->what == kMsgEntryFailed) && FromDroppedHandler(message))
		return;
	switch (message->what) {
		// The menus and the toolbar.
		case kMsgCreateArchive:
			// Asked for anew: no drop waits for it.
			if (!message->GetBool(kForDropField))
				fDroppedFiles.MakeEmpty();
			panelPurpose = kCreatePanel;
			if (createPanel == nullptr)
				createPanel = new CreatePanel(this, &zip_filter());
			createPanel->Show();
			break;
		case kMsgOpenArchive:
			panelPurpose = kOpenPanel;
			if (openPanel == nullptr) {
				BMessenger target(this);
				openPanel = new BFilePanel(B_OPEN_PANEL, &target, nullptr, B_FILE_NODE, true,
					nullptr, &zip_filter(), true, true);
			}
			openPanel->Show();
			break;
		case kMsgAddFiles:
			panelPurpose = kAddPanel;
			if (addPanel == nullptr)
				addPanel = new AddPanel(this, true, nullptr, nullptr);
			if (encryptNextAdd) {
				addPanel->SetEncrypt(true);
				encryptNextAdd = false;
			}
			addPanel->Show();
			break;
		case kMsgCloseArchive:
			if (archiveHandler != nullptr)
				CloseArchive();
			break;
		case kMsgExtract:
			if (archiveHandler == nullptr || !unwrittenArchive.empty())
				break;
			panelPurpose = kExtractPanel;
			ShowExtractPanel(contentsList->HayAlgoSeleccionado());
			break;
		case kMsgSelectAll:
			contentsList->SelecTodo();
			break;
		case kMsgDeselectAll:
			contentsList->DeselecTodo();
			break;
		case kMsgInvertSelection:
			contentsList->InvertSeleccion();
			break;
		case kMsgShowPreferences:
			(new PrefsDial(settings, this))->Adelante();
			break;
		case kMsgFindEntries:
			contentsList->FocusFilter();
			break;
		case kMsgTestArchive:
			if (archiveHandler != nullptr)
				archiveHandler->GoTestArchive();
			break;
		case kMsgTestResult:
			// It shows itself.
			new TestResultWindow(*message, Title());
			break;
		case kMsgEntryReady:
		case kMsgEntryFailed:
		case kMsgEntryChanged:
		case kMsgEntryAnswer:
			EntryMessage(message);
			break;
		case B_COPY_TARGET:
			DragWanted(message->GetInt32("drag", 0));
			break;
		case kMsgDragFilesReady:
			DragFilesReady(message->GetInt32(kCookieField, 0));
			break;
		case B_DRAG_ENDED:
			// The files stay for the drop's program to copy, until the archive closes.
			break;
		case kMsgFilterChanged:
			ShowStatus();
			break;
		case B_ABOUT_REQUESTED:
			// "View" has no action of its own yet: it shows what the program is.
			be_app->PostMessage(B_ABOUT_REQUESTED);
			break;

		// The contents list.
		case kMsgExtractSelection:
			if (archiveHandler == nullptr || !unwrittenArchive.empty() || OpenInvokedEntry(message))
				break;
			panelPurpose = kExtractSelectionPanel;
			if (contentsList->HayAlgoSeleccionado())
				ShowExtractPanel(true);
			break;
		case kMsgDeleteSelection:
			if (archiveHandler != nullptr && unwrittenArchive.empty())
				BorraSeleccion();
			break;

		// The archive engine.
		case kMsgListingLine:
			Lock();
			contentsList->AddCLVItems(contentsList->listView, message);
			Unlock();
			// The count of a filtered list, now and then and when the rows stop coming.
			if (contentsList->IsFiltered() && (system_time() - fStatusShown > 200000
					|| MessageQueue()->FindMessage(kMsgListingLine) == nullptr))
				ShowStatus();
			break;
		case kMsgArchiveChanged:
			Lock();
			CheckWritten();
			contentsList->listView->MakeEmpty();
			contentsList->BeginListing();
			Unlock();
			SetListSummary(status_texts::Listing());
			break;
		case kMsgListingDone:
			ListingDone(message);
			break;
		case kMsgOperationDone:
			OperationDone(message);
			break;
		case kMsgAbortOperation:
			Abandon(message);
			break;
		case kMsgOperationError: {
			BAlert* alert = new BAlert("", "An error has ocurred during the operation.", "Cancel",
				nullptr, nullptr, B_WIDTH_FROM_WIDEST, B_WARNING_ALERT);
			alert->SetShortcut(0, B_ESCAPE);
			alert->Go();
			break;
		}

		// The panels and the preferences window.
		case B_REFS_RECEIVED:
			ReadReply(message);
			break;
		case kMsgCurrentDirectory:
			if (extractPanel != nullptr)
				extractPanel->Hide();
			ReadReply(message);
			break;
		case B_SAVE_REQUESTED:
			CreateFromReply(message);
			break;
		case B_CANCEL:
			// Files dropped with no archive open wait for the create panel, cancelled now.
			if (panelPurpose == kCreatePanel)
				fDroppedFiles.MakeEmpty();
			break;
		case kMsgCompressionLevel: {
			int32 level = 0;
			if (archiveHandler != nullptr && source_value(addPanel, message, &level))
				archiveHandler->SetCompressionLevel(level);
			break;
		}
		case kMsgOverwriteOnAdd: {
			int32 value = 0;
			if (archiveHandler != nullptr && source_value(addPanel, message, &value))
				archiveHandler->OverwriteAllAdding(value == B_CONTROL_ON);
			break;
		}
		case kMsgOverwriteOnExtract: {
			int32 value = 0;
			if (source_value(extractPanel, message, &value))
				overwriteOnExtract = value == B_CONTROL_ON;
			break;
		}
		case kMsgOnlySelected: {
			int32 value = 0;
			if (source_value(extractPanel, message, &value))
				onlySelected = value == B_CONTROL_ON;
			break;
		}
		case kMsgPreferencesSaved:
			CargaPreferencias();
			break;

		case kMsgFilesWalked:
			FilesWalked(message);
			break;

		// Files handed over.
		case B_SIMPLE_DATA:
			OpenDropped(message);
			break;

		case kMsgNewWindow:
			// Its constructor shows it.
			new ZipWindow;
			break;
		default:
			BWindow::MessageReceived(message);
			break;
	}
}

void ZipWindow::ShowExtractPanel(bool selectionOnly)
{
	if (extractPanel == nullptr)
		extractPanel = new MiFilePanel(this, true, &dir_filter(), nullptr);
	// "Same directory as source file": the archive's folder; else where the last extraction
	// went, and before any the folder the preferences name.
	if (useSameFolder) {
		if (archiveFolder.IsValid())
			extractPanel->SetPanelDirectory(&archiveFolder);
	} else if (!lastExtrDir.IsValid() || extractPanel->SetPanelDirectory(&lastExtrDir) != B_OK) {
		extractPanel->SetPanelDirectory(&extrDir);
	}
	extractPanel->OnlySelStatus(selectionOnly);
	extractPanel->SetOnlySelChkbx(selectionOnly);
	onlySelected = selectionOnly;
	extractPanel->Show();
}

void ZipWindow::ReadReply(BMessage* reply)
{
	entry_ref ref;
	if (reply->FindRef("refs", 0, &ref) != B_OK)
		return;
	switch (panelPurpose) {
		case kExtractPanel:
			if (onlySelected)
				UnarchFiles(ref);
			else if (overwriteOnExtract)
				ExtractFile(ref);
			else
				UnarchFile(ref);
			break;
		case kOpenPanel:
			AbreArchivo(ref);
			break;
		case kExtractSelectionPanel:
			UnarchFiles(ref);
			break;
		case kAddPanel:
			HandPanelOptionsToHandler();
			AddFiles(reply);
			break;
		default:
			break;
	}
}

void ZipWindow::HandPanelOptionsToHandler()
{
	// The add runs with what the panel shows, whichever notices came before.
	if (archiveHandler == nullptr || addPanel == nullptr)
		return;
	archiveHandler->SetCompressionLevel(addPanel->CompressionLevel());
	archiveHandler->OverwriteAllAdding(addPanel->OverwriteAll());
	archiveHandler->SetEncrypt(addPanel->Encrypt());
}

void ZipWindow::CreateFromReply(BMessage* reply)
{
	entry_ref folder;
	if (reply->FindRef("directory", 0, &folder) != B_OK)
		return;
	BString name;
	reply->FindString("name", 0, &name);
	if (panelPurpose != kCreatePanel || createPanel == nullptr)
		return;
	if (!createPanel->CheckName(&name))
		return;
	createPanel->Hide();
	BDirectory directory(&folder);
	BEntry existing(&directory, name.String(), false);
	if (existing.Exists() && existing.Remove() != B_OK) {
		BAlert* alert = new BAlert("alert", "An error has ocurred during the deletion of file.",
			"Cancel", nullptr, nullptr, B_WIDTH_AS_USUAL, B_STOP_ALERT);
		alert->Go();
		return;
	}
	CreateFile(folder, &name);
	if (!fDroppedFiles.IsEmpty()) {
		// The files dropped with no archive open go into the new one, as the add panel's
		// options and the create panel's encrypt box say.
		BMessage dropped;
		std::swap(dropped, fDroppedFiles);
		HandPanelOptionsToHandler();
		archiveHandler->SetEncrypt(createPanel->Encrypt());
		AddFiles(&dropped);
		return;
	}
	// The add panel that comes next (now or later) starts with the encrypt box as chosen.
	encryptNextAdd = createPanel->Encrypt();
	if (createPanel->ShowAddDialog())
		PostMessage(kMsgAddFiles);
}

void ZipWindow::Abandon(BMessage* message)
{
	Lock();
	thread_id operation = -1, child = -1;
	message->FindInt32(kThreadIdField, 0, &operation);
	message->FindInt32(kThreadIdField, 1, &child);
	kill_thread(child);
	kill_thread(operation);
	wait_for_thread(child, nullptr);
	wait_for_thread(operation, nullptr);
	be_app->PostMessage(kMsgCloseProgress);
	Unlock();
	// An abort of a handler dropped since changes nothing of the archive now open.
	if (!FromDroppedHandler(message) && archiveHandler != nullptr) {
		if (message->HasData(kOpenField, B_BOOL_TYPE)) {
			// Closing retires the handler, which frees the runner its killed thread left.
			PostMessage(kMsgCloseArchive);
		} else {
			archiveHandler->QuitaAlarma();
			statusLine->ShowResult(status_texts::Failed());
		}
	}
	PostMessage(kMsgDeselectAll);
}

void ZipWindow::ListingDone(const BMessage* message)
{
	contentsList->EndListing(message->GetInt64(kLargestField, 0),
		message->GetInt64(kLargestPackedField, 0));
	SetListSummary(status_texts::ListingSummary(message->GetInt64(kEntriesField, 0),
		message->GetInt64(kBytesField, 0), message->GetInt64(kPackedField, 0))
		+ status_texts::Locked(message->GetInt64(kEncryptedField, 0),
			message->GetInt64(kAesField, 0)));
}

void ZipWindow::OperationDone(const BMessage* message)
{
	statusLine->ShowResult(status_texts::Outcome(message->GetInt32(kOperationField, 0),
		message->GetInt32(kOutcomeField, kOutcomeDone), message->GetInt64(kEntriesField, 0),
		message->GetString(kFolderField, "")));
}

void ZipWindow::OpenDropped(BMessage* message)
{
	// Dropped on the window, files that are not all archives are for adding; what the
	// application hands over (a launch) and archives dropped are opened, the first of them.
	if (message->HasData("_drop_point_", B_POINT_TYPE) && AddDropped(message))
		return;
	entry_ref ref;
	if (message->FindRef("refs", 0, &ref) != B_OK)
		return;
	BEntry entry(&ref, false);
	if (entry.InitCheck() != B_OK || !entry.Exists() || entry.IsSymLink() || entry.IsDirectory())
		return;
	AbreArchivo(ref);
}

void ZipWindow::SetListSummary(const std::string& summary)
{
	fListSummary = summary;
	ShowStatus();
}

void ZipWindow::ShowStatus()
{
	fStatusShown = system_time();
	if (contentsList->IsFiltered())
		statusLine->SetSummary(MiCol::ShownText(contentsList->CountShown(),
			contentsList->CountRows()));
	else
		statusLine->SetSummary(fListSummary);
}
