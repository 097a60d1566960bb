// The filter field above the list, through the whole program.

#include <algorithm>

#include "app/ZipWindow.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/TextView.h"
#include "kit/interface/Window.h"
#include "list/MiCLV.h"
#include "list/MiCol.h"
#include "list/MiItem.h"
#include "tests/app/AppTestSupport.h"

namespace {

using Strings = std::vector<std::string>;

class FindEntries : public AppTest {
protected:
	// The names of the rows on show.
	Strings Shown() const
	{
		Strings shown;
		Window()->Lock();
		MiCLV* list = List();
		for (int32 p = 0; list->VisibleAt(p) >= 0; p++)
			shown.push_back(MiItem::EntryName(list->ItemAt(list->VisibleAt(p))));
		Window()->Unlock();
		return shown;
	}

	int32 ShownCount() const
	{
		Window()->Lock();
		int32 count = List()->CountVisible();
		Window()->Unlock();
		return count;
	}

	// Ctrl+F, then the characters one by one, as the user types them.
	void TypeFilter(const std::string& text)
	{
		desktop.TypeKey(Window(), 'f', B_COMMAND_KEY);
		desktop.WaitIdle();
		desktop.Type(Window(), text.c_str());
		desktop.WaitIdle();
	}
};

}

TEST_F(FindEntries, EachTypedCharacterNarrowsAHundredThousandRowsAndTheStatusCountsThem)
{
	Strings names;
	for (int i = 0; i < 100000; i++)
		names.push_back("d" + std::to_string(i / 1000) + "/entry-" + std::to_string(i) + ".txt");
	std::string archive = Home() / "many.zip";
	MakeArchiveOfEmptyFiles(archive, names);
	Start({archive});
	ASSERT_EQ(Rows().size(), 100000u);

	desktop.TypeKey(Window(), 'f', B_COMMAND_KEY);
	desktop.WaitIdle();
	std::string typed;
	for (char c : std::string("Y-123")) {
		typed += c;
		desktop.Type(Window(), std::string(1, c).c_str());
		ASSERT_TRUE(desktop.WaitIdle());
		std::string lower = typed;
		std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
		int32 expected = int32(std::count_if(names.begin(), names.end(),
			[&](const std::string& name) { return name.find(lower) != std::string::npos; }));
		EXPECT_EQ(ShownCount(), expected) << typed;
		EXPECT_EQ(Detail(), MiCol::ShownText(expected, 100000)) << typed;
		EXPECT_EQ(Status(), "File: " + archive);
	}
	// "y-123" holds entry-123 and entry-1230 to entry-1239, entry-12300 to entry-12399.
	EXPECT_EQ(ShownCount(), 111);

	// Escape gives every row back and the status line the listing's summary.
	desktop.TypeKey(Window(), B_ESCAPE);
	desktop.WaitIdle();
	EXPECT_EQ(ShownCount(), 100000);
	EXPECT_EQ(Detail().rfind("100,000 entries, ", 0), 0u) << Detail();
}

TEST_F(FindEntries, ExtractingTheSelectionTakesOnlyTheSelectedRowsOnShow)
{
	std::string archive = MakeZip("mixed.zip", {{"notes/plan.txt", "p"}, {"notes/todo.txt", "t"},
		{"photos/plan.png", "P"}, {"readme.txt", "r"}});
	std::string out = Home().Folder("out");
	Start({archive});
	ASSERT_EQ(Rows().size(), 4u);
	// Selected before the filter and hidden by it: left out.
	SelectRows({"readme.txt"});
	TypeFilter("PLAN");
	EXPECT_EQ(Shown(), (Strings{"notes/plan.txt", "photos/plan.png"}));
	Pick({"Edit", "Select All"});
	Pick({"Edit", "Extract..."});
	BWindow* panel = desktop.WaitForWindow("Choose a destination folder");
	ASSERT_NE(panel, nullptr);
	ClickRow(desktop, panel, "out");
	Press(desktop, panel, "default button");
	ASSERT_TRUE(WaitForOperation());
	EXPECT_EQ(TreeOf(out), (Strings{"notes/", "notes/plan.txt", "photos/", "photos/plan.png"}));

	// Clearing the filter shows every row with both selections.
	desktop.TypeKey(Window(), B_ESCAPE);
	desktop.WaitIdle();
	Window()->Lock();
	Strings selected;
	for (int32 i = 0, row; (row = List()->CurrentSelection(i)) >= 0; i++)
		selected.push_back(MiItem::EntryName(List()->ItemAt(row)));
	Window()->Unlock();
	std::sort(selected.begin(), selected.end());
	EXPECT_EQ(selected, (Strings{"notes/plan.txt", "photos/plan.png", "readme.txt"}));

	// Closing the archive leaves no filter for the next one.
	TypeFilter("todo");
	EXPECT_EQ(Shown(), Strings{"notes/todo.txt"});
	Pick({"File", "Close"});
	Window()->Lock();
	std::string left = Window()->ContentsList()->FilterText();
	Window()->Unlock();
	EXPECT_EQ(left, "");
	EXPECT_EQ(Status(), "Empty");
}
