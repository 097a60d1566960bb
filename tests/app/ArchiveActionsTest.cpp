// Extracting, adding, creating and deleting through the whole program.

#include <algorithm>
#include <filesystem>

#include "app/ZipWindow.h"
#include "archive/ZipMiArch.h"
#include "kit/interface/CheckBox.h"
#include "kit/interface/Window.h"
#include "runner/MessageCodes.h"
#include "tests/app/AppTestSupport.h"

namespace {

using Strings = std::vector<std::string>;

class ArchiveActions : public AppTest {
protected:
	// An archive of three files in Home(), and the folder out/ beside it to extract into.
	void SetUp() override
	{
		AppTest::SetUp();
		archive = MakeZip("three.zip", {{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}});
		out = Home().Folder("out");
		Start({archive});
		ASSERT_EQ(Rows(), (Strings{"a.txt", "b.txt", "c.txt"}));
	}

	// Shows the extraction panel by the command, sets its boxes as the user would, and picks
	// out/ by "Select", or by "Select Current Directory" the folder it shows, which is the
	// archive's.
	void Extract(bool overwrite, bool onlySelected, bool current = false, bool wait = true)
	{
		Pick({"Edit", "Extract..."});
		BWindow* panel = desktop.WaitForWindow("Choose a destination folder");
		ASSERT_NE(panel, nullptr);
		SetBox(panel, "Overwrite files without warning", overwrite);
		SetBox(panel, "Only extract selected files ", onlySelected);
		if (current) {
			Press(desktop, panel, "current dir button");
		} else {
			ClickRow(desktop, panel, "out");
			Press(desktop, panel, "default button");
		}
		if (wait) {
			EXPECT_TRUE(WaitForOperation());
		}
	}

	void SetBox(BWindow* panel, const char* label, bool on)
	{
		BCheckBox* box = nullptr;
		int32 value = 0;
		panel->Lock();
		std::vector<BView*> views{panel->ChildAt(0)};
		while (!views.empty() && box == nullptr) {
			BView* view = views.back();
			views.pop_back();
			auto* check = dynamic_cast<BCheckBox*>(view);
			if (check != nullptr && std::string(check->Label()) == label)
				box = check;
			for (int32 i = 0; i < view->CountChildren(); i++)
				views.push_back(view->ChildAt(i));
		}
		if (box != nullptr)
			value = box->Value();
		panel->Unlock();
		ASSERT_NE(box, nullptr) << label;
		if ((value == B_CONTROL_ON) != on)
			desktop.Click(box);
		desktop.WaitIdle();
	}

	// The last command line the handler ran.
	std::string LastCommand()
	{
		Strings commands = Commands();
		return commands.empty() ? "" : commands.back();
	}

	void ClearOut()
	{
		std::filesystem::remove_all(out);
		Home().Folder("out");
	}

	std::string archive;
	std::string out;
};

}

TEST_F(ArchiveActions, ExtractsByEachPathOfThePanel)
{
	const std::string unzip = ZipPrograms::Get().unzip;
	SelectRows({"b.txt"});
	// Only-selected, set by the window for a selection: the selected rows by name.
	Extract(false, true);
	EXPECT_EQ(TreeOf(out), Strings{"b.txt"});
	// Overwrite, not only-selected: the whole archive, overwriting without a question.
	ClearOut();
	Extract(true, false);
	EXPECT_EQ(TreeOf(out), (Strings{"a.txt", "b.txt", "c.txt"}));
	EXPECT_EQ(LastCommand().rfind(unzip + " -o " + archive + " -d ", 0), 0u) << LastCommand();
	// Neither: every row by name, with the engine's questions (none: nothing is there), into
	// the folder on display, where the archive is.
	Extract(false, false, true);
	for (const char* name : {"a.txt", "b.txt", "c.txt"})
		EXPECT_EQ(ReadFile(Home() / name), std::string(1, name[0]));
	EXPECT_EQ(LastCommand().rfind(unzip + " -o " + archive, 0), 0u) << LastCommand();

	// A double click asks for the folder of the selection; without one it shows nothing.
	ClearOut();
	Pick({"Edit", "Deselect All"});
	Window()->PostMessage(kMsgExtractSelection);
	desktop.WaitIdle();
	EXPECT_EQ(desktop.WaitForWindow("Choose a destination folder", 0), nullptr);
	SelectRows({"c.txt"});
	ContextMenu("Unarch Selection");
	ChooseInPanel("Choose a destination folder", {"out"});
	EXPECT_TRUE(WaitForOperation());
	EXPECT_EQ(TreeOf(out), Strings{"c.txt"});
}

TEST_F(ArchiveActions, AsksBeforeReplacingAndOpensTheFolderWhenAsked)
{
	// The setting, as the preferences window saves it.
	WriteFile(out + "/a.txt", "old");
	std::string log = Home() / "opened";
	std::string opener = Home().File("opener.sh", "#!/bin/sh\nprintf '%s' \"$1\" > '" + log + "'\n");
	std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
	ScopedEnv fileManager("VESKZIP_FILE_MANAGER", opener.c_str());
	Pick({"Edit", "Preferences"});
	BWindow* prefs = desktop.WaitForWindow("Preferences");
	ASSERT_NE(prefs, nullptr);
	desktop.Click(ViewIn(prefs, "_optsA_", "_hexa_"));  // "Open destination folder ..."
	desktop.Click(ViewIn(prefs, "_optsA_", "_uni_"));   // Accept
	EXPECT_TRUE(desktop.WaitForWindowGone("Preferences"));

	Extract(false, false, false, false);
	BWindow* question = desktop.WaitForWindow("VeskAlert");
	ASSERT_NE(question, nullptr);
	desktop.Click(desktop.FindView(question, "_sec_"));  // No: a.txt stays
	EXPECT_TRUE(WaitForOperation());
	EXPECT_EQ(ReadFile(out + "/a.txt"), "old");
	EXPECT_EQ(ReadFile(out + "/b.txt"), "b");
	EXPECT_EQ(ReadFile(log), out);
}

TEST_F(ArchiveActions, AddsFilesAndAFolderAtTheLevelTheUserSees)
{
	Home().File("new/top.txt", "t");
	Home().File("new/deep/inner.txt", "i");
	Home().File("single.txt", "s");
	Home().Link("new/to-deep", Home() / "new/deep");
	Pick({"File", "Add..."});
	BWindow* panel = desktop.WaitForWindow("Select files or directories to add");
	ASSERT_NE(panel, nullptr);
	BView* slider = desktop.FindView(panel, "_slider_");
	ASSERT_NE(slider, nullptr);
	desktop.Click(slider);  // the middle of the bar: level 5
	desktop.WaitIdle();
	ChooseInPanel("Select files or directories to add", {"new", "single.txt"});
	Strings rows = Rows();
	Strings commands = Commands();
	ASSERT_GE(commands.size(), 3u);
	std::string add = commands[commands.size() - 2];
	EXPECT_NE(add.find(" -5 "), std::string::npos) << add;
	// The folder's walk, a link in it handed over but not walked, and the file.
	EXPECT_NE(add.find("-- " + Home() / "new " + Home() / "new/deep " + Home()
		/ "new/deep/inner.txt " + Home() / "new/to-deep " + Home() / "new/top.txt "
		+ Home() / "single.txt"), std::string::npos) << add;
	EXPECT_EQ(add.find("to-deep/"), std::string::npos) << add;
	std::string h = Home().Path().substr(1);
	Strings entries = EntriesOf(archive);
	for (std::string name : {h + "/new/", h + "/new/top.txt", h + "/new/deep/",
			h + "/new/deep/inner.txt", h + "/single.txt", std::string("a.txt")})
		EXPECT_TRUE(std::count(entries.begin(), entries.end(), name)) << name;
	// The list was read again.
	std::sort(rows.begin(), rows.end());
	EXPECT_EQ(rows, entries);
}

TEST_F(ArchiveActions, CreatesAfterCorrectingTheNameAndAddsThroughTheAddPanel)
{
	Home().File("photo.jpg", "jpeg");
	PressButton("Create");
	BWindow* panel = desktop.WaitForWindow("Create Zip File");
	ASSERT_NE(panel, nullptr);
	desktop.WaitIdle();
	desktop.Click(desktop.FindView(panel, "text view"));
	desktop.Type(panel, "photos");
	desktop.WaitIdle();
	desktop.Click(desktop.FindView(panel, "default button"));
	AlertSeen refused = AnswerAlert(desktop, "title");
	EXPECT_EQ(refused.text, "Filename must end with .zip");
	Press(desktop, panel, "default button");
	ASSERT_NE(desktop.WaitForWindow("Select files or directories to add"), nullptr);
	EXPECT_EQ(Title(), "photos.zip");
	EXPECT_EQ(Status(), "File: " + Home() / "photos.zip");
	EXPECT_TRUE(Rows().empty());
	ChooseInPanel("Select files or directories to add", {"photo.jpg"});
	EXPECT_EQ(Rows(), Strings{Home().Path().substr(1) + "/photo.jpg"});
	EXPECT_EQ(EntriesOf(Home() / "photos.zip"), Strings{Home().Path().substr(1) + "/photo.jpg"});
}

TEST_F(ArchiveActions, DeletesExactlyTheSelectionAfterAYes)
{
	// The context menu's "Delete Selection", and Edit "Delete...": No changes nothing.
	SelectRows({"a.txt", "c.txt"});
	ContextMenu("Delete Selection");
	AlertSeen asked = AnswerAlert(desktop, "alert", 0);
	EXPECT_EQ(asked.text, "Are you sure you want to delete selected files?");
	EXPECT_EQ(asked.buttons, (Strings{"No", "Yes"}));
	EXPECT_EQ(EntriesOf(archive), (Strings{"a.txt", "b.txt", "c.txt"}));
	Pick({"Edit", "Delete..."}, false);
	AnswerAlert(desktop, "alert", 0);
	EXPECT_EQ(EntriesOf(archive), (Strings{"a.txt", "b.txt", "c.txt"}));

	Pick({"Edit", "Delete..."}, false);
	AnswerAlert(desktop, "alert", 1);
	EXPECT_EQ(Rows(), Strings{"b.txt"});
	EXPECT_EQ(EntriesOf(archive), Strings{"b.txt"});
}
