/*
 * Drives the whole list view in a real window on a test desktop: mouse, wheel and keys go in, and
 * rows, selection, widths and recorded drawing come out. The window runs on its own thread, so the
 * tests wait until the desktop is idle before they look and hold the window's lock while they
 * touch the list. Helpers of the fixture do both and turn columns and rows into points to click.
 * Rows belong to the fixture, and the list holds plain pointers to them.
 */
#include "kit/columnlist/ColumnListView.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "kit/app/AppDefs.h"
#include "kit/app/Message.h"
#include "kit/columnlist/CLVColumn.h"
#include "kit/columnlist/CLVContainerView.h"
#include "kit/columnlist/CLVEasyItem.h"
#include "kit/columnlist/CLVHeaderView.h"
#include "kit/interface/ScrollBar.h"
#include "kit/interface/ServerProtocol.h"
#include "kit/interface/Window.h"
#include "kit/server/HeadlessExtensions.h"
#include "kit/testing/Desktop.h"

namespace {

const uint32 kInvoked = FourCC("dbcl");

// A window that counts the list's invocations.
class ListWindow : public BWindow {
public:
	ListWindow() : BWindow(BRect(50, 50, 749, 449), "List test", B_TITLED_WINDOW, 0) {}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kInvoked)
			invocations++;
		else
			BWindow::MessageReceived(message);
	}

	// Atomic because the window's thread counts up while the test's thread reads.
	std::atomic<int> invocations{0};
};

// The archive window's list: expander, icon, then eight text columns, Method locked to
// CRC-32, rows of a name and a size.
class ColumnListViewTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		fWindow = new ListWindow();
		// The window is locked while the list is built and attached, as its views may be touched
		// only by the thread that holds the lock.
		fWindow->Lock();
		CLVContainerView* container = nullptr;
		fList = new ColumnListView(fWindow->Bounds(), &container, nullptr, B_FOLLOW_ALL_SIDES,
			B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE, B_MULTIPLE_SELECTION_LIST, true, true,
			true, true, B_FANCY_BORDER, be_plain_font);
		fList->AddColumn(new CLVColumn(nullptr, 20, CLV_EXPANDER | CLV_MERGE_WITH_RIGHT, 20));
		fList->AddColumn(new CLVColumn(nullptr, 20, CLV_NOT_MOVABLE | CLV_NOT_RESIZABLE
			| CLV_LOCK_AT_BEGINNING | CLV_MERGE_WITH_RIGHT, 20));
		const char* labels[] = {"Name", "Size", "Length", "Ratio", "Date", "Time", "Method", "CRC-32"};
		const float widths[] = {108, 60, 60, 40, 50, 40, 50, 55};
		for (int i = 0; i < 8; i++) {
			// Index 6 is Method, locked to CRC-32 on its right. Name, index 0, is the one text
			// column that may not be hidden and has the larger minimum width.
			uint32 flags = CLV_SORT_KEYABLE | (i == 6 ? uint32(CLV_LOCK_WITH_RIGHT) : 0u)
				| (i > 0 ? uint32(CLV_HIDEABLE) : 0u);
			fList->AddColumn(new CLVColumn(labels[i], widths[i], flags, i == 0 ? 50 : 20));
		}
		fList->SetSortFunction(&CLVEasyItem::CompareItems);
		fList->SetInvocationMessage(new BMessage(kInvoked));
		fWindow->AddChild(container);
		fWindow->Unlock();
		fWindow->Show();
		// Show returns before the window is up, and a click sent earlier could find no view to go
		// to.
		ASSERT_NE(fDesktop.WaitForWindow("List test"), nullptr);
	}

	void TearDown() override
	{
		fWindow->Lock();
		// The rows are freed with fRows after this, so the list has to drop its pointers while the
		// window still lives.
		fList->MakeEmpty();
		// Quit wants the window locked and destroys it, so no Unlock follows and fWindow must not
		// be used afterwards.
		fWindow->Quit();
	}

	void AddRows(const std::vector<std::pair<std::string, std::string>>& rows)
	{
		fDesktop.WaitIdle();
		fWindow->Lock();
		for (const auto& [name, size] : rows) {
			auto row = std::make_unique<CLVEasyItem>(0, false, false, 20.0);
			row->SetColumnContent(2, name.c_str());
			row->SetColumnContent(3, size.c_str());
			// Length gets the name with an "L" in front, so that a drawn string tells which column
			// it came from.
			row->SetColumnContent(4, ("L" + name).c_str());
			// The list gets the pointer before the fixture takes the row over; moving the
			// unique_ptr does not move the row.
			fList->AddItem(row.get());
			fRows.push_back(std::move(row));
		}
		fWindow->Unlock();
		fDesktop.WaitIdle();
	}

	std::vector<std::string> Column(int32 column)
	{
		// Waits first, so that clicks sent just before have taken effect; tests can click and read
		// straight away.
		fDesktop.WaitIdle();
		fWindow->Lock();
		std::vector<std::string> texts;
		for (int32 i = 0; i < fList->CountItems(); i++) {
			auto row = static_cast<CLVEasyItem*>(fList->ItemAt(i));
			const char* text = row->GetColumnContentText(column);
			texts.push_back(text ? text : "");
		}
		fWindow->Unlock();
		return texts;
	}

	std::vector<int32> Selection()
	{
		fDesktop.WaitIdle();
		fWindow->Lock();
		std::vector<int32> selected;
		for (int32 n = 0; fList->CurrentSelection(n) >= 0; n++)
			selected.push_back(fList->CurrentSelection(n));
		fWindow->Unlock();
		return selected;
	}

	kit::DisplayList Drawn(BView* view)
	{
		fDesktop.WaitIdle();
		return fDesktop.DisplayListOf(view);
	}

	// The middle of a column's header section, in header coordinates.
	BPoint HeaderPoint(int32 column)
	{
		// The edges are read under the lock at the time of the call, so a point taken before a
		// move or a resize may lie on another column afterwards.
		fWindow->Lock();
		float left = fList->Layout().ColumnLeft(column);
		float right = fList->Layout().ColumnRight(column);
		fWindow->Unlock();
		return BPoint((left + right) / 2, 5);
	}

	// The middle of a row counted from the top of the view, which matches the row's number while
	// nothing is scrolled or collapsed. With the starting widths, x 200 lies in Size (151 to 211),
	// clear of the expander.
	BPoint RowPoint(int32 position)
	{
		fWindow->Lock();
		float height = fList->RowHeight();
		fWindow->Unlock();
		return BPoint(200, height * float(position) + height / 2);
	}

	void ClickWith(BView* view, BPoint where, uint32 modifiers, int32 clicks = 1)
	{
		fDesktop.ClickAt(view, where, B_PRIMARY_MOUSE_BUTTON, clicks, modifiers);
		fDesktop.WaitIdle();
	}

	kit::testing::Desktop fDesktop;
	ListWindow* fWindow = nullptr;
	ColumnListView* fList = nullptr;
	std::vector<std::unique_ptr<CLVEasyItem>> fRows;
};

// Keeps the drawn texts in drawing order, which lets the tests check the order of rows and of
// columns on screen.
std::vector<std::string> drawn_strings(const kit::DisplayList& list)
{
	std::vector<std::string> strings;
	for (const kit::DrawOp& op : list.ops) {
		if (op.kind == kit::DrawOpKind::DrawString)
			strings.push_back(op.text);
	}
	return strings;
}

} // namespace

TEST_F(ColumnListViewTest, HeaderClicksSortAscendingDescendingThenNot)
{
	AddRows({{"b", "1"}, {"C", "2"}, {"a", "3"}});
	CLVHeaderView* header = fList->HeaderView();
	fDesktop.ClickAt(header, HeaderPoint(2));
	EXPECT_EQ(Column(2), (std::vector<std::string>{"a", "b", "C"}));
	fDesktop.ClickAt(header, HeaderPoint(2));
	EXPECT_EQ(Column(2), (std::vector<std::string>{"C", "b", "a"}));
	fDesktop.ClickAt(header, HeaderPoint(2));
	EXPECT_EQ(Column(2), (std::vector<std::string>{"b", "C", "a"}));
}

TEST_F(ColumnListViewTest, ShiftClickAddsASecondaryKey)
{
	AddRows({{"x", "2"}, {"y", "1"}, {"x", "1"}});
	CLVHeaderView* header = fList->HeaderView();
	fDesktop.ClickAt(header, HeaderPoint(2));
	ClickWith(header, HeaderPoint(3), B_SHIFT_KEY);
	EXPECT_EQ(Column(2), (std::vector<std::string>{"x", "x", "y"}));
	// With Name equal, the added Size key decides: the row "x" with "1" arrived last and now comes
	// first.
	EXPECT_EQ(Column(3), (std::vector<std::string>{"1", "2", "1"}));
}

TEST_F(ColumnListViewTest, SizesSortAsTextAndCaseIsIgnored)
{
	AddRows({{"Beta", "20"}, {"alpha", "100"}, {"ALPHA2", "3"}});
	fDesktop.ClickAt(fList->HeaderView(), HeaderPoint(3));
	EXPECT_EQ(Column(3), (std::vector<std::string>{"100", "20", "3"}));
	// A plain click on another column replaces the Size key. "alpha" then comes before "ALPHA2" as
	// its prefix, the case being ignored.
	fDesktop.ClickAt(fList->HeaderView(), HeaderPoint(2));
	EXPECT_EQ(Column(2), (std::vector<std::string>{"alpha", "ALPHA2", "Beta"}));
}

TEST_F(ColumnListViewTest, RowAppendedWhileSortedGoesToTheEnd)
{
	AddRows({{"m", "1"}, {"z", "2"}});
	fDesktop.ClickAt(fList->HeaderView(), HeaderPoint(2));
	AddRows({{"a", "3"}});
	EXPECT_EQ(Column(2), (std::vector<std::string>{"m", "z", "a"}));
}

TEST_F(ColumnListViewTest, ClickShiftClickAndControlClickSelect)
{
	AddRows({{"0", ""}, {"1", ""}, {"2", ""}, {"3", ""}, {"4", ""}});
	fDesktop.ClickAt(fList, RowPoint(1));
	EXPECT_EQ(Selection(), (std::vector<int32>{1}));
	ClickWith(fList, RowPoint(3), B_SHIFT_KEY);
	EXPECT_EQ(Selection(), (std::vector<int32>{1, 2, 3}));
	ClickWith(fList, RowPoint(0), B_CONTROL_KEY);
	EXPECT_EQ(Selection(), (std::vector<int32>{0, 1, 2, 3}));
	// The command key toggles as control does: row 2 was selected and drops out.
	ClickWith(fList, RowPoint(2), B_COMMAND_KEY);
	EXPECT_EQ(Selection(), (std::vector<int32>{0, 1, 3}));
	fDesktop.ClickAt(fList, RowPoint(4));
	EXPECT_EQ(Selection(), (std::vector<int32>{4}));
	// Row 10 lies below the five rows, and a plain click on the empty area clears the selection.
	fDesktop.ClickAt(fList, RowPoint(10));
	EXPECT_TRUE(Selection().empty());
}

TEST_F(ColumnListViewTest, DoubleClickInvokesOnce)
{
	AddRows({{"a", ""}, {"b", ""}});
	fDesktop.ClickAt(fList, RowPoint(1), B_PRIMARY_MOUSE_BUTTON, 1);
	// The last argument is the click count that the press reports: the first press selects the row
	// and the second, with a count of 2, invokes it.
	fDesktop.ClickAt(fList, RowPoint(1), B_PRIMARY_MOUSE_BUTTON, 2);
	fDesktop.WaitIdle();
	EXPECT_EQ(fWindow->invocations.load(), 1);
	EXPECT_EQ(Selection(), (std::vector<int32>{1}));
	// A second click on another row is no double-click on either.
	fDesktop.ClickAt(fList, RowPoint(0), B_PRIMARY_MOUSE_BUTTON, 1);
	// The count says 2, but the press before it hit row 0, so the total has to stay at 1.
	fDesktop.ClickAt(fList, RowPoint(1), B_PRIMARY_MOUSE_BUTTON, 2);
	fDesktop.WaitIdle();
	EXPECT_EQ(fWindow->invocations.load(), 1);
}

TEST_F(ColumnListViewTest, ResizingStopsAtTheMinimumWidth)
{
	CLVHeaderView* header = fList->HeaderView();
	fWindow->Lock();
	float right = fList->Layout().ColumnRight(3);
	float left = fList->Layout().ColumnLeft(3);
	fWindow->Unlock();
	// A press on a section's right edge starts a resize and not a click: 40 pixels to the right
	// make the width 100.
	fDesktop.MouseDown(header, BPoint(right, 5));
	fDesktop.MouseMove(header, BPoint(right + 40, 5), B_PRIMARY_MOUSE_BUTTON);
	fDesktop.MouseUp(header, BPoint(right + 40, 5));
	fDesktop.WaitIdle();
	fWindow->Lock();
	EXPECT_EQ(fList->ColumnAt(3)->Width(), 100.0f);
	fWindow->Unlock();

	// The edge now lies 100 pixels from the left side. Dragged to 50 pixels before that side, the
	// width would be negative, and it stops at the minimum of 20.
	fDesktop.MouseDown(header, BPoint(left + 100, 5));
	fDesktop.MouseMove(header, BPoint(left - 50, 5), B_PRIMARY_MOUSE_BUTTON);
	fDesktop.MouseUp(header, BPoint(left - 50, 5));
	fDesktop.WaitIdle();
	fWindow->Lock();
	EXPECT_EQ(fList->ColumnAt(3)->Width(), 20.0f);
	// The icon column refuses: a press at its edge is a press on the Name section.
	EXPECT_EQ(fList->ColumnAt(1)->Width(), 20.0f);
	fWindow->Unlock();
}

TEST_F(ColumnListViewTest, MovedColumnIsStillReadByItsIndexOfCreation)
{
	AddRows({{"a.txt", "12"}});
	CLVHeaderView* header = fList->HeaderView();
	BPoint length = HeaderPoint(4);
	BPoint name = HeaderPoint(2);
	fDesktop.MouseDown(header, length);
	// A first step within the section and then one to Name's middle, as a hand would drag. The
	// release there puts Length at position 2 and pushes Name and Size along.
	fDesktop.MouseMove(header, BPoint(length.x - 10, 5), B_PRIMARY_MOUSE_BUTTON);
	fDesktop.MouseMove(header, name, B_PRIMARY_MOUSE_BUTTON);
	fDesktop.MouseUp(header, name);
	fDesktop.WaitIdle();

	fWindow->Lock();
	// GetDisplayOrder writes one entry for each column into the caller's array, so the array needs
	// its full length beforehand.
	std::vector<int32> order(size_t(fList->CountColumns()));
	fList->GetDisplayOrder(order.data());
	auto row = static_cast<CLVEasyItem*>(fList->ItemAt(0));
	EXPECT_STREQ(row->GetColumnContentText(2), "a.txt");
	EXPECT_STREQ(fList->ColumnAt(2)->Label(), "Name");
	fWindow->Unlock();
	EXPECT_EQ(order, (std::vector<int32>{0, 1, 4, 2, 3, 5, 6, 7, 8, 9}));
	// On screen the Length text now comes before the name.
	std::vector<std::string> strings = drawn_strings(Drawn(fList));
	ASSERT_GE(strings.size(), 3u);
	EXPECT_EQ(strings[0], "La.txt");
	EXPECT_EQ(strings[1], "a.txt");
}

TEST_F(ColumnListViewTest, OnlyVisibleRowsAreDrawn)
{
	std::vector<std::pair<std::string, std::string>> rows;
	for (int i = 0; i < 1000; i++)
		rows.push_back({"row" + std::to_string(i), std::to_string(i)});
	AddRows(rows);
	fWindow->Lock();
	int32 onScreen = fList->CountRowsOnScreen();
	fWindow->Unlock();
	std::vector<std::string> strings = drawn_strings(Drawn(fList));
	// Each row draws three texts, Name, Size and Length; the extra row allows for one that is cut
	// off at the bottom edge.
	EXPECT_LE(strings.size(), size_t(onScreen + 1) * 3);
	EXPECT_NE(std::find(strings.begin(), strings.end(), "row0"), strings.end());
	EXPECT_EQ(std::find(strings.begin(), strings.end(), "row500"), strings.end());

	// A wheel step moves three rows, so 100 steps lead to row 300, well short of the end of the
	// 1000 rows.
	fDesktop.Wheel(fList, 0, 100);
	fDesktop.WaitIdle();
	fWindow->Lock();
	int32 first = fList->FirstVisibleRow();
	fWindow->Unlock();
	EXPECT_EQ(first, 300);
	strings = drawn_strings(Drawn(fList));
	EXPECT_LE(strings.size(), size_t(onScreen + 1) * 3);
	EXPECT_EQ(std::find(strings.begin(), strings.end(), "row0"), strings.end());
	EXPECT_NE(std::find(strings.begin(), strings.end(), "row300"), strings.end());
}

TEST_F(ColumnListViewTest, LongTextIsShortenedToItsColumn)
{
	AddRows({{std::string(200, 'n'), "1"}});
	std::vector<std::string> strings = drawn_strings(Drawn(fList));
	ASSERT_FALSE(strings.empty());
	EXPECT_LT(strings[0].size(), 200u);
	// The ellipsis is three bytes long in UTF-8, hence the last three bytes of the string.
	EXPECT_EQ(strings[0].substr(strings[0].size() - 3), "\xe2\x80\xa6");
	fWindow->Lock();
	// The shortened text, ellipsis included, has to fit in Name's 108 pixels.
	EXPECT_LE(fList->StringWidth(strings[0].c_str()), 108.0f);
	fWindow->Unlock();
}

TEST_F(ColumnListViewTest, HeaderIsNativeAndSelectionIsHighlighted)
{
	AddRows({{"a", "1"}});
	fDesktop.ClickAt(fList, RowPoint(0));
	fDesktop.ClickAt(fList->HeaderView(), HeaderPoint(2));
	fDesktop.WaitIdle();
	kit::DisplayList header = Drawn(fList->HeaderView());
	std::vector<std::string> labels;
	bool sortedShown = false;
	for (const kit::DrawOp& op : header.ops) {
		if (op.kind == kit::DrawOpKind::NativeControl
			&& op.control.kind == kit::ControlKind::HeaderSection) {
			labels.push_back(op.control.label);
			if (op.control.label == "Name")
				sortedShown = op.control.state & kit::kControlSorted;
		}
	}
	// Expander and icon merge into Name and have no section of their own. The ninth section,
	// without a label, comes after the columns.
	EXPECT_EQ(labels, (std::vector<std::string>{"Name", "Size", "Length", "Ratio", "Date",
		"Time", "Method", "CRC-32", ""}));
	EXPECT_TRUE(sortedShown);
	kit::DisplayList rows = Drawn(fList);
	ASSERT_FALSE(rows.ops.empty());
	// The highlight has to be the first thing drawn, or it would cover the row's texts.
	EXPECT_EQ(rows.ops[0].kind, kit::DrawOpKind::FillRect);
	EXPECT_EQ(rows.ops[0].color, ui_color(B_CONTROL_HIGHLIGHT_COLOR));
}

TEST_F(ColumnListViewTest, ExpanderCollapsesAndExpandsASuperRow)
{
	fWindow->Lock();
	const char* names[] = {"dir", "dir/a", "dir/b", "file"};
	const uint32 levels[] = {0, 1, 1, 0};
	for (int i = 0; i < 4; i++) {
		// Only "dir" is a super row, and it starts expanded; the two rows of level 1 behind it are
		// its children.
		auto row = std::make_unique<CLVEasyItem>(levels[i], i == 0, true, 20.0);
		row->SetColumnContent(2, names[i]);
		fList->AddItem(row.get());
		fRows.push_back(std::move(row));
	}
	// The middle of the 20 pixels of the expander column, in the first row.
	BPoint expander(fList->Layout().ColumnLeft(0) + 10, fList->RowHeight() / 2);
	fWindow->Unlock();

	fDesktop.ClickAt(fList, expander);
	fDesktop.WaitIdle();
	std::vector<std::string> strings = drawn_strings(Drawn(fList));
	EXPECT_EQ(strings, (std::vector<std::string>{"dir", "file"}));
	// The click on the expander is used up by collapsing and does not select the row.
	EXPECT_TRUE(Selection().empty());
	fDesktop.ClickAt(fList, expander);
	strings = drawn_strings(Drawn(fList));
	EXPECT_EQ(strings, (std::vector<std::string>{"dir", "dir/a", "dir/b", "file"}));
	// The full list keeps every row either way.
	EXPECT_EQ(Column(2).size(), 4u);
}

TEST_F(ColumnListViewTest, ScrollBarsMoveTheListByRowsAndPixels)
{
	std::vector<std::pair<std::string, std::string>> rows;
	for (int i = 0; i < 200; i++)
		rows.push_back({"row" + std::to_string(i), ""});
	AddRows(rows);
	CLVContainerView* container = fList->Container();
	BScrollBar* vertical = container->ScrollBar(B_VERTICAL);
	BScrollBar* horizontal = container->ScrollBar(B_HORIZONTAL);
	ASSERT_NE(vertical, nullptr);
	ASSERT_NE(horizontal, nullptr);
	EXPECT_EQ(fDesktop.FindView(fWindow, "VScrollBar"), vertical);
	EXPECT_EQ(fDesktop.FindView(fWindow, "HScrollBar"), horizontal);

	fWindow->Lock();
	int32 onScreen = fList->CountRowsOnScreen();
	float min, max;
	vertical->GetRange(&min, &max);
	// The vertical bar counts rows and not pixels. Its end is the first row at which the last one
	// is still on screen.
	EXPECT_EQ(max, float(200 - onScreen));
	BRect trough = vertical->TroughFrame();
	fWindow->Unlock();
	// A click in the trough below the thumb pages down.
	fDesktop.ClickAt(vertical, BPoint(trough.left + 3, trough.bottom - 2));
	fDesktop.WaitIdle();
	fWindow->Lock();
	// A page is one row less than fits, so the last row of the old page stays in view as the first
	// of the new one.
	EXPECT_EQ(fList->FirstVisibleRow(), onScreen - 1);
	EXPECT_EQ(vertical->Value(), float(onScreen - 1));
	// The list scrolled by code moves its bar along.
	fList->ScrollToRow(150);
	EXPECT_EQ(vertical->Value(), 150.0f);
	// A row past the end is held to the last possible first row instead of leaving empty space
	// below.
	fList->ScrollToRow(10000);
	EXPECT_EQ(fList->FirstVisibleRow(), 200 - onScreen);
	// Narrowed below its columns' width, the list scrolls sideways with its header.
	fWindow->ResizeTo(300, 300);
	fWindow->Unlock();
	fDesktop.WaitIdle();
	fWindow->Lock();
	// The horizontal bar counts pixels, unlike the vertical one. The columns need 513 pixels and
	// the window is about 300 wide, so there is room to scroll by 100.
	horizontal->SetValue(100);
	EXPECT_EQ(fList->ScrollX(), 100.0f);
	fWindow->Unlock();
	kit::DisplayList header = Drawn(fList->HeaderView());
	ASSERT_FALSE(header.ops.empty());
	// The header is a view of its own and has to follow: its first section starts 100 pixels left
	// of the edge.
	EXPECT_EQ(header.ops[0].rect.left, -100.0f);
}

TEST_F(ColumnListViewTest, DeeperRowsAreIndented)
{
	fWindow->Lock();
	const uint32 levels[] = {0, 1, 2};
	for (uint32 level : levels) {
		auto row = std::make_unique<CLVEasyItem>(level, level < 2, true, 20.0);
		row->SetColumnContent(2, ("level" + std::to_string(level)).c_str());
		fList->AddItem(row.get());
		fRows.push_back(std::move(row));
	}
	fWindow->Unlock();
	std::vector<float> lefts;
	for (const kit::DrawOp& op : Drawn(fList).ops) {
		if (op.kind == kit::DrawOpKind::DrawString)
			lefts.push_back(op.points[0].x);
	}
	// Name is the one column with a text here, so there is a single string for each row, and its
	// start shows the indent of that level.
	ASSERT_EQ(lefts.size(), 3u);
	EXPECT_EQ(lefts[1] - lefts[0], ColumnListView::kOutlineIndent);
	EXPECT_EQ(lefts[2] - lefts[1], ColumnListView::kOutlineIndent);
}

TEST_F(ColumnListViewTest, ArrowKeysMoveTheSelectionAndEnterInvokes)
{
	AddRows({{"0", ""}, {"1", ""}, {"2", ""}, {"3", ""}});
	fDesktop.ClickAt(fList, RowPoint(1));
	struct Step {
		uint32 key;
		uint32 modifiers;
		std::vector<int32> selected;
	};
	// Each step starts from the selection the last one left. The third key finds no row below 3
	// and still reduces {2, 3} to {3}; the arrow up at row 0 stays there in the same way.
	const Step steps[] = {
		{B_DOWN_ARROW, 0, {2}},
		{B_DOWN_ARROW, B_SHIFT_KEY, {2, 3}},
		{B_DOWN_ARROW, 0, {3}},
		{B_HOME, 0, {0}},
		{B_UP_ARROW, 0, {0}},
		{B_END, 0, {3}},
	};
	for (const Step& step : steps) {
		fDesktop.TypeKey(fWindow, step.key, step.modifiers);
		EXPECT_EQ(Selection(), step.selected) << "key " << step.key;
	}
	fDesktop.TypeKey(fWindow, B_ENTER);
	fDesktop.WaitIdle();
	EXPECT_EQ(fWindow->invocations.load(), 1);
}

TEST_F(ColumnListViewTest, ShiftedKeysExtendTheSelectionFromItsAnchor)
{
	std::vector<std::pair<std::string, std::string>> rows;
	for (int i = 0; i < 60; i++)
		rows.push_back({std::to_string(i), ""});
	AddRows(rows);
	fWindow->Lock();
	// The distance the page keys go: one row less than fits, and at least one.
	int32 page = std::max<int32>(1, fList->CountRowsOnScreen() - 1);
	fWindow->Unlock();
	// Takes its ends in either order, since a block may lie on both sides of the anchor.
	auto range = [](int32 from, int32 to) {
		std::vector<int32> rows;
		for (int32 i = std::min(from, to); i <= std::max(from, to); i++)
			rows.push_back(i);
		return rows;
	};
	fDesktop.ClickAt(fList, RowPoint(2));
	struct Step {
		uint32 key;
		uint32 modifiers;
		std::vector<int32> selected;
	};
	// The anchor is row 2 from the click and stays there through the shifted keys, while the other
	// end of the block moves. After B_END the keyboard is at 59, so the unshifted arrow goes to 58
	// and moves the anchor there, and the next shifted one gives 57 to 58.
	const Step steps[] = {
		{B_DOWN_ARROW, B_SHIFT_KEY, range(2, 3)},
		{B_DOWN_ARROW, B_SHIFT_KEY, range(2, 4)},
		{B_DOWN_ARROW, B_SHIFT_KEY, range(2, 5)},
		{B_DOWN_ARROW, B_SHIFT_KEY, range(2, 6)},
		// Back towards the anchor takes rows off; past it, the block grows the other way.
		{B_UP_ARROW, B_SHIFT_KEY, range(2, 5)},
		{B_PAGE_DOWN, B_SHIFT_KEY, range(2, 5 + page)},
		{B_PAGE_UP, B_SHIFT_KEY, range(2, 5)},
		{B_HOME, B_SHIFT_KEY, range(0, 2)},
		{B_END, B_SHIFT_KEY, range(2, 59)},
		// Unshifted, the keys move from where the keyboard is, and that row is the anchor.
		{B_UP_ARROW, 0, {58}},
		{B_UP_ARROW, B_SHIFT_KEY, range(57, 58)},
		{B_HOME, 0, {0}},
		{B_PAGE_DOWN, B_SHIFT_KEY, range(0, page)},
		{B_END, 0, {59}},
		{B_PAGE_UP, 0, {59 - page}},
	};
	for (const Step& step : steps) {
		fDesktop.TypeKey(fWindow, step.key, step.modifiers);
		// Stops at the first wrong step, because the later ones would start from the wrong row.
		ASSERT_EQ(Selection(), step.selected) << "key " << step.key << " modifiers "
			<< step.modifiers;
		// The row the keyboard is at stays on show.
		fWindow->Lock();
		int32 current = fList->CurrentRow();
		int32 first = fList->FirstVisibleRow();
		int32 shown = fList->CountRowsOnScreen();
		fWindow->Unlock();
		EXPECT_GE(current, first);
		EXPECT_LT(current, first + shown);
	}
	// A click with shift extends from the anchor the keyboard left.
	fWindow->Lock();
	// The keyboard left the list near its end; RowPoint(1) hits row 1 only with the list back at
	// the top.
	fList->ScrollToRow(0);
	fWindow->Unlock();
	fDesktop.ClickAt(fList, RowPoint(1), B_PRIMARY_MOUSE_BUTTON, 1, B_SHIFT_KEY);
	EXPECT_EQ(Selection(), range(1, 59 - page));
}

TEST_F(ColumnListViewTest, TheStretchColumnTakesTheRoomTheListGivesAndTheOthersKeepTheirs)
{
	auto widths = [&] {
		fWindow->Lock();
		std::vector<float> all;
		for (int32 i = 0; i < fList->CountColumns(); i++)
			all.push_back(fList->ColumnAt(i)->Width());
		fWindow->Unlock();
		return all;
	};
	auto room = [&] {
		fWindow->Lock();
		float total = fList->Layout().TotalWidth();
		// A BRect's width is right minus left, one less than the pixels it covers, so one is added
		// before comparing with the columns' total.
		float shown = fList->Bounds().Width() + 1;
		fWindow->Unlock();
		return shown - total;
	};
	fWindow->Lock();
	fList->SetStretchColumn(2);
	fWindow->Unlock();
	std::vector<float> before = widths();
	// The window is wider than the columns: Name fills it to the last pixel.
	EXPECT_EQ(room(), 0);
	EXPECT_GT(before[2], 108);

	fDesktop.ResizeWindow(fWindow, 999, 399);
	ASSERT_TRUE(fDesktop.WaitIdle());
	std::vector<float> wider = widths();
	EXPECT_EQ(room(), 0);
	// The window was 699 wide by the same measure, so 300 more go to Name in full.
	EXPECT_EQ(wider[2], before[2] + 300);
	for (int32 i = 0; i < 10; i++) {
		if (i != 2) {
			EXPECT_EQ(wider[size_t(i)], before[size_t(i)]) << i;
		}
	}
	// The user widens Size: Name gives the room up.
	CLVHeaderView* header = fList->HeaderView();
	fWindow->Lock();
	float sizeRight = fList->Layout().ColumnRight(3);
	fWindow->Unlock();
	fDesktop.MouseDown(header, BPoint(sizeRight, 5));
	fDesktop.MouseMove(header, BPoint(sizeRight + 30, 5), B_PRIMARY_MOUSE_BUTTON);
	fDesktop.MouseUp(header, BPoint(sizeRight + 30, 5));
	ASSERT_TRUE(fDesktop.WaitIdle());
	EXPECT_EQ(widths()[3], wider[3] + 30);
	EXPECT_EQ(widths()[2], wider[2] - 30);
	// A column hidden gives Name its room; shown again, takes it back.
	fWindow->Lock();
	float size = fList->ColumnAt(3)->Width();
	fList->ColumnAt(3)->SetShown(false);
	fWindow->Unlock();
	// Hiding Size frees its width, 90 after the drag, and the pixel behind it: Name gains 91.
	EXPECT_EQ(widths()[2], wider[2] - 30 + size + 1);
	EXPECT_EQ(room(), 0);
	fWindow->Lock();
	fList->ColumnAt(3)->SetShown(true);
	fWindow->Unlock();
	EXPECT_EQ(widths()[2], wider[2] - 30);
	// Narrower than the columns, Name keeps the width it was given and the list scrolls.
	fDesktop.ResizeWindow(fWindow, 299, 399);
	ASSERT_TRUE(fDesktop.WaitIdle());
	// The width Name was created with is the least that stretching leaves it. The columns then
	// need more than the window shows, so the room turns negative.
	EXPECT_EQ(widths()[2], 108);
	EXPECT_LT(room(), 0);
}

TEST_F(ColumnListViewTest, ADoubleClickOnAHeadersEdgeFitsTheColumnToWhatIsShown)
{
	AddRows({{"a.txt", "1"}, {"docs/a rather long name of a file.txt", "1234567"},
		{"b", "12"}});
	CLVHeaderView* header = fList->HeaderView();
	fWindow->Lock();
	float nameWidth = fList->StringWidth("docs/a rather long name of a file.txt");
	float sizeWidth = fList->StringWidth("1234567");
	float labelWidth = header->LabelWidth(3);
	float right = fList->Layout().ColumnRight(2);
	fWindow->Unlock();
	// The last argument is the click count; a double-click on the edge fits the column instead of
	// dragging it.
	ClickWith(header, BPoint(right, 5), 0, 2);
	fWindow->Lock();
	// The text's width is rounded up to whole pixels and gets the inset on both sides, so the
	// longest name is not shortened.
	EXPECT_EQ(fList->ColumnAt(2)->Width(), std::ceil(nameWidth) + 2 * CLVEasyItem::kTextInset);
	// Read again after the first fit, since the wider Name has pushed Size to the right.
	float sizeRight = fList->Layout().ColumnRight(3);
	fWindow->Unlock();
	// Two pixels past the edge still count as the edge of Size and not as a click on Length.
	ClickWith(header, BPoint(sizeRight + 2, 5), 0, 2);
	fWindow->Lock();
	EXPECT_EQ(fList->ColumnAt(3)->Width(), std::max(std::ceil(sizeWidth)
		+ 2 * CLVEasyItem::kTextInset, labelWidth));
	// A column whose rows show nothing fits its label; nothing goes below the minimum.
	EXPECT_TRUE(fList->FitColumn(7));
	EXPECT_EQ(fList->ColumnAt(7)->Width(), header->LabelWidth(7));
	EXPECT_FALSE(fList->FitColumn(1)) << "the icon column is not resizable";
	fWindow->Unlock();
	// A single click on the edge only starts a resize; the width stays.
	fWindow->Lock();
	float before = fList->ColumnAt(4)->Width();
	float lengthRight = fList->Layout().ColumnRight(4);
	fWindow->Unlock();
	ClickWith(header, BPoint(lengthRight, 5), 0, 1);
	fWindow->Lock();
	EXPECT_EQ(fList->ColumnAt(4)->Width(), before);
	fWindow->Unlock();
}

TEST_F(ColumnListViewTest, ACellThatShowsItsTextCutShowsItWholeAsTheTooltip)
{
	const std::string longName = "docs/a name far too long for the column it is shown in.txt";
	AddRows({{"a.txt", "1"}, {longName, "2"}});
	kit::HeadlessExtensions& server = kit::HeadlessExtensions::Get();
	fWindow->Lock();
	float nameMiddle = (fList->Layout().ColumnLeft(2) + fList->Layout().ColumnRight(2)) / 2;
	float sizeMiddle = (fList->Layout().ColumnLeft(3) + fList->Layout().ColumnRight(3)) / 2;
	fWindow->Unlock();
	BPoint cut(nameMiddle, RowPoint(1).y);
	fDesktop.MouseMove(fList, cut);
	ASSERT_TRUE(fDesktop.WaitIdle());
	// The server files the tip under the view's token, so this reads the one set for the list. It
	// is the whole text, although the cell shows a shortened one.
	EXPECT_EQ(server.ToolTip(fList->Token()), longName);
	// A cell that shows all of its text, or no row at all, has none.
	for (BPoint where : {BPoint(nameMiddle, RowPoint(0).y), BPoint(sizeMiddle, RowPoint(1).y),
			BPoint(nameMiddle, RowPoint(5).y)}) {
		fDesktop.MouseMove(fList, where);
		ASSERT_TRUE(fDesktop.WaitIdle());
		EXPECT_EQ(server.ToolTip(fList->Token()), "") << where.x << "," << where.y;
	}
	// Back to the cut cell, so that the last check starts with a tip that has to be taken away.
	fDesktop.MouseMove(fList, cut);
	ASSERT_TRUE(fDesktop.WaitIdle());
	EXPECT_EQ(server.ToolTip(fList->Token()), longName);
	// Wide enough, the name is not cut any more.
	fWindow->Lock();
	fList->ResizeColumn(2, fList->FittingWidth(2));
	fWindow->Unlock();
	// The tip is looked up again when the mouse moves, so after the resize one pixel is enough;
	// the point is still within the widened Name.
	fDesktop.MouseMove(fList, BPoint(cut.x + 1, cut.y));
	ASSERT_TRUE(fDesktop.WaitIdle());
	EXPECT_EQ(server.ToolTip(fList->Token()), "");
}

TEST_F(ColumnListViewTest, ARowsOwnTextOverACellIsItsTooltipBeforeACutText)
{
	// A row that has something to say over its Size cell, whose name is cut too.
	struct Saying : CLVEasyItem {
		Saying() : CLVEasyItem(0, false, false, 20.0) {}
		// An empty answer means the row has nothing to say for that column, and the list falls
		// back to the cut text.
		std::string ToolTip(int32 column) const override { return column == 3 ? "why" : ""; }
	};
	const std::string longName = "docs/a name far too long for the column it is shown in.txt";
	auto row = std::make_unique<Saying>();
	row->SetColumnContent(2, longName.c_str());
	row->SetColumnContent(3, "1");
	fDesktop.WaitIdle();
	fWindow->Lock();
	fList->AddItem(row.get());
	float nameMiddle = (fList->Layout().ColumnLeft(2) + fList->Layout().ColumnRight(2)) / 2;
	float sizeMiddle = (fList->Layout().ColumnLeft(3) + fList->Layout().ColumnRight(3)) / 2;
	fWindow->Unlock();
	fRows.push_back(std::move(row));
	fDesktop.WaitIdle();
	kit::HeadlessExtensions& server = kit::HeadlessExtensions::Get();
	// Over Size the row's own "why" wins, though "1" is not cut at all. Over Name the row answers
	// with nothing and the cut name appears.
	for (auto [where, tip] : {std::pair{BPoint(sizeMiddle, RowPoint(0).y), std::string("why")},
			std::pair{BPoint(nameMiddle, RowPoint(0).y), longName}}) {
		fDesktop.MouseMove(fList, where);
		ASSERT_TRUE(fDesktop.WaitIdle());
		EXPECT_EQ(server.ToolTip(fList->Token()), tip);
	}
}

TEST_F(ColumnListViewTest, TheHeadersMenuHidesAndShowsTheColumnsThatMayBeHidden)
{
	AddRows({{"a.txt", "1234"}});
	auto headerLabels = [&] {
		std::vector<std::string> labels;
		// Skips sections without a label, such as the one after the last column.
		for (const kit::DrawOp& op : Drawn(fList->HeaderView()).ops)
			if (op.kind == kit::DrawOpKind::NativeControl && !op.control.label.empty())
				labels.push_back(op.control.label);
		return labels;
	};
	auto openMenu = [&](std::vector<std::pair<std::string, bool>>* items) {
		fDesktop.ClickAt(fList->HeaderView(), HeaderPoint(2), B_SECONDARY_MOUSE_BUTTON);
		BMessage model;
		// The menu opens on the window's thread, so its items can be read only once it is reported
		// as up.
		ASSERT_TRUE(kit::HeadlessExtensions::Get().WaitForPopUp(fDesktop.kTimeout, &model));
		BMessage item;
		// The model holds one "item" message for each entry, and the first index without one ends
		// the loop.
		for (int32 i = 0; model.FindMessage("item", i, &item) == B_OK; i++)
			items->emplace_back(item.GetString("label", ""), item.GetBool("marked"));
	};
	std::vector<std::pair<std::string, bool>> items;
	openMenu(&items);
	// Name may not be hidden; the others show marked while they are shown.
	EXPECT_EQ(items, (std::vector<std::pair<std::string, bool>>{{"Size", true},
		{"Length", true}, {"Ratio", true}, {"Date", true}, {"Time", true}, {"Method", true},
		{"CRC-32", true}}));
	ASSERT_TRUE(kit::HeadlessExtensions::Get().PickPopUpItem("Size"));
	fDesktop.WaitIdle();
	EXPECT_EQ(headerLabels(), (std::vector<std::string>{"Name", "Length", "Ratio", "Date", "Time",
		"Method", "CRC-32"}));
	std::vector<std::string> cells = drawn_strings(Drawn(fList));
	// The row's "1234" is no longer drawn while Length's text still is, so hiding takes out one
	// cell and not the row.
	EXPECT_EQ(std::count(cells.begin(), cells.end(), "1234"), 0);
	EXPECT_EQ(std::count(cells.begin(), cells.end(), "La.txt"), 1);
	EXPECT_EQ(Column(3), std::vector<std::string>{"1234"}) << "the row keeps its text";

	// openMenu adds to the vector, so the first menu's items have to go before the second is read.
	items.clear();
	openMenu(&items);
	ASSERT_FALSE(items.empty());
	EXPECT_EQ(items[0], (std::pair<std::string, bool>{"Size", false}));
	ASSERT_TRUE(kit::HeadlessExtensions::Get().PickPopUpItem("Size"));
	fDesktop.WaitIdle();
	// Picking the same item again turns the column back on, and all eight labels return.
	EXPECT_EQ(headerLabels().size(), 8u);
	fWindow->Lock();
	EXPECT_TRUE(fList->ColumnAt(3)->IsShown());
	fWindow->Unlock();
}
