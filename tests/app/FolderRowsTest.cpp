// A folder's row stands for the folder and everything in it, when it is extracted or deleted.

#include "app/ZipWindow.h"
#include "kit/interface/Window.h"
#include "tests/app/AppTestSupport.h"
#include "tests/dialogs/QuestionLayout.h"

namespace {

using Strings = std::vector<std::string>;

// Each test starts with the same archive open: three folders with near-identical names, one file
// at the top and one large folder. Extraction and deletion are then checked against exact entry
// lists, so a neighbour wrongly taken or a child missed both fail.
class FolderRows : public AppTest {
protected:
	// A folder whose name unzip and zip would read as a pattern, beside names it would match
	// then, and a folder of 1,204 files.
	void SetUp() override
	{
		AppTest::SetUp();
		std::string tree = fSources / "tree";
		Strings names = {"my [1] dir/", "my [1] dir/a", "my [1] dir/sub/", "my [1] dir/sub/b",
			"my 1 dir/", "my 1 dir/c", "my [1] dirt/", "my [1] dirt/z", "top.txt", "many/"};
		for (int i = 0; i < 1204; i++)
			names.push_back("many/f" + std::to_string(i));
		// Names ending in a slash are folders and get no file of their own; each has a file
		// beneath it. A file's content is its own name, so a later read shows which entry landed
		// there.
		for (const std::string& name : names)
			if (name.back() != '/')
				WriteFile(tree + "/" + name, name);
		archive = Home() / "tree.zip";
		MakeArchive(archive, tree, names, true);
		out = Home().Folder("out");
		Start({archive});
		ASSERT_EQ(Rows().size(), names.size());
	}

	std::string archive;
	std::string out;
};

}

TEST_F(FolderRows, ExtractingAFolderRowGivesItsWholeSubtree)
{
	SelectRows({"my [1] dir/"});
	ContextMenu("Unarch Selection");
	ChooseInPanel("Choose a destination folder", {"out"});
	EXPECT_TRUE(WaitForOperation());
	EXPECT_EQ(TreeOf(out), (Strings{"my [1] dir/", "my [1] dir/a", "my [1] dir/sub/",
		"my [1] dir/sub/b"}));
	EXPECT_EQ(ReadFile(out + "/my [1] dir/sub/b"), "my [1] dir/sub/b");
}

TEST_F(FolderRows, DeletingFolderRowsSaysHowMuchGoesAndRemovesExactlyTheirSubtrees)
{
	// A selected folder counts as a folder, and all below it as entries, subfolders included: the
	// last case has a, sub/, sub/b and top.txt, which makes 4.
	struct Case {
		Strings rows;
		const char* question;
	} cases[] = {
		{{"many/"}, "Delete 1 folder and 1,204 entries?"},
		{{"my 1 dir/", "my [1] dirt/"}, "Delete 2 folders and 2 entries?"},
		{{"my [1] dir/", "top.txt"}, "Delete 1 folder and 4 entries?"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.question);
		SelectRows(c.rows);
		Pick({"Edit", "Delete..."}, false);
		AlertSeen asked = AnswerAlert(desktop, "alert", 0);  // No
		EXPECT_EQ(asked.text, c.question);
	}
	// Ten names listed by hand plus 1,204 files: every No left the archive whole.
	EXPECT_EQ(EntriesOf(archive).size(), 1214u);
	// The last case's rows are still selected, so this Yes removes five entries: "my [1] dir/",
	// its three and top.txt.
	Pick({"Edit", "Delete..."}, false);
	AnswerAlert(desktop, "alert", 1);
	EXPECT_TRUE(WaitForOperation());
	Strings left = {"many/"};
	for (int i = 0; i < 1204; i++)
		left.push_back("many/f" + std::to_string(i));
	left.insert(left.end(), {"my 1 dir/", "my 1 dir/c", "my [1] dirt/", "my [1] dirt/z"});
	std::sort(left.begin(), left.end());
	EXPECT_EQ(EntriesOf(archive), left);
	Strings rows = Rows();
	std::sort(rows.begin(), rows.end());
	EXPECT_EQ(rows, left);
}

TEST_F(FolderRows, OnlyAFileThatWouldBeReplacedIsAskedAboutOverTheMainWindow)
{
	// One file and one folder are in the way beforehand; only the file may raise a question.
	WriteFile(out + "/my [1] dir/a", "old");
	Home().Folder("out/many");
	Pick({"Edit", "Extract..."});
	ChooseInPanel("Choose a destination folder", {"out"});
	BWindow* question = desktop.WaitForWindow("VeskAlert");
	ASSERT_NE(question, nullptr);
	EXPECT_EQ(desktop.Inspect(desktop.FindView(question, "_text_")).label,
		"The file my [1] dir/a already exists. Do you want to replace it?");
	ExpectLaidOut(desktop, question);
	BRect asked = desktop.Inspect(question).frame;
	BRect main = desktop.Inspect(Window()).frame;
	EXPECT_NEAR((asked.left + asked.right) / 2, (main.left + main.right) / 2, 1);
	EXPECT_NEAR((asked.top + asked.bottom) / 2, (main.top + main.bottom) / 2, 1);
	desktop.Click(desktop.FindView(question, "_sec_"));  // No
	EXPECT_TRUE(WaitForOperation());
	// No other question came: the folders there were written into.
	EXPECT_EQ(desktop.WaitForWindow("VeskAlert", 0), nullptr);
	EXPECT_EQ(ReadFile(out + "/my [1] dir/a"), "old");
	EXPECT_EQ(ReadFile(out + "/my [1] dir/sub/b"), "my [1] dir/sub/b");
	// Nothing was selected, so the whole archive came out; the refused file still counts, as its
	// old copy is there.
	EXPECT_EQ(TreeOf(out).size(), 1214u);
}
