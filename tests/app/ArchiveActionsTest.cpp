// Extracting, adding, creating and deleting through the whole program.

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "app/ZipWindow.h"
#include "archive/ZipMiArch.h"
#include "kit/interface/CheckBox.h"
#include "kit/interface/TabView.h"
#include "kit/interface/Window.h"
#include "kit/kernel/TestPauses.h"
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
	// The folder opener is a program of its own, which may still be writing.
	for (int tries = 0; ReadFile(log).empty() && tries < 1000; tries++)
		usleep(10'000);
	EXPECT_EQ(ReadFile(log), out);
}

TEST_F(ArchiveActions, AddsFilesAndAFolderRelativeToTheFolderTheyWereChosenIn)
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
	// zip runs in the folder shown, on the folder's walk (a link in it handed over but not
	// walked) and the file, each by its name there.
	EXPECT_NE(add.find(" -- new new/deep new/deep/inner.txt new/to-deep new/top.txt "
		"single.txt"), std::string::npos) << add;
	Strings entries = EntriesOf(archive);
	EXPECT_EQ(entries, (Strings{"a.txt", "b.txt", "c.txt", "new/", "new/deep/",
		"new/deep/inner.txt", "new/to-deep/", "new/top.txt", "single.txt"}));
	// The list was read again.
	std::sort(rows.begin(), rows.end());
	EXPECT_EQ(rows, entries);
}

TEST_F(ArchiveActions, StoresWholePathsWhenTheSettingSaysSo)
{
	Home().File("photos/a.jpg", "jpeg");
	Home().File("report.txt", "r");
	Pick({"Edit", "Preferences"});
	BWindow* prefs = desktop.WaitForWindow("Preferences");
	ASSERT_NE(prefs, nullptr);
	auto* tabs = dynamic_cast<BTabView*>(desktop.FindView(prefs, "tab_view"));
	ASSERT_NE(tabs, nullptr);
	prefs->Lock();
	BRect tab = tabs->TabFrame(1);  // "Compressing"
	prefs->Unlock();
	desktop.ClickAt(tabs, BPoint((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2));
	desktop.WaitIdle();
	desktop.Click(ViewIn(prefs, "_optsB_", "_full_"));
	desktop.Click(ViewIn(prefs, "_optsB_", "_uni_"));
	EXPECT_TRUE(desktop.WaitForWindowGone("Preferences"));
	desktop.WaitIdle();
	Pick({"File", "Add..."});
	ChooseInPanel("Select files or directories to add", {"photos", "report.txt"});
	EXPECT_TRUE(WaitForOperation());
	std::string h = Home().Path().substr(1);
	EXPECT_EQ(EntriesOf(archive), (Strings{"a.txt", "b.txt", "c.txt", h + "/photos/",
		h + "/photos/a.jpg", h + "/report.txt"}));
}

namespace {

// Holds the folder walk at its first entry until the test lets it go, at most 30 s.
struct HeldWalk {
	std::mutex mutex;
	std::condition_variable changed;
	bool held = false;
	bool released = false;
	bool timedOut = false;
} gHeldWalk;

void hold_walk(kit::PausePoint point)
{
	if (point != kit::PausePoint::TreeWalkEntry)
		return;
	std::unique_lock lock(gHeldWalk.mutex);
	if (gHeldWalk.held)
		return;
	gHeldWalk.held = true;
	gHeldWalk.changed.notify_all();
	gHeldWalk.timedOut = !gHeldWalk.changed.wait_for(lock, std::chrono::seconds(30),
		[] { return gHeldWalk.released; });
}

}

TEST_F(ArchiveActions, AFolderIsWalkedWhileTheWindowAnswersAndWhatCannotBeAddedIsTold)
{
	// Deeper than zip takes names: 2,100 levels of "d/" below deep/.
	std::string deep = Home().Folder("deep");
	Home().File("deep/first.txt", "f");
	MakeFolderChain(deep, 2100);
	Pick({"File", "Add..."});
	ASSERT_NE(desktop.WaitForWindow("Select files or directories to add"), nullptr);
	kit::set_pause_hook(hold_walk);
	BMessage reply(B_REFS_RECEIVED);
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(deep.c_str(), &ref), B_OK);
	reply.AddRef("refs", &ref);
	Window()->PostMessage(&reply);
	{
		std::unique_lock lock(gHeldWalk.mutex);
		ASSERT_TRUE(gHeldWalk.changed.wait_for(lock, std::chrono::seconds(30),
			[] { return gHeldWalk.held; })) << "the walk did not start";
	}
	// The walk is under way and held: the window answers all the same.
	BMessage answer;
	EXPECT_EQ(BMessenger(Window()).SendMessage(FourCC("ping"), &answer), B_OK);
	EXPECT_EQ(answer.what, B_NO_REPLY_WHAT);
	EXPECT_EQ(Window()->LockWithTimeout(10'000'000), B_OK);
	Window()->Unlock();
	{
		std::lock_guard lock(gHeldWalk.mutex);
		gHeldWalk.released = true;
		gHeldWalk.changed.notify_all();
	}
	AlertSeen missed = AnswerAlert(desktop, "alert");
	EXPECT_TRUE(WaitForOperation());
	kit::set_pause_hook(nullptr);
	EXPECT_FALSE(gHeldWalk.timedOut);
	// Every name zip takes is added, and the others are told.
	Strings entries = EntriesOf(archive);
	size_t longest = 0;
	for (const std::string& entry : entries)
		longest = std::max(longest, entry.size());
	EXPECT_EQ(longest, 4095u);
	EXPECT_EQ(entries.size(), 3u + 2u + 2045u) << "a, b, c; deep/, deep/first.txt; the chain";
	EXPECT_EQ(missed.text.rfind("These were not added, as they could not be reached:\ndeep/d/",
		0), 0u) << missed.text.substr(0, 200);
	EXPECT_NE(missed.text.find(": its name is longer than zip takes\n"), std::string::npos);
	EXPECT_NE(missed.text.find("\n... and 46 more"), std::string::npos)
		<< missed.text.substr(missed.text.size() - 100);
	RemoveFolderChain(deep);
}

TEST_F(ArchiveActions, FilesFromTwoFoldersAreEachRelativeToTheirOwn)
{
	Home().File("one/x.txt", "x");
	Home().File("two/deeper/sub/y.txt", "y");
	Pick({"File", "Add..."});
	ASSERT_NE(desktop.WaitForWindow("Select files or directories to add"), nullptr);
	// What a drop of both hands over: the add's reply with a file and a folder of two folders.
	BMessage reply(B_REFS_RECEIVED);
	for (const std::string& path : {Home() / "one/x.txt", Home() / "two/deeper/sub"}) {
		entry_ref ref;
		ASSERT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
		reply.AddRef("refs", &ref);
	}
	Window()->PostMessage(&reply);
	EXPECT_TRUE(WaitForOperation());
	EXPECT_EQ(EntriesOf(archive), (Strings{"a.txt", "b.txt", "c.txt", "sub/", "sub/y.txt",
		"x.txt"}));
	Strings commands = Commands();
	EXPECT_EQ(std::count_if(commands.begin(), commands.end(), [](const std::string& line) {
		return line.find(" -- ") != std::string::npos; }), 2) << "one zip run for each folder";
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
	EXPECT_EQ(Title(), "photos.zip (new, empty)");
	EXPECT_EQ(Status(), "File: " + Home() / "photos.zip");
	EXPECT_TRUE(Rows().empty());
	ChooseInPanel("Select files or directories to add", {"photo.jpg"});
	EXPECT_EQ(Rows(), Strings{"photo.jpg"});
	EXPECT_EQ(EntriesOf(Home() / "photos.zip"), Strings{"photo.jpg"});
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
