/*
 * Drives a file panel as a user would, with clicks and keys on a headless desktop, and checks what
 * it lists, where it goes and which messages it sends. The fixture fills a scratch folder, Make
 * opens a panel on it and Receiver collects the replies. Input is handled on other threads, so the
 * helpers wait for the desktop to be idle before they look, and view state is read with the window
 * locked. Several tests rely on the fixture's exact names and sizes.
 */
#include "kit/tracker/FilePanel.h"

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/TestSupport.h"
#include "kit/app/AppDefs.h"
#include "kit/app/Looper.h"
#include "kit/app/Message.h"
#include "kit/columnlist/ColumnListView.h"
#include "kit/interface/Alert.h"
#include "kit/interface/Button.h"
#include "kit/interface/ServerProtocol.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/TextView.h"
#include "kit/interface/Window.h"
#include "kit/server/HeadlessExtensions.h"
#include "kit/storage/StorageDefs.h"
#include "kit/storage/TypeString.h"
#include "kit/testing/Desktop.h"
#include "kit/tracker/FolderListing.h"
#include "kit/tracker/PanelRow.h"

namespace {

// Keeps every message the panel sends.
class Receiver : public BLooper {
public:
	Receiver() : BLooper("panel receiver") {}

	// Runs on the looper's thread while the test reads from its own, hence the mutex. A copy is
	// stored, so the list does not depend on the life of the delivered message.
	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> lock(fMutex);
		fMessages.push_back(*message);
	}

	// Returns a copy, so the caller can examine it without holding the mutex while more messages
	// arrive.
	std::vector<BMessage> Messages()
	{
		std::lock_guard<std::mutex> lock(fMutex);
		return fMessages;
	}

private:
	std::mutex fMutex;
	std::vector<BMessage> fMessages;
};

// Counts calls of the selection hook. The count is atomic because the test thread reads it while
// the hook may run on the window's thread.
class CountingPanel : public BFilePanel {
public:
	using BFilePanel::BFilePanel;
	void SelectionChanged() override { selectionChanges++; }
	std::atomic<int> selectionChanges{0};
};

// Accepts each entry and notes, by leaf name, how often it was asked about and with which type.
// Whoever reads the maps must hold the mutex, as the panel may still be filtering on another
// thread.
class CountingFilter : public BRefFilter {
public:
	bool Filter(const entry_ref* ref, BNode*, struct stat*, const char* type) override
	{
		std::lock_guard<std::mutex> lock(mutex);
		calls[ref->name]++;
		types[ref->name] = type;
		return true;
	}
	std::mutex mutex;
	std::map<std::string, int> calls;
	std::map<std::string, std::string> types;
};

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; on failure the
// test is marked failed and the ref is returned as it stands.
entry_ref ref_for(const std::string& path)
{
	entry_ref ref;
	EXPECT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
	return ref;
}

// Each test gets a fresh folder, desktop and receiver. A test must call Make before it uses
// fPanel, fWindow or fPose, and those stay valid while the panel is hidden, because hiding keeps
// the window.
class FilePanelTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// Allocated with new because a running looper deletes itself when it quits.
		fReceiver = new Receiver();
		fReceiver->Run();
		fFolder.File("alpha.txt", "a");
		// The zip signature plus "data" makes 8 bytes: the type test relies on the first four, the
		// size sorting on the total.
		fFolder.File("beta.zip", "PK\3\4data");
		fFolder.File("gamma", "g");
		fFolder.File(".hidden", "h");
		fFolder.Folder("sub");
		fFolder.File("sub/inner", "i");
	}

	void TearDown() override
	{
		// The panel goes first, since its messenger points at the receiver. Quit needs the looper
		// locked and also frees it, so no delete follows.
		fPanel.reset();
		fReceiver->Lock();
		fReceiver->Quit();
	}

	// Opens a panel on the scratch folder and finds its window by title, which depends on the
	// mode, and its list by view name. It ends when the desktop is idle, so the first listing is
	// there when the test goes on.
	void Make(file_panel_mode mode, uint32 flavors, bool multiple, BRefFilter* filter = nullptr)
	{
		BMessenger target(fReceiver);
		entry_ref start = ref_for(fFolder.Path());
		fPanel = std::make_unique<CountingPanel>(mode, &target, &start, flavors, multiple,
			nullptr, filter, false, true);
		fPanel->Show();
		fWindow = fDesktop.WaitForWindow(mode == B_SAVE_PANEL ? "Save" : "Open");
		ASSERT_NE(fWindow, nullptr);
		fPose = dynamic_cast<ColumnListView*>(fDesktop.FindView(fWindow, "PoseView"));
		ASSERT_NE(fPose, nullptr);
		fDesktop.WaitIdle();
	}

	// The names in the list, top to bottom.
	std::vector<std::string> Names()
	{
		fDesktop.WaitIdle();
		std::vector<std::string> names;
		// The rows belong to the window, whose thread may be changing them, so they are read under
		// its lock.
		fWindow->Lock();
		for (int32 i = 0; i < fPose->CountItems(); i++)
			names.push_back(static_cast<PanelRow*>(fPose->ItemAt(i))->Entry().ref.name);
		fWindow->Unlock();
		return names;
	}

	// Rows count from 0. If the name is missing the expectation fails and the result is the number
	// of rows, one past the last. An index holds only until the list changes, so ClickRow asks
	// anew each time.
	int32 RowOf(const std::string& name)
	{
		std::vector<std::string> names = Names();
		auto found = std::find(names.begin(), names.end(), name);
		EXPECT_NE(found, names.end()) << name;
		return int32(found - names.begin());
	}

	// Clicks a row by posting the mouse messages itself, which lets a test set modifiers and the
	// click count. With clicks at 2, a single press and release stands for the second half of a
	// double click.
	void ClickRow(const std::string& name, uint32 modifiers = 0, int32 clicks = 1)
	{
		int32 row = RowOf(name);
		fWindow->Lock();
		float height = fPose->RowHeight();
		// The middle of the row: with a row height of 20, row 2 is hit at y = 20 * 2 + 10 = 50.
		// The point is converted because input messages carry window coordinates.
		BPoint where = fPose->ConvertToWindow(BPoint(20, height * float(row) + height / 2));
		fWindow->Unlock();
		for (uint32 what : {uint32(B_MOUSE_DOWN), uint32(B_MOUSE_UP)}) {
			BMessage message(what);
			message.AddInt64("when", system_time());
			message.AddPoint("where", where);
			// No button is down any more when the release is sent, so it carries 0.
			message.AddInt32("buttons", what == B_MOUSE_DOWN ? int32(B_PRIMARY_MOUSE_BUTTON) : 0);
			message.AddInt32("modifiers", int32(modifiers));
			message.AddInt32("clicks", clicks);
			kit::post_input(fWindow->Port(), message);
		}
		fDesktop.WaitIdle();
	}

	void Press(const char* viewName)
	{
		BView* view = fDesktop.FindView(fWindow, viewName);
		ASSERT_NE(view, nullptr) << viewName;
		fDesktop.Click(view);
		fDesktop.WaitIdle();
	}

	// All messages since the start of the test, not just the new ones, so a test with several
	// steps expects the count to grow.
	std::vector<BMessage> Replies()
	{
		fDesktop.WaitIdle();
		return fReceiver->Messages();
	}

	ScratchFolder fFolder;
	kit::testing::Desktop fDesktop;
	Receiver* fReceiver = nullptr;
	std::unique_ptr<CountingPanel> fPanel;
	BWindow* fWindow = nullptr;
	ColumnListView* fPose = nullptr;
};

} // namespace

TEST_F(FilePanelTest, HasTheViewsFoundByName)
{
	Make(B_SAVE_PANEL, B_DIRECTORY_NODE, false);
	for (const char* name : {"PoseView", "TitleView", "CountVw", "HScrollBar", "VScrollBar",
			"cancel button", "default button", "text view", "parent button", "path menu",
			"hidden box"})
		EXPECT_NE(fDesktop.FindView(fWindow, name), nullptr) << name;
	// alpha.txt, beta.zip, gamma and sub. The hidden file is left out of the count, and plain
	// files are listed though the flavor is B_DIRECTORY_NODE, as this is a save panel.
	EXPECT_EQ(fDesktop.Inspect(fDesktop.FindView(fWindow, "CountVw")).label, "4 items");
}

TEST_F(FilePanelTest, OpenWithMultipleSelectionRepliesWithEveryChosenRef)
{
	Make(B_OPEN_PANEL, B_FILE_NODE | B_DIRECTORY_NODE, true);
	EXPECT_EQ(Names(), (std::vector<std::string>{"alpha.txt", "beta.zip", "gamma", "sub"}));
	ClickRow("alpha.txt");
	// Control adds a row to the selection; a plain click would replace what is selected.
	ClickRow("beta.zip", B_CONTROL_KEY);
	ClickRow("gamma", B_CONTROL_KEY);
	ClickRow("sub", B_CONTROL_KEY);
	Press("default button");

	std::vector<BMessage> replies = Replies();
	ASSERT_EQ(replies.size(), 1u);
	EXPECT_EQ(replies[0].what, B_REFS_RECEIVED);
	std::vector<std::string> chosen;
	entry_ref ref;
	// The loop ends at the first index without a ref, so it also shows how many were sent.
	for (int32 i = 0; replies[0].FindRef("refs", i, &ref) == B_OK; i++) {
		chosen.push_back(ref.name);
		EXPECT_EQ(ref.directoryPath, fFolder.Path());
	}
	EXPECT_EQ(chosen, (std::vector<std::string>{"alpha.txt", "beta.zip", "gamma", "sub"}));
	EXPECT_FALSE(fPanel->IsShowing());
}

TEST_F(FilePanelTest, FoldersOnlyPanelListsNoPlainFileAndChoosesTheFolderOnShow)
{
	Make(B_OPEN_PANEL, B_DIRECTORY_NODE, false);
	EXPECT_EQ(Names(), (std::vector<std::string>{"sub"}));
	// Nothing is selected, so the button chooses the folder on show and not the one listed in it.
	Press("default button");
	std::vector<BMessage> replies = Replies();
	ASSERT_EQ(replies.size(), 1u);
	entry_ref ref;
	ASSERT_EQ(replies[0].FindRef("refs", &ref), B_OK);
	EXPECT_EQ(ref.Path(), fFolder.Path());
	EXPECT_FALSE(replies[0].HasRef("refs", 1));
}

TEST_F(FilePanelTest, FilterSeesEachEntryOnceWithItsTypeString)
{
	CountingFilter filter;
	Make(B_OPEN_PANEL, B_FILE_NODE | B_DIRECTORY_NODE, true, &filter);
	fDesktop.WaitIdle();
	// Held to the end of the test, since the maps are read directly from here on.
	std::lock_guard<std::mutex> lock(filter.mutex);
	// There is no entry for .hidden: hidden files are dropped before the filter is asked.
	EXPECT_EQ(filter.calls, (std::map<std::string, int>{{"alpha.txt", 1}, {"beta.zip", 1},
		{"gamma", 1}, {"sub", 1}}));
	EXPECT_EQ(filter.types["alpha.txt"], B_FILE_MIME_TYPE);
	// The type comes from the PK signature in the file, as get_type_string would give it.
	EXPECT_EQ(filter.types["beta.zip"], B_ZIP_MIME_TYPE);
	EXPECT_EQ(filter.types["sub"], B_DIRECTORY_MIME_TYPE);
}

TEST_F(FilePanelTest, SaveRepliesWithTheFolderAndTheTypedName)
{
	Make(B_SAVE_PANEL, B_DIRECTORY_NODE, false);
	fDesktop.Click(fDesktop.FindView(fWindow, "text view"));
	fDesktop.Type(fWindow, "new.zip");
	fDesktop.WaitIdle();
	auto field = dynamic_cast<BTextControl*>(fDesktop.FindView(fWindow, "text view"));
	ASSERT_NE(field, nullptr);
	fWindow->Lock();
	EXPECT_STREQ(field->Text(), "new.zip");
	fWindow->Unlock();
	// With a name in the field, the button has to be usable.
	EXPECT_TRUE(fDesktop.Inspect(fDesktop.FindView(fWindow, "default button")).enabled);
	Press("default button");
	std::vector<BMessage> replies = Replies();
	ASSERT_EQ(replies.size(), 1u);
	EXPECT_EQ(replies[0].what, B_SAVE_REQUESTED);
	entry_ref directory;
	ASSERT_EQ(replies[0].FindRef("directory", &directory), B_OK);
	EXPECT_EQ(directory.Path(), fFolder.Path());
	EXPECT_STREQ(replies[0].GetString("name"), "new.zip");
}

TEST_F(FilePanelTest, EnterInTheNameFieldSavesAndLeavingItDoesNot)
{
	Make(B_SAVE_PANEL, B_DIRECTORY_NODE, false);
	// Typed and left by a click on the list: nothing is saved yet.
	fDesktop.Click(fDesktop.FindView(fWindow, "text view"));
	fDesktop.Type(fWindow, "typed.zip");
	// The click moves the focus to the list, which ends the editing without Enter.
	fDesktop.Click(fDesktop.FindView(fWindow, "PoseView"));
	fDesktop.WaitIdle();
	EXPECT_TRUE(Replies().empty());
	// Enter at once after the keys, before the field's notices of them are handled.
	fDesktop.Click(fDesktop.FindView(fWindow, "text view"));
	fDesktop.Type(fWindow, "x");
	fDesktop.TypeKey(fWindow, B_ENTER);
	std::vector<BMessage> replies = Replies();
	ASSERT_EQ(replies.size(), 1u);
	EXPECT_EQ(replies[0].what, B_SAVE_REQUESTED);
	// The text typed earlier survived losing the focus, and "x" was added at its end.
	EXPECT_STREQ(replies[0].GetString("name"), "typed.zipx");
}

TEST_F(FilePanelTest, SaveAsksBeforeReplacingAnExistingFile)
{
	Make(B_SAVE_PANEL, B_DIRECTORY_NODE, false);
	fPanel->SetSaveText("alpha.txt");
	// Button 0 must dismiss the question without saving: the second round still finds no replies
	// after the alert reopens. Button 1 then confirms, which leaves exactly one message at the
	// end.
	for (int32 answer : {0, 1}) {
		Press("default button");
		BWindow* alert = fDesktop.WaitForWindow("Replace");
		ASSERT_NE(alert, nullptr);
		EXPECT_TRUE(Replies().empty());
		alert->Lock();
		BButton* button = static_cast<BAlert*>(alert)->ButtonAt(answer);
		// Unlocked before the click, because the alert needs its own lock to handle it.
		alert->Unlock();
		fDesktop.Click(button);
		ASSERT_TRUE(fDesktop.WaitForWindowGone("Replace"));
	}
	std::vector<BMessage> replies = Replies();
	ASSERT_EQ(replies.size(), 1u);
	EXPECT_EQ(replies[0].what, B_SAVE_REQUESTED);
	EXPECT_STREQ(replies[0].GetString("name"), "alpha.txt");
}

TEST_F(FilePanelTest, CancelSendsCancelAndHides)
{
	Make(B_OPEN_PANEL, B_FILE_NODE, true);
	Press("cancel button");
	std::vector<BMessage> replies = Replies();
	ASSERT_EQ(replies.size(), 1u);
	EXPECT_EQ(replies[0].what, B_CANCEL);
	// The cancel message also tells which request was given up; an open panel names
	// B_REFS_RECEIVED. The field is a signed int32, hence the cast.
	EXPECT_EQ(uint32(replies[0].GetInt32("old_what", 0)), B_REFS_RECEIVED);
	EXPECT_FALSE(fPanel->IsShowing());

	// The close box cancels too, and the panel can be shown again.
	fPanel->Show();
	ASSERT_NE(fDesktop.WaitForWindow("Open"), nullptr);
	fDesktop.CloseWindow(fWindow);
	replies = Replies();
	ASSERT_EQ(replies.size(), 2u);
	EXPECT_EQ(replies[1].what, B_CANCEL);
	EXPECT_FALSE(fPanel->IsShowing());
	// Closing hides the window instead of destroying it, so fWindow and fPose can still be used
	// after the next Show.
	EXPECT_EQ(fPanel->Window(), fWindow);
	// So does Escape.
	fPanel->Show();
	ASSERT_NE(fDesktop.WaitForWindow("Open"), nullptr);
	fDesktop.TypeKey(fWindow, B_ESCAPE);
	replies = Replies();
	ASSERT_EQ(replies.size(), 3u);
	EXPECT_EQ(replies[2].what, B_CANCEL);
	EXPECT_FALSE(fPanel->IsShowing());
	// Shown again, the panel reads the folder again.
	fFolder.File("made-while-hidden");
	fPanel->Show();
	EXPECT_TRUE(fPanel->IsShowing());
	// The check that matters is inside RowOf, which fails if the new file is not listed.
	EXPECT_GE(RowOf("made-while-hidden"), 0);
}

TEST_F(FilePanelTest, SelectionChangedIsCalledOnEveryChange)
{
	Make(B_OPEN_PANEL, B_FILE_NODE, true);
	// Four changes: alpha.txt alone, then shift extends to gamma through beta.zip, then control
	// takes beta.zip out and puts it back.
	ClickRow("alpha.txt");
	ClickRow("gamma", B_SHIFT_KEY);
	ClickRow("beta.zip", B_CONTROL_KEY);
	ClickRow("beta.zip", B_CONTROL_KEY);
	EXPECT_EQ(fPanel->selectionChanges.load(), 4);
	// A click that changes nothing is no change.
	ClickRow("alpha.txt");
	// The click before this one cut three selected rows down to alpha.txt, the fifth change; this
	// one finds it already selected alone and adds none.
	ClickRow("alpha.txt");
	EXPECT_EQ(fPanel->selectionChanges.load(), 5);
}

TEST_F(FilePanelTest, UserWalksTheFolderTree)
{
	Make(B_OPEN_PANEL, B_FILE_NODE, false);
	ClickRow("sub");
	// The second click of a double click, following the single one above, as the user's would
	// arrive.
	ClickRow("sub", 0, 2);
	entry_ref shown;
	fPanel->GetPanelDirectory(&shown);
	// Opening a folder moves the panel into it, although the flavor lets the user choose files.
	EXPECT_EQ(shown.Path(), fFolder / "sub");
	EXPECT_EQ(Names(), (std::vector<std::string>{"inner"}));
	Press("parent button");
	fPanel->GetPanelDirectory(&shown);
	EXPECT_EQ(shown.Path(), fFolder.Path());

	// Enter opens a folder too.
	ClickRow("sub");
	fDesktop.TypeKey(fWindow, B_ENTER);
	fDesktop.WaitIdle();
	fPanel->GetPanelDirectory(&shown);
	EXPECT_EQ(shown.Path(), fFolder / "sub");
}

TEST_F(FilePanelTest, EnterOpensAFolderWhereTheButtonWouldChooseIt)
{
	Make(B_OPEN_PANEL, B_FILE_NODE | B_DIRECTORY_NODE, true);
	ClickRow("sub");
	fDesktop.TypeKey(fWindow, B_ENTER);
	fDesktop.WaitIdle();
	entry_ref shown;
	fPanel->GetPanelDirectory(&shown);
	EXPECT_EQ(shown.Path(), fFolder / "sub");
	// Entering the folder must not be taken for choosing it, although this panel accepts folders.
	EXPECT_TRUE(Replies().empty());

	// Enter on a file, or the button on a folder, chooses.
	ClickRow("inner");
	fDesktop.TypeKey(fWindow, B_ENTER);
	fDesktop.WaitIdle();
	EXPECT_FALSE(fPanel->IsShowing());
	// The panel comes back in "sub", where the file was chosen, so the parent button is needed to
	// reach the row "sub" again.
	fPanel->Show();
	Press("parent button");
	ClickRow("sub");
	Press("default button");
	std::vector<BMessage> replies = Replies();
	ASSERT_EQ(replies.size(), 2u);
	entry_ref ref;
	ASSERT_EQ(replies[0].FindRef("refs", &ref), B_OK);
	EXPECT_EQ(ref.name, "inner");
	ASSERT_EQ(replies[1].FindRef("refs", &ref), B_OK);
	EXPECT_EQ(ref.name, "sub");
}

TEST_F(FilePanelTest, PathMenuJumpsToAnAncestorHomeAndTheRoot)
{
	// Set before the panel is made, so that Home already means "sub" when the menu is built. The
	// old value returns at the end of the test.
	ScopedEnv home("HOME", (fFolder / "sub").c_str());
	Make(B_OPEN_PANEL, B_FILE_NODE, false);
	kit::HeadlessExtensions& server = kit::HeadlessExtensions::Get();
	struct Step {
		const char* label;
		std::string folder;
	};
	std::string parent = std::filesystem::path(fFolder.Path()).parent_path().string();
	const Step steps[] = {
		{"Home", fFolder / "sub"},
		{"Root", "/"},
	};
	for (const Step& step : steps) {
		fDesktop.Click(fDesktop.FindView(fWindow, "path menu"));
		BMessage model;
		// The menu opens asynchronously; an item can be picked once the server has the pop-up.
		ASSERT_TRUE(server.WaitForPopUp(kit::testing::Desktop::kTimeout, &model));
		ASSERT_TRUE(server.PickPopUpItem(step.label));
		fDesktop.WaitIdle();
		entry_ref shown;
		fPanel->GetPanelDirectory(&shown);
		EXPECT_EQ(shown.Path(), step.folder) << step.label;
	}
	// From the root the parent button has nowhere to go.
	EXPECT_FALSE(fDesktop.Inspect(fDesktop.FindView(fWindow, "parent button")).enabled);
	// The panel was left at the root. From "sub" the scratch folder is an ancestor again, so the
	// menu offers it.
	fPanel->SetPanelDirectory((fFolder / "sub").c_str());
	fDesktop.Click(fDesktop.FindView(fWindow, "path menu"));
	ASSERT_TRUE(server.WaitForPopUp(kit::testing::Desktop::kTimeout));
	// The label is built with the panel's own display name function, so the test does not depend
	// on how a folder name is shown.
	ASSERT_TRUE(server.PickPopUpItem(FolderListing::DisplayName(fFolder.Path()).c_str()));
	fDesktop.WaitIdle();
	entry_ref shown;
	fPanel->GetPanelDirectory(&shown);
	EXPECT_EQ(shown.Path(), fFolder.Path());
}

TEST_F(FilePanelTest, HiddenFilesOnlyOnRequest)
{
	Make(B_OPEN_PANEL, B_FILE_NODE, false);
	// ".hidden" sorts before "alpha.txt", as the list below shows, so row 0 here means it is
	// absent.
	EXPECT_EQ(RowOf("alpha.txt"), 0);
	Press("hidden box");
	EXPECT_EQ(Names(), (std::vector<std::string>{".hidden", "alpha.txt", "beta.zip", "gamma", "sub"}));
}

TEST_F(FilePanelTest, UnreadableVanishingAndBadlyNamedEntriesAreHandled)
{
	// The last byte is not valid UTF-8 on its own; the name must still be listed byte for byte.
	fFolder.File("caf\xe9");
	Make(B_OPEN_PANEL, B_FILE_NODE, false);
	// After alpha.txt and beta.zip, before gamma.
	EXPECT_EQ(RowOf("caf\xe9"), 2);

	// The folder goes away while on show.
	std::filesystem::remove_all(fFolder / "sub");
	ASSERT_EQ(fPanel->SetPanelDirectory((fFolder / "sub").c_str()), B_ENTRY_NOT_FOUND);
	fFolder.Folder("doomed");
	// The folder exists when the panel enters it and is removed behind its back, so Refresh has to
	// cope with a folder that is gone.
	ASSERT_EQ(fPanel->SetPanelDirectory((fFolder / "doomed").c_str()), B_OK);
	rmdir((fFolder / "doomed").c_str());
	fPanel->Refresh();
	EXPECT_TRUE(Names().empty());
	EXPECT_EQ(fDesktop.Inspect(fDesktop.FindView(fWindow, "CountVw")).label, "Cannot read");
}

TEST_F(FilePanelTest, HeadersSortBySizeAndTimeAsNumbers)
{
	// Sizes that tell numbers from text: compared as digits, 2000 would come before 300, and 8
	// after both.
	fFolder.File("big", std::string(2000, 'b'));
	fFolder.File("mid", std::string(300, 'm'));
	Make(B_OPEN_PANEL, B_FILE_NODE, false);
	BView* header = fDesktop.FindView(fWindow, "TitleView");
	ASSERT_NE(header, nullptr);
	fWindow->Lock();
	// Halfway between the column's edges, so the click lands on the title and away from its
	// borders. The header and the list share their horizontal layout.
	float sizeMiddle = (fPose->Layout().ColumnLeft(PanelRow::kSizeColumn)
		+ fPose->Layout().ColumnRight(PanelRow::kSizeColumn)) / 2;
	fWindow->Unlock();
	fDesktop.ClickAt(header, BPoint(sizeMiddle, 5));
	// Folders first, then by size: 1 byte, 1 byte, 8 bytes, 300, 2000.
	std::vector<std::string> names = Names();
	// Rows 1 and 2 are not checked by name because alpha.txt and gamma tie at 1 byte.
	ASSERT_EQ(names.size(), 6u);
	EXPECT_EQ(names.front(), "sub");
	EXPECT_EQ(names[3], "beta.zip");
	EXPECT_EQ(names[4], "mid");
	EXPECT_EQ(names[5], "big");
	fDesktop.ClickAt(header, BPoint(sizeMiddle, 5));
	// The second click turns the whole order round, folders included: "big" leads and "sub" is no
	// longer first.
	EXPECT_EQ(Names().front(), "big");
}

TEST_F(FilePanelTest, SavingUnderAFolderNameOpensThatFolder)
{
	Make(B_SAVE_PANEL, B_DIRECTORY_NODE, false);
	fPanel->SetSaveText("sub");
	Press("default button");
	entry_ref shown;
	fPanel->GetPanelDirectory(&shown);
	EXPECT_EQ(shown.Path(), fFolder / "sub");
	// The name belongs to an existing folder, so the panel enters it: no save request is sent and
	// nothing asks about replacing.
	EXPECT_TRUE(Replies().empty());
	// Picking a file puts its name in the field.
	ClickRow("inner");
	auto field = dynamic_cast<BTextControl*>(fDesktop.FindView(fWindow, "text view"));
	ASSERT_NE(field, nullptr);
	fWindow->Lock();
	EXPECT_STREQ(field->Text(), "inner");
	fWindow->Unlock();
}

namespace {

// The first alert on show, waited for; null at the time-out.
BAlert* WaitForAlert(kit::testing::Desktop& desktop)
{
	bigtime_t until = system_time() + kit::testing::Desktop::kTimeout;
	while (system_time() < until) {
		desktop.WaitIdle();
		for (BWindow* window : desktop.Windows()) {
			// An alert that is hidden may still be among the windows, so it must also be on show
			// to count.
			if (auto* alert = dynamic_cast<BAlert*>(window); alert && !desktop.Inspect(alert).hidden)
				return alert;
		}
		// 10 ms between looks, as snooze takes microseconds.
		snooze(10000);
	}
	return nullptr;
}

// Names in the order the message holds them; a message without refs gives an empty list.
std::vector<std::string> RefNames(const BMessage& message)
{
	std::vector<std::string> names;
	entry_ref ref;
	for (int32 i = 0; message.FindRef("refs", i, &ref) == B_OK; i++)
		names.push_back(ref.name);
	return names;
}

std::string AlertText(BAlert* alert)
{
	alert->Lock();
	// Copied into a string while locked, because the pointer belongs to the text view and may go
	// stale once the alert can change.
	std::string text = alert->TextView()->Text();
	alert->Unlock();
	return text;
}

}

TEST_F(FilePanelTest, APathTypedAfterCtrlLGoesWhereItNames)
{
	ScopedEnv home("HOME", (fFolder / "sub").c_str());
	Make(B_OPEN_PANEL, B_FILE_NODE, false);
	auto* field = dynamic_cast<BTextControl*>(fDesktop.FindView(fWindow, "path field"));
	ASSERT_NE(field, nullptr);
	auto shown = [&] {
		fDesktop.WaitIdle();
		entry_ref folder;
		fPanel->GetPanelDirectory(&folder);
		return folder.Path();
	};
	auto fieldText = [&] {
		fDesktop.WaitIdle();
		fWindow->Lock();
		std::string text = field->Text();
		fWindow->Unlock();
		return text;
	};
	// Types a path as a user would: the shortcut moves the focus to the path field, the text
	// replaces what is there and Enter goes to it.
	auto typeLocation = [&](const std::string& text) {
		fDesktop.TypeKey(fWindow, 'l', B_COMMAND_KEY);
		fDesktop.WaitIdle();
		fWindow->Lock();
		EXPECT_EQ(fWindow->CurrentFocus(), field->TextView());
		fWindow->Unlock();
		// The whole path is selected: what is typed replaces it.
		fDesktop.Type(fWindow, text.c_str());
		fDesktop.TypeKey(fWindow, B_ENTER);
		fDesktop.WaitIdle();
	};
	EXPECT_EQ(fieldText(), fFolder.Path());
	// The rows depend on each other, as relative paths start from the folder on show. From the
	// scratch folder the first goes to "sub", ".." comes back, "sub/" goes down again, "~" means
	// HOME, which is "sub", and the last returns. Trailing slashes are gone from the resulting
	// path.
	const std::pair<std::string, std::string> folders[] = {
		{fFolder / "sub", fFolder / "sub"},
		{"..", fFolder.Path()},
		{"sub/", fFolder / "sub"},
		{"~", fFolder / "sub"},
		{fFolder.Path() + "//", fFolder.Path()},
	};
	for (const auto& [typed, folder] : folders) {
		typeLocation(typed);
		EXPECT_EQ(shown(), folder) << typed;
		EXPECT_EQ(fieldText(), folder) << typed;
	}
	EXPECT_TRUE(Replies().empty());

	// No such folder: told, and the field shows the folder on show again.
	typeLocation(fFolder / "nowhere/deeper");
	BAlert* alert = WaitForAlert(fDesktop);
	ASSERT_NE(alert, nullptr);
	// The / operator binds tighter than +, so the path is joined before the quotes go round it.
	EXPECT_EQ(AlertText(alert), "There is no folder \"" + fFolder / "nowhere/deeper" + "\".");
	fDesktop.TypeKey(alert, B_ESCAPE);
	EXPECT_EQ(shown(), fFolder.Path());
	EXPECT_EQ(fieldText(), fFolder.Path());
	// Leaving the field after typing goes nowhere.
	fDesktop.TypeKey(fWindow, 'l', B_COMMAND_KEY);
	fDesktop.Type(fWindow, "sub");
	// Tab takes the focus away without Enter, so the text "sub" must not be acted on.
	fDesktop.TypeKey(fWindow, B_TAB);
	EXPECT_EQ(shown(), fFolder.Path());
	EXPECT_TRUE(Replies().empty());

	// A file's path in a panel that chooses files chooses it.
	typeLocation(fFolder / "sub/inner");
	std::vector<BMessage> replies = Replies();
	ASSERT_EQ(replies.size(), 1u);
	EXPECT_EQ(RefNames(replies[0]), (std::vector<std::string>{"inner"}));
	EXPECT_FALSE(fPanel->IsShowing());
}

TEST_F(FilePanelTest, APathTypedInASavePanelNamesTheFileInItsFolder)
{
	Make(B_SAVE_PANEL, B_DIRECTORY_NODE, false);
	auto* name = dynamic_cast<BTextControl*>(fDesktop.FindView(fWindow, "text view"));
	ASSERT_NE(name, nullptr);
	// One file that exists and one that does not: both lead into "sub" with just the name left in
	// the field. Full paths are typed because the panel is already in "sub" the second time.
	for (const char* typed : {"sub/inner", "sub/new.zip"}) {
		fDesktop.TypeKey(fWindow, 'l', B_COMMAND_KEY);
		fDesktop.Type(fWindow, (fFolder / typed).c_str());
		fDesktop.TypeKey(fWindow, B_ENTER);
		fDesktop.WaitIdle();
		entry_ref folder;
		fPanel->GetPanelDirectory(&folder);
		EXPECT_EQ(folder.Path(), fFolder / "sub") << typed;
		fWindow->Lock();
		// Dropping the 4 characters of "sub/" leaves the expected name, "inner" or "new.zip".
		EXPECT_EQ(std::string(name->Text()), std::string(typed).substr(4)) << typed;
		fWindow->Unlock();
	}
	EXPECT_TRUE(Replies().empty()) << "nothing is saved before the user says so";
}

TEST_F(FilePanelTest, TypingANamesFirstLettersSelectsIt)
{
	// Shares its first letter with beta.zip, so one "b" is ambiguous and "br" is not.
	fFolder.File("bravo", "b");
	Make(B_OPEN_PANEL, B_FILE_NODE | B_DIRECTORY_NODE, false);
	auto selected = [&] {
		fDesktop.WaitIdle();
		fWindow->Lock();
		// A negative index means nothing is selected, and the lambda then gives an empty name.
		int32 index = fPose->CurrentSelection(0);
		std::string name = index >= 0
			? static_cast<PanelRow*>(fPose->ItemAt(index))->Entry().ref.name : "";
		fWindow->Unlock();
		return name;
	};
	struct Step {
		const char* typed;  // "" for Home, which starts afresh
		const char* selected;
	};
	// The rows run in order on one panel holding alpha.txt, beta.zip, bravo, gamma and sub.
	// Letters typed in successive rows add up to one prefix until Home clears it; without the Home
	// rows, "b" after "g" would be looked up as "gb".
	const Step steps[] = {
		{"g", "gamma"},
		{"", "alpha.txt"},
		{"b", "beta.zip"},
		{"r", "bravo"},       // "br"
		{"", "alpha.txt"},
		{"B", "beta.zip"},    // either case
		{"b", "bravo"},       // the same letter again: the next it starts
		{"b", "beta.zip"},    // and round
		{"", "alpha.txt"},
		{"su", "sub"},
		{"", "alpha.txt"},
		{"x", "alpha.txt"},   // nothing starts so: the selection stays
	};
	for (const Step& step : steps) {
		if (step.typed[0] == '\0')
			fDesktop.TypeKey(fWindow, B_HOME);
		else
			fDesktop.Type(fWindow, step.typed);
		EXPECT_EQ(selected(), step.selected) << step.typed;
	}
	// A typed name opens as a clicked one would.
	fDesktop.TypeKey(fWindow, B_HOME);
	// Home came first so that "sub" is not added to the "x" of the last row.
	fDesktop.Type(fWindow, "sub");
	fDesktop.TypeKey(fWindow, B_ENTER);
	fDesktop.WaitIdle();
	entry_ref folder;
	fPanel->GetPanelDirectory(&folder);
	EXPECT_EQ(folder.Path(), fFolder / "sub");
}

TEST_F(FilePanelTest, NewFolderAsksForANameMakesTheFolderAndSelectsIt)
{
	Make(B_OPEN_PANEL, B_DIRECTORY_NODE, false);
	BView* button = fDesktop.FindView(fWindow, "new folder button");
	ASSERT_NE(button, nullptr);
	// The button exists from the start but stays hidden until SetNewFolderButton turns it on.
	EXPECT_TRUE(fDesktop.Inspect(button).hidden) << "only where asked for";
	fPanel->SetNewFolderButton(true);
	fDesktop.WaitIdle();
	EXPECT_FALSE(fDesktop.Inspect(button).hidden);

	// Answers the name question with Enter or Escape and waits until its window is gone, so the
	// caller can check the disk straight away. If the question does not come, the lambda returns
	// after the failed expectation, because there is no window to type into.
	auto ask = [&](const char* typed, bool enter) {
		Press("new folder button");
		BWindow* question = fDesktop.WaitForWindow("New Folder");
		EXPECT_NE(question, nullptr);
		if (question == nullptr)
			return;
		fDesktop.WaitIdle();
		fDesktop.Type(question, typed);
		fDesktop.TypeKey(question, enter ? B_ENTER : B_ESCAPE);
		EXPECT_TRUE(fDesktop.WaitForWindowGone("New Folder"));
		fDesktop.WaitIdle();
	};
	// Escape makes nothing.
	ask("never", false);
	EXPECT_FALSE(std::filesystem::exists(fFolder / "never"));
	// What is typed replaces the proposed name.
	ask("made", true);
	EXPECT_TRUE(std::filesystem::is_directory(fFolder / "made"));
	fWindow->Lock();
	int32 index = fPose->CurrentSelection(0);
	ASSERT_GE(index, 0);
	EXPECT_EQ(static_cast<PanelRow*>(fPose->ItemAt(index))->Entry().ref.name, "made");
	// The focus has moved to the list, where the new folder is selected.
	EXPECT_EQ(fWindow->CurrentFocus(), fPose);
	fWindow->Unlock();
	// The default button chooses the new folder.
	Press("default button");
	std::vector<BMessage> replies = Replies();
	ASSERT_EQ(replies.size(), 1u);
	EXPECT_EQ(RefNames(replies[0]), (std::vector<std::string>{"made"}));

	// Choosing the folder hid the panel, so it has to be shown before the button can be pressed
	// again.
	fPanel->Show();
	ASSERT_NE(fDesktop.WaitForWindow("Open"), nullptr);
	// Each refused name closes the question and brings up an alert instead, whose text is compared
	// word for word.
	const std::pair<const char*, std::string> refused[] = {
		{"made", "\"made\" already exists."},
		{"a/b", "A folder name cannot contain \"/\" and cannot be \".\" or \"..\"."},
	};
	for (const auto& [typed, told] : refused) {
		ask(typed, true);
		BAlert* alert = WaitForAlert(fDesktop);
		ASSERT_NE(alert, nullptr) << typed;
		EXPECT_EQ(AlertText(alert), told);
		fDesktop.TypeKey(alert, B_ENTER);
		fDesktop.WaitIdle();
	}
	// Refusing "a/b" must not leave the first part behind as a folder.
	EXPECT_FALSE(std::filesystem::exists(fFolder / "a"));
}
