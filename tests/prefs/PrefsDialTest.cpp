// The preferences window as the main window opens it and the user works it.

#include <gtest/gtest.h>
#include <mutex>

#include "kit/interface/Box.h"
#include "kit/interface/Control.h"
#include "kit/interface/TabView.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/TextView.h"
#include "kit/interface/Window.h"
#include "prefs/PrefDefaults.h"
#include "prefs/Preference.h"
#include "prefs/PrefsDial.h"
#include "runner/MessageCodes.h"
#include "tests/panels/PanelTestSupport.h"
#include "tests/prefs/PrefTestSupport.h"

namespace {

using kit::testing::Desktop;

// Stands in for the main window: on "TMPF" it reads what the settings file holds then.
class MainWindowStandIn final : public BLooper {
public:
	explicit MainWindowStandIn(std::string file) : BLooper("main window"), fFile(std::move(file)) {}

	// Runs on the looper's own thread. The lock is held while the file is read too, so a test that
	// sees the code in Codes() also finds the matching copy in SavedSeen().
	void MessageReceived(BMessage* message) override
	{
		std::lock_guard lock(fMutex);
		fCodes.push_back(message->what);
		if (message->what == kMsgPreferencesSaved)
			fSavedSeen.push_back(PrefFolders::ReadStored(fFile));
	}

	// Both getters return copies made under the lock, since the looper may be adding to the lists
	// while the test compares them.
	std::vector<uint32> Codes() { std::lock_guard lock(fMutex); return fCodes; }
	std::vector<BMessage> SavedSeen() { std::lock_guard lock(fMutex); return fSavedSeen; }

private:
	std::string fFile;
	std::mutex fMutex;
	std::vector<uint32> fCodes;
	std::vector<BMessage> fSavedSeen;
};

// One expected row for ExpectControls. The corner counts from the parent view, so controls in
// different boxes may share one, as "_tetra_" and "_octa_" do at (9, 19).
struct Control {
	const char* name;
	const char* label;
	uint32 code;
	BPoint corner;   // in its parent
	float width;     // at least
	int32 value;
	bool enabled;
	bool hidden;
};

class PrefsDialTest : public ::testing::Test {
protected:
	// The looper handles messages only once it runs, so it is started before a test can open the
	// preferences window.
	void SetUp() override { fMainWindow->Run(); }

	// The window goes first, because it was given a pointer to the main window's looper.
	void TearDown() override
	{
		// A test may have closed the window already, which leaves fWindow pointing at nothing
		// usable. HasWindow is therefore asked before the pointer is used.
		if (fWindow != nullptr && fDesktop.HasWindow(fWindow)) {
			fDesktop.CloseWindow(fWindow);
			fDesktop.WaitForWindowGone("Preferences");
		}
		// Quit needs the looper locked, and it deletes the object. That is why nothing deletes
		// fMainWindow, and why it must not be used after this.
		fMainWindow->Lock();
		fMainWindow->Quit();
	}

	// Each call makes a new window on the same fStore and main window, so a test can open it again
	// after closing it. A failed assertion here ends only this method, and the test goes on.
	void Open()
	{
		auto* window = new PrefsDial(&fStore, fMainWindow);
		window->Adelante();
		fWindow = fDesktop.WaitForWindow("Preferences");
		ASSERT_EQ(fWindow, window);
		fDesktop.WaitIdle();
	}

	// The view of that name in a tab's view.
	BView* In(const char* tab, const char* name)
	{
		// Searches in two steps because both tabs use the same control names, such as "_tetra_"
		// and "_uni_". The lookup needs the window's lock, and the pointer returned is good only
		// while the window stays open. On failure the test is marked failed and null is returned.
		BView* found = nullptr;
		if (kit::lock_live_window(fWindow, Desktop::kTimeout)) {
			if (BView* view = fWindow->FindView(tab))
				found = view->FindView(name);
			fWindow->Unlock();
		}
		EXPECT_NE(found, nullptr) << tab << " " << name;
		return found;
	}

	// Switches tabs as a user does, by clicking the middle of the tab. The lock is released before
	// the click, because the window's thread needs it to handle the mouse events.
	void ShowTab(int32 index)
	{
		auto* tabs = dynamic_cast<BTabView*>(fDesktop.FindView(fWindow, "tab_view"));
		ASSERT_NE(tabs, nullptr);
		fWindow->Lock();
		BRect frame = tabs->TabFrame(index);
		fWindow->Unlock();
		fDesktop.ClickAt(tabs, BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2));
		fDesktop.WaitIdle();
	}

	// For clicks that do not raise an alert. "Use" and "Same directory as source file" raise one,
	// so the tests click those through fDesktop and then call AnswerAlert.
	void Click(const char* tab, const char* name)
	{
		fDesktop.Click(In(tab, name));
		fDesktop.WaitIdle();
	}

	void ExpectControls(const char* tab, const std::vector<Control>& controls)
	{
		for (const Control& c : controls) {
			SCOPED_TRACE(std::string(tab) + " " + c.name);
			// In has already reported a missing view, so the loop goes on and the other rows are
			// still checked.
			BView* view = In(tab, c.name);
			if (view == nullptr)
				continue;
			kit::testing::ViewInfo info = fDesktop.Inspect(view);
			EXPECT_EQ(info.label, c.label);
			EXPECT_EQ(info.frame.LeftTop(), c.corner);
			EXPECT_GE(info.frame.Width(), c.width);
			EXPECT_EQ(info.value, c.value);
			EXPECT_EQ(info.enabled, c.enabled);
			EXPECT_EQ(info.hidden, c.hidden);
			// The command code is read from the control itself, which needs the window locked.
			fWindow->Lock();
			EXPECT_EQ(dynamic_cast<BControl*>(view)->Command(), c.code);
			fWindow->Unlock();
		}
	}

	// Text() points into the control's own buffer, so the string is copied before the lock is
	// released.
	std::string FolderText()
	{
		auto* field = dynamic_cast<BTextControl*>(In("_optsA_", "_deca_"));
		fWindow->Lock();
		std::string text = field->Text();
		fWindow->Unlock();
		return text;
	}

	PrefFolders folders;
	Desktop fDesktop;
	Preference fStore{kStoreId};
	MainWindowStandIn* fMainWindow = new MainWindowStandIn(folders.SettingsFile());
	BWindow* fWindow = nullptr;
};

}

TEST_F(PrefsDialTest, WithNothingStoredItShowsTheDefaults)
{
	Open();
	kit::testing::WindowInfo window = fDesktop.Inspect(fWindow);
	EXPECT_EQ(window.frame, BRect(116, 199, 529, 464));
	EXPECT_EQ(window.look, B_TITLED_WINDOW_LOOK);
	EXPECT_EQ(window.feel, B_MODAL_APP_WINDOW_FEEL);
	EXPECT_TRUE(window.flags & B_NOT_RESIZABLE);
	EXPECT_TRUE(window.flags & B_ASYNCHRONOUS_CONTROLS);

	auto* tabs = dynamic_cast<BTabView*>(fDesktop.FindView(fWindow, "tab_view"));
	ASSERT_NE(tabs, nullptr);
	fWindow->Lock();
	EXPECT_EQ(tabs->Frame(), fWindow->Bounds());
	EXPECT_EQ(tabs->ViewColor(), make_color(216, 216, 216));
	ASSERT_EQ(tabs->CountTabs(), 2);
	EXPECT_STREQ(tabs->TabAt(0)->Label(), "Uncompressing");
	EXPECT_STREQ(tabs->TabAt(1)->Label(), "Compressing");
	// The tab view fills the window, which is 413 by 265. Inset by 5 that gives (5, 5) to (408,
	// 260), and the tab height then comes off the bottom.
	BRect inner = tabs->Bounds().InsetByCopy(5, 5);
	inner.bottom -= tabs->TabHeight();
	for (int32 i = 0; i < 2; i++) {
		BView* view = tabs->ViewForTab(i);
		EXPECT_STREQ(view->Name(), i == 0 ? "_optsA_" : "_optsB_");
		EXPECT_EQ(view->Frame(), inner);
		EXPECT_EQ(view->ViewColor(), make_color(217, 217, 217));
		// Two boxes, then Accept and Cancel.
		BView* first = view->ChildAt(0);
		BView* second = view->ChildAt(1);
		EXPECT_STREQ(first->Name(), "_tri_");
		EXPECT_STREQ(static_cast<BBox*>(first)->Label(), "Useful Options");
		EXPECT_EQ(first->Frame().LeftTop(), BPoint(5, 5));
		EXPECT_STREQ(static_cast<BBox*>(second)->Label(), "Destination folder");
		EXPECT_EQ(second->Frame().LeftTop(), BPoint(5, i == 0 ? 110 : 130));
		// The folder box is hidden on the compressing tab only, which is why "_octa_" and "_nona_"
		// are expected hidden in the second table.
		EXPECT_EQ(second->IsHidden(), i == 1);
	}
	fWindow->Unlock();

	ExpectControls("_optsA_", {
		{"_tetra_", "Junk paths", kMsgJunkPaths, {9, 19}, 165, 0, true, false},
		{"_penta_", "Junk file attributes", kMsgJunkFileAttributes, {9, 39}, 165, 0, true, false},
		{"_hexa_", "Open destination folder after extraction", kMsgOpenDestination, {9, 59}, 209, 0, true, false},
		{"_octa_", "Same directory as source file", kMsgSameDirectory, {9, 19}, 191, 1, true, false},
		{"_nona_", "Use", kMsgUseDirectory, {9, 45}, 38, 0, true, false},
		{"_uni_", "Accept", kMsgPrefsAccept, {325, 198}, 69, 0, true, false},
		{"_bi_", "Cancel", kMsgPrefsCancel, {247, 198}, 69, 0, true, false},
	});
	ShowTab(1);
	ExpectControls("_optsB_", {
		{"_tetra_", "Junk (don't record) directory names", kMsgJunkDirNames, {9, 19}, 209, 0, true, false},
		{"_penta_", "Make zip file as old as latest entry", kMsgMakeOld, {9, 39}, 209, 1, true, false},
		{"_hexa_", "Delete original files after compression", kMsgDeleteOriginals, {9, 59}, 209, 0, true, false},
		{"_hepta_", "Do not add directory entries", kMsgNoDirEntries, {9, 79}, 209, 0, true, false},
		{"_full_", "Store full paths", kMsgStoreFullPaths, {9, 99}, 209, 0, true, false},
		{"_octa_", "Update changed entries and add new ones", kMsgUpdateAndAdd, {9, 19}, 216, 1, true, true},
		{"_nona_", "Update changed entries ", kMsgFreshen, {9, 45}, 209, 0, true, true},
		{"_uni_", "Accept", kMsgPrefsAccept, {325, 198}, 69, 0, true, false},
		{"_bi_", "Cancel", kMsgPrefsCancel, {247, 198}, 69, 0, true, false},
	});

	// "Same directory as source file" is the choice set by default, so the folder field and
	// "Select" are disabled, though the field already shows the home folder.
	kit::testing::ViewInfo field = fDesktop.Inspect(In("_optsA_", "_deca_"));
	EXPECT_EQ(FolderText(), folders.home);
	EXPECT_FALSE(field.enabled);
	EXPECT_EQ(field.frame.top, 45);
	kit::testing::ViewInfo select = fDesktop.Inspect(In("_optsA_", "_enea_"));
	EXPECT_EQ(select.label, "Select");
	EXPECT_FALSE(select.enabled);
	// "Use", the field and "Select" side by side, none over another.
	EXPECT_GT(field.frame.left, fDesktop.Inspect(In("_optsA_", "_nona_")).frame.right);
	EXPECT_GT(select.frame.left, field.frame.right);
}

TEST_F(PrefsDialTest, UseAsksFirstThenLetsTheFolderBeChosenButNotTyped)
{
	Open();
	// The alert must be answered before the window can be worked further, so this click is not
	// followed by a wait for idle.
	fDesktop.Click(In("_optsA_", "_nona_"));
	AlertSeen alert = AnswerAlert(fDesktop, "title");
	ASSERT_TRUE(alert.shown);
	EXPECT_EQ(alert.text, "This change will take effect next time you start veskZip. ");
	EXPECT_EQ(alert.buttons, std::vector<std::string>{"Accept"});
	EXPECT_EQ(alert.type, B_STOP_ALERT);
	EXPECT_EQ(alert.shortcut, B_ESCAPE);
	EXPECT_TRUE(fDesktop.Inspect(In("_optsA_", "_deca_")).enabled);
	EXPECT_TRUE(fDesktop.Inspect(In("_optsA_", "_enea_")).enabled);
	EXPECT_EQ(fDesktop.Inspect(In("_optsA_", "_nona_")).value, 1);

	auto* field = dynamic_cast<BTextControl*>(In("_optsA_", "_deca_"));
	// Enabled does not mean editable: the field becomes active with "Use", but its text view takes
	// neither typing nor selection. The click and the keys below confirm that the text stays the
	// same.
	fWindow->Lock();
	EXPECT_FALSE(field->TextView()->IsEditable());
	EXPECT_FALSE(field->TextView()->IsSelectable());
	fWindow->Unlock();
	fDesktop.Click(field);
	fDesktop.Type(fWindow, "/elsewhere");
	fDesktop.WaitIdle();
	EXPECT_EQ(FolderText(), folders.home);

	// Going back to the source folder raises the alert again and disables both controls.
	fDesktop.Click(In("_optsA_", "_octa_"));
	ASSERT_TRUE(AnswerAlert(fDesktop, "title").shown);
	EXPECT_FALSE(fDesktop.Inspect(In("_optsA_", "_deca_")).enabled);
	EXPECT_FALSE(fDesktop.Inspect(In("_optsA_", "_enea_")).enabled);
}

TEST_F(PrefsDialTest, CancelAndTheCloseBoxWriteNothing)
{
	// The defaults are saved first so that there is a file to compare, byte for byte, after each
	// of the three ways out.
	SeedDefaults(&fStore);
	ASSERT_EQ(fStore.Save(), B_OK);
	std::string before = ReadFile(folders.SettingsFile());
	for (int way = 0; way < 3; way++) {
		SCOPED_TRACE(way == 0 ? "Cancel" : way == 1 ? "close box" : "Escape");
		Open();
		// Changes one setting in each round, so that there is something to lose.
		Click("_optsA_", "_tetra_");
		if (way == 1)
			fDesktop.CloseWindow(fWindow);
		else if (way == 2)
			fDesktop.TypeKey(fWindow, B_ESCAPE);
		else
			Click("_optsA_", "_bi_");
		ASSERT_TRUE(fDesktop.WaitForWindowGone("Preferences"));
		fDesktop.WaitIdle();
		EXPECT_EQ(ReadFile(folders.SettingsFile()), before);
		// The fallback is true, so this passes only if the store really holds false. A missing
		// entry would fail it.
		EXPECT_FALSE(fStore.GetBool(kPrefJunkPath, true));
		EXPECT_TRUE(fMainWindow->Codes().empty());
	}
}

TEST_F(PrefsDialTest, AcceptSavesWhatIsShownBeforeTellingTheMainWindow)
{
	Open();
	// Three boxes on two tabs are turned over: junk paths and delete originals go from 0 to 1,
	// make old from 1 to 0. Accept on the second tab must save the first tab's change as well.
	Click("_optsA_", "_tetra_");
	ShowTab(1);
	Click("_optsB_", "_hexa_");
	Click("_optsB_", "_penta_");
	Click("_optsB_", "_uni_");
	ASSERT_TRUE(fDesktop.WaitForWindowGone("Preferences"));
	fDesktop.WaitIdle();
	// Exactly one message, with no other code before or after it.
	EXPECT_EQ(fMainWindow->Codes(), std::vector<uint32>{kMsgPreferencesSaved});
	std::vector<BMessage> seen = fMainWindow->SavedSeen();
	ASSERT_EQ(seen.size(), 1u);
	// What the main window found on "TMPF": the file already written.
	EXPECT_TRUE(seen[0].GetBool(kPrefJunkPath));
	EXPECT_TRUE(seen[0].GetBool(kPrefDelFiles));
	// With true as the fallback, this shows that false was written and not just left out.
	EXPECT_FALSE(seen[0].GetBool(kPrefMakeOld, true));
	EXPECT_TRUE(seen[0].GetBool(kPrefUseSameFolder));
	// The user field belongs to the file alone: it is there on disk but not in the store in
	// memory.
	EXPECT_TRUE(seen[0].HasData(Preference::kUserField, B_STRING_TYPE));
	EXPECT_TRUE(fStore.GetBool(kPrefJunkPath));
	EXPECT_FALSE(fStore.HasData(Preference::kUserField, B_ANY_TYPE));
}

TEST_F(PrefsDialTest, AStoredFreshenSurvivesAccepts)
{
	// Only this one setting is stored. The control that shows it sits in the hidden box, so the
	// user cannot set it there, yet Accept must write it back.
	BMessage stored(kMsgPrefServerSave);
	stored.AddBool(kPrefFreshen, true);
	PrefFolders::WriteStored(folders.SettingsFile(), stored);
	// The second round starts from the file the first Accept wrote, so a value dropped on saving
	// or on loading would show.
	for (int accept = 0; accept < 2; accept++) {
		Open();
		ShowTab(1);
		EXPECT_EQ(fDesktop.Inspect(In("_optsB_", "_nona_")).value, 1);
		Click("_optsA_", "_uni_");
		ASSERT_TRUE(fDesktop.WaitForWindowGone("Preferences"));
		EXPECT_TRUE(PrefFolders::ReadStored(folders.SettingsFile()).GetBool(kPrefFreshen));
	}
}

TEST_F(PrefsDialTest, SelectChoosesTheDestinationFolder)
{
	// Made before the panel opens, as the only row it is expected to list in the home folder.
	folders.scratch.Folder("home/out");
	Open();
	fDesktop.Click(In("_optsA_", "_nona_"));
	ASSERT_TRUE(AnswerAlert(fDesktop, "title").shown);
	Click("_optsA_", "_enea_");
	BWindow* panel = fDesktop.WaitForWindow("Default destination folder");
	ASSERT_NE(panel, nullptr);
	EXPECT_EQ(RowNames(fDesktop, panel), std::vector<std::string>{"out"});
	ClickRow(fDesktop, panel, "out");
	Press(fDesktop, panel, "default button");
	// Choosing a folder hides the panel and does not close it, so it can still be inspected.
	EXPECT_TRUE(fDesktop.Inspect(panel).hidden);
	EXPECT_EQ(FolderText(), folders.home + "/out");

	Click("_optsA_", "_uni_");
	ASSERT_TRUE(fDesktop.WaitForWindowGone("Preferences"));
	BMessage saved = PrefFolders::ReadStored(folders.SettingsFile());
	entry_ref folder;
	ASSERT_EQ(saved.FindRef(kPrefExtrDir, &folder), B_OK);
	EXPECT_EQ(folder.Path(), folders.home + "/out");
	// Choosing "Use" turned the other choice off, and false must be in the file, since the
	// fallback is true.
	EXPECT_FALSE(saved.GetBool(kPrefUseSameFolder, true));
}

TEST_F(PrefsDialTest, EachControlLeavesItsTraceLines)
{
	Open();
	// Capturing starts after the window is open, so only the clicks count. Each box prints two
	// lines, the second tab's ending in 2, and changing tabs prints nothing. The bytes \xc3\xa9
	// are é in UTF-8.
	testing::internal::CaptureStdout();
	Click("_optsA_", "_tetra_");
	ShowTab(1);
	Click("_optsB_", "_tetra_");
	EXPECT_EQ(testing::internal::GetCapturedStdout(),
		"estoy aqui\nyotambi\xc3\xa9n\nestoy aqui\nyotambi\xc3\xa9n2\n");
}
