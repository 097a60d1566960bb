// While an operation runs: the preferences it runs with, the progress window, files handed
// over, and quitting.

#include <filesystem>

#include "app/ZipApp.h"
#include "app/ZipWindow.h"
#include "archive/ZipMiArch.h"
#include "dialogs/MiDialog.h"
#include "kit/app/AppDefs.h"
#include "kit/interface/StatusBar.h"
#include "runner/MessageCodes.h"
#include "tests/app/AppTestSupport.h"

namespace {

using Strings = std::vector<std::string>;

class RunningOperation : public AppTest {
protected:
	// Extracts the selection into out/ through the context menu, without waiting.
	void ExtractSelection(const std::string& folder)
	{
		ContextMenu("Unarch Selection");
		ChooseInPanel("Choose a destination folder", {folder});
	}

	void Preference(const char* name, bool accept)
	{
		Pick({"Edit", "Preferences"});
		BWindow* prefs = desktop.WaitForWindow("Preferences");
		ASSERT_NE(prefs, nullptr);
		desktop.Click(ViewIn(prefs, "_optsA_", name));
		desktop.Click(ViewIn(prefs, "_optsA_", accept ? "_uni_" : "_bi_"));
		EXPECT_TRUE(desktop.WaitForWindowGone("Preferences"));
		desktop.WaitIdle();
	}

	std::string LastCommand()
	{
		Strings commands = Commands();
		return commands.empty() ? "" : commands.back();
	}

	// The desktop's quit key in the window of that title, which the engine's operation holds
	// open: the program ends, and no child, no operation thread and no window is left.
	void QuitFrom(const char* title)
	{
		BWindow* window = desktop.WaitForWindow(title);
		ASSERT_NE(window, nullptr) << title;
		desktop.TypeKey(window, 'q', B_COMMAND_KEY);
		ASSERT_TRUE(WaitForEnd()) << "the program did not end";
		fRunner.join();
		EXPECT_TRUE(ChildProcesses().empty());
		EXPECT_FALSE(OperationThreadsRemain());
	}

	bool OperationThreadsRemain()
	{
		for (const char* name : {"UnArching file Thread", "Extracting file Thread",
				"HiloHandler", "Outlector", "Errlector"})
			if (find_thread(name) >= 0)
				return true;
		return false;
	}
};

}

TEST_F(RunningOperation, AcceptedPreferencesReachTheNextCommandAndCancelledOnesDoNot)
{
	std::string archive = MakeZip("p.zip", {{"dir/a.txt", "a"}});
	Home().Folder("out");
	Start({archive});
	ASSERT_EQ(Rows(), Strings{"dir/a.txt"});
	SelectRows({"dir/a.txt"});
	Preference("_tetra_", true);  // "Junk paths"
	ExtractSelection("out");
	EXPECT_TRUE(WaitForOperation());
	EXPECT_NE(LastCommand().find("unzip -oj "), std::string::npos) << LastCommand();
	EXPECT_EQ(ReadFile(Home() / "out/a.txt"), "a");

	Preference("_tetra_", false);  // cleared, then cancelled
	std::filesystem::remove(Home() / "out/a.txt");
	ExtractSelection("out");
	EXPECT_TRUE(WaitForOperation());
	EXPECT_NE(LastCommand().find("unzip -oj "), std::string::npos) << LastCommand();
}

TEST_F(RunningOperation, AFileHandedOverMeanwhileIsRefusedAndTheProgressFollowsTheRelay)
{
	std::string archive = MakeZip("busy.zip", {{"a.txt", "new"}, {"b.txt", "b"}});
	std::string other = MakeZip("other.zip", {{"o.txt", "o"}});
	Home().File("out/a.txt", "old");
	Start({archive});
	ASSERT_EQ(Rows(), (Strings{"a.txt", "b.txt"}));
	Pick({"Edit", "Extract..."});
	ChooseInPanel("Choose a destination folder", {"out"});
	BWindow* question = desktop.WaitForWindow("VeskAlert");
	ASSERT_NE(question, nullptr);
	auto* progress = dynamic_cast<MiDialog*>(desktop.WaitForWindow("ExtDlg"));
	ASSERT_NE(progress, nullptr);

	// As the desktop hands over a file: refused with the busy alert, nothing changes.
	BMessage refs(B_REFS_RECEIVED);
	entry_ref ref;
	get_ref_for_path(other.c_str(), &ref);
	refs.AddRef("refs", &ref);
	app->PostMessage(&refs);
	AlertSeen busy = AnswerAlert(desktop, "About...");
	EXPECT_EQ(busy.text, "Sorry, In this version of VeskZip, you can't open\ntwo files at the "
		"same time. At this moment, veskZip\n is working.");
	EXPECT_EQ(busy.buttons, Strings{"Vesk"});
	EXPECT_EQ(Title(), "busy.zip");

	// The relay hands the engine's steps to the progress window on the application's thread.
	BMessage step(kMsgProgressStep);
	step.AddString(kProgressNameField, "a.txt");
	app->PostMessage(&step);
	desktop.WaitIdle();
	progress->Lock();
	EXPECT_STREQ(progress->statusBar->Text(), "a.txt");
	EXPECT_STREQ(progress->statusBar->TrailingText(), "1 of 2");
	progress->Unlock();

	desktop.Click(desktop.FindView(question, "_pri_"));  // Yes: replace a.txt
	EXPECT_TRUE(desktop.WaitForWindowGone("ExtDlg"));
	EXPECT_TRUE(WaitForOperation());
	EXPECT_EQ(ReadFile(Home() / "out/a.txt"), "new");
	EXPECT_EQ(Rows(), (Strings{"a.txt", "b.txt"}));
}

TEST_F(RunningOperation, QuittingDuringALongExtractionEndsItsChildAndThreads)
{
	std::vector<std::pair<std::string, std::string>> files;
	for (int i = 0; i < 8000; i++)
		files.push_back({"f" + std::to_string(i), "x"});
	std::string archive = MakeZip("long.zip", files);
	std::string out = Home().Folder("out");
	Start({archive});
	ASSERT_EQ(Rows().size(), files.size());
	Pick({"Edit", "Extract..."});
	ChooseInPanel("Choose a destination folder", {"out"});
	ASSERT_TRUE(WaitForEntry(out, [](const std::string&) { return true; }, 60));
	BWindow* progress = desktop.WaitForWindow("ExtDlg");
	ASSERT_NE(progress, nullptr);

	// The progress window is modal: the desktop's quit key is what the user has.
	desktop.TypeKey(progress, 'q', B_COMMAND_KEY);
	ASSERT_TRUE(WaitForEnd()) << "the program did not end";
	fRunner.join();
	EXPECT_TRUE(ChildProcesses().empty());
	EXPECT_FALSE(OperationThreadsRemain());
	EXPECT_LT(TreeOf(out).size(), files.size()) << "the extraction ended before the quit";
}

TEST_F(RunningOperation, TheQuitKeyInAnAlertOfTheEngineEndsTheProgram)
{
	// An entry without a name is no row: the engine tells so once the listing is over.
	std::string archive = Home() / "nameless.zip";
	RunPython("import sys, zipfile\n"
		"with zipfile.ZipFile(sys.argv[1], 'w') as archive:\n"
		"    archive.writestr(zipfile.ZipInfo('', (2022, 1, 1, 0, 0, 0)), b'x')\n"
		"    archive.writestr(zipfile.ZipInfo('a.txt', (2022, 1, 1, 0, 0, 0)), b'a')\n",
		{archive});
	Start({archive});
	QuitFrom("title");
}

TEST_F(RunningOperation, TheQuitKeyInAQuestionOfTheEngineEndsTheProgram)
{
	std::string archive = MakeZip("q.zip", {{"a.txt", "new"}});
	Home().File("out/a.txt", "old");
	Start({archive});
	ASSERT_EQ(Rows(), Strings{"a.txt"});
	SelectRows({"a.txt"});
	ExtractSelection("out");
	QuitFrom("VeskAlert");
	EXPECT_EQ(ReadFile(Home() / "out/a.txt"), "old");
}

namespace {

size_t CountEntries(const std::string& folder)
{
	size_t count = 0;
	for (auto it = std::filesystem::directory_iterator(folder);
			it != std::filesystem::directory_iterator(); ++it)
		count++;
	return count;
}

}

TEST_F(RunningOperation, TheBusyAlertLetsTheExtractionGoOnUnderIt)
{
	std::vector<std::pair<std::string, std::string>> files;
	for (int i = 0; i < 20000; i++)
		files.push_back({"f" + std::to_string(i), "x"});
	std::string archive = MakeZip("many.zip", files);
	std::string other = MakeZip("other.zip", {{"o.txt", "o"}});
	std::string out = Home().Folder("out");
	Start({archive});
	ASSERT_EQ(Rows().size(), files.size());
	Pick({"Edit", "Extract..."});
	ChooseInPanel("Choose a destination folder", {"out"});
	ASSERT_TRUE(WaitForEntry(out, [](const std::string&) { return true; }, 60));

	// Handed over as the desktop would, while unzip writes.
	BMessage refs(B_REFS_RECEIVED);
	entry_ref ref;
	get_ref_for_path(other.c_str(), &ref);
	refs.AddRef("refs", &ref);
	app->PostMessage(&refs);
	BWindow* busy = desktop.WaitForWindow("About...");
	ASSERT_NE(busy, nullptr);
	size_t shown = CountEntries(out);
	// Under the alert, unanswered, the extraction runs to its end: the progress it posts to
	// the application is relayed meanwhile.
	// Looked at now and then: each look reads the whole folder.
	bigtime_t until = system_time() + 90'000'000;
	while (CountEntries(out) < files.size() && system_time() < until)
		snooze(250000);
	EXPECT_EQ(CountEntries(out), files.size()) << shown << " when the alert came";
	EXPECT_TRUE(desktop.HasWindow(busy)) << "the alert went by itself";
	EXPECT_LT(shown, files.size()) << "the extraction ended before the alert came";
	EXPECT_TRUE(desktop.WaitForWindowGone("ExtDlg"));
	AlertSeen seen = AnswerAlert(desktop, "About...");
	EXPECT_EQ(seen.text, "Sorry, In this version of VeskZip, you can't open\ntwo files at the "
		"same time. At this moment, veskZip\n is working.");
	EXPECT_EQ(Title(), "many.zip");
}

TEST_F(RunningOperation, QuittingWithAnAlertUpEndsTheProgram)
{
	Start();
	Pick({"Help", "About"}, false);
	ASSERT_NE(desktop.WaitForWindow("About..."), nullptr);
	// The application's thread is not held by the alert: it takes the quit at once.
	EXPECT_TRUE(Quit());
	EXPECT_FALSE(OperationThreadsRemain());
}

TEST_F(RunningOperation, ADamagedEntrysAlertNamesItAndItsCopyStays)
{
	std::string archive = Home() / "damaged.zip";
	WriteFile(fSources / "d/META-INF/MANIFEST.MF", "Manifest-Version: 1.0\n");
	WriteFile(fSources / "d/lib/good.txt", "good");
	ASSERT_EQ(RunProgram({"zip", "-q", "-0", archive, "--", "META-INF/MANIFEST.MF",
		"lib/good.txt"}, fSources / "d"), 0);
	std::string bytes = ReadFile(archive);
	bytes[bytes.find("Manifest-Version")] = 'm';
	WriteFile(archive, bytes);
	std::string out = Home().Folder("out");
	Start({archive});
	ASSERT_EQ(Rows(), (Strings{"META-INF/MANIFEST.MF", "lib/good.txt"}));
	Pick({"Edit", "Extract..."});
	ChooseInPanel("Choose a destination folder", {"out"});
	AlertSeen damaged = AnswerAlert(desktop, "title");
	EXPECT_NE(damaged.text.find("\"META-INF/MANIFEST.MF\" is damaged"), std::string::npos)
		<< damaged.text;
	EXPECT_TRUE(WaitForOperation());
	EXPECT_EQ(ReadFile(out + "/META-INF/MANIFEST.MF"), "manifest-Version: 1.0\n");
	EXPECT_EQ(ReadFile(out + "/lib/good.txt"), "good");
}
