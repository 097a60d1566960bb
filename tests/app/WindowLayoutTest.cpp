// The main window as the user left it: its frame, its columns and its sort survive a
// restart through the settings file, within the screen, and a settings file of before
// (the ten keys alone) opens the window as it always was.

#include "app/WindowLayout.h"
#include "app/ZipWindow.h"
#include "archive/ZipMiArch.h"
#include "kit/columnlist/CLVHeaderView.h"
#include "kit/server/HeadlessExtensions.h"
#include "list/MiCLV.h"
#include "prefs/PrefDefaults.h"
#include "prefs/Preference.h"
#include "tests/app/AppTestSupport.h"

namespace {

using Strings = std::vector<std::string>;

enum { kName = 2, kSize = 3, kLength = 4, kDate = 6 };

class WindowLayout : public AppTest {
protected:
	// Settings written as an earlier run of the program left them: the defaults, with
	// the changes given.
	template <class Change>
	void StoreSettings(Change change)
	{
		Preference stored(ZipWindow::kSettingsId);
		SeedDefaults(&stored);
		change(&stored);
		ASSERT_EQ(stored.Save(), B_OK);
	}

	BRect Frame() { return desktop.Inspect(Window()).frame; }

	float Width(int32 column)
	{
		Window()->Lock();
		float width = List()->ColumnAt(column)->Width();
		Window()->Unlock();
		return width;
	}

	std::vector<int32> Order()
	{
		Window()->Lock();
		std::vector<int32> order = List()->Layout().DisplayOrder();
		Window()->Unlock();
		return order;
	}

	std::vector<std::pair<int32, CLVSortMode>> Sort()
	{
		std::vector<std::pair<int32, CLVSortMode>> keys;
		Window()->Lock();
		for (const CLVSortOrder::Key& key : List()->SortOrder().Keys())
			keys.emplace_back(key.column, key.mode);
		Window()->Unlock();
		return keys;
	}

	// Where a header section's right edge and middle are, in the header's coordinates.
	BPoint Edge(int32 column, bool middle = false)
	{
		Window()->Lock();
		const CLVColumnLayout& layout = List()->Layout();
		float x = middle ? (layout.ColumnLeft(column) + layout.ColumnRight(column)) / 2
			: layout.ColumnRight(column);
		Window()->Unlock();
		return BPoint(x, 6);
	}

	void Drag(BPoint from, BPoint to)
	{
		BView* header = List()->HeaderView();
		desktop.MouseDown(header, from);
		desktop.MouseMove(header, BPoint((from.x + to.x) / 2, from.y), B_PRIMARY_MOUSE_BUTTON);
		desktop.MouseMove(header, to, B_PRIMARY_MOUSE_BUTTON);
		desktop.MouseUp(header, to);
		desktop.WaitIdle();
	}
};

}

TEST(WindowLayoutFit, AFrameIsBroughtOntoTheScreenAndNoLargerThanIt)
{
	const BRect screen(0, 0, 1279, 1023);
	struct Case {
		BRect frame;
		BRect fitted;
	};
	const Case cases[] = {
		{BRect(50, 50, 400, 510), BRect(50, 50, 400, 510)},
		{BRect(3000, 2000, 3350, 2460), BRect(929, 563, 1279, 1023)},
		{BRect(-500, -40, -150, 420), BRect(0, 0, 350, 460)},
		{BRect(1200, 100, 1550, 560), BRect(929, 100, 1279, 560)},
		{BRect(-100, -100, 1999, 1999), BRect(0, 0, 1279, 1023)},
	};
	for (const Case& c : cases)
		EXPECT_EQ(window_layout::FitOnScreen(c.frame, screen), c.fitted);
	// A second screen left of the first.
	EXPECT_EQ(window_layout::FitOnScreen(BRect(-900, 10, -500, 400), BRect(-1280, 0, 1279, 1023)),
		BRect(-900, 10, -500, 400));
}

TEST_F(WindowLayout, FrameColumnsOrderAndSortSurviveARestart)
{
	Start();
	EXPECT_EQ(Frame(), ZipWindow::windowFrame);
	desktop.MoveWindow(Window(), BPoint(120, 80));
	desktop.ResizeWindow(Window(), 700, 500);
	desktop.WaitIdle();
	// The user widens Name by its edge, drags Date before Size, and sorts by Size, downwards.
	float name = Width(kName);
	Drag(Edge(kName), Edge(kName) + BPoint(80, 0));
	Drag(Edge(kDate, true), Edge(kSize, true));
	for (int click = 0; click < 2; click++) {
		desktop.ClickAt(List()->HeaderView(), Edge(kSize, true));
		desktop.WaitIdle();
	}
	std::vector<int32> order = Order();
	ASSERT_EQ(Width(kName), name + 80);
	ASSERT_EQ(Sort(), (std::vector<std::pair<int32, CLVSortMode>>{{kSize, CLV_SORT_DESCENDING}}));
	ASSERT_LT(std::find(order.begin(), order.end(), kDate) - order.begin(),
		std::find(order.begin(), order.end(), kSize) - order.begin());

	Restart();
	EXPECT_EQ(Frame(), BRect(120, 80, 820, 580));
	EXPECT_EQ(Width(kName), name + 80);
	EXPECT_EQ(Order(), order);
	EXPECT_EQ(Sort(), (std::vector<std::pair<int32, CLVSortMode>>{{kSize, CLV_SORT_DESCENDING}}));
	// The rows of an archive opened then come in that order.
	std::string archive = MakeZip("sizes.zip", {{"small.txt", "s"}, {"large.txt",
		std::string(3000, 'l')}, {"middle.txt", std::string(200, 'm')}});
	Drop({archive});
	EXPECT_EQ(Rows(), (Strings{"large.txt", "middle.txt", "small.txt"}));
}

TEST_F(WindowLayout, AFrameLeftOffTheScreenComesBackOnIt)
{
	StoreSettings([](BMessage* stored) {
		stored->AddRect(kPrefWindowFrame, BRect(3000, 2000, 3350, 2460));
	});
	Start();
	EXPECT_EQ(Frame(), BRect(929, 563, 1279, 1023));
}

TEST_F(WindowLayout, ASettingsFileOfBeforeOpensTheWindowAsItAlwaysWas)
{
	// The ten keys alone, one of them changed.
	StoreSettings([](BMessage* stored) { stored->ReplaceBool(kPrefMakeOld, false); });
	std::string archive = MakeZip("a.zip", {{"a.txt", "a"}});
	Start({archive});
	EXPECT_EQ(Frame(), ZipWindow::windowFrame);
	EXPECT_EQ(Width(kName), 108);
	EXPECT_EQ(Width(kSize), 60);
	EXPECT_EQ(Order(), (std::vector<int32>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
	EXPECT_TRUE(Sort().empty());
	ASSERT_NE(Handler(), nullptr);
	EXPECT_FALSE(Handler()->GetMakeOld());
}

TEST_F(WindowLayout, WhatDoesNotFitTheListIsLeftAsTheWindowBuildsIt)
{
	StoreSettings([](BMessage* stored) {
		// Widths for another number of columns, an order that breaks the locks, a sort by
		// the icon column and a frame that is no rectangle.
		for (float width : {300.0f, 70.0f})
			stored->AddFloat(kPrefColumnWidths, width);
		for (int32 index : {9, 8, 7, 6, 5, 4, 3, 2, 1, 0})
			stored->AddInt32(kPrefColumnOrder, index);
		stored->AddInt32(kPrefSortColumns, 1);
		stored->AddBool(kPrefSortDescending, true);
		stored->AddRect(kPrefWindowFrame, BRect(400, 400, 100, 100));
	});
	Start();
	EXPECT_EQ(Frame(), ZipWindow::windowFrame);
	EXPECT_EQ(Width(kName), 108);
	EXPECT_EQ(Order(), (std::vector<int32>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
	EXPECT_TRUE(Sort().empty());
}

TEST_F(WindowLayout, NameKeepsTheWidthGivenItNotTheRoomItFilled)
{
	Start();
	float name = Width(kName);
	// A wide window: Name takes the room; that room is not kept as its width.
	desktop.ResizeWindow(Window(), 1400, 500);
	desktop.WaitIdle();
	ASSERT_GT(Width(kName), name + 500);
	Restart();
	desktop.ResizeWindow(Window(), 350, 460);
	desktop.WaitIdle();
	EXPECT_EQ(Width(kName), name);
}

TEST_F(WindowLayout, AColumnHiddenByTheHeadersMenuIsHiddenAtTheNextStart)
{
	Start();
	desktop.ClickAt(List()->HeaderView(), Edge(kName, true), B_SECONDARY_MOUSE_BUTTON);
	ASSERT_TRUE(kit::HeadlessExtensions::Get().WaitForPopUp(kit::testing::Desktop::kTimeout));
	ASSERT_TRUE(kit::HeadlessExtensions::Get().PickPopUpItem("CRC-32"));
	desktop.WaitIdle();
	Restart();
	auto shown = [this] {
		std::vector<bool> columns;
		Window()->Lock();
		for (int32 i = 0; i < List()->CountColumns(); i++)
			columns.push_back(List()->ColumnAt(i)->IsShown());
		Window()->Unlock();
		return columns;
	};
	EXPECT_EQ(shown(), (std::vector<bool>{true, true, true, true, true, true, true, true, true,
		false}));

	// Kept hidden, Name and the icons still show: the menu never hides them.
	Stop();
	StoreSettings([](BMessage* stored) {
		for (int i = 0; i < 10; i++)
			stored->AddBool(kPrefColumnShown, false);
	});
	Start();
	EXPECT_EQ(shown(), (std::vector<bool>{true, true, true, false, false, false, false, false,
		false, false}));
}
