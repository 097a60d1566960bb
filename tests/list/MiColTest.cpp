// The contents list driven as the main window drives it: rows from "inls" messages, the
// selection commands, and sorting by clicks on the headers.

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "kit/app/Application.h"
#include "kit/app/Message.h"
#include "kit/columnlist/CLVContainerView.h"
#include "kit/columnlist/CLVEasyItem.h"
#include "kit/columnlist/CLVHeaderView.h"
#include "kit/interface/Bitmap.h"
#include "kit/interface/ServerProtocol.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/TextView.h"
#include "kit/testing/Desktop.h"
#include "list/MiCLV.h"
#include "list/MiCol.h"
#include "list/MiItem.h"
#include "runner/MessageCodes.h"
#include "tests/list/ListWindow.h"

namespace {

using kit::testing::Desktop;
using Cells = std::vector<std::string>;

class MiColTest : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		if (be_app == nullptr)
			new BApplication("application/x-vnd.veskware-veskZip");
	}

	void SetUp() override
	{
		window = new ListWindow;
		ASSERT_NE(desktop.WaitForWindow("Contents"), nullptr);
	}

	void TearDown() override { window->Close(); }

	void Post(const std::vector<std::string>& fields)
	{
		window->PostMessage(EntryMessage(fields));
	}

	// Length, method, size, ratio, date, time, CRC-32, blanks, name: an entry of a listing.
	void PostEntry(const std::string& name, const std::string& size = "10",
		const std::string& ratio = "0%", const std::string& date = "2026-12-22",
		const std::string& time = "03:24")
	{
		Post({size, "Defl:N", size, ratio, date, time, "00000000", "  ", name});
	}

	// Clicks the header of a column, as the user would.
	void ClickHeader(int32 column)
	{
		window->Lock();
		BView* header = window->list->HeaderView();
		float x = window->list->Layout().ColumnLeft(column) - window->list->ScrollX() + 8;
		window->Unlock();
		desktop.ClickAt(header, BPoint(x, 5));
		ASSERT_TRUE(desktop.WaitIdle());
	}

	template <class Action>
	auto Locked(Action action)
	{
		window->Lock();
		auto result = action();
		window->Unlock();
		return result;
	}

	Desktop desktop;
	ListWindow* window = nullptr;
};

}

// The widths are the table's at least, wider where the font needs it (see ColumnWidths).
TEST_F(MiColTest, BuildsTheTenColumnsWithTheirLabelsWidthsAndFlags)
{
	struct Expected {
		const char* label;
		float width;
		float minWidth;
		uint32 flags;
	} columns[] = {
		{nullptr, 20, 20, CLV_EXPANDER | CLV_NOT_MOVABLE | CLV_NOT_RESIZABLE | CLV_LOCK_AT_BEGINNING | CLV_MERGE_WITH_RIGHT},
		{nullptr, 20, 20, CLV_NOT_MOVABLE | CLV_NOT_RESIZABLE | CLV_LOCK_AT_BEGINNING | CLV_MERGE_WITH_RIGHT},
		// Every text column but Name may be hidden from the header's menu.
		{"Name", 108, 50, CLV_SORT_KEYABLE}, {"Size", 60, 20, CLV_SORT_KEYABLE | CLV_HIDEABLE},
		{"Length", 60, 20, CLV_SORT_KEYABLE | CLV_HIDEABLE},
		{"Ratio", 40, 20, CLV_SORT_KEYABLE | CLV_HIDEABLE},
		{"Date", 50, 20, CLV_SORT_KEYABLE | CLV_HIDEABLE},
		{"Time", 40, 20, CLV_SORT_KEYABLE | CLV_HIDEABLE},
		{"Method", 50, 20, CLV_SORT_KEYABLE | CLV_LOCK_WITH_RIGHT | CLV_HIDEABLE},
		{"CRC-32", 55, 20, CLV_SORT_KEYABLE | CLV_HIDEABLE},
	};
	window->Lock();
	MiCLV* list = window->list;
	ASSERT_EQ(list->CountColumns(), 10);
	for (int32 i = 0; i < 10; i++) {
		const CLVColumn* column = list->ColumnAt(i);
		SCOPED_TRACE(i);
		if (columns[i].label)
			EXPECT_STREQ(column->Label(), columns[i].label);
		else
			EXPECT_EQ(column->Label(), nullptr);
		if (column->Flags() & CLV_NOT_RESIZABLE)
			EXPECT_EQ(column->Width(), columns[i].width);
		else
			EXPECT_GE(column->Width(), columns[i].width);
		EXPECT_EQ(column->MinWidth(), columns[i].minWidth);
		EXPECT_EQ(column->Flags(), columns[i].flags);
	}
	EXPECT_EQ(list->ListType(), B_MULTIPLE_SELECTION_LIST);
	EXPECT_TRUE(list->IsHierarchical());
	EXPECT_EQ(window->contents->ViewColor(), make_color(216, 216, 216));
	// The list's rectangle: the frame less 18 on the right and 74 at the bottom, its top
	// taken by the filter field.
	EXPECT_EQ(list->Container()->Frame(), BRect(0, MiCol::kFilterHeight, 599 - 18, 399 - 74));
	BView* field = window->contents->FindView("filter");
	ASSERT_NE(field, nullptr);
	EXPECT_LT(field->Frame().bottom, MiCol::kFilterHeight);
	EXPECT_GE(field->Frame().top, 0);
	// The row icons: 16 by 16, colour-mapped, made once.
	ASSERT_NE(Folder_MICN, nullptr);
	EXPECT_EQ(Folder_MICN->Bounds(), BRect(0, 0, 15, 15));
	EXPECT_EQ(Genfile_MICN->ColorSpace(), B_CMAP8);
	window->Unlock();
}

TEST_F(MiColTest, EachFieldGoesToItsColumnAndTheIconFollowsTheName)
{
	Post({"3000", "Defl:N", "20", "99%", "2026-12-22", "03:16", "da865b0d", "  ", "z.bin"});
	// A name that ends with "/" is a folder whatever its method; a stored file is not.
	Post({"0", "Defl:N", "2", "0%", "2026-12-22", "03:16", "00000000", "  ", "odd dir/"});
	Post({"6", "Stored", "6", "0%", "2026-12-22", "03:16", "363a3020", "  ", "stored.txt"});
	// Missing and empty fields leave their cells empty; fields past the nine are ignored.
	BMessage sparse(kMsgListingLine);
	sparse.AddString("1", "Stored");
	sparse.AddString("4", "");
	sparse.AddString("8", "sparse");
	sparse.AddString("9", "a field the list does not know");
	sparse.AddInt32("0", 12);  // not a string: as if missing
	window->PostMessage(&sparse);
	ASSERT_TRUE(desktop.WaitIdle());
	window->Lock();
	EXPECT_EQ(RowCells(window->list, 0),
		(Cells{"", "[icon]", "z.bin", "20", "3000", "99%", "2026-12-22", "03:16", "Defl:N", "da865b0d"}));
	EXPECT_EQ(RowCells(window->list, 1)[1], "[folder]");
	EXPECT_EQ(RowCells(window->list, 2)[1], "[icon]");
	EXPECT_EQ(RowCells(window->list, 3),
		(Cells{"", "[icon]", "sparse", "", "", "", "", "", "Stored", ""}));
	// The row is at least 20 pixels high and its icon 2 pixels in.
	auto* row = static_cast<MiItem*>(window->list->ItemAt(0));
	EXPECT_EQ(row->MinHeight(), 20.0f);
	float offset = 0;
	EXPECT_EQ(row->Cells().BitmapAt(MiItem::kIconColumn, &offset), Genfile_MICN);
	EXPECT_EQ(offset, 2.0f);
	window->Unlock();
}

TEST_F(MiColTest, ARowThatShowsAnotherEntrysNameIsMarkedAndSaysWhy)
{
	// Two entries shown alike whose stored names are unknown, and an ordinary one.
	for (const char* name : {"a^Jb", "a^Jb", "plain.txt"}) {
		BMessage entry = EntryMessage({"5", "Stored", "5", "0%", "2026-12-22", "03:16",
			"00000000", "  ", name});
		if (std::string(name) != "plain.txt")
			entry.AddBool(kNameClashField, true);
		window->PostMessage(&entry);
	}
	ASSERT_TRUE(desktop.WaitIdle());
	window->Lock();
	ColumnListView* list = window->list;
	float height = list->RowHeight();
	for (int32 row = 0; row < 3; row++) {
		auto* item = static_cast<MiItem*>(list->ItemAt(row));
		bool clash = std::string(item->EntryName()) != "plain.txt";
		EXPECT_EQ(item->Cells().BitmapAt(MiItem::kIconColumn), clash ? NameClash_MICN
			: Genfile_MICN) << row;
		for (int32 column : {int32(MiItem::kIconColumn), int32(MiItem::kNameColumn),
				int32(MiItem::kSizeColumn)}) {
			float middle = (list->Layout().ColumnLeft(column) + list->Layout().ColumnRight(column))
				/ 2 - list->ScrollX();
			bool says = clash && column != MiItem::kSizeColumn;
			EXPECT_EQ(list->ToolTipAt(BPoint(middle, height * float(row) + height / 2)),
				says ? MiItem::kNameClashTip : "") << row << " " << column;
		}
	}
	window->Unlock();
}

TEST_F(MiColTest, TheNameStaysWholeAndByteForByteWhereverTheColumnIsDragged)
{
	std::string longName;
	for (int i = 0; i < 120; i++)
		longName += "a rather long folder name " + std::to_string(i) + "/";
	longName += "file.txt";
	ASSERT_GT(longName.size(), 3000u);
	const std::string latin1 = "caf\xe9 \xff\xfe.txt";  // not UTF-8
	const std::string longMethod(40, 'M');
	PostEntry(longName);
	PostEntry(latin1);
	Post({"1", longMethod, "1", "0%", "2026-12-22", "03:16", "00000000", "  ", "m"});
	// A name with a control character shows in the engine's visible form and still hands
	// back the stored bytes.
	const std::string stored = "new\nline.txt", shown = "new\u240aline.txt";
	BMessage controlled = EntryMessage({"1", "Stored", "1", "0%", "2026-12-22", "03:16",
		"00000000", "  ", stored});
	controlled.AddString(kShownNameField, shown.c_str());
	window->PostMessage(&controlled);
	// An entry of a method unzip cannot uncompress says so beside its method.
	BMessage unsupported = EntryMessage({"1", "LZMA", "1", "0%", "2026-12-22", "03:16",
		"00000000", "  ", "packed.bin"});
	unsupported.AddBool(kUnsupportedMethodField, true);
	window->PostMessage(&unsupported);
	ASSERT_TRUE(desktop.WaitIdle());
	window->Lock();
	// The user drags Name to the far right; the window still reads it from column 2.
	EXPECT_TRUE(window->list->MoveColumn(MiItem::kNameColumn, 9));
	EXPECT_NE(window->list->Layout().PositionOf(MiItem::kNameColumn), 2);
	EXPECT_EQ(RowNames(window->list), (Cells{longName, latin1, "m", stored, "packed.bin"}));
	EXPECT_EQ(RowCells(window->list, 2)[MiItem::kMethodColumn], longMethod);
	EXPECT_EQ(RowCells(window->list, 4)[MiItem::kMethodColumn], "\u2717 LZMA");
	EXPECT_EQ(RowCells(window->list, 3)[MiItem::kNameColumn], shown);
	window->Unlock();
	// Drawn, the name is cut to its column; the row keeps it whole.
	desktop.WaitIdle();
	kit::DisplayList drawn = desktop.DisplayListOf(window->list);
	bool cut = false;
	for (const kit::DrawOp& op : drawn.ops)
		cut = cut || (op.kind == kit::DrawOpKind::DrawString && op.text.size() < 200
			&& op.text.rfind("a rather", 0) == 0);
	EXPECT_TRUE(cut);
}

TEST_F(MiColTest, SelectionCommands)
{
	// Nothing to select: every command changes nothing.
	window->Lock();
	MiCol* contents = window->contents;
	contents->SelecTodo();
	contents->InvertSeleccion();
	EXPECT_EQ(contents->DameNumItemsSeleccionados(), 0);
	EXPECT_FALSE(contents->HayAlgoSeleccionado());
	contents->DeselecTodo();
	EXPECT_EQ(contents->DameNumItemsSeleccionados(), 0);
	window->Unlock();

	for (const char* name : {"a", "b", "c", "d", "e"})
		PostEntry(name);
	ASSERT_TRUE(desktop.WaitIdle());
	window->Lock();
	MiCLV* list = window->list;
	list->Select(1);
	list->Select(3, true);
	EXPECT_EQ(contents->DameNumItemsSeleccionados(), 2);
	EXPECT_TRUE(contents->HayAlgoSeleccionado());
	contents->InvertSeleccion();
	EXPECT_EQ(Selection(list), (std::vector<int32>{0, 2, 4}));
	contents->InvertSeleccion();
	EXPECT_EQ(Selection(list), (std::vector<int32>{1, 3}));
	contents->SelecTodo();
	EXPECT_EQ(contents->DameNumItemsSeleccionados(), 5);
	contents->InvertSeleccion();
	EXPECT_FALSE(contents->HayAlgoSeleccionado());
	contents->SelecTodo();
	contents->DeselecTodo();
	EXPECT_EQ(contents->DameNumItemsSeleccionados(), 0);
	// Emptied, the list deletes its rows and forgets its selection.
	contents->SelecTodo();
	list->MakeEmpty();
	EXPECT_EQ(list->CountItems(), 0);
	EXPECT_FALSE(contents->HayAlgoSeleccionado());
	window->Unlock();
}

TEST_F(MiColTest, NumbersDatesAndTimesSortByWhatTheySay)
{
	// Each text order would put them wrong: "100" before "20", "9%" after "10%", and
	// dates of two-digit years mixed.
	struct Row {
		const char* name;
		const char* size;
		const char* ratio;
		const char* date;
		const char* time;
	} rows[] = {
		{"Beta", "100", "9%", "12-22-26", "03:24"},
		{"alpha", "20", "10%", "01-05-27", "00:10"},
		{"gamma", "3", "-2%", "12-22-26", "23:59"},
		{"delta", "", "99.5%", "12-31-99", "12:00"},
		{"Epsilon", "n/a", "100%", "2026-12-22", "03:25"},
	};
	for (const Row& row : rows)
		Post({row.size, "Defl:N", row.size, row.ratio, row.date, row.time, "0", "  ", row.name});
	ASSERT_TRUE(desktop.WaitIdle());
	struct Case {
		int32 column;
		Cells ascending;
	} cases[] = {
		// An empty size first, one that is no number last.
		{MiItem::kSizeColumn, {"delta", "gamma", "alpha", "Beta", "Epsilon"}},
		{MiItem::kRatioColumn, {"gamma", "Beta", "alpha", "delta", "Epsilon"}},
		// 1999, then 2026 by its times (03:24, 03:25, 23:59), then 2027.
		{MiItem::kDateColumn, {"delta", "Beta", "Epsilon", "gamma", "alpha"}},
		{MiItem::kTimeColumn, {"alpha", "Beta", "Epsilon", "delta", "gamma"}},
		// Names keep the text order with case ignored.
		{MiItem::kNameColumn, {"alpha", "Beta", "delta", "Epsilon", "gamma"}},
	};
	const Cells arrival = {"Beta", "alpha", "gamma", "delta", "Epsilon"};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.column);
		ClickHeader(c.column);
		EXPECT_EQ(Locked([&] { return RowNames(window->list); }), c.ascending);
		ClickHeader(c.column);
		Cells descending(c.ascending.rbegin(), c.ascending.rend());
		EXPECT_EQ(Locked([&] { return RowNames(window->list); }), descending);
		ClickHeader(c.column);
		EXPECT_EQ(Locked([&] { return RowNames(window->list); }), arrival);
	}
	// A row that arrives while the list is sorted goes to the end until the next sort.
	ClickHeader(MiItem::kSizeColumn);
	PostEntry("zeta", "1");
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_EQ(Locked([&] { return RowNames(window->list).back(); }), "zeta");
	window->Lock();
	window->list->SortItems();
	EXPECT_EQ(RowNames(window->list)[1], "zeta");
	window->Unlock();
}

TEST_F(MiColTest, ColumnsStartWideEnoughForTheirLabelsAndFixedFormTexts)
{
	// The widest values unzip prints in each column of fixed form.
	Post({"99999999", "WavPack", "99999999", "-100%", "2026-12-22", "23:59", "ffffffff", "  ",
		"a.txt"});
	Post({"1", "Unk:099", "1", "100%", "12-22-2026", "00:00", "dddddddd", "  ", "b.txt"});
	ASSERT_TRUE(desktop.WaitIdle());
	window->Lock();
	MiCLV* list = window->list;
	CLVHeaderView* header = list->HeaderView();
	for (int32 column = MiItem::kSizeColumn; column <= MiItem::kCrcColumn; column++) {
		SCOPED_TRACE(column);
		float width = list->ColumnAt(column)->Width();
		EXPECT_EQ(width, window->contents->DefaultWidth(column));
		EXPECT_GE(width, header->LabelWidth(column));
		for (int32 row = 0; row < 2; row++)
			EXPECT_LE(list->ItemAt(row)->ContentWidth(list, column), width) << row;
	}
	window->Unlock();
}

TEST_F(MiColTest, ANewListingShowsNoSortUntilItsRowsAreSortedByIt)
{
	auto sortedBy = [&](int32 column) {
		// What the header draws: the section of the column shows the mark.
		bool marked = false;
		for (const kit::DrawOp& op : desktop.DisplayListOf(window->list->HeaderView()).ops) {
			if (op.kind == kit::DrawOpKind::NativeControl
				&& op.control.label == window->list->ColumnAt(column)->Label())
				marked = op.control.state & kit::kControlSorted;
		}
		return marked;
	};
	for (const char* name : {"b", "c", "a"})
		PostEntry(name, name[0] == 'a' ? "30" : name[0] == 'b' ? "10" : "20");
	ASSERT_TRUE(desktop.WaitIdle());
	ClickHeader(MiItem::kSizeColumn);
	EXPECT_TRUE(sortedBy(MiItem::kSizeColumn));

	// Another archive: its rows come in as they are, and the header says so.
	window->Lock();
	window->list->MakeEmpty();
	window->contents->BeginListing();
	window->Unlock();
	for (const char* name : {"z", "x", "y"})
		PostEntry(name, name[0] == 'z' ? "3" : name[0] == 'x' ? "1" : "2");
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_FALSE(sortedBy(MiItem::kSizeColumn));
	EXPECT_EQ(Locked([&] { return RowNames(window->list); }), (Cells{"z", "x", "y"}));
	// Once every row is in, they are sorted by it and the mark comes back.
	window->Lock();
	window->contents->EndListing(3, 3);
	window->Unlock();
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_TRUE(sortedBy(MiItem::kSizeColumn));
	EXPECT_EQ(Locked([&] { return RowNames(window->list); }), (Cells{"x", "y", "z"}));

	// A sort the user asks for while the rows come in is the one kept.
	window->Lock();
	window->list->MakeEmpty();
	window->contents->BeginListing();
	window->Unlock();
	for (const char* name : {"q", "p"})
		PostEntry(name, name[0] == 'q' ? "1" : "2");
	ASSERT_TRUE(desktop.WaitIdle());
	ClickHeader(MiItem::kNameColumn);
	PostEntry("o", "3");
	ASSERT_TRUE(desktop.WaitIdle());
	window->Lock();
	window->contents->EndListing(3, 3);
	window->Unlock();
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_TRUE(sortedBy(MiItem::kNameColumn));
	EXPECT_FALSE(sortedBy(MiItem::kSizeColumn));
	EXPECT_EQ(Locked([&] { return RowNames(window->list); }), (Cells{"o", "p", "q"}));
}

TEST_F(MiColTest, StoredWidthsReplaceTheDefaultsAndOnlyDefaultsGrowForLargeSizes)
{
	window->Lock();
	MiCol* contents = window->contents;
	MiCLV* list = window->list;
	float length = list->ColumnAt(MiItem::kLengthColumn)->Width();
	float size = list->ColumnAt(MiItem::kSizeColumn)->Width();
	// Eight digits fit as they are; twelve do not.
	contents->EndListing(99999999, 999999999999);
	EXPECT_EQ(list->ColumnAt(MiItem::kLengthColumn)->Width(), length);
	EXPECT_GT(list->ColumnAt(MiItem::kSizeColumn)->Width(), size);
	EXPECT_GE(list->ColumnAt(MiItem::kSizeColumn)->Width(),
		list->StringWidth("999999999999") + 2 * CLVEasyItem::kTextInset);

	std::vector<float> stored(MiItem::kColumnCount, 0);
	stored[MiItem::kNameColumn] = 250;
	stored[MiItem::kLengthColumn] = 44;
	stored[MiItem::kIconColumn] = 90;  // not resizable: stays as it is
	contents->SetColumnWidths(stored);
	std::vector<float> widths = contents->ColumnWidths();
	EXPECT_GE(widths[MiItem::kNameColumn], 250);
	EXPECT_EQ(widths[MiItem::kLengthColumn], 44);
	EXPECT_EQ(widths[MiItem::kIconColumn], 20);
	EXPECT_EQ(widths[MiItem::kTimeColumn], contents->DefaultWidth(MiItem::kTimeColumn));
	// The user's width is theirs, whatever the next listing holds.
	contents->EndListing(999999999999, 1);
	EXPECT_EQ(list->ColumnAt(MiItem::kLengthColumn)->Width(), 44);
	window->Unlock();
}

namespace {

// The names of the rows on show, in the order shown.
std::vector<std::string> ShownNames(MiCLV* list)
{
	std::vector<std::string> names = RowNames(list);
	std::vector<std::string> shown;
	for (int32 p = 0; list->VisibleAt(p) >= 0; p++)
		shown.push_back(names[size_t(list->VisibleAt(p))]);
	return shown;
}

}

TEST_F(MiColTest, TheFilterShowsWhatIsTypedAndEscapeShowsEveryRowWithItsSelection)
{
	for (const char* name : {"src/Looper.cpp", "src/Looper.h", "docs/README", "docs/readme.de",
			"Makefile"})
		PostEntry(name);
	ASSERT_TRUE(desktop.WaitIdle());
	MiCol* contents = window->contents;
	MiCLV* list = window->list;
	Locked([&] {
		list->Select(1);
		list->Select(4, true);
		return 0;
	});

	// As the user types, character by character, each one narrowing the rows.
	BView* field = Locked([&] { return contents->FilterField()->TextView(); });
	desktop.Click(field);
	desktop.Type(window, "r");
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_EQ(Locked([&] { return ShownNames(list); }),
		(std::vector<std::string>{"src/Looper.cpp", "src/Looper.h", "docs/README",
			"docs/readme.de"}));
	desktop.Type(window, "e");
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_EQ(Locked([&] { return ShownNames(list); }),
		(std::vector<std::string>{"docs/README", "docs/readme.de"}));
	EXPECT_EQ(window->Count(kMsgFilterChanged), 2);
	// The rows hidden keep their selection out of every command's reach.
	EXPECT_EQ(Locked([&] { return contents->DameNumItemsSeleccionados(); }), 0);
	Locked([&] {
		contents->SelecTodo();
		return 0;
	});
	EXPECT_EQ(Locked([&] { return Selection(list); }), (std::vector<int32>{2, 3}));
	EXPECT_EQ(Locked([&] { return MiCol::ShownText(contents->CountShown(),
		contents->CountRows()); }), "2 of 5 entries shown");

	// Sorting sorts what is shown.
	ClickHeader(MiItem::kNameColumn);
	ClickHeader(MiItem::kNameColumn);
	EXPECT_EQ(Locked([&] { return ShownNames(list); }),
		(std::vector<std::string>{"docs/readme.de", "docs/README"}));

	// Escape gives every row back, with the selection of before and of meanwhile.
	desktop.Click(field);
	desktop.TypeKey(window, B_ESCAPE);
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_EQ(Locked([&] { return std::string(contents->FilterText()); }), "");
	EXPECT_EQ(Locked([&] { return contents->CountShown(); }), 5);
	std::vector<std::string> selected;
	Locked([&] {
		for (int32 index : Selection(list))
			selected.push_back(RowNames(list)[size_t(index)]);
		return 0;
	});
	std::sort(selected.begin(), selected.end());
	EXPECT_EQ(selected, (std::vector<std::string>{"Makefile", "docs/README", "docs/readme.de",
		"src/Looper.h"}));

	// Wildcards, and rows that arrive while filtered.
	Locked([&] {
		contents->SetFilterText("s*.h");
		return 0;
	});
	PostEntry("src/Window.h");
	PostEntry("src/Window.cpp");
	ASSERT_TRUE(desktop.WaitIdle());
	std::vector<std::string> shown = Locked([&] { return ShownNames(list); });
	std::sort(shown.begin(), shown.end());
	EXPECT_EQ(shown, (std::vector<std::string>{"src/Looper.h", "src/Window.h"}));

	// The down arrow leaves the field for the list.
	desktop.Click(field);
	desktop.TypeKey(window, B_DOWN_ARROW);
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_TRUE(Locked([&] { return list->IsFocus(); }));
	desktop.TypeKey(window, B_ESCAPE);
	ASSERT_TRUE(desktop.WaitIdle());
	EXPECT_EQ(Locked([&] { return contents->CountShown(); }), 7);
}
