// Files and folders dropped on the main window, through the whole program and the real zip.

#include <filesystem>

#include "app/ZipWindow.h"
#include "kit/interface/TextView.h"
#include "kit/interface/Window.h"
#include "tests/app/AppTestSupport.h"

namespace {

using Strings = std::vector<std::string>;
using kit::testing::Desktop;

class DropIn : public AppTest {
protected:
	// Answers the question about replacing an entry, Yes or No; its text.
	std::string Answer(bool yes)
	{
		BWindow* question = desktop.WaitForWindow("VeskAlert");
		if (question == nullptr)
			return "";
		std::string text = desktop.Inspect(desktop.FindView(question, "_text_")).label;
		desktop.Click(desktop.FindView(question, yes ? "_pri_" : "_sec_"));
		EXPECT_TRUE(desktop.WaitForWindowGone("VeskAlert"));
		return text;
	}
};

}

TEST_F(DropIn, FilesAndAFolderDroppedBecomeEntriesAndAReplacedOneIsAskedAbout)
{
	std::string archive = MakeZip("open.zip", {{"a.txt", "old a"}, {"keep.txt", "keep"}});
	std::string one = fSources.File("drop/one.txt", "1");
	std::string two = fSources.File("drop/two.txt", "2");
	fSources.File("drop/pics/x.png", "x");
	fSources.File("drop/pics/sub/y.png", "y");
	Start({archive});
	ASSERT_EQ(Rows().size(), 2u);

	Drop({one, two, fSources / "drop/pics"});
	ASSERT_TRUE(WaitForOperation());
	// Each relative to the folder it was dropped from.
	Strings entries = EntriesOf(archive);
	for (const char* entry : {"a.txt", "keep.txt", "one.txt", "two.txt", "pics/x.png",
			"pics/sub/y.png"})
		EXPECT_NE(std::find(entries.begin(), entries.end(), entry), entries.end()) << entry;
	Strings rows = Rows();
	std::sort(rows.begin(), rows.end());
	EXPECT_EQ(rows, entries);

	// A file of an entry's name: asked first, No keeps the entry, Yes replaces it.
	std::string a = fSources.File("other/a.txt", "new a");
	Drop({a});
	EXPECT_EQ(Answer(false).find(a + " already exists in zip file."), 0u);
	ASSERT_TRUE(WaitForOperation());
	std::string bytes;
	RunProgram({"unzip", "-p", archive, "a.txt"}, "/", &bytes);
	EXPECT_EQ(bytes, "old a");
	Drop({a});
	Answer(true);
	ASSERT_TRUE(WaitForOperation());
	RunProgram({"unzip", "-p", archive, "a.txt"}, "/", &bytes);
	EXPECT_EQ(bytes, "new a");

	// An archive dropped still opens.
	std::string other = MakeZip("other.zip", {{"o.txt", "o"}});
	Drop({other});
	EXPECT_EQ(Rows(), Strings{"o.txt"});
	EXPECT_EQ(Title(), "other.zip");
}

TEST_F(DropIn, WithNoArchiveOpenTheCreatePanelNamesANewOneForThem)
{
	std::string photo = fSources.File("trip/photo.jpg", "jpeg");
	std::string notes = fSources.File("trip/notes.txt", "notes");
	Start();
	Drop({photo, notes});
	BWindow* panel = desktop.WaitForWindow("Create Zip File");
	ASSERT_NE(panel, nullptr);
	desktop.WaitIdle();
	desktop.Click(desktop.FindView(panel, "text view"));
	desktop.Type(panel, "trip.zip");
	desktop.TypeKey(panel, B_ENTER);
	ASSERT_TRUE(WaitForOperation());
	EXPECT_EQ(EntriesOf(Home() / "trip.zip"), (Strings{"notes.txt", "photo.jpg"}));
	EXPECT_EQ(Title(), "trip.zip");
	// No add panel: the drop said what to add.
	EXPECT_EQ(desktop.WaitForWindow("Select files or directories to add", 0), nullptr);

	// A create panel cancelled leaves nothing waiting: the next archive made is empty.
	Pick({"File", "Close"});
	Drop({photo});
	panel = desktop.WaitForWindow("Create Zip File");
	ASSERT_NE(panel, nullptr);
	desktop.WaitIdle();
	Press(desktop, panel, "cancel button");
	desktop.WaitIdle();
	Pick({"File", "Create..."});
	panel = desktop.WaitForWindow("Create Zip File");
	ASSERT_NE(panel, nullptr);
	desktop.WaitIdle();
	desktop.Click(desktop.FindView(panel, "text view"));
	desktop.Type(panel, "empty.zip");
	desktop.TypeKey(panel, B_ENTER);
	desktop.WaitIdle();
	EXPECT_FALSE(std::filesystem::exists(Home() / "empty.zip"));
}
