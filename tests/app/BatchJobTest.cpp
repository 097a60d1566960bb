// The command line's batch modes in the test's own process, worked through the headless
// desktop: where "Extract Here" puts an archive, the questions before anything is replaced,
// the folder panel of "Extract To...", adding, and what each failure tells.

#include <algorithm>
#include <filesystem>

#include "app/BatchJob.h"
#include "app/CommandLine.h"
#include "app/ExtractHere.h"
#include "app/ZipApp.h"
#include "kit/app/AppDefs.h"
#include "tests/app/AppTestSupport.h"

namespace {

using Strings = std::vector<std::string>;

class BatchRun : public AppTest {
protected:
	void TearDown() override
	{
		// A batch still waiting (on a question nobody answered) is asked to quit.
		if (fBatch.joinable() && fStatus < 0)
			be_app_messenger.SendMessage(B_QUIT_REQUESTED);
		if (fBatch.joinable())
			fBatch.join();
		AppTest::TearDown();
	}

	// Runs the command line's batch (argv without the program) on a thread of its own, as
	// main() does; the test answers what it shows.
	void Begin(const Strings& arguments)
	{
		Strings args{"veskzip"};
		args.insert(args.end(), arguments.begin(), arguments.end());
		std::vector<const char*> argv;
		for (const std::string& arg : args)
			argv.push_back(arg.c_str());
		std::string error;
		std::optional<CommandLine> line = CommandLine::Parse(int(argv.size()), argv.data(),
			&error);
		ASSERT_TRUE(line) << error;
		ASSERT_TRUE(line->IsBatch());
		ASSERT_FALSE(fBatch.joinable());
		fStatus = -1;
		fBatch = std::thread([this, line = *line] {
			static KitArchiveDialogs dialogs;
			ZipApp batchApp(false);
			auto* job = new BatchJob(line, &dialogs);
			job->SetReasonSink([this](const std::string& reason) {
				std::lock_guard lock(fReasonsMutex);
				fReasons.push_back(reason);
			});
			job->Start();
			batchApp.Run();
			fStatus = job->ExitStatus();
			job->Lock();
			job->Quit();
		});
	}

	// Waits for the batch to end; its exit status, or -1 at the time-out.
	int End()
	{
		for (bigtime_t until = system_time() + 30'000'000; fStatus < 0 && system_time() < until;)
			snooze(10000);
		if (fStatus >= 0 && fBatch.joinable())
			fBatch.join();
		return fStatus;
	}

	int Run(const Strings& arguments)
	{
		Begin(arguments);
		return End();
	}

	Strings Reasons()
	{
		std::lock_guard lock(fReasonsMutex);
		return fReasons;
	}

	// Every file and folder under the folder, relative to it, folders with a slash.
	Strings Tree(const std::string& folder)
	{
		Strings tree;
		for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
			std::string name = entry.path().string().substr(folder.size() + 1);
			tree.push_back(name + (entry.is_directory() ? "/" : ""));
		}
		std::sort(tree.begin(), tree.end());
		return tree;
	}

	// Answers the question on show by the button of that name ("_pri_" Yes, "_sec_" No,
	// "_ter_" Cancel).
	void Answer(const char* button)
	{
		BWindow* question = desktop.WaitForWindow("VeskAlert");
		ASSERT_NE(question, nullptr);
		thread_id thread = desktop.Inspect(question).thread;
		desktop.Click(desktop.FindView(question, button));
		// The next question may come at once, under the same name (and at the same address).
		EXPECT_EQ(wait_for_thread_etc(thread, B_RELATIVE_TIMEOUT, kit::testing::Desktop::kTimeout,
			nullptr), B_OK);
	}

	// While a question is asked: it and the progress window are all there is to see.
	void ExpectShownWhileAsked()
	{
		ASSERT_NE(desktop.WaitForWindow("VeskAlert"), nullptr);
		ASSERT_NE(desktop.WaitForWindow("ExtDlg"), nullptr);
		Strings shown;
		for (BWindow* window : desktop.Windows()) {
			kit::testing::WindowInfo info = desktop.Inspect(window);
			if (info.exists && !info.hidden)
				shown.push_back(info.shownTitle);
		}
		std::sort(shown.begin(), shown.end());
		EXPECT_EQ(shown, (Strings{"Extracting \u2013 VeskZip", "VeskZip"}));
	}

	std::thread fBatch;
	std::atomic<int> fStatus{-1};
	std::mutex fReasonsMutex;
	Strings fReasons;
};

}

TEST(ExtractHere, OneTopFolderOnlyWhenEveryEntrySitsUnderIt)
{
	struct Case {
		Strings names;
		std::string top;
	};
	const Case cases[] = {
		{{"photos/", "photos/a.jpg", "photos/trip/b.jpg"}, "photos"},
		{{"photos/a.jpg"}, "photos"},
		{{"photos/a.jpg", "notes.txt"}, ""},
		{{"photos/a.jpg", "music/b.ogg"}, ""},
		{{"single.txt"}, ""},
		{{"photos"}, ""},  // a file named like the folder, but a file
		{{}, ""},
		{{"./x/a"}, ""},
		{{"../x/a"}, ""},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.names.empty() ? "(none)" : c.names.front());
		EXPECT_EQ(extract_here::SingleTopFolder(c.names), c.top);
	}
	EXPECT_EQ(extract_here::FolderNameFor("photos.zip"), "photos");
	EXPECT_EQ(extract_here::FolderNameFor("a.tar.zip"), "a.tar");
	EXPECT_EQ(extract_here::FolderNameFor("noextension"), "noextension");
	EXPECT_EQ(extract_here::FolderNameFor(".zip"), ".zip");
}

TEST(ExtractHere, AFolderNamedAfterTheArchiveIsUsedAndAnythingElseInItsPlaceIsPassedBy)
{
	ScratchFolder work;
	std::string error;
	EXPECT_EQ(extract_here::MakeFolderFor(work.Path(), "new.zip", &error), work / "new");
	EXPECT_TRUE(std::filesystem::is_directory(work / "new"));
	work.File("kept/inside.txt", "k");
	EXPECT_EQ(extract_here::MakeFolderFor(work.Path(), "kept.zip", &error), work / "kept");
	work.File("file", "f");
	work.File("file (2)", "f");
	EXPECT_EQ(extract_here::MakeFolderFor(work.Path(), "file", &error), work / "file (3)");
	work.Link("link", work / "kept");
	EXPECT_EQ(extract_here::MakeFolderFor(work.Path(), "link.zip", &error), work / "link (2)");
	MakeDir(work / "locked", 0500);
	if (geteuid() != 0) {
		EXPECT_EQ(extract_here::MakeFolderFor(work / "locked", "a.zip", &error), "");
		EXPECT_NE(error.find("cannot make the folder"), std::string::npos) << error;
	}
}

TEST_F(BatchRun, ExtractHereWritesOneTopFolderBesideTheArchiveAndLooseFilesIntoANewOne)
{
	std::string top = MakeZip("photos.zip", {{"photos/a.jpg", "a"}, {"photos/trip/b.jpg", "b"}});
	std::string loose = MakeZip("notes.zip", {{"one.txt", "1"}, {"sub/two.txt", "2"}});
	EXPECT_EQ(Run({"--extract-here", top, loose}), 0);
	EXPECT_EQ(Tree(Home().Path()), (Strings{"notes.zip", "notes/", "notes/one.txt", "notes/sub/",
		"notes/sub/two.txt", "photos.zip", "photos/", "photos/a.jpg", "photos/trip/",
		"photos/trip/b.jpg"}));
	EXPECT_TRUE(Reasons().empty());
	EXPECT_TRUE(desktop.Windows().empty()) << "every window is gone at the end";
}

TEST_F(BatchRun, NothingIsReplacedWithoutTheQuestionAndCancelRefuses)
{
	std::string archive = MakeZip("photos.zip", {{"photos/a.jpg", "new a"},
		{"photos/b.jpg", "new b"}});
	Home().File("photos/a.jpg", "old a");
	Home().File("photos/b.jpg", "old b");
	Begin({"--extract-here", archive});
	ExpectShownWhileAsked();
	Answer("_sec_");  // No: a.jpg stays
	Answer("_pri_");  // Yes: b.jpg is replaced
	EXPECT_EQ(End(), 0);
	EXPECT_EQ(ReadFile(Home() / "photos/a.jpg"), "old a");
	EXPECT_EQ(ReadFile(Home() / "photos/b.jpg"), "new b");

	Begin({"--extract-here", archive});
	Answer("_ter_");  // Cancel: nothing more is done, and the run is refused
	EXPECT_EQ(End(), 1);
	EXPECT_EQ(ReadFile(Home() / "photos/a.jpg"), "old a");
	EXPECT_EQ(Reasons(), Strings{"veskzip: photos.zip: the extraction was cancelled"});
}

TEST_F(BatchRun, ExtractToWritesIntoTheFolderMakingItIfNeeded)
{
	std::string archive = MakeZip("notes.zip", {{"one.txt", "1"}, {"sub/two.txt", "2"}});
	EXPECT_EQ(Run({"--extract-to", Home() / "made", archive}), 0);
	EXPECT_EQ(Tree(Home() / "made"), (Strings{"one.txt", "sub/", "sub/two.txt"}));
	Home().File("afile", "f");
	EXPECT_EQ(Run({"--extract-to=" + Home() / "afile", archive}), 1);
	EXPECT_EQ(Run({"--extract-to", Home() / "no/such/folder", archive}), 1);
	Strings reasons = Reasons();
	ASSERT_EQ(reasons.size(), 2u);
	EXPECT_EQ(reasons[0], "veskzip: notes.zip: " + Home() / "afile" + " is not a folder");
	EXPECT_EQ(reasons[1], "veskzip: notes.zip: cannot make the folder " + Home()
		/ "no/such/folder" + ": No such file or directory");
}

TEST_F(BatchRun, ExtractAsksForTheFolderInThePanelAndTakesCancelAsARefusal)
{
	std::string archive = MakeZip("notes.zip", {{"one.txt", "1"}});
	Home().Folder("chosen");
	Begin({"--extract", archive});
	ChooseInPanel("Choose a destination folder", {"chosen"});
	EXPECT_EQ(End(), 0);
	EXPECT_EQ(Tree(Home() / "chosen"), Strings{"one.txt"});

	Begin({"--extract", archive});
	BWindow* panel = desktop.WaitForWindow("Choose a destination folder");
	ASSERT_NE(panel, nullptr);
	Press(desktop, panel, "cancel button");
	EXPECT_EQ(End(), 1);
	EXPECT_EQ(Reasons(), Strings{"veskzip: notes.zip: no folder was chosen to extract into"});
}

TEST_F(BatchRun, AddToMakesOrFillsTheArchiveWithNamesFromTheirOwnFolder)
{
	Home().File("docs/a.txt", "a");
	Home().File("docs/deep/b.txt", "b");
	Home().File("single.txt", "s");
	std::string archive = Home() / "made.zip";
	EXPECT_EQ(Run({"--add-to", archive, Home() / "docs", Home() / "single.txt"}), 0);
	EXPECT_EQ(EntriesOf(archive), (Strings{"docs/", "docs/a.txt", "docs/deep/", "docs/deep/b.txt",
		"single.txt"}));

	// Into an archive that is there: a name it holds already is asked about.
	Home().File("single.txt", "changed");
	Home().File("other.txt", "o");
	Begin({"--add-to", archive, Home() / "single.txt", Home() / "other.txt", Home() / "gone"});
	Answer("_sec_");  // No: single.txt stays as it was
	EXPECT_EQ(End(), 1);  // the missing path
	EXPECT_EQ(EntriesOf(archive), (Strings{"docs/", "docs/a.txt", "docs/deep/", "docs/deep/b.txt",
		"other.txt", "single.txt"}));
	EXPECT_EQ(Reasons(), Strings{"veskzip: " + Home() / "gone" + ": No such file or directory"});

	EXPECT_EQ(Run({"--add-to", Home() / "noextension", Home() / "other.txt"}), 1);
	EXPECT_FALSE(std::filesystem::exists(Home() / "noextension.zip"));
	EXPECT_EQ(Reasons().back(), "veskzip: noextension: a new archive's name needs an extension, "
		"such as .zip");
}

TEST_F(BatchRun, AMissingFileOrANonArchiveFailsAndTheOthersAreStillDone)
{
	std::string archive = MakeZip("notes.zip", {{"one.txt", "1"}});
	std::string bogus = Home().File("bogus.zip", "not a zip at all");
	Begin({"--extract-here", Home() / "missing.zip", bogus, archive});
	AlertSeen told = AnswerAlert(desktop, "title");
	EXPECT_NE(told.text.find("End-of-central-directory signature not found"), std::string::npos);
	EXPECT_EQ(End(), 1);
	EXPECT_EQ(Tree(Home() / "notes"), Strings{"one.txt"});
	Strings reasons = Reasons();
	ASSERT_EQ(reasons.size(), 2u);
	EXPECT_EQ(reasons[0], "veskzip: missing.zip: No such file or directory");
	EXPECT_EQ(reasons[1].rfind("veskzip: bogus.zip: End-of-central-directory signature not found",
		0), 0u) << reasons[1];
}
