#include "app/ZipWindow.h"

#include <memory>
#include <mutex>
#include <vector>

#include "app/StatusLine.h"
#include "app/OpenedEntries.h"
#include "app/WindowLayout.h"
#include "app/ZipApp.h"
#include "archive/ZipMiArch.h"
#include "dialogs/BTN.h"
#include "dialogs/Pictures.h"
#include "kit/app/Application.h"
#include "kit/bubble/BubbleHelper.h"
#include "kit/interface/Alert.h"
#include "kit/interface/Bitmap.h"
#include "kit/interface/Box.h"
#include "kit/interface/MenuBar.h"
#include "kit/interface/MenuItem.h"
#include "kit/interface/ScrollBar.h"
#include "kit/interface/StringView.h"
#include "kit/tracker/FilePanel.h"
#include "kit/columnlist/CLVContainerView.h"
#include "list/MiCLV.h"
#include "list/MiCol.h"
#include "panels/AddPanel.h"
#include "panels/CreatePanel.h"
#include "panels/MiFilePanel.h"
#include "prefs/PrefDefaults.h"
#include "prefs/Preference.h"
#include "runner/MessageCodes.h"

const BRect ZipWindow::windowFrame(50, 50, 400, 510);

namespace {

const rgb_color kBackgroundColor = {216, 216, 216, 255};
const rgb_color kStatusBoxColor = {21, 21, 21, 255};
// Light on the dark status line, where the plain black could not be read.
const rgb_color kStatusTextColor = {230, 230, 230, 255};

struct MenuEntry {
	const char* label;  // null: a separator
	uint32 command;
	char shortcut;
	uint32 modifiers;
};

const MenuEntry kFileMenu[] = {
	{"Create...", kMsgCreateArchive, 0, 0},
	{"Open...", kMsgOpenArchive, 'O', 0},
	{"Add...", kMsgAddFiles, 0, 0},
	{nullptr, 0, 0, 0},
	{"Close", kMsgCloseArchive, 'C', 0},
	{"Quit", B_QUIT_REQUESTED, 'Q', 0},
};

// "Delete..." deletes the selection, as the list's "Delete Selection" does.
const MenuEntry kEditMenu[] = {
	{"Extract...", kMsgExtract, 'E', B_SHIFT_KEY},
	{"Delete...", kMsgDeleteSelection, 'D', B_SHIFT_KEY},
	{"View", B_ABOUT_REQUESTED, 'V', B_SHIFT_KEY},
	{nullptr, 0, 0, 0},
	{"Select All", kMsgSelectAll, 'A', 0},
	{"Deselect All", kMsgDeselectAll, 'D', 0},
	{"Invert Selection", kMsgInvertSelection, 'I', 0},
	{nullptr, 0, 0, 0},
	{"Preferences", kMsgShowPreferences, 'P', 0},
	{nullptr, 0, 0, 0},
	{"Test", kMsgTestArchive, 0, 0},
	{"Find", kMsgFindEntries, 'F', 0},
};

const MenuEntry kHelpMenu[] = {
	{"About", B_ABOUT_REQUESTED, 0, 0},
	{"Help", kMsgShowHelp, 0, 0},
};

struct ButtonEntry {
	const char* name;
	const char* label;
	const char* tooltip;
	uint32 command;  // 0: none
	const uint8* picture;
};

const ButtonEntry kButtons[6] = {
	{"bt0", "Create", "Create new file", kMsgCreateArchive, Create_LData},
	{"bt1", "Open", "Open file", kMsgOpenArchive, Abrir_LData},
	{"bt", "Add", "Add", kMsgAddFiles, Add_LData},
	{"bt", "Extract", "Extract to directory", kMsgExtract, Extract_LData},
	{"bt2", "Close", "Close the file", kMsgCloseArchive, Cerrar_LData},
	{"bt3", "Show", "Avalaible on next version", 0, Mostrar_LData},
};

enum { kShowButton = 5 };

// The toolbar's pictures, made once and kept for the life of the process: the buttons of
// every main window draw them.
BBitmap* const* toolbar_pictures()
{
	static BBitmap* pictures[6];
	static std::once_flag made;
	std::call_once(made, [] {
		for (int i = 0; i < 6; i++)
			pictures[i] = MakePicture(kButtons[i].picture, kToolbarPictureSize, kToolbarPictureSize);
	});
	return pictures;
}

BMenu* make_menu(const char* title, const MenuEntry* entries, size_t count)
{
	auto* menu = new BMenu(title, B_ITEMS_IN_COLUMN);
	for (size_t i = 0; i < count; i++) {
		const MenuEntry& entry = entries[i];
		if (entry.label == nullptr)
			menu->AddSeparatorItem();
		else
			menu->AddItem(new BMenuItem(entry.label, new BMessage(entry.command), entry.shortcut,
				entry.modifiers));
	}
	return menu;
}

}

ZipWindow::ZipWindow()
	:
	BWindow(windowFrame, kTitle, B_TITLED_WINDOW, 0, B_CURRENT_WORKSPACE),
	fOpened(std::make_unique<OpenedEntries>(this))
{
	SetSizeLimits(200, 2000, 200, 2000);
	BuildMenus();
	Lock();

	BRect background = windowFrame;
	background.bottom -= 20;
	background.OffsetTo(0, 20);
	backgroundBox = new BBox(background, "fondo", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS,
		B_NO_BORDER);
	backgroundBox->SetViewColor(kBackgroundColor);
	AddChild(backgroundBox);

	BuildToolbar();

	// The status line, 20 high, ends with the window.
	BRect bounds = backgroundBox->Frame();
	contentsList = new MiCol(BRect(1, toolbarBox->Frame().bottom, bounds.right + 2,
		bounds.bottom + 18));
	contentsList->MoveTo(1, 1);
	// The list holds its scroll bars inside the frame it is given, where they would stand
	// outside it: it reaches them over to the window's edge and the status line.
	if (BView* container = contentsList->listView->Container())
		container->ResizeBy(B_V_SCROLL_BAR_WIDTH + 1, B_H_SCROLL_BAR_HEIGHT + 1);
	if (BView* field = contentsList->FindView("filter"))
		field->ResizeBy(B_V_SCROLL_BAR_WIDTH + 1, 0);

	BRect list = contentsList->Frame();
	statusBox = new BBox(BRect(0, list.bottom, 400, list.bottom + 20), "recuadrin",
		B_FOLLOW_LEFT_RIGHT, B_WILL_DRAW | B_FRAME_EVENTS, B_FANCY_BORDER);
	statusBox->MoveTo(0, list.bottom);
	statusBox->SetViewColor(kStatusBoxColor);

	BRect text = statusBox->Frame();
	text.left += 8;
	text.top += 2;
	text.bottom -= 3;
	statusText = new BStringView(text, "Text Bar", "Empty", B_FOLLOW_LEFT_RIGHT,
		B_WILL_DRAW | B_FRAME_EVENTS);
	statusText->MoveTo(8, list.top + 1);
	statusText->SetHighColor(kStatusTextColor);

	// The list reaches up under the toolbar, whose buttons must stay on top of it.
	backgroundBox->AddChild(contentsList, toolbarBox);
	statusBox->AddChild(statusText);
	// The box reaches past the window's right edge; the detail ends inside it.
	statusLine = new StatusLine(statusText, backgroundBox->Bounds().right - 8);
	statusBox->AddChild(statusLine);
	backgroundBox->AddChild(statusBox);

	// The keyboard works the list from the start.
	contentsList->listView->MakeFocus(true);

	settings = new Preference(kSettingsId);
	CargaPreferencias();
	// As the user left it, if it was left before.
	window_layout::Restore(*settings, this, contentsList);
	Unlock();
	Show();
	ChangeMenus(false);
}

namespace {

// What a window leaves when it goes, freed once the application has quit every window: while
// it quits them one by one, the panels' windows and the preferences window still use these.
std::mutex gLeftoversMutex;
std::vector<std::unique_ptr<BFilePanel>> gPanels;
std::vector<std::unique_ptr<Preference>> gSettings;

}

ZipWindow::~ZipWindow()
{
	DropHandler();
	std::lock_guard lock(gLeftoversMutex);
	for (BFilePanel* panel : std::initializer_list<BFilePanel*>{openPanel, extractPanel, addPanel,
			createPanel})
		if (panel != nullptr)
			gPanels.emplace_back(panel);
	gSettings.emplace_back(settings);
}

void ZipWindow::FreeLeftovers()
{
	std::vector<std::unique_ptr<BFilePanel>> panels;
	std::vector<std::unique_ptr<Preference>> settings;
	{
		std::lock_guard lock(gLeftoversMutex);
		panels.swap(gPanels);
		settings.swap(gSettings);
	}
}

void ZipWindow::BuildMenus()
{
	menuBar = new BMenuBar(BRect(0, 0, 400, 15), "menubar", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
		B_ITEMS_IN_ROW, true);
	menuBar->AddItem(make_menu("File", kFileMenu, std::size(kFileMenu)));
	menuBar->AddItem(make_menu("Edit", kEditMenu, std::size(kEditMenu)));
	BMenu* help = make_menu("Help", kHelpMenu, std::size(kHelpMenu));
	menuBar->AddItem(help);
	help->SetTargetForItems(be_app_messenger);
	AddChild(menuBar);
}

void ZipWindow::BuildToolbar()
{
	BBitmap* const* pictures = toolbar_pictures();
	for (int i = 0; i < 6; i++) {
		const ButtonEntry& entry = kButtons[i];
		BMessage* message = entry.command != 0 ? new BMessage(entry.command) : nullptr;
		toolbarButtons[i] = new BTN(BRect(0, 0, 400, 60), entry.name, entry.label, pictures[i],
			message);
		miBubbleHelper.SetHelp(toolbarButtons[i], entry.tooltip);
	}
	toolbarButtons[kShowButton]->Hide();

	toolbarButtons[0]->MoveTo(4, 4);
	toolbarBox = new BBox(BRect(0, 0, 400, toolbarButtons[0]->Frame().bottom + 4), "recuadro",
		B_FOLLOW_LEFT_RIGHT, B_WILL_DRAW | B_FRAME_EVENTS, B_FANCY_BORDER);
	toolbarBox->SetViewColor(kBackgroundColor);
	toolbarBox->AddChild(toolbarButtons[0]);
	for (int i = 1; i < 6; i++) {
		toolbarButtons[i]->MoveTo(toolbarButtons[i - 1]->Frame().right + 3, 4);
		toolbarBox->AddChild(toolbarButtons[i]);
	}
	backgroundBox->AddChild(toolbarBox);
}

void ZipWindow::CargaPreferencias()
{
	SeedDefaults(settings);
	settings->Load();
	// Said once, the first time: the settings then live as long as the program.
	std::string refused = Preference::TakeRefusedFolder();
	if (!refused.empty()) {
		std::string text = "The settings folder " + refused + " belongs to another user, so "
			"VeskZip neither reads nor keeps its settings there. Settings changed now last "
			"until VeskZip ends.";
		BAlert* alert = new BAlert("alert", text.c_str(), "OK", nullptr, nullptr,
			B_WIDTH_AS_USUAL, B_WARNING_ALERT);
		alert->Go(nullptr);
	}
	entry_ref chosenBefore = extrDir;
	junkPath = settings->GetBool(kPrefJunkPath, false);
	junkFile = settings->GetBool(kPrefJunkFile, false);
	openFolderAfter = settings->GetBool(kPrefOpenFolder, false);
	useSameFolder = settings->GetBool(kPrefUseSameFolder, true);
	if (settings->FindRef(kPrefExtrDir, &extrDir) != B_OK)
		extrDir = DefaultExtrDir();
	if (settings->FindRef(kPrefLastExtrDir, &lastExtrDir) != B_OK)
		lastExtrDir = entry_ref();
	// A folder the user has just chosen in the preferences is where the next extraction goes.
	if (chosenBefore.IsValid() && extrDir != chosenBefore) {
		lastExtrDir = entry_ref();
		settings->RemoveName(kPrefLastExtrDir);
	}
	junkPathComp = settings->GetBool(kPrefJunkPathComp, false);
	delFiles = settings->GetBool(kPrefDelFiles, false);
	makeOld = settings->GetBool(kPrefMakeOld, true);
	addDirs = settings->GetBool(kPrefAddDirs, false);
	freshen = settings->GetBool(kPrefFreshen, false);
	storeFullPaths = settings->GetBool(kPrefStoreFullPaths, false);
	if (archiveHandler == nullptr)
		return;
	archiveHandler->setJunkPath(junkPath);
	archiveHandler->setJunkFile(junkFile);
	archiveHandler->setOpenFolder(openFolderAfter);
	archiveHandler->SetJunkPath(junkPathComp);
	archiveHandler->SetMakeOld(makeOld);
	archiveHandler->SetDelFiles(delFiles);
	archiveHandler->SetAddDirs(addDirs);
	archiveHandler->SetFreshen(freshen);
	archiveHandler->SetStoreFullPaths(storeFullPaths);
}

void ZipWindow::FrameResized(float, float)
{
	Lock();
	statusBox->MoveTo(0, contentsList->Frame().bottom);
	statusText->MoveTo(8, contentsList->Frame().top + 1);
	Unlock();
}

bool ZipWindow::QuitRequested()
{
	// Found as it was left at the next start.
	window_layout::Keep(settings, this, contentsList);
	settings->Save();
	// Nobody would answer the child's questions, and zip would leave its temporary file.
	DropHandler();
	be_app->PostMessage(B_QUIT_REQUESTED);
	return true;
}

void ZipWindow::DropHandler()
{
	EndWalks();
	// The files handed out belong to the archive that goes.
	fOpened->CloseAll();
	if (archiveHandler == nullptr)
		return;
	archiveHandler->EndOperation();
	MiArch::Retire(archiveHandler);
	archiveHandler = nullptr;
}
