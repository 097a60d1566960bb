/*
 * Drives a menu bar in a shown window through the headless display server and checks both ends:
 * the messages its items deliver and the model of the menu tree the server holds. The fixture
 * builds a File and an Edit menu, points their items at a recorder and leaves one item without a
 * target, so that its message falls to the window. A test acts with a key or with a pick through
 * the server, waits for the desktop to go idle, and then reads the recorder, the window or the
 * server. The live tree is changed with the window locked, because the window's thread uses it
 * too. Tests of plain BMenu and BMenuItem behaviour run without a window.
 */
#include "kit/interface/MenuBar.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

#include "kit/interface/MenuItem.h"
#include "kit/interface/MenuModel.h"
#include "kit/interface/Window.h"
#include "kit/server/HeadlessExtensions.h"
#include "kit/testing/Desktop.h"
#include "tests/kit/interface/InterfaceTestSupport.h"

namespace {

using kit::HeadlessExtensions;
using kit::testing::Desktop;

// A window that keeps what reaches its own handling.
class RecordingWindow : public BWindow {
public:
	RecordingWindow()
		: BWindow(BRect(50, 50, 400, 300), "Menus", B_TITLED_WINDOW, 0)
	{
	}
	void MessageReceived(BMessage* message) override
	{
		// Runs on the window's thread while a test may read the list from its own, so both sides
		// take this mutex.
		std::lock_guard lock(mutex);
		received.push_back(message->what);
		BWindow::MessageReceived(message);
	}
	std::mutex mutex;
	std::vector<uint32> received;
};

class MenuBarTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		recorder = new test::Recorder;
		window = new RecordingWindow;
		bar = new BMenuBar(BRect(0, 0, 400, 15), "menubar");
		BMenu* file = new BMenu("File");
		// The shortcut is given in upper case and without a modifier; Command is implied, and the
		// tests type it as 'o' with B_COMMAND_KEY.
		file->AddItem(open = new BMenuItem("Open...", new BMessage(FourCC("opfl")), 'O'));
		file->AddItem(close = new BMenuItem("Close", new BMessage(FourCC("clfl")), 'C'));
		file->AddSeparatorItem();
		BMenu* recent = new BMenu("Recent");
		recent->AddItem(new BMenuItem("a.zip", new BMessage(FourCC("rcnt"))));
		file->AddItem(recent);
		BMenu* edit = new BMenu("Edit");
		// This item and the next share the letter D and differ just in the extra Shift. The
		// shortcut test and the keyboard letter test both rest on that clash.
		edit->AddItem(new BMenuItem("Delete...", new BMessage(FourCC("dele")), 'D', B_SHIFT_KEY));
		edit->AddItem(new BMenuItem("Deselect All", new BMessage(FourCC("uall")), 'D'));
		edit->AddItem(own = new BMenuItem("Preferences", new BMessage(FourCC("SPRF")), 'P'));
		bar->AddItem(file);
		bar->AddItem(edit);
		// Targets are set once the menus are filled, and Recent gets a call of its own besides the
		// one for File.
		file->SetTargetForItems(recorder);
		recent->SetTargetForItems(recorder);
		edit->SetTargetForItems(recorder);
		// Has to follow the call for the whole Edit menu, which would put the recorder back on
		// this item. With an empty messenger the item's message goes to the window that holds the
		// bar.
		own->SetTarget(BMessenger());
		window->AddChild(bar);
		window->Show();
		ASSERT_NE(desktop.WaitForWindow("Menus"), nullptr);
	}

	void TearDown() override
	{
		// Quit wants the window locked and deletes it together with its views, so neither an
		// unlock nor a delete follows. The recorder goes after it, since the items target it as
		// long as the window lives.
		window->Lock();
		window->Quit();
		test::Recorder::Dispose(recorder);
	}

	BMessage ServerModel()
	{
		// Without a bar on the server the result is an empty message, in which find_entry finds
		// nothing, so the test fails at its assertion.
		std::optional<BMessage> sent = HeadlessExtensions::Get().MenuBar(window->Token());
		BMessage model;
		if (sent)
			sent->FindMessage("model", &model);
		return model;
	}

	// As a member it is built before SetUp and destroyed after TearDown, so it outlives the window
	// shown on it.
	Desktop desktop;
	test::Recorder* recorder = nullptr;
	RecordingWindow* window = nullptr;
	BMenuBar* bar = nullptr;
	// Borrowed pointers: the menus own the items, and these are good until the window quits.
	BMenuItem* open = nullptr;
	BMenuItem* close = nullptr;
	BMenuItem* own = nullptr;
};

// Finds an item's fields in a model by label, depth first.
bool find_entry(const BMessage& model, const char* label, BMessage* entry)
{
	BMessage item;
	// The index walks the repeated "item" fields until the lookup fails past the last one. An item
	// is compared before its submenu is entered, and entry is written on a match alone.
	for (int32 i = 0; model.FindMessage("item", i, &item) == B_OK; i++) {
		if (strcmp(item.GetString("label", ""), label) == 0) {
			*entry = item;
			return true;
		}
		BMessage sub;
		if (item.FindMessage("submenu", &sub) == B_OK && find_entry(sub, label, entry))
			return true;
	}
	return false;
}

}

TEST_F(MenuBarTest, ShortcutAndPickEachDeliverTheMessageOnceToTheTarget)
{
	desktop.TypeKey(window, 'o', B_COMMAND_KEY);
	ASSERT_TRUE(desktop.WaitIdle());
	// Checked before the pick as well, so that the total of 2 further down proves one message from
	// each way, not two from one.
	ASSERT_EQ(recorder->Count(FourCC("opfl")), 1);

	ASSERT_TRUE(HeadlessExtensions::Get().PickMenuItem(window->Token(), {"File", "Open..."}));
	ASSERT_TRUE(desktop.WaitIdle());
	ASSERT_EQ(recorder->Count(FourCC("opfl")), 2);

	// Both messages must look alike whichever way they came: "source" is the item itself and
	// "index" its place in its own menu, 0 for the first entry of File.
	for (const BMessage& message : recorder->Messages()) {
		EXPECT_EQ(message.GetPointer("source"), open);
		EXPECT_EQ(message.GetInt32("index", -1), 0);
		EXPECT_TRUE(message.HasData("when", B_INT64_TYPE));
	}
	// Delivery has to go through the recorder's own queue; a direct call from the window's thread
	// would show up here as a foreign thread.
	for (thread_id thread : recorder->Threads())
		EXPECT_EQ(thread, recorder->Thread());
}

TEST_F(MenuBarTest, PickInASubmenuReachesItsItem)
{
	// The path names each level by label, from the bar's menu down to the item.
	ASSERT_TRUE(HeadlessExtensions::Get().PickMenuItem(window->Token(), {"File", "Recent", "a.zip"}));
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_EQ(recorder->Count(FourCC("rcnt")), 1);
}

TEST_F(MenuBarTest, DisabledItemDeliversNothing)
{
	window->Lock();
	close->SetEnabled(false);
	window->Unlock();
	desktop.TypeKey(window, 'c', B_COMMAND_KEY);
	// The pick itself succeeds even though the item is disabled, so the refusal is made on the
	// item's side. One count of 0 covers both the key and the pick.
	ASSERT_TRUE(HeadlessExtensions::Get().PickMenuItem(window->Token(), {"File", "Close"}));
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_EQ(recorder->Count(FourCC("clfl")), 0);

	// A disabled menu disables its items.
	window->Lock();
	// The "Open..." item is not touched itself; it goes silent because the menu above it is
	// disabled.
	bar->SubmenuAt(0)->SetEnabled(false);
	window->Unlock();
	desktop.TypeKey(window, 'o', B_COMMAND_KEY);
	ASSERT_TRUE(HeadlessExtensions::Get().PickMenuItem(window->Token(), {"File", "Open..."}));
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_EQ(recorder->Count(FourCC("opfl")), 0);
}

TEST_F(MenuBarTest, ExtraModifiersTellShortcutsApart)
{
	struct Case {
		uint32 modifiers;
		uint32 expected;   // 0: nothing
	} cases[] = {
		{B_COMMAND_KEY | B_SHIFT_KEY, FourCC("dele")},
		{B_COMMAND_KEY, FourCC("uall")},
		{B_SHIFT_KEY, 0},
		{0, 0},
	};
	for (const Case& c : cases) {
		// Drops what the case before delivered, so the size check below counts this key press
		// alone.
		recorder->Clear();
		desktop.TypeKey(window, 'd', c.modifiers);
		ASSERT_TRUE(desktop.WaitIdle());
		std::vector<BMessage> got = recorder->Messages();
		if (c.expected == 0) {
			EXPECT_TRUE(got.empty()) << "modifiers " << c.modifiers;
		} else {
			// Exactly one message: with Command and Shift held, the plain Command+D item must not
			// fire along with the Shift one.
			ASSERT_EQ(got.size(), 1u) << "modifiers " << c.modifiers;
			EXPECT_EQ(got[0].what, c.expected);
		}
	}
}

TEST_F(MenuBarTest, ItemWithoutTargetSpeaksToItsWindow)
{
	desktop.TypeKey(window, 'p', B_COMMAND_KEY);
	ASSERT_TRUE(desktop.WaitIdle());
	// The list is filled on the window's thread, hence its mutex even after the desktop has gone
	// idle.
	std::lock_guard lock(window->mutex);
	EXPECT_EQ(std::count(window->received.begin(), window->received.end(), FourCC("SPRF")), 1);
	EXPECT_EQ(recorder->Count(FourCC("SPRF")), 0);
}

TEST_F(MenuBarTest, ServerGetsEveryChangeOfTheTree)
{
	BMessage entry;
	ASSERT_TRUE(find_entry(ServerModel(), "Close", &entry));
	EXPECT_TRUE(entry.GetBool("enabled"));
	EXPECT_EQ(entry.GetInt32("shortcut", 0), 'C');

	window->Lock();
	close->SetEnabled(false);
	close->SetLabel("Close archive");
	window->Unlock();
	// No wait for idle comes first: the server's model is expected to be current as soon as the
	// window is unlocked.
	ASSERT_TRUE(find_entry(ServerModel(), "Close archive", &entry));
	// The default of true makes a missing field fail as well. The search for "Close" after it
	// compares whole labels, so "Close archive" does not satisfy it and the old entry must be
	// gone.
	EXPECT_FALSE(entry.GetBool("enabled", true));
	EXPECT_FALSE(find_entry(ServerModel(), "Close", &entry));
}

TEST_F(MenuBarTest, BarFollowsTheWindowWidthAndFitsItsFont)
{
	window->Lock();
	BRect frame = bar->Frame();
	float preferred = bar->PreferredHeight();
	BRect windowBounds = window->Bounds();
	window->Unlock();
	EXPECT_EQ(frame.LeftTop(), BPoint(0, 0));
	// The bar was made 400 wide, but the window spans 50 to 400, a width of 350, and the bar must
	// have taken that over.
	EXPECT_EQ(frame.Width(), windowBounds.Width());
	// A BRect's height is one less than the pixel rows it covers, hence the minus one.
	EXPECT_EQ(frame.Height(), preferred - 1);

	desktop.ResizeWindow(window, 500, 300);
	ASSERT_TRUE(desktop.WaitIdle());
	window->Lock();
	frame = bar->Frame();
	window->Unlock();
	EXPECT_EQ(frame.Width(), 500);
	EXPECT_EQ(frame.Height(), preferred - 1);
	std::optional<BMessage> sent = HeadlessExtensions::Get().MenuBar(window->Token());
	ASSERT_TRUE(sent);
	BRect sentFrame;
	ASSERT_EQ(sent->FindRect("frame", &sentFrame), B_OK);
	// The server must hear of the new frame too, not just the view.
	EXPECT_EQ(sentFrame, frame);
}

TEST(BMenu, FindItemSearchesSubmenusDepthFirst)
{
	// The root lives on the stack and owns the heap objects added to it, so nothing is deleted by
	// hand.
	BMenu root("root");
	BMenu* sub = new BMenu("Sub");
	BMenuItem* deep = new BMenuItem("Deep", new BMessage(FourCC("deep")));
	sub->AddItem(deep);
	BMenuItem* top = new BMenuItem("Top", new BMessage(FourCC("topp")));
	root.AddItem(top);
	root.AddItem(sub);
	root.AddSeparatorItem();

	EXPECT_EQ(root.FindItem("Top"), top);
	EXPECT_EQ(root.FindItem("Deep"), deep);
	// A submenu's name finds the item that carries it in the parent, here at index 1, rather than
	// the menu.
	EXPECT_EQ(root.FindItem("Sub"), root.ItemAt(1));
	EXPECT_EQ(root.FindItem(FourCC("deep")), deep);
	EXPECT_EQ(root.FindItem("Missing"), nullptr);
	// An empty label matches nothing, although the root holds a separator.
	EXPECT_EQ(root.FindItem(""), nullptr);
	EXPECT_EQ(deep->Menu(), sub);
	EXPECT_EQ(sub->Supermenu(), &root);
	// Counts direct entries alone: Top, Sub and the separator, but not Deep.
	EXPECT_EQ(root.CountItems(), 3);
}

TEST(BMenu, RadioModeKeepsOneItemMarked)
{
	BMenu menu("radio");
	menu.SetRadioMode(true);
	BMenuItem* a = new BMenuItem("A", new BMessage(FourCC("aaaa")));
	BMenuItem* b = new BMenuItem("B", new BMessage(FourCC("bbbb")));
	menu.AddItem(a);
	menu.AddItem(b);
	a->SetMarked(true);
	b->SetMarked(true);
	// Marking b took the mark off a, with no call on a itself.
	EXPECT_FALSE(a->IsMarked());
	EXPECT_TRUE(b->IsMarked());
	EXPECT_EQ(menu.FindMarked(), b);

	menu.SetRadioMode(false);
	// With radio mode off a mark leaves its siblings alone, so b keeps the one it had.
	a->SetMarked(true);
	EXPECT_TRUE(a->IsMarked());
	EXPECT_TRUE(b->IsMarked());
}

TEST(BMenuItem, SeparatorIsNeverEnabledNorInvoked)
{
	BSeparatorItem separator;
	separator.SetEnabled(true);
	EXPECT_FALSE(separator.IsEnabled());
	EXPECT_TRUE(separator.IsSeparator());
	EXPECT_NE(separator.Invoke(), B_OK);
}

TEST_F(MenuBarTest, EachItemGetsALetterOfItsOwnForTheKeyboard)
{
	BMessage model = ServerModel();
	const std::pair<const char*, int32> cases[] = {
		{"File", 0}, {"Edit", 0}, {"Open...", 0}, {"Close", 0}, {"Recent", 0}, {"a.zip", 0},
		// "Delete..." took the D: the next word's first letter.
		{"Delete...", 0}, {"Deselect All", 9}, {"Preferences", 0},
	};
	for (auto [label, offset] : cases) {
		BMessage entry;
		ASSERT_TRUE(find_entry(model, label, &entry)) << label;
		// The default of -2 tells a missing field from -1, which means the item has no letter. In
		// "Deselect All" the A stands at offset 9, after eight letters and a space.
		EXPECT_EQ(entry.GetInt32("mnemonic", -2), offset) << label;
	}
	BMenu one("One");
	one.AddItem(new BMenuItem("Add", nullptr));
	one.AddItem(new BMenuItem("All", nullptr));
	one.AddItem(new BMenuItem("a", nullptr));
	one.AddSeparatorItem();
	one.AddItem(new BMenuItem("...", nullptr));
	// "All" has no later word: its next free letter; "a" has none left; punctuation none.
	EXPECT_EQ(one.MnemonicOffset(0), 0);
	// "Add" has taken the A, so "All" falls to the l at offset 1.
	EXPECT_EQ(one.MnemonicOffset(1), 1);
	// The lower-case a clashes with the A of "Add", so letters are compared without regard to
	// case.
	EXPECT_EQ(one.MnemonicOffset(2), -1);
	EXPECT_EQ(one.MnemonicOffset(3), -1);
	EXPECT_EQ(one.MnemonicOffset(4), -1);
}

TEST_F(MenuBarTest, F10AndAltWithAMenusLetterOpenThatMenu)
{
	HeadlessExtensions& server = HeadlessExtensions::Get();
	// An empty name means that no menu is open.
	EXPECT_EQ(server.OpenedMenu(window->Token()), "");
	desktop.TypeFunctionKey(window, 10);
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_EQ(server.OpenedMenu(window->Token()), "File");
	// File is still open at this point, so this also checks that the letter switches from one menu
	// to another.
	desktop.TypeKey(window, 'e', B_OPTION_KEY);
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_EQ(server.OpenedMenu(window->Token()), "Edit");
	server.CloseMenu(window->Token());
	// Upper case too; a letter no menu has, another function key, or the letter alone
	// open nothing and reach the focus view as keys.
	desktop.TypeKey(window, 'F', B_OPTION_KEY | B_SHIFT_KEY);
	ASSERT_TRUE(desktop.WaitIdle());
	// Shift held along with Option is no match, while the same capital with Option alone opens
	// File just below.
	EXPECT_EQ(server.OpenedMenu(window->Token()), "");
	desktop.TypeKey(window, 'F', B_OPTION_KEY);
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_EQ(server.OpenedMenu(window->Token()), "File");
	server.CloseMenu(window->Token());
	for (auto [key, modifiers] : {std::pair<uint32, uint32>{'x', B_OPTION_KEY}, {'f', 0}}) {
		desktop.TypeKey(window, key, modifiers);
		ASSERT_TRUE(desktop.WaitIdle());
		EXPECT_EQ(server.OpenedMenu(window->Token()), "") << char(key);
	}
	desktop.TypeFunctionKey(window, 9);
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_EQ(server.OpenedMenu(window->Token()), "");
	// Opening menus by key must not invoke any of their items.
	EXPECT_TRUE(recorder->Messages().empty());

	// A disabled menu is passed over.
	window->Lock();
	bar->ItemAt(0)->SetEnabled(false);
	window->Unlock();
	desktop.TypeFunctionKey(window, 10);
	ASSERT_TRUE(desktop.WaitIdle());
	// F10 opens the first enabled menu, so with File disabled it lands on Edit, and Option with
	// File's letter opens nothing.
	EXPECT_EQ(server.OpenedMenu(window->Token()), "Edit");
	server.CloseMenu(window->Token());
	desktop.TypeKey(window, 'f', B_OPTION_KEY);
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_EQ(server.OpenedMenu(window->Token()), "");
}
