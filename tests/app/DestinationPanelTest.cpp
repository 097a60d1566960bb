// The extraction panel through the whole program: it opens where the last extraction went
// unless "Same directory as source file" says the archive's folder, the choice lasts to the
// next run, and a folder made in it with "New Folder" takes the extraction.

#include <filesystem>
#include <gtest/gtest.h>

#include "app/ZipWindow.h"
#include "kit/tracker/FilePanel.h"
#include "prefs/PrefDefaults.h"
#include "prefs/Preference.h"
#include "tests/app/AppTestSupport.h"

namespace {

using Strings = std::vector<std::string>;

class DestinationPanel : public AppTest {
protected:
	void SetUp() override
	{
		AppTest::SetUp();
		archive = MakeZip("two.zip", {{"a.txt", "a"}, {"b.txt", "b"}});
		Home().Folder("out");
		Home().Folder("elsewhere");
		Start({archive});
		ASSERT_EQ(Rows(), (Strings{"a.txt", "b.txt"}));
	}

	// Opens the panel by Edit "Extract..." and says which folder it shows.
	std::string PanelFolder()
	{
		Pick({"Edit", "Extract..."});
		panel = desktop.WaitForWindow("Choose a destination folder");
		EXPECT_NE(panel, nullptr);
		desktop.WaitIdle();
		BView* text = panel != nullptr ? ViewIn(panel, "path field", "_input_") : nullptr;
		return text != nullptr ? desktop.Inspect(text).label : "";
	}

	void ExtractInto(const std::string& folder)
	{
		ChooseInPanel("Choose a destination folder", {folder});
		ASSERT_TRUE(WaitForOperation());
	}

	void SameFolder(bool same)
	{
		Pick({"Edit", "Preferences"});
		BWindow* prefs = desktop.WaitForWindow("Preferences");
		ASSERT_NE(prefs, nullptr);
		desktop.Click(ViewIn(prefs, "_optsA_", same ? "_octa_" : "_nona_"));
		// The radio buttons first say when the change takes effect.
		EXPECT_TRUE(AnswerAlert(desktop, "title").shown);
		desktop.Click(ViewIn(prefs, "_optsA_", "_uni_"));
		EXPECT_TRUE(desktop.WaitForWindowGone("Preferences"));
		desktop.WaitIdle();
	}

	std::string archive;
	BWindow* panel = nullptr;
};

}

TEST_F(DestinationPanel, OpensWhereTheLastExtractionWentUnlessTheArchivesFolderIsAsked)
{
	// "Same directory as source file", the default: the archive's folder.
	EXPECT_EQ(PanelFolder(), Home().Path());
	ExtractInto("out");
	EXPECT_EQ(TreeOf(Home() / "out"), (Strings{"a.txt", "b.txt"}));
	EXPECT_EQ(PanelFolder(), Home().Path());
	desktop.TypeKey(panel, B_ESCAPE);

	SameFolder(false);
	EXPECT_EQ(PanelFolder(), Home() / "out");
	// Typed into the path field, then chosen there.
	desktop.TypeKey(panel, 'l', B_COMMAND_KEY);
	desktop.Type(panel, "~/elsewhere");
	desktop.TypeKey(panel, B_ENTER);
	desktop.WaitIdle();
	Press(desktop, panel, "default button");
	ASSERT_TRUE(WaitForOperation());
	EXPECT_EQ(TreeOf(Home() / "elsewhere"), (Strings{"a.txt", "b.txt"}));
	EXPECT_EQ(PanelFolder(), Home() / "elsewhere");
	desktop.TypeKey(panel, B_ESCAPE);

	// The next run finds it in the settings.
	Preference stored(ZipWindow::kSettingsId);
	ASSERT_EQ(stored.Load(), B_OK);
	entry_ref last;
	ASSERT_EQ(stored.FindRef(kPrefLastExtrDir, &last), B_OK);
	EXPECT_EQ(last.Path(), Home() / "elsewhere");

	SameFolder(true);
	EXPECT_EQ(PanelFolder(), Home().Path());
	desktop.TypeKey(panel, B_ESCAPE);
}

TEST_F(DestinationPanel, AFolderMadeWithNewFolderTakesTheExtraction)
{
	PanelFolder();
	ASSERT_NE(panel, nullptr);
	Press(desktop, panel, "new folder button");
	BWindow* question = desktop.WaitForWindow("New Folder");
	ASSERT_NE(question, nullptr);
	desktop.WaitIdle();
	desktop.Type(question, "photos from ann");
	desktop.TypeKey(question, B_ENTER);
	EXPECT_TRUE(desktop.WaitForWindowGone("New Folder"));
	desktop.WaitIdle();
	// Made and selected: "Select" extracts into it.
	ASSERT_TRUE(std::filesystem::is_directory(Home() / "photos from ann"));
	Press(desktop, panel, "default button");
	ASSERT_TRUE(WaitForOperation());
	EXPECT_EQ(TreeOf(Home() / "photos from ann"), (Strings{"a.txt", "b.txt"}));
	// Typing a name's first letters in the list selects it.
	PanelFolder();
	desktop.Type(panel, "ou");
	Press(desktop, panel, "default button");
	ASSERT_TRUE(WaitForOperation());
	EXPECT_EQ(TreeOf(Home() / "out"), (Strings{"a.txt", "b.txt"}));
}
