/*
 * Runs the panel's window: it lists a folder in batches, follows the user from folder to folder
 * and turns the final choice into a message for the target. Moves to another folder go through
 * SetFolder, which sets fFolder and calls Reload; the rest of a long listing then arrives by
 * messages the window posts to itself. Buttons, menu, list and alerts also report by message, and
 * MessageReceived hands these on to Choose, Save, Cancel and the others. Choose and Save build
 * their reply from a copy of fMessage, and Send gives it to the panel's SendMessage hook. The rows
 * belong to fRows while the list holds plain pointers to them, so the list has to be emptied
 * before the rows go.
 */
#include "kit/tracker/FilePanelWindow.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <sys/stat.h>

#include "kit/app/AppDefs.h"
#include "kit/app/Message.h"
#include "kit/columnlist/CLVColumn.h"
#include "kit/columnlist/CLVContainerView.h"
#include "kit/columnlist/CLVHeaderView.h"
#include "kit/columnlist/ColumnListView.h"
#include "kit/interface/TextView.h"
#include "kit/interface/Alert.h"
#include "kit/interface/Button.h"
#include "kit/interface/CheckBox.h"
#include "kit/interface/Invoker.h"
#include "kit/interface/MenuItem.h"
#include "kit/interface/PopUpMenu.h"
#include "kit/interface/ScrollBar.h"
#include "kit/interface/StringView.h"
#include "kit/interface/TextControl.h"
#include "kit/storage/Directory.h"
#include "kit/storage/Entry.h"
#include "kit/storage/FindDirectory.h"
#include "kit/storage/Path.h"
#include "kit/storage/StorageDefs.h"
#include "kit/tracker/FolderNameWindow.h"
#include "kit/tracker/PanelRow.h"

namespace {

// Messages that the window's controls, menus and alerts send to it, and that it posts to itself.
// They are handled in MessageReceived and are not meant for the panel's target.
enum : uint32 {
	kParentPressed = FourCC("fpUP"),
	kPathPressed = FourCC("fpPM"),
	kGoTo = FourCC("fpGO"),
	kHiddenToggled = FourCC("fpHD"),
	kDefaultPressed = FourCC("fpOK"),
	kCancelPressed = FourCC("fpCN"),
	kListInvoked = FourCC("fpIV"),
	kContinue = FourCC("fpMR"),
	kNameEdited = FourCC("fpNM"),
	kReplaceAnswer = FourCC("fpRP"),
	kFocusPath = FourCC("fpLC"),
	kPathEntered = FourCC("fpPE"),
	kNewFolderPressed = FourCC("fpNF"),
};

const float kMargin = 10;
const float kRowHeight = 24;
const float kButtonWidth = 80;
const float kCountWidth = 90;
const float kMenuButtonWidth = 32;

// The list of the panel: it tells the window of every change of its selection.
class PoseView final : public ColumnListView {
public:
	PoseView(BRect frame, CLVContainerView** container, bool multiple)
		:
		ColumnListView(frame, container, "PoseView", B_FOLLOW_ALL_SIDES,
			B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE,
			multiple ? B_MULTIPLE_SELECTION_LIST : B_SINGLE_SELECTION_LIST, false, true, true,
			true, B_NO_BORDER, be_plain_font)
	{
		SetTypeAheadColumn(PanelRow::kNameColumn);
	}

	void SelectionChanged() override
	{
		// The list may change its selection while it is not attached to a window. Window() is then
		// nullptr, the cast gives nullptr as well and nobody is told.
		if (auto window = dynamic_cast<FilePanelWindow*>(Window()))
			window->ListSelectionChanged();
	}
};

// An error takes the place of the number, so that an unreadable folder does not look like an empty
// one. Otherwise 0 gives "0 items" and 1 gives "1 item".
std::string count_text(size_t count, status_t status)
{
	if (status != B_OK)
		return status == B_PERMISSION_DENIED ? "No access" : "Cannot read";
	return std::to_string(count) + (count == 1 ? " item" : " items");
}

// Accepts a name that can stand for one entry directly inside a folder. A slash would lead
// elsewhere, and "." and ".." name folders that exist already. The length is counted in bytes, not
// characters.
bool name_is_valid(const std::string& name)
{
	return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
		&& name.size() < B_FILE_NAME_LENGTH;
}

// Enter on one selected folder in the list opens it, before the window's default button
// would take the key to choose what is selected; in the name field, where the field would
// take it, it saves.
bool open_folder_on_enter(BWindow* window, BMessage* keyDown)
{
	const char* bytes = keyDown->GetString("bytes", "");
	auto panel = dynamic_cast<FilePanelWindow*>(window);
	// The key must be Enter alone: a first byte of B_ENTER followed by the terminator. A message
	// without "bytes" yields an empty string and falls through to the normal handling.
	if (panel == nullptr || bytes[0] != B_ENTER || bytes[1] != '\0')
		return false;
	return panel->OpenSelectedFolder() || panel->SaveByNameField();
}

} // namespace

FilePanelWindow::FilePanelWindow(BFilePanel* panel, const Settings& settings,
	const entry_ref* directory, const BMessage* message)
	:
	BWindow(BRect(100, 100, 620, 460), settings.mode == B_SAVE_PANEL ? "Save" : "Open",
		B_TITLED_WINDOW_LOOK, settings.modal ? B_MODAL_APP_WINDOW_FEEL : B_NORMAL_WINDOW_FEEL,
		B_NOT_ZOOMABLE | B_ASYNCHRONOUS_CONTROLS),
	fPanel(panel),
	fSettings(settings)
{
	SetSizeLimits(360, 32768, 260, 32768);
	SetMessage(message);
	// The views have to exist before the first SetFolder, because Reload fills the list and sets
	// the path field, the count and the buttons.
	BuildViews();
	SetKeyFilter(&open_folder_on_enter);
	// The desktop's key for typing a location.
	AddShortcut('L', 0, new BMessage(kFocusPath));
	fList->MakeFocus(true);

	entry_ref start;
	if (directory && directory->IsValid())
		start = *directory;
	else {
		BPath home;
		if (find_directory(B_USER_DIRECTORY, &home) != B_OK || get_ref_for_path(home.Path(), &start) != B_OK)
			get_ref_for_path("/", &start);
	}
	// With no directory given, the start was the home folder or the root already, so there is
	// nothing further to fall back to.
	if (SetFolder(start) != B_OK && !(directory == nullptr)) {
		// A start folder that cannot be shown leaves the panel in the home folder.
		BPath home;
		entry_ref fallback;
		if (find_directory(B_USER_DIRECTORY, &home) == B_OK
			&& get_ref_for_path(home.Path(), &fallback) == B_OK)
			SetFolder(fallback);
	}
}

FilePanelWindow::~FilePanelWindow()
{
	// The rows are ours, not the list's: empty it before they go.
	if (fList)
		fList->MakeEmpty();
}

// Places the views by hand for the window's first size; the resizing modes keep the layout when
// the window grows. The list makes its own container, header and scroll bars, which are then moved
// to leave room for the rows of controls above and below.
void FilePanelWindow::BuildViews()
{
	BRect bounds = Bounds();
	fList = new PoseView(bounds, &fBackground, fSettings.multipleSelection);
	fBackground->SetName("PanelBackground");
	fBackground->SetResizingMode(B_FOLLOW_ALL_SIDES);
	AddChild(fBackground);

	fList->AddColumn(new CLVColumn("Name", 220, CLV_SORT_KEYABLE, 60));
	fList->AddColumn(new CLVColumn("Size", 80, CLV_SORT_KEYABLE, 30));
	fList->AddColumn(new CLVColumn("Modified", 130, CLV_SORT_KEYABLE, 40));
	fList->SetSortFunction(&PanelRow::Compare);
	fList->SetSortKey(PanelRow::kNameColumn);
	fList->SetInvocationMessage(new BMessage(kListInvoked));
	fList->SetTarget(this);

	float width = bounds.Width();
	float height = bounds.Height();
	float listTop = kMargin + kRowHeight + kMargin;
	// A save panel's name field has a row of its own above the buttons, so that whatever
	// a panel adds beside its buttons has room.
	float nameRow = fSettings.mode == B_SAVE_PANEL ? kRowHeight + kMargin : 0;
	// Counted up from the bottom edge: margin, button row, margin, the name row if there is one,
	// then the bar itself. At the first height of 360 the bar's lower edge lies at 316 in an open
	// panel and at 282 in a save panel, where the name field starts at 292.
	float barTop = height - kMargin - kRowHeight - kMargin - nameRow - B_H_SCROLL_BAR_HEIGHT;
	float barRight = width - kMargin - B_V_SCROLL_BAR_WIDTH - 1;

	CLVHeaderView* header = fList->HeaderView();
	header->SetName("TitleView");
	float headerHeight = header->Frame().Height();
	header->MoveTo(kMargin, listTop);
	header->ResizeTo(barRight - kMargin, headerHeight);
	fList->MoveTo(kMargin, listTop + headerHeight + 1);
	fList->ResizeTo(barRight - kMargin, barTop - 1 - (listTop + headerHeight + 1));

	BScrollBar* vertical = fBackground->ScrollBar(B_VERTICAL);
	vertical->MoveTo(barRight + 1, listTop);
	vertical->ResizeTo(B_V_SCROLL_BAR_WIDTH, barTop - 1 - listTop);
	BScrollBar* horizontal = fBackground->ScrollBar(B_HORIZONTAL);
	// The horizontal bar begins right of the entry count, which shares its row.
	horizontal->MoveTo(kMargin + kCountWidth + 1, barTop);
	horizontal->ResizeTo(barRight - (kMargin + kCountWidth + 1), B_H_SCROLL_BAR_HEIGHT);
	if (BView* corner = fBackground->Corner()) {
		corner->MoveTo(barRight + 1, barTop);
		corner->ResizeTo(B_V_SCROLL_BAR_WIDTH, B_H_SCROLL_BAR_HEIGHT);
	}
	fCount = new BStringView(BRect(kMargin, barTop, kMargin + kCountWidth, barTop + B_H_SCROLL_BAR_HEIGHT),
		"CountVw", "", B_FOLLOW_LEFT | B_FOLLOW_BOTTOM);
	fBackground->AddChild(fCount);

	fParentButton = new BButton(BRect(kMargin, kMargin, kMargin + 70, kMargin + kRowHeight),
		"parent button", "Parent", new BMessage(kParentPressed));
	fBackground->AddChild(fParentButton);
	const char* hiddenLabel = "Show hidden files";
	float hiddenWidth = fBackground->StringWidth(hiddenLabel) + 30;
	fHiddenBox = new BCheckBox(BRect(width - kMargin - hiddenWidth, kMargin, width - kMargin,
		kMargin + kRowHeight), "hidden box", hiddenLabel, new BMessage(kHiddenToggled),
		B_FOLLOW_RIGHT | B_FOLLOW_TOP);
	fBackground->AddChild(fHiddenBox);
	// The path field takes the room between the parent button and the path menu, which
	// stands beside the check box.
	float menuRight = width - kMargin - hiddenWidth - kMargin;
	fPathButton = new BButton(BRect(menuRight - kMenuButtonWidth, kMargin, menuRight,
		kMargin + kRowHeight), "path menu", "\xe2\x96\xbe", new BMessage(kPathPressed),
		B_FOLLOW_RIGHT | B_FOLLOW_TOP);
	fBackground->AddChild(fPathButton);
	fPathField = new BTextControl(BRect(kMargin + 80, kMargin, menuRight - kMenuButtonWidth - 4,
		kMargin + kRowHeight), "path field", nullptr, "", new BMessage(kPathEntered),
		B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
	fBackground->AddChild(fPathField);

	float buttonTop = height - kMargin - kRowHeight;
	BRect defaultFrame(width - kMargin - kButtonWidth, buttonTop, width - kMargin, height - kMargin);
	fDefaultButton = new BButton(defaultFrame, "default button",
		fSettings.mode == B_SAVE_PANEL ? "Save" : "Open", new BMessage(kDefaultPressed),
		B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
	// At the first width of 520 the default button spans 430 to 510. Moving its frame left by 90
	// puts Cancel at 340 to 420, one margin away.
	BRect cancelFrame = defaultFrame.OffsetByCopy(-(kButtonWidth + kMargin), 0);
	fCancelButton = new BButton(cancelFrame, "cancel button", "Cancel",
		new BMessage(kCancelPressed), B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
	fBackground->AddChild(fCancelButton);
	fBackground->AddChild(fDefaultButton);
	SetDefaultButton(fDefaultButton);
	const char* newFolder = "New Folder";
	float newFolderWidth = std::max(kButtonWidth, std::ceil(fBackground->StringWidth(newFolder))
		+ 24);
	fNewFolderButton = new BButton(BRect(kMargin, buttonTop, kMargin + newFolderWidth,
		height - kMargin), "new folder button", newFolder, new BMessage(kNewFolderPressed),
		B_FOLLOW_LEFT | B_FOLLOW_BOTTOM);
	fNewFolderButton->Hide();
	fBackground->AddChild(fNewFolderButton);
	SetEscapeMessage(new BMessage(kCancelPressed));

	if (fSettings.mode == B_SAVE_PANEL) {
		float nameTop = buttonTop - kMargin - kRowHeight;
		fNameField = new BTextControl(BRect(kMargin, nameTop, width - kMargin,
			nameTop + kRowHeight), "text view", "Name:", "", nullptr,
			B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
		fNameField->SetDivider(fBackground->StringWidth("Name:") + 8);
		fNameField->SetModificationMessage(new BMessage(kNameEdited));
		fBackground->AddChild(fNameField);
	}
	for (BControl* control : {static_cast<BControl*>(fParentButton),
			static_cast<BControl*>(fPathButton), static_cast<BControl*>(fHiddenBox),
			static_cast<BControl*>(fCancelButton), static_cast<BControl*>(fDefaultButton),
			static_cast<BControl*>(fPathField), static_cast<BControl*>(fNewFolderButton)})
		control->SetTarget(this);
	// The name field exists in save mode only, so fNameField also serves as the test for that mode
	// in several methods and must stay null in an open panel.
	if (fNameField)
		fNameField->SetTarget(this);
}

// The copy is a template. Fields the caller put into it travel with each report, and since replies
// are built on further copies, the refs of one choice do not pile up in the next.
void FilePanelWindow::SetMessage(const BMessage* message)
{
	uint32 what = fSettings.mode == B_SAVE_PANEL ? B_SAVE_REQUESTED : B_REFS_RECEIVED;
	fMessage = std::make_unique<BMessage>(message ? *message : BMessage(what));
}

// Folders

status_t FilePanelWindow::SetFolder(const entry_ref& folder)
{
	// A link to a folder opens as the folder it leads to.
	BEntry entry(&folder, true);
	entry_ref real;
	BPath path;
	if (entry.InitCheck() != B_OK)
		return entry.InitCheck();
	if (!entry.Exists())
		return B_ENTRY_NOT_FOUND;
	if (!entry.IsDirectory() || entry.GetPath(&path) != B_OK
		|| get_ref_for_path(path.Path(), &real) != B_OK)
		return B_NOT_A_DIRECTORY;
	fFolder = real;
	Reload();
	return B_OK;
}

void FilePanelWindow::Reload()
{
	// Continuation messages of the listing before may still be queued. If they carry 5 and the
	// number is now 6, ContinueListing drops them instead of adding to the new listing twice as
	// fast.
	fGeneration++;
	// The list points into fRows, so it must let go of the rows before they are destroyed.
	fList->MakeEmpty();
	fRows.clear();
	FolderListing::Options options;
	// A save panel lists files too: they show which names are taken.
	options.nodeFlavors = fSettings.mode == B_SAVE_PANEL ? uint32(B_FILE_NODE | B_DIRECTORY_NODE)
		: fSettings.nodeFlavors;
	options.showHidden = fShowHidden;
	options.filter = fSettings.filter;
	fFolderStatus = fListing.Open(fFolder, options);
	// A folder read only in part still shows what could be read.
	if (fFolderStatus != B_OK && fListing.CountPending() > 0)
		fFolderStatus = B_OK;
	// The first batch is added at once and covers at least the rows that fit on screen, so the
	// visible part does not fill up bit by bit. What remains comes through kContinue.
	AddRows(std::max<size_t>(kFirstBatch, size_t(fList->CountRowsOnScreen())));
	if (!fListing.IsDone()) {
		BMessage more(kContinue);
		more.AddInt32("generation", fGeneration);
		PostMessage(&more);
	}
	BPath path(&fFolder);
	fPathField->SetText(path.Path() ? FolderListing::DisplayName(path.Path()).c_str() : "");
	UpdateCount();
	UpdateControls();
}

void FilePanelWindow::ContinueListing(int32 generation)
{
	if (generation != fGeneration || fListing.IsDone())
		return;
	// A batch ends after a short while, so that the user's input and the drawing of what
	// is listed so far never wait long behind a filter that reads every file.
	bigtime_t deadline = system_time() + kBatchTime;
	// One batch is added before the clock is looked at, so each message makes progress even when a
	// filter is slow. Posting a new message instead of looping on lets input that is already
	// queued be handled in between.
	do
		AddRows(kBatch);
	while (!fListing.IsDone() && system_time() < deadline);
	UpdateCount();
	if (!fListing.IsDone()) {
		BMessage more(kContinue);
		more.AddInt32("generation", fGeneration);
		PostMessage(&more);
	}
}

// Moves up to count entries from the listing into rows. Each row is allocated by itself, so its
// address stays valid for the list when fRows grows.
void FilePanelWindow::AddRows(size_t count)
{
	std::vector<FolderEntry> entries;
	fListing.Next(count, &entries);
	for (FolderEntry& entry : entries) {
		fRows.push_back(std::make_unique<PanelRow>(std::move(entry)));
		fList->AddItem(fRows.back().get());
	}
	// The listing comes in name order; any other order needs sorting again.
	const CLVSortOrder& order = fList->SortOrder();
	// Only a single ascending key on the name column matches the order of the listing. With a
	// second key, or descending names, appended rows could stand in the wrong place.
	bool byName = order.CountKeys() == 1 && order.KeyAt(0).column == PanelRow::kNameColumn
		&& order.KeyAt(0).mode == CLV_SORT_ASCENDING;
	if (!entries.empty() && !byName)
		fList->SortItems();
}

void FilePanelWindow::UpdateCount()
{
	fCount->SetText(count_text(size_t(fList->CountItems()), fFolderStatus).c_str());
}

// Reached both from the check box and from the panel's owner. Setting the box keeps the two in
// agreement, and an unchanged value avoids reading the folder again for nothing.
void FilePanelWindow::SetShowHidden(bool show)
{
	if (show == fShowHidden)
		return;
	fShowHidden = show;
	fHiddenBox->SetValue(show ? B_CONTROL_ON : B_CONTROL_OFF);
	Reload();
}

// Reloads even for the same filter, so a caller whose filter now decides differently can set it
// again to have it applied.
void FilePanelWindow::SetFilter(BRefFilter* filter)
{
	fSettings.filter = filter;
	Reload();
}

// Choosing

bool FilePanelWindow::Accepts(const FolderEntry& entry) const
{
	uint32 flavors = fSettings.nodeFlavors;
	return entry.isDirectory ? (flavors & B_DIRECTORY_NODE) : (flavors & B_FILE_NODE);
}

// Leaves out selected entries of a kind that was not asked for. With a folder and two files
// selected in a panel for files, the result holds the two files. It is empty both when nothing is
// selected and when nothing selected fits, which Choose has to tell apart.
std::vector<entry_ref> FilePanelWindow::ChosenRefs() const
{
	std::vector<entry_ref> refs;
	for (int32 n = 0; fList->CurrentSelection(n) >= 0; n++) {
		auto row = static_cast<const PanelRow*>(fList->ItemAt(fList->CurrentSelection(n)));
		if (Accepts(row->Entry()))
			refs.push_back(row->Entry().ref);
	}
	return refs;
}

void FilePanelWindow::ListSelectionChanged()
{
	// A selected file offers its name for saving over it. A selected folder leaves the field
	// alone, so a name typed earlier survives the walk through the folders.
	if (fNameField) {
		int32 index = fList->CurrentSelection(0);
		auto row = index >= 0 ? static_cast<const PanelRow*>(fList->ItemAt(index)) : nullptr;
		if (row && !row->Entry().isDirectory)
			fNameField->SetText(row->Entry().ref.name.c_str());
	}
	UpdateControls();
	// The hook comes last so that it finds the name field and the buttons already up to date.
	fPanel->SelectionChanged();
}

// Must run after each change of the folder, the selection or the name, since the default button
// depends on all three. In an open panel for folders alone it stays enabled without a selection,
// unless the folder could not be read.
void FilePanelWindow::UpdateControls()
{
	fParentButton->SetEnabled(fFolder.Path() != "/");
	bool enabled;
	if (fSettings.mode == B_SAVE_PANEL)
		enabled = fNameField && *fNameField->Text() != '\0';
	else if (!(fSettings.nodeFlavors & B_FILE_NODE))
		enabled = fFolderStatus == B_OK;  // nothing chosen means the folder on show
	else
		enabled = fList->CurrentSelection(0) >= 0;
	fDefaultButton->SetEnabled(enabled);
}

bool FilePanelWindow::SaveByNameField()
{
	if (fNameField == nullptr || CurrentFocus() != fNameField->TextView())
		return false;
	// The field's notices of the keys typed before may still wait in the queue.
	UpdateControls();
	if (fDefaultButton->IsEnabled())
		Choose();
	// The key counts as used even when the button is disabled, so Enter with an empty name does
	// nothing at all.
	return true;
}

// Works also where folders may be chosen: Enter goes into the folder, while the default button
// chooses it. With two or more entries selected it declines, and the key goes on to its usual
// receiver.
bool FilePanelWindow::OpenSelectedFolder()
{
	if (CurrentFocus() != fList || fList->CurrentSelection(1) >= 0)
		return false;
	int32 index = fList->CurrentSelection(0);
	auto row = index >= 0 ? static_cast<const PanelRow*>(fList->ItemAt(index)) : nullptr;
	if (row == nullptr || !row->Entry().isDirectory)
		return false;
	Open(row);
	return true;
}

void FilePanelWindow::SetNewFolderButton(bool shown)
{
	// BView counts nested calls of Hide and Show, so a repeated request is dropped to keep them in
	// balance.
	if (shown == !fNewFolderButton->IsHidden())
		return;
	if (shown)
		fNewFolderButton->Show();
	else
		fNewFolderButton->Hide();
}

// Compares with the stored name, not the one on display. Each round starts from the first row
// because adding a batch may have sorted the list anew. Batches are pulled in until the name turns
// up or the listing ends.
bool FilePanelWindow::SelectByName(const std::string& name)
{
	for (;;) {
		for (int32 i = 0; i < fList->CountItems(); i++) {
			auto row = static_cast<const PanelRow*>(fList->ItemAt(i));
			if (row->Entry().ref.name == name) {
				fList->Select(i);
				fList->ScrollToSelection();
				return true;
			}
		}
		// A large folder is still being listed: the rest comes now.
		if (fListing.IsDone())
			return false;
		size_t before = fRows.size();
		AddRows(kBatch);
		UpdateCount();
		if (fRows.size() == before && fListing.IsDone())
			return false;
	}
}

void FilePanelWindow::Tell(const std::string& text)
{
	BAlert* alert = new BAlert(Title(), text.c_str(), "OK", nullptr, nullptr, B_WIDTH_AS_USUAL,
		B_WARNING_ALERT);
	// With nullptr as invoker, Go returns at once and the alert runs by itself, so the window
	// stays responsive.
	alert->Go(nullptr);
}

// Accepts an absolute path, one that starts with "~", or one relative to the folder on show. With
// /home/u on show, "docs/a.txt" becomes /home/u/docs/a.txt, split into the parent /home/u/docs and
// the name a.txt. A folder is simply opened; anything else is tried as a name within its parent.
void FilePanelWindow::GoToTyped(const std::string& typed)
{
	std::string path = typed;
	// Trailing slashes go so that the last part is a name, but a lone "/" has to stay as the root.
	while (path.size() > 1 && path.back() == '/')
		path.pop_back();
	if (path.empty())
		return;
	if (path == "~" || path.rfind("~/", 0) == 0) {
		BPath home;
		if (find_directory(B_USER_DIRECTORY, &home) == B_OK)
			path = std::string(home.Path()) + path.substr(1);
	} else if (path[0] != '/') {
		// The root already ends in a slash, so it counts as empty here and "etc" becomes "/etc"
		// rather than "//etc".
		path = (fFolder.Path() == "/" ? std::string() : fFolder.Path()) + "/" + path;
	}
	size_t slash = path.rfind('/');
	std::string parent = slash == 0 ? "/" : path.substr(0, slash);
	std::string name = path.substr(slash + 1);
	entry_ref ref;
	struct stat st;
	bool exists = stat(path.c_str(), &st) == 0;
	if (exists && S_ISDIR(st.st_mode) && get_ref_for_path(path.c_str(), &ref) == B_OK
		&& SetFolder(ref) == B_OK)
		return;
	struct stat parentStat;
	bool parentIsFolder = stat(parent.c_str(), &parentStat) == 0 && S_ISDIR(parentStat.st_mode);
	// In an open panel the name must exist, while a save panel also takes a new one. Saving still
	// needs the button or another Enter, because only the name field is filled in here. Opening
	// chooses the file at once if it is listed; one that the filter or the hidden setting keeps
	// out leaves just its folder on show.
	if (parentIsFolder && get_ref_for_path(parent.c_str(), &ref) == B_OK
		&& (exists || fSettings.mode == B_SAVE_PANEL) && SetFolder(ref) == B_OK) {
		if (fSettings.mode == B_SAVE_PANEL) {
			fNameField->SetText(name.c_str());
			UpdateControls();
		} else if (SelectByName(name) && (fSettings.nodeFlavors & B_FILE_NODE)) {
			Choose();
		}
		return;
	}
	Tell("There is no folder \"" + FolderListing::DisplayName(path) + "\".");
	BPath shown(&fFolder);
	fPathField->SetText(shown.Path() ? FolderListing::DisplayName(shown.Path()).c_str() : "");
}

// The name window is shown without waiting for it, and its answer comes back as kFolderNamed and
// leads to MakeFolder. If "New Folder" and "New Folder 2" are taken, "New Folder 3" is proposed.
// The search stops at 999, and a proposal taken by then is reported by MakeFolder.
void FilePanelWindow::AskFolderName()
{
	if (fFolderStatus != B_OK)
		return;
	// A name no entry of the folder has yet.
	std::string proposed = "New Folder";
	struct stat st;
	// Unlike stat, lstat also finds a link whose target is gone, and such a link occupies the name
	// too.
	for (int n = 2; lstat((fFolder.Path() + "/" + proposed).c_str(), &st) == 0 && n < 1000; n++)
		proposed = "New Folder " + std::to_string(n);
	(new FolderNameWindow(BMessenger(this), proposed.c_str(), Frame()))->Show();
}

void FilePanelWindow::MakeFolder(const std::string& name)
{
	if (!name_is_valid(name)) {
		Tell("A folder name cannot contain \"/\" and cannot be \".\" or \"..\".");
		return;
	}
	BDirectory folder(&fFolder);
	status_t status = folder.CreateDirectory(name.c_str(), nullptr);
	if (status == B_FILE_EXISTS) {
		Tell("\"" + FolderListing::DisplayName(name) + "\" already exists.");
		return;
	}
	if (status != B_OK) {
		Tell("The folder \"" + FolderListing::DisplayName(name) + "\" could not be made: "
			+ strerror_status(status) + ".");
		return;
	}
	// The new row exists only after a reload. Selecting it and giving the list the focus lets
	// Enter go straight into the new folder, as OpenSelectedFolder requires both.
	Reload();
	SelectByName(name);
	fList->MakeFocus(true);
}

// Either way the rows are rebuilt, so row is a dangling pointer when this returns and callers must
// not use it again.
void FilePanelWindow::Open(const PanelRow* row)
{
	if (SetFolder(row->Entry().ref) != B_OK) {
		// Gone or not readable since it was listed: show the folder as it is now.
		Reload();
	}
}

void FilePanelWindow::Choose()
{
	if (fSettings.mode == B_SAVE_PANEL) {
		Save(fNameField ? fNameField->Text() : "", false);
		return;
	}
	std::vector<entry_ref> refs = ChosenRefs();
	if (refs.empty()) {
		int32 index = fList->CurrentSelection(0);
		auto row = index >= 0 ? static_cast<const PanelRow*>(fList->ItemAt(index)) : nullptr;
		if (row && row->Entry().isDirectory && fList->CurrentSelection(1) < 0) {
			// A folder where folders are not what is asked for: go into it.
			Open(row);
			return;
		}
		// Reached with nothing fitting selected. A panel for folders alone then reports the folder
		// on show, provided it could be read; where files are asked for, the call ends without a
		// report.
		if (fSettings.nodeFlavors & B_FILE_NODE || fFolderStatus != B_OK)
			return;
		refs.push_back(fFolder);
	}
	BMessage reply(*fMessage);
	for (const entry_ref& ref : refs)
		reply.AddRef("refs", &ref);
	Send(&reply);
	if (fSettings.hideWhenDone)
		Hide();
}

// Checks the name and reports folder and name to the target; writing the file is the target's
// work. It runs twice when a file would be replaced: first with confirmed false, which ends in the
// question, then with confirmed true from kReplaceAnswer, which skips the look at the disk.
void FilePanelWindow::Save(const std::string& name, bool confirmed)
{
	if (name.empty())
		return;
	if (!name_is_valid(name)) {
		BAlert* alert = new BAlert("Save", "A file name cannot contain \"/\" and cannot be \".\" or \"..\".",
			"OK", nullptr, nullptr, B_WIDTH_AS_USUAL, B_WARNING_ALERT);
		alert->SetShortcut(0, B_ESCAPE);
		alert->Go(nullptr);
		return;
	}
	std::string path = fFolder.Path() + "/" + name;
	struct stat st;
	if (!confirmed && stat(path.c_str(), &st) == 0) {
		// A folder of that name cannot be replaced by a file, so the name is taken as a wish to go
		// there. The field is cleared because its text has served its purpose.
		if (S_ISDIR(st.st_mode)) {
			entry_ref folder;
			if (get_ref_for_path(path.c_str(), &folder) == B_OK && SetFolder(folder) == B_OK)
				fNameField->SetText("");
			return;
		}
		std::string text = "\"" + FolderListing::DisplayName(name)
			+ "\" already exists. Do you want to replace it?";
		BAlert* alert = new BAlert("Replace", text.c_str(), "Cancel", "Replace", nullptr,
			B_WIDTH_AS_USUAL, B_WARNING_ALERT);
		alert->SetShortcut(0, B_ESCAPE);
		BMessage* answer = new BMessage(kReplaceAnswer);
		// The name travels with the question, so the name confirmed is the one saved even if the
		// field is edited while the alert is open.
		answer->AddString("name", name.c_str());
		// The alert deletes the invoker once it has sent the answer.
		alert->Go(new BInvoker(answer, this));
		return;
	}
	BMessage reply(*fMessage);
	reply.AddRef("directory", &fFolder);
	reply.AddString("name", name.c_str());
	Send(&reply);
	if (fSettings.hideWhenDone)
		Hide();
}

// Hides the window whatever hideWhenDone says, since that setting applies to completed choices.
// The target hears of it before WasHidden is called.
void FilePanelWindow::Cancel()
{
	BMessage cancel(B_CANCEL);
	cancel.AddInt32("old_what", int32(fMessage->what));
	Send(&cancel);
	Hide();
}

// Goes through the virtual hook, so a subclass can change or hold back a report. The callers keep
// the message on their stack, so the hook must copy it if it is needed after returning.
void FilePanelWindow::Send(BMessage* message)
{
	fPanel->SendMessage(&fSettings.target, message);
}

void FilePanelWindow::Hide()
{
	// Keeps WasHidden to one call per hiding, for instance when the owner hides the panel from its
	// SendMessage hook and Choose then hides it again.
	if (IsHidden())
		return;
	BWindow::Hide();
	fPanel->WasHidden();
}

void FilePanelWindow::DispatchMessage(BMessage* message, BHandler* target)
{
	// The close box cancels and hides: the panel keeps its window for the next showing.
	// The application's quitting asks QuitRequested directly and closes the window.
	if (message->what == B_QUIT_REQUESTED && (target == nullptr || target == this)) {
		if (!IsHidden())
			Cancel();
		return;
	}
	BWindow::DispatchMessage(message, target);
}

void FilePanelWindow::SetButtonLabel(file_panel_button button, const char* label)
{
	(button == B_CANCEL_BUTTON ? fCancelButton : fDefaultButton)->SetLabel(label);
}

void FilePanelWindow::SetSaveText(const char* text)
{
	// An open panel has no name field and ignores the call. In a save panel nullptr clears the
	// text, which also disables the default button.
	if (fNameField) {
		fNameField->SetText(text ? text : "");
		UpdateControls();
	}
}

// The path menu: the folders above the one on show, then home and the root.
void FilePanelWindow::ShowPathMenu()
{
	BPopUpMenu menu("path", false, false);
	std::string path = fFolder.Path();
	// From /home/u the items are /home/u, /home and /. The root ends the loop explicitly, because
	// its parent would be the root again.
	while (!path.empty()) {
		BMessage* go = new BMessage(kGoTo);
		go->AddString("path", path.c_str());
		menu.AddItem(new BMenuItem(FolderListing::DisplayName(path).c_str(), go));
		if (path == "/")
			break;
		size_t slash = path.rfind('/');
		path = slash == 0 ? "/" : path.substr(0, slash);
	}
	menu.AddSeparatorItem();
	BPath home;
	if (find_directory(B_USER_DIRECTORY, &home) == B_OK) {
		BMessage* go = new BMessage(kGoTo);
		go->AddString("path", home.Path());
		menu.AddItem(new BMenuItem("Home", go));
	}
	BMessage* root = new BMessage(kGoTo);
	root->AddString("path", "/");
	menu.AddItem(new BMenuItem("Root", root));
	BPoint where = fPathButton->ConvertToScreen(fPathButton->Bounds().LeftBottom());
	BMenuItem* picked = menu.Go(where, false);
	// The menu was told not to deliver the message itself, so the picked item's message is posted
	// here. PostMessage copies it, which matters because menu and items are gone when this method
	// returns.
	if (picked && picked->Message())
		PostMessage(picked->Message());
}

void FilePanelWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kParentPressed: {
			BPath path(&fFolder);
			BPath parent;
			entry_ref ref;
			// The root has no parent, so GetParent fails there and the folder stays.
			if (path.GetParent(&parent) == B_OK && get_ref_for_path(parent.Path(), &ref) == B_OK)
				SetFolder(ref);
			break;
		}
		case kPathPressed:
			ShowPathMenu();
			break;
		case kGoTo: {
			entry_ref ref;
			const char* path = message->GetString("path");
			if (path && get_ref_for_path(path, &ref) == B_OK)
				SetFolder(ref);
			break;
		}
		case kHiddenToggled:
			SetShowHidden(fHiddenBox->Value() == B_CONTROL_ON);
			break;
		case kDefaultPressed:
			Choose();
			break;
		case kCancelPressed:
			Cancel();
			break;
		// A double click on a single folder goes into it even in a panel that could choose
		// folders; the default button is the way to choose one there. Several entries, or a file,
		// are treated as a choice.
		case kListInvoked: {
			int32 index = fList->CurrentSelection(0);
			auto row = index >= 0 ? static_cast<const PanelRow*>(fList->ItemAt(index)) : nullptr;
			if (row && row->Entry().isDirectory && fList->CurrentSelection(1) < 0)
				Open(row);
			else
				Choose();
			break;
		}
		case kContinue:
			ContinueListing(message->GetInt32("generation", -1));
			break;
		case kNameEdited:
			UpdateControls();
			break;
		case kReplaceAnswer:
			// The alert adds the index of the pressed button as "which": 0 is Cancel and 1 is
			// Replace. A missing index counts as Cancel, so nothing is replaced without a clear
			// answer.
			if (message->GetInt32("which", 0) == 1)
				Save(message->GetString("name", ""), true);
			break;
		case kFocusPath:
			fPathField->FocusAndSelectAll();
			break;
		case kPathEntered:
			// Only a message that marks the Enter key leads anywhere; other notices from the field
			// leave the folder as it is.
			if (message->GetBool("enter"))
				GoToTyped(fPathField->Text());
			break;
		case kNewFolderPressed:
			AskFolderName();
			break;
		case FolderNameWindow::kFolderNamed:
			MakeFolder(message->GetString("name", ""));
			break;
		default:
			BWindow::MessageReceived(message);
			break;
	}
}
