// The main window from the keyboard alone: the list has the focus, the shifted keys extend
// the selection, F10 and Alt with a letter open the menus, Escape closes what asks.

#include <gtest/gtest.h>

#include "app/ZipWindow.h"
#include "kit/server/HeadlessExtensions.h"
#include "list/MiCLV.h"
#include "tests/app/AppTestSupport.h"

namespace {

using Strings = std::vector<std::string>;

class Keyboard : public AppTest {
protected:
	void SetUp() override
	{
		AppTest::SetUp();
		std::vector<std::pair<std::string, std::string>> files;
		for (int i = 0; i < 8; i++)
			files.push_back({"f" + std::to_string(i) + ".txt", "x"});
		Start({MakeZip("eight.zip", files)});
		ASSERT_EQ(Rows().size(), 8u);
	}

	void Key(uint32 key, uint32 modifiers = 0)
	{
		desktop.TypeKey(Window(), key, modifiers);
		desktop.WaitIdle();
	}

	// Whether the window was hidden or went within ten seconds, as a panel hides and a
	// question goes.
	bool Closed(BWindow* window)
	{
		bigtime_t until = system_time() + 10'000'000;
		while (desktop.HasWindow(window) && !desktop.Inspect(window).hidden) {
			if (system_time() > until)
				return false;
			snooze(10000);
		}
		return true;
	}

	std::vector<int32> Selection()
	{
		desktop.WaitIdle();
		std::vector<int32> rows;
		Window()->Lock();
		for (int32 n = 0; List()->CurrentSelection(n) >= 0; n++)
			rows.push_back(List()->CurrentSelection(n));
		Window()->Unlock();
		return rows;
	}
};

}

TEST_F(Keyboard, TheListHasTheFocusAndTheShiftedKeysExtendFromTheAnchor)
{
	EXPECT_TRUE(desktop.Inspect(List()).focused);
	Key(B_DOWN_ARROW);
	EXPECT_EQ(Selection(), (std::vector<int32>{0}));
	for (int i = 0; i < 4; i++)
		Key(B_DOWN_ARROW, B_SHIFT_KEY);
	EXPECT_EQ(Selection(), (std::vector<int32>{0, 1, 2, 3, 4}));
	Key(B_UP_ARROW, B_SHIFT_KEY);
	EXPECT_EQ(Selection(), (std::vector<int32>{0, 1, 2, 3}));
	Key(B_END, B_SHIFT_KEY);
	EXPECT_EQ(Selection(), (std::vector<int32>{0, 1, 2, 3, 4, 5, 6, 7}));
	Key(B_HOME);
	EXPECT_EQ(Selection(), (std::vector<int32>{0}));
	Key(B_END);
	EXPECT_EQ(Selection(), (std::vector<int32>{7}));
	// Enter on a selection of several rows asks where to extract them (on one file's row it
	// opens the entry).
	Key(B_UP_ARROW, B_SHIFT_KEY);
	EXPECT_EQ(Selection(), (std::vector<int32>{6, 7}));
	Key(B_ENTER);
	BWindow* panel = desktop.WaitForWindow("Choose a destination folder");
	ASSERT_NE(panel, nullptr);
	desktop.TypeKey(panel, B_ESCAPE);
	EXPECT_TRUE(Closed(panel));
	// Closed, the panel leaves the list with the keyboard.
	desktop.WaitIdle();
	EXPECT_TRUE(desktop.Inspect(List()).focused);
}

TEST_F(Keyboard, F10AndAltWithALetterOpenTheMenusAndEscapeClosesWhatAsks)
{
	kit::HeadlessExtensions& server = kit::HeadlessExtensions::Get();
	desktop.TypeFunctionKey(Window(), 10);
	desktop.WaitIdle();
	EXPECT_EQ(server.OpenedMenu(Window()->Token()), "File");
	for (auto [letter, menu] : {std::pair<char, const char*>{'e', "Edit"}, {'h', "Help"},
			{'f', "File"}}) {
		server.CloseMenu(Window()->Token());
		Key(uint32(letter), B_OPTION_KEY);
		EXPECT_EQ(server.OpenedMenu(Window()->Token()), menu) << letter;
	}
	server.CloseMenu(Window()->Token());

	// Every panel, the preferences and the delete question close as cancelled.
	for (auto [labels, title] : {
			std::pair<Strings, const char*>{{"File", "Open..."}, "Open"},
			{{"File", "Add..."}, "Select files or directories to add"},
			{{"File", "Create..."}, "Create Zip File"},
			{{"Edit", "Extract..."}, "Choose a destination folder"},
			{{"Edit", "Preferences"}, "Preferences"}}) {
		Pick(labels);
		BWindow* window = desktop.WaitForWindow(title);
		ASSERT_NE(window, nullptr) << title;
		desktop.TypeKey(window, B_ESCAPE);
		EXPECT_TRUE(Closed(window)) << title;
	}
	Key(B_HOME);
	Pick({"Edit", "Delete..."}, false);
	BWindow* question = desktop.WaitForWindow("alert");
	ASSERT_NE(question, nullptr);
	desktop.TypeKey(question, B_ESCAPE);
	EXPECT_TRUE(desktop.WaitForWindowGone("alert"));
	EXPECT_EQ(Rows().size(), 8u);
}
