// The archive engine against the real zip and unzip, with stand-ins for the application, the
// main window and the user.

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/ZipCommands.h"
#include "archive/ZipPrograms.h"
#include "runner/MessageCodes.h"
#include "tests/archive/RealZip.h"

namespace {

using Strings = std::vector<std::string>;

// An archive of dir/, dir/a.txt (stored), dir/big.txt (deflated), b.txt.
std::string SampleArchive(const ScratchFolder& work)
{
	// The one-byte files cannot shrink and are stored, while 5000 equal characters deflate well;
	// the counts in the listing test rest on this.
	WriteFile(work / "src/dir/a.txt", "a");
	WriteFile(work / "src/dir/big.txt", std::string(5000, 'x'));
	WriteFile(work / "src/b.txt", "b");
	std::string archive = work / "a.zip";
	MakeArchive(archive, work / "src", {"dir/", "dir/a.txt", "dir/big.txt", "b.txt"}, true);
	return archive;
}

}

TEST(ZipMiArchListing, SendsOneRowPerEntryAndRemembersTheNames)
{
	ScratchFolder work;
	std::string archive = SampleArchive(work);
	Engine engine;
	Open(engine, archive);
	// Rows keep the order of the archive, while the remembered names come back sorted.
	EXPECT_EQ(engine.window->Rows(), (Strings{"dir/", "dir/a.txt", "dir/big.txt", "b.txt"}));
	EXPECT_EQ(engine.handler->EntryNames().Names(),
		(Strings{"b.txt", "dir/", "dir/a.txt", "dir/big.txt"}));
	// Only dir/big.txt is compressed. The stored three are dir/, dir/a.txt and b.txt; the file
	// count is also three but leaves out the folder and takes in dir/big.txt.
	EXPECT_EQ(engine.handler->CompressedCount(), 1);
	EXPECT_EQ(engine.handler->StoredCount(), 3);
	EXPECT_EQ(engine.handler->FileCount(), 3);
	// Opening sends a closing "qtdl" without an "nwdl" before it, which is why later tests find
	// their own operation's "nwdl" at index 1 of the log.
	EXPECT_EQ(engine.app->Log(), Strings{"qtdl"});
	const ZipPrograms& programs = ZipPrograms::Get();
	EXPECT_EQ(engine.handler->CommandsRun(), (std::vector<Arguments>{{programs.unzip, "-v", "-q",
		archive}}));
	EXPECT_TRUE(engine.dialogs.Alerts().empty());
	// A second listing gives the same rows again and each name once.
	engine.Finish(engine.handler->GoOpen());
	// The window's log only grows, so two listings give 4 + 4 rows; the remembered names hold no
	// duplicates and stay at 4.
	EXPECT_EQ(engine.window->Rows().size(), 8u);
	EXPECT_EQ(engine.handler->EntryNames().CountItems(), 4);
}

TEST(ZipMiArchListing, ANonZipAlertsOnceUntilReArmed)
{
	ScratchFolder work;
	WriteFile(work / "bad.zip", "not a zip at all\n");
	Engine engine;
	Open(engine, work / "bad.zip");
	auto alerts = engine.dialogs.Alerts();
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0].kind, ArchiveDialogs::kStopAlert);
	EXPECT_EQ(alerts[0].text.rfind("End-of-central-directory signature not found.  Either", 0),
		0u);
	// The alert comes from a thread other than the operation's, which the scripted dialogs
	// recorded with find_thread.
	EXPECT_NE(alerts[0].thread, engine.handler->OperationThread());
	EXPECT_EQ(engine.window->Log(), Strings{"aniq:open"});
	// Still armed off: a second failure is silent.
	engine.Finish(engine.handler->GoOpen());
	EXPECT_EQ(engine.dialogs.Alerts().size(), 1u);
	engine.handler->QuitaAlarma();
	engine.Finish(engine.handler->GoOpen());
	EXPECT_EQ(engine.dialogs.Alerts().size(), 2u);
	// Three openings failed but two aborts arrived: the silent failure sent none.
	EXPECT_EQ(engine.window->Aborts(), 2);
}

TEST(ZipMiArchExtract, ExtractAllAnnouncesTheFilesItWillShow)
{
	ScratchFolder work;
	std::string archive = SampleArchive(work);
	Engine engine;
	Open(engine, archive);
	engine.handler->SetDirectorio((work / "out").c_str());
	std::filesystem::create_directory(work / "out");
	engine.Finish(engine.handler->GoExtractTo());
	Strings log = engine.app->Log();
	ASSERT_GE(log.size(), 3u);
	// Index 0 is the opening's "qtdl". The 3 counts dir/a.txt, dir/big.txt and b.txt, not the
	// entry dir/, and the progress lines counted next must agree with it.
	EXPECT_EQ(log[1], "nwdl:3");
	EXPECT_EQ(std::count_if(log.begin(), log.end(),
		[](const std::string& e) { return e.rfind("inbr:", 0) == 0; }), 3);
	EXPECT_EQ(log.back(), "qtdl");
	EXPECT_EQ(TreeOf(work / "out"), (Strings{"b.txt", "dir/", "dir/a.txt", "dir/big.txt"}));
	EXPECT_EQ(engine.handler->CommandsRun().back(), (Arguments{ZipPrograms::Get().unzip, "-o",
		archive, "-d", work / "out/"}));
}

namespace {

// One row of the table below: names to extract, files already at the destination, the user's
// script, and what must come of it. The rows run against a fresh folder, archive and engine, so
// none depends on another.
struct QuestionCase {
	const char* title;
	Strings pending;
	// Written with the content "old", which no archive entry has, so a replaced file can be told
	// from a kept one.
	Strings onDisk;
	bool junkPaths;
	std::vector<int32> answers;
	Strings questions;
	Strings extracted;   // files that hold the archive's content afterwards
	Strings appLog;      // without "nwdl" and "qtdl"
	// False when nothing is left to extract, either because each name was refused or because the
	// user cancelled.
	bool unzipRuns;
};

}

TEST(ZipMiArchExtract, AsksBeforeReplacingAndKeepsStickyAnswers)
{
	const std::string exists = " already exists. Do you want to replace it?";
	// In "no to all skips silently" the question about b.txt gets No to all: b.txt has its skip
	// line, dir/big.txt is then skipped with neither question nor line, and dir/a.txt, not on
	// disk, is extracted. A single No instead asks again at the next clash. Cancel logs "stan" but
	// no "plan", since the animation does not resume.
	QuestionCase cases[] = {
		{"yes replaces", {"dir/a.txt", "b.txt"}, {"dir/a.txt"}, false, {kAnswerYes},
			{"The file dir/a.txt" + exists}, {"b.txt", "dir/a.txt"},
			{"stan", "plan"}, true},
		{"no skips with a progress line", {"dir/a.txt", "b.txt"}, {"dir/a.txt"}, false,
			{kAnswerNo}, {"The file dir/a.txt" + exists}, {"b.txt"},
			{"stan", "plan", "inbr:dir/a.txt"}, true},
		{"a folder there is not asked about, a file in it is", {"dir/"}, {"dir/a.txt"}, false,
			{kAnswerNo}, {"The file dir/a.txt" + exists}, {"dir/big.txt"},
			{"stan", "plan", "inbr:dir/a.txt"}, true},
		{"an existing folder asks nothing", {"dir/"}, {"dir/other.txt"}, false, {}, {},
			{"dir/a.txt", "dir/big.txt"}, {}, true},
		{"yes to all asks once", {"b.txt", "dir/a.txt", "dir/big.txt"},
			{"b.txt", "dir/a.txt", "dir/big.txt"}, false, {kAnswerYesToAll},
			{"The file b.txt" + exists}, {"b.txt", "dir/a.txt", "dir/big.txt"}, {"stan", "plan"},
			true},
		{"no to all skips silently", {"b.txt", "dir/a.txt", "dir/big.txt"},
			{"b.txt", "dir/big.txt"}, false, {kAnswerNoToAll}, {"The file b.txt" + exists},
			{"dir/a.txt"}, {"stan", "plan", "inbr:b.txt"}, true},
		{"every answer no runs nothing", {"b.txt", "dir/a.txt"}, {"b.txt", "dir/a.txt"}, false,
			{kAnswerNo, kAnswerNo}, {"The file b.txt" + exists, "The file dir/a.txt" + exists},
			{}, {"stan", "plan", "inbr:b.txt", "stan", "plan", "inbr:dir/a.txt"}, false},
		{"cancel drops everything", {"b.txt", "dir/a.txt", "dir/big.txt"}, {"dir/a.txt"}, false,
			{kAnswerCancel}, {"The file dir/a.txt" + exists}, {}, {"stan"}, false},
	};
	for (const QuestionCase& c : cases) {
		SCOPED_TRACE(c.title);
		ScratchFolder work;
		std::string archive = SampleArchive(work);
		std::filesystem::create_directory(work / "out");
		for (const std::string& file : c.onDisk)
			WriteFile(work / ("out/" + file), "old");
		Engine engine;
		Open(engine, archive);
		// Opening has already run unzip once for the listing, so the extraction's runs are counted
		// from here.
		size_t commandsBefore = engine.handler->CommandsRun().size();
		engine.handler->SetDirectorio((work / "out").c_str());
		engine.handler->setJunkPath(c.junkPaths);
		Pend(engine, c.pending);
		engine.dialogs.Answer(c.answers);
		engine.Finish(engine.handler->GoUnarchFile());
		EXPECT_EQ(engine.dialogs.Questions(), c.questions);
		Strings log = engine.app->Log();
		ASSERT_GE(log.size(), 3u);
		EXPECT_EQ(log[1].rfind("nwdl:", 0), 0u);
		EXPECT_EQ(log.back(), "qtdl");
		EXPECT_EQ(Strings(log.begin() + 2, log.end() - 1).size() >= c.appLog.size(), true);
		Strings middle;
		for (auto it = log.begin() + 2; it != log.end() - 1; ++it)
			if (it->rfind("inbr:...", 0) != 0)  // unzip's own lines, under the destination
				middle.push_back(*it);
		EXPECT_EQ(middle, c.appLog);
		Strings replaced;
		// Files that still read "old" were left alone; folders end in a slash and are passed over.
		// In the case of the existing folder, dir/other.txt stays "old" and so is not listed.
		for (const std::string& file : TreeOf(work / "out"))
			if (file.back() != '/' && ReadFile(work / ("out/" + file)) != "old")
				replaced.push_back(file);
		EXPECT_EQ(replaced, c.extracted);
		EXPECT_EQ(engine.handler->CommandsRun().size() - commandsBefore, c.unzipRuns ? 1u : 0u);
		EXPECT_TRUE(engine.handler->PendingNames().IsEmpty());
	}
}

TEST(ZipMiArchExtract, JunkedPathsThatClashAskAboutTheRun)
{
	ScratchFolder work;
	WriteFile(work / "src/x/a.txt", "x");
	WriteFile(work / "src/y/a.txt", "y");
	std::string archive = work / "j.zip";
	MakeArchive(archive, work / "src", {"x/a.txt", "y/a.txt"});
	for (int32 answer : {kAnswerYes, kAnswerNo}) {
		ScratchFolder out;
		Engine engine;
		Open(engine, archive);
		engine.handler->SetDirectorio(out.Path().c_str());
		engine.handler->setJunkPath(true);
		// Without their folders both entries become a.txt in an empty destination, so the question
		// is about a clash within the run and not with a file on disk.
		Pend(engine, {"x/a.txt", "y/a.txt"});
		engine.dialogs.Answer({answer});
		engine.Finish(engine.handler->GoUnarchFile());
		EXPECT_EQ(engine.dialogs.Questions(), Strings{"You are going to extract another entry "
			"with the name :a.txt.Do you want to replace it?"});
		// Yes lets the later entry win, leaving "y"; No keeps the first, leaving "x".
		EXPECT_EQ(ReadFile(out / "a.txt"), answer == kAnswerYes ? "y" : "x");
		EXPECT_EQ(engine.handler->CommandsRun().back()[1], "-oj");
	}
}

TEST(ZipMiArchExtract, ManyNamesGoOverSeveralRunsOrAsTheRest)
{
	ScratchFolder work;
	Strings names;
	for (int i = 0; i < 60; i++) {
		// Adding 100 keeps the numbers at three digits, so f100.txt to f159.txt have equal
		// lengths, and thus equal cost, and sort in the order they were made.
		names.push_back("f" + std::to_string(100 + i) + ".txt");
		WriteFile(work / ("src/" + names.back()), names.back());
	}
	std::string archive = work / "m.zip";
	MakeArchive(archive, work / "src", names);
	// The budget set below holds five names, so 20 names take 4 runs. Naming 56 would take 12, so
	// the last case leaves out the other 4 (f100, f101, f158 and f159) with -x in a single run.
	struct Case {
		const char* title;
		size_t first, count;
		size_t runs;
		bool named;  // the run names what it extracts (else all, or all but some)
	} cases[] = {
		{"a few names, small budget", 0, 20, 4, true},
		{"every entry: no names", 0, 60, 1, false},
		{"most entries: the rest left out", 2, 56, 1, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.title);
		ScratchFolder out;
		Engine engine;
		Open(engine, archive);
		size_t before = engine.handler->CommandsRun().size();
		engine.handler->SetNameBudget(5 * ArgumentCost("f100.txt"));
		engine.handler->SetDirectorio(out.Path().c_str());
		Strings wanted(names.begin() + long(c.first), names.begin() + long(c.first + c.count));
		Pend(engine, wanted);
		engine.Finish(engine.handler->GoUnarchFile());
		std::vector<Arguments> commands = engine.handler->CommandsRun();
		EXPECT_EQ(commands.size() - before, c.runs);
		EXPECT_EQ(TreeOf(out.Path()), wanted);
		const Arguments& last = commands.back();
		bool hasExclusion = std::find(last.begin(), last.end(), "-x") != last.end();
		EXPECT_EQ(hasExclusion, c.count < names.size() && !c.named);
		if (!c.named && !hasExclusion) {
			// Program, "-o", archive, "-d" and destination: no entry is named.
			EXPECT_EQ(last.size(), 5u);
		}
	}
}

TEST(ZipMiArchExtract, ListsAndExtractsHostileNamesOneByOne)
{
	ScratchFolder work;
	// Names that look like options, hold pattern characters or have spaces at their ends, with
	// near neighbours: "a*b" read as a pattern would also match "axb", and "back\slash" with its
	// backslash taken as an escape would match "backslash".
	Strings names = {"-x", "-dX", "a[1].txt", "aX1Y.txt", "a*b", "axb", "----", " sp ", "sp",
		"back\\slash", "backslash", "\xe9t\xe9", "tail  "};
	// The content is the entry's own name, so extracting a neighbour instead would show in the
	// content as well as in the name.
	for (const std::string& name : names)
		WriteFile(work / ("src/" + name), name);
	std::string archive = work / "h.zip";
	MakeArchive(archive, work / "src", names);
	Engine engine;
	Open(engine, archive);
	Strings rows = engine.window->Rows();
	std::sort(rows.begin(), rows.end());
	EXPECT_EQ(rows, EntriesOf(archive));
	for (const std::string& name : names) {
		ScratchFolder out;
		engine.handler->SetDirectorio(out.Path().c_str());
		Pend(engine, {name});
		engine.Finish(engine.handler->GoUnarchFile());
		EXPECT_EQ(TreeOf(out.Path()), Strings{name});
		EXPECT_EQ(ReadFile(out / name), name);
	}
	EXPECT_TRUE(engine.dialogs.Alerts().empty());
}

TEST(UnzipSelection, NamesWholeFoldersByOnePattern)
{
	Strings all = {"a.txt", "d/", "d/e/", "d/e/x", "d/y", "f/", "f/p", "f/q", "g[1]/", "g[1]/z"};
	struct Case {
		Strings wanted, patterns;
	} cases[] = {
		{{"d/", "d/e/", "d/e/x", "d/y"}, {"d/*"}},
		{{"d/e/", "d/e/x", "f/p"}, {"d/e/*", "f/p"}},
		{{"a.txt", "f/", "f/p", "f/q", "g[1]/", "g[1]/z"}, {"a.txt", "f/*", "g\\[1\\]/*"}},
		{{"d/e/x", "d/y"}, {"d/e/x", "d/y"}},  // d/e/ itself is not wanted
	};
	for (const Case& c : cases)
	{
		Strings patterns;
		for (const SelectionGroup& group : UnzipSelection(c.wanted, all))
			patterns.push_back(group.pattern);
		EXPECT_EQ(patterns, c.patterns);
	}
}

TEST(ZipMiArchExtract, AWholeFolderGoesAsOnePattern)
{
	ScratchFolder work, out;
	// The archive is made without folder entries, so keep/ counts as whole once its three files
	// are pending.
	Strings names = {"top.txt", "keep/a", "keep/b", "keep/in/c", "other/x", "other/y"};
	for (const std::string& name : names)
		WriteFile(work / ("src/" + name), name);
	std::string archive = work / "f.zip";
	MakeArchive(archive, work / "src", names);
	Engine engine;
	Open(engine, archive);
	engine.handler->SetDirectorio(out.Path().c_str());
	Pend(engine, {"keep/a", "keep/b", "keep/in/c"});
	engine.Finish(engine.handler->GoUnarchFile());
	EXPECT_EQ(engine.handler->CommandsRun().back(), (Arguments{ZipPrograms::Get().unzip, "-o",
		archive, "keep/*", "-d", out.Path() + "/"}));
	EXPECT_EQ(TreeOf(out.Path()), (Strings{"keep/", "keep/a", "keep/b", "keep/in/", "keep/in/c"}));
}

TEST(ZipMiArchFolders, AFolderStandsForItsSubtreeByOneSafePattern)
{
	ScratchFolder work;
	Strings names = {"d [1]/", "d [1]/s/", "d [1]/s/y", "d [1]/x", "d 1/", "d 1/z", "top",
		"u/", "u/1", "u/2", "u/3"};
	for (const std::string& name : names)
		if (name.back() != '/')
			WriteFile(work / ("src/" + name), name);
	std::string archive = work / "f.zip";
	MakeArchive(archive, work / "src", names, true);
	Engine engine;
	Open(engine, archive);
	ScratchFolder out;
	engine.handler->SetDirectorio(out.Path().c_str());
	Pend(engine, {"d [1]/"});
	engine.Finish(engine.handler->GoUnarchFile());
	EXPECT_EQ(engine.handler->CommandsRun().back(), (Arguments{ZipPrograms::Get().unzip, "-o",
		archive, "d \\[1\\]/*", "-d", out.Path() + "/"}));
	EXPECT_EQ(TreeOf(out.Path()), (Strings{"d [1]/", "d [1]/s/", "d [1]/s/y", "d [1]/x"}));
	// Two files, d [1]/s/y and d [1]/x; the two folder entries are not counted.
	EXPECT_EQ(engine.app->Log()[1], "nwdl:2");

	// A name below the folder goes with the folder's pattern.
	Pend(engine, {"d [1]/", "d [1]/x"});
	engine.Finish(engine.handler->GoDeleteFile());
	std::vector<Arguments> commands = engine.handler->CommandsRun();
	// The last command is the listing that follows a deletion, so the deletion is the one before
	// it. The pattern starts with a backslash before its first character, as in the other delete
	// test, and escapes the brackets.
	EXPECT_EQ(commands[commands.size() - 2], (Arguments{ZipPrograms::Get().zip, "-d", archive,
		"--", "\\d \\[1\\]/*"}));
	EXPECT_EQ(EntriesOf(archive), (Strings{"d 1/", "d 1/z", "top", "u/", "u/1", "u/2", "u/3"}));
	EXPECT_TRUE(engine.dialogs.Alerts().empty());
}

TEST(ZipMiArchAdd, AddsAsksAboutExistingNamesAndListsAgain)
{
	ScratchFolder work;
	std::string archive = SampleArchive(work);
	std::string fresh = work / "new/c.txt", option = work / "new/-m";
	WriteFile(fresh, "c");
	WriteFile(option, "m");
	Engine engine;
	Open(engine, archive);
	size_t rowsBefore = engine.window->Rows().size();
	Pend(engine, {fresh, option, work / "new/none"});
	WriteFile(work / "new/none", "n");
	// The same path again: its entry name is then in the archive.
	engine.Finish(engine.handler->GoAddFile());
	EXPECT_TRUE(engine.dialogs.Questions().empty());
	// zip's -m deletes the source files once they are archived, so the file still being there
	// shows that its name was not read as an option.
	EXPECT_TRUE(std::filesystem::exists(option)) << "a file named -m was taken as an option";
	Strings entries = EntriesOf(archive);
	// zip stores an absolute path without its leading slash, hence substr(1).
	EXPECT_TRUE(std::binary_search(entries.begin(), entries.end(), fresh.substr(1)));
	EXPECT_TRUE(std::binary_search(entries.begin(), entries.end(), option.substr(1)));
	Strings log = engine.window->Log();
	auto update = std::find(log.begin(), log.end(), "uPdT");
	ASSERT_NE(update, log.end());
	EXPECT_EQ(size_t(log.end() - update - 1), entries.size());
	EXPECT_EQ(rowsBefore, 4u);

	// The first run put this path in the archive, so now it raises a question; No leaves it out
	// and reports it as skipped.
	Pend(engine, {fresh});
	engine.dialogs.Answer({kAnswerNo});
	engine.Finish(engine.handler->GoAddFile());
	EXPECT_EQ(engine.dialogs.Questions(), Strings{fresh + " already exists in zip file. Do you "
		"want to overwrite it? "});
	Strings app = engine.app->Log();
	EXPECT_NE(std::find(app.begin(), app.end(), "inbr:" + fresh + " (skipped) "), app.end());
	// Command 0 is the listing from Open and command 1 the first add. Its names come after "--",
	// which ends zip's options.
	Arguments add = engine.handler->CommandsRun()[1];
	EXPECT_EQ(Arguments(add.begin() + 1, add.begin() + 6),
		(Arguments{"-o", "-D", "-9", archive, "--"}));
}

TEST(ZipMiArchAdd, JunkedNamesAskAboutTheLaterPathAndCancelDropsAll)
{
	ScratchFolder work;
	std::string archive = SampleArchive(work);
	WriteFile(work / "a/x.txt", "a");
	WriteFile(work / "b/x.txt", "b");
	{
		Engine engine;
		Open(engine, archive);
		engine.handler->SetJunkPath(true);
		// Junked, both paths would become x.txt, which the archive does not yet hold; the clash is
		// between the two pending paths.
		Pend(engine, {work / "a/x.txt", work / "b/x.txt"});
		engine.dialogs.Answer({kAnswerYes});
		engine.Finish(engine.handler->GoAddFile());
		EXPECT_EQ(engine.dialogs.Questions(), Strings{work / "b/x.txt" + " already exists in "
			"zip file. Do you want to overwrite it? "});
		Arguments add = engine.handler->CommandsRun()[1];
		// Yes drops a/x.txt in favour of the later path, so zip gets just b/x.txt.
		EXPECT_EQ(Arguments(add.begin() + 1, add.end()),
			(Arguments{"-j", "-o", "-D", "-9", archive, "--", work / "b/x.txt"}));
	}
	{
		// The first path is in the archive already: its question is cancelled, and nothing
		// is added, not even the path accepted before it, nor listed again.
		std::string output;
		// Put in from outside the engine under its whole path, so that b/x.txt is the pending name
		// that clashes; the earlier add made an entry x.txt, which does not clash with whole
		// paths.
		ASSERT_EQ(RunProgram({"zip", "-q", archive, "--", work / "b/x.txt"}, "/", &output), 0);
		Engine engine;
		Open(engine, archive);
		Pend(engine, {work / "a/x.txt", work / "b/x.txt"});
		engine.dialogs.Answer({kAnswerCancel});
		size_t commands = engine.handler->CommandsRun().size();
		size_t rows = engine.window->Rows().size();
		engine.Finish(engine.handler->GoAddFile());
		EXPECT_EQ(engine.dialogs.Questions().size(), 1u);
		EXPECT_EQ(engine.handler->CommandsRun().size(), commands);
		EXPECT_EQ(engine.window->Rows().size(), rows);
		EXPECT_TRUE(engine.handler->PendingNames().IsEmpty());
		EXPECT_EQ(engine.app->Log().back(), "qtdl");
		Strings entries = EntriesOf(archive);
		EXPECT_FALSE(std::binary_search(entries.begin(), entries.end(),
			(work / "a/x.txt").substr(1)));
	}
}

TEST(ZipMiArchAdd, StoresEachFileRelativeToTheFolderItWasChosenIn)
{
	ScratchFolder work;
	std::string archive = SampleArchive(work);
	WriteFile(work / "home/docs/report.txt", "r");
	WriteFile(work / "home/docs/photos/a.jpg", "j");
	WriteFile(work / "elsewhere/b.txt", "new b");
	// The same files in three ways. The chosen folder's own path is cut off in the first, so
	// elsewhere/b.txt becomes b.txt and clashes with the sample's entry. With whole paths nothing
	// clashes. Junked, photos/a.jpg becomes a.jpg, the folder gets no entry, and b.txt clashes
	// again.
	struct Case {
		const char* title;
		bool fullPaths;
		bool junkDirs;
		Strings added;      // entries beyond the sample's
		Strings questions;
	} cases[] = {
		{"relative to each folder", false, false, {"photos/", "photos/a.jpg", "report.txt"},
			{work / "elsewhere/b.txt" + " already exists in zip file. Do you want to overwrite "
			"it? "}},
		{"whole paths", true, false, {(work / "elsewhere/b.txt").substr(1), (work /
			"home/docs/photos/").substr(1), (work / "home/docs/photos/a.jpg").substr(1), (work /
			"home/docs/report.txt").substr(1)}, {}},
		{"junked", false, true, {"a.jpg", "report.txt"},
			{work / "elsewhere/b.txt" + " already exists in zip file. Do you want to overwrite "
			"it? "}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.title);
		// A fresh copy for this case, so that entries added by an earlier one cannot raise
		// questions.
		ASSERT_EQ(RunProgram({"cp", SampleArchive(work), work / "t.zip"}, "/"), 0);
		Engine engine;
		Open(engine, work / "t.zip");
		engine.handler->SetStoreFullPaths(c.fullPaths);
		engine.handler->SetJunkPath(c.junkDirs);
		engine.handler->SetAddDirs(false);
		// One base folder ends in a slash and the other does not; both must give names relative to
		// the folder.
		engine.handler->AddItemsFrom(work / "home/docs/", {"photos", "photos/a.jpg", "report.txt"});
		engine.handler->AddItemsFrom(work / "elsewhere", {"b.txt"});
		engine.dialogs.Answer({kAnswerNo});
		engine.Finish(engine.handler->GoAddFile());
		EXPECT_EQ(engine.dialogs.Questions(), c.questions);
		Strings expected = c.added;
		for (const char* sample : {"b.txt", "dir/", "dir/a.txt", "dir/big.txt"})
			expected.push_back(sample);
		std::sort(expected.begin(), expected.end());
		EXPECT_EQ(EntriesOf(work / "t.zip"), expected);
		// Answered No: the archive's own b.txt stays.
		EXPECT_EQ(ReadFile(work / "t.zip").find("new b") == std::string::npos,
			!c.questions.empty());
		EXPECT_TRUE(engine.dialogs.Alerts().empty());
	}
}

TEST(ZipMiArchDelete, DeletesExactlyTheHostileNamesAndListsAgain)
{
	ScratchFolder work;
	Strings names = {"-o", "a[1].txt", "aX1Y.txt", "a*b", "axb", "----", " sp ", "sp",
		"back\\slash", "backslash", "-x"};
	for (const std::string& name : names)
		WriteFile(work / ("src/" + name), name);
	// A folder of an entry's name where zip runs must not change what it deletes.
	std::string archive = work / "h.zip";
	MakeArchive(archive, work / "src", names);
	Engine engine;
	Open(engine, archive);
	Pend(engine, {"-o", "a[1].txt", "a*b", "----", " sp ", "back\\slash"});
	engine.Finish(engine.handler->GoDeleteFile());
	EXPECT_EQ(EntriesOf(archive), (Strings{"-x", "aX1Y.txt", "axb", "backslash", "sp"}));
	// zip runs in an empty folder of its own, given its names after "--".
	Arguments command = engine.handler->CommandsRun()[1];
	// The patterns come in sorted order, not in the order pended. Each gets a backslash before its
	// first character, so none starts with a dash, and further ones before pattern characters:
	// back\slash becomes \back\\slash.
	EXPECT_EQ(command, (Arguments{ZipPrograms::Get().zip, "-d", archive, "--", "\\ sp ",
		"\\----", "\\-o", "\\a\\*b", "\\a\\[1\\].txt", "\\back\\\\slash"}));
	Strings log = engine.window->Log();
	auto update = std::find(log.begin(), log.end(), "uPdT");
	ASSERT_NE(update, log.end());
	EXPECT_EQ(Strings(update + 1, log.end()).size(), 5u);
	EXPECT_EQ(engine.handler->EntryNames().Names(), EntriesOf(archive));
	EXPECT_TRUE(engine.dialogs.Alerts().empty());
}

TEST(ZipMiArchProgress, EachOperationTellsTheProgressWindowWhatRuns)
{
	// Deleting shows the extracting pictures: only the operation tells it apart.
	ScratchFolder work;
	std::string archive = SampleArchive(work);
	WriteFile(work / "new/c.txt", "c");
	Engine engine;
	Open(engine, archive);
	engine.handler->SetDirectorio((work / "out").c_str());
	engine.Finish(engine.handler->GoExtractTo());
	Pend(engine, {"b.txt"});
	// The extraction of everything has just put b.txt at the destination, so extracting it again
	// asks first.
	engine.dialogs.Answer({kAnswerYes});
	engine.Finish(engine.handler->GoUnarchFile());
	Pend(engine, {work / "new/c.txt"});
	engine.Finish(engine.handler->GoAddFile());
	Pend(engine, {"b.txt"});
	engine.Finish(engine.handler->GoDeleteFile());
	// Four values for five operations run: the opening announces none.
	EXPECT_EQ(engine.app->Operations(), (std::vector<int32>{kOperationExtract,
		kOperationExtract, kOperationAdd, kOperationDelete}));
}

TEST(ZipMiArchFailures, AFailedRunWarnsWithTheProgramsOwnWords)
{
	ScratchFolder work;
	WriteFile(work / "src/s.txt", "secret");
	WriteFile(work / "src/o.txt", "open");
	std::string archive = work / "e.zip";
	std::string output;
	ASSERT_EQ(RunProgram({"zip", "-q", "-P", "pw", archive, "s.txt"}, work / "src", &output), 0);
	ASSERT_EQ(RunProgram({"zip", "-q", archive, "o.txt"}, work / "src", &output), 0);
	Engine engine;
	Open(engine, archive);
	ScratchFolder out;
	engine.handler->SetDirectorio(out.Path().c_str());
	// Its password asked for and not given: what unzip skipped is named, once.
	engine.dialogs.AnswerPasswords({""});
	engine.Finish(engine.handler->GoExtractTo());
	auto alerts = engine.dialogs.Alerts();
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_EQ(alerts[0].kind, ArchiveDialogs::kWarningAlert);
	EXPECT_EQ(alerts[0].text, "These entries were not extracted: no password was given for "
		"them.\ns.txt");

	// zip's failures are reported whatever its status; it writes them on standard output.
	WriteFile(work / "junk.zip", "junk\n");
	Engine other;
	// The handler gets its archive without a listing, so the first alert comes from zip's failure
	// and not from opening a file that is no archive.
	other.handler->createMiArch((work / "junk.zip").c_str());
	Pend(other, {work / "src/o.txt"});
	other.Finish(other.handler->GoAddFile());
	alerts = other.dialogs.Alerts();
	ASSERT_GE(alerts.size(), 1u);
	EXPECT_NE(alerts[0].text.find("\"zip\" failed (exit status 3)"), std::string::npos)
		<< alerts[0].text;
	EXPECT_NE(alerts[0].text.find("zip error: Zip file structure invalid"), std::string::npos)
		<< alerts[0].text;
}

namespace {

// An archive whose stored entries named in damaged have one byte of their data changed, so
// that each fails its check when extracted.
std::string DamagedArchive(const ScratchFolder& work, const Strings& names,
	const Strings& damaged)
{
	for (const std::string& name : names)
		WriteFile(work / ("src/" + name), "the content of " + name + " as it was written");
	std::string archive = work / "d.zip";
	// -0 stores the files uncompressed, so their text can be found and changed in the raw archive.
	Arguments command{"zip", "-q", "-0", archive, "--"};
	command.insert(command.end(), names.begin(), names.end());
	EXPECT_EQ(RunProgram(command, work / "src"), 0);
	std::string bytes = ReadFile(archive);
	for (const std::string& name : damaged) {
		size_t at = bytes.find("the content of " + name + " as");
		EXPECT_NE(at, std::string::npos) << name;
		// One byte for one byte: sizes and offsets stay right and only the CRC no longer fits. The
		// search text holds words from the content, so it cannot hit the name in a header.
		bytes[at] = 'T';
	}
	WriteFile(archive, bytes);
	return archive;
}

}

TEST(ZipMiArchFailures, ADamagedEntryIsNamedAndItsCopyKept)
{
	const std::string kept = " It was kept in the destination folder.";
	struct Case {
		const char* title;
		Strings damaged;
		ZipMiArch::ExtractionWay way;
		bool all;
	} cases[] = {
		{"by name", {"dir/second one.txt"}, ZipMiArch::kByNamesWay, false},
		{"all of it", {"dir/second one.txt"}, ZipMiArch::kByNamesWay, true},
		{"staged, where unzip is quiet", {"dir/second one.txt"}, ZipMiArch::kStagedWay, false},
		{"two of them", {"a.txt", "dir/second one.txt"}, ZipMiArch::kByNamesWay, false},
	};
	const Strings names = {"a.txt", "dir/second one.txt", "third.txt", "z.txt"};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.title);
		ScratchFolder work, out;
		std::string archive = DamagedArchive(work, names, c.damaged);
		Engine engine;
		Open(engine, archive);
		engine.handler->SetDirectorio(out.Path().c_str());
		engine.handler->SetExtractionWay(c.way);
		if (c.all) {
			engine.Finish(engine.handler->GoExtractTo());
		} else {
			Pend(engine, {"a.txt", "dir/second one.txt", "third.txt"});
			engine.Finish(engine.handler->GoUnarchFile());
		}
		auto alerts = engine.dialogs.Alerts();
		ASSERT_EQ(alerts.size(), 1u);
		const std::string& text = alerts[0].text;
		if (c.damaged.size() == 1) {
			// A single damaged entry gets a sentence of its own, checked at both ends because the
			// CRC values in the middle are not fixed here; several are listed one to a line.
			EXPECT_EQ(text.rfind("The extracted copy of \"dir/second one.txt\" is damaged: it "
				"failed its check, bad CRC ", 0), 0u) << text;
			EXPECT_NE(text.find(" (should be "), std::string::npos) << text;
			EXPECT_EQ(text.substr(text.size() - kept.size()), kept) << text;
		} else {
			for (const std::string& name : c.damaged)
				EXPECT_NE(text.find("\n" + name + ": bad CRC "), std::string::npos) << text;
		}
		// The capital T shows that the damaged copy itself was kept.
		for (const std::string& name : c.damaged)
			EXPECT_EQ(ReadFile(out / name), "The content of " + name + " as it was written");
		// third.txt comes after the damaged entry, so one bad entry does not stop the rest.
		EXPECT_EQ(ReadFile(out / "third.txt"), "the content of third.txt as it was written");
	}
}

TEST(ZipMiArchFailures, AFullDiskAbortsTheExtractionOnce)
{
	if (geteuid() != 0)
		GTEST_SKIP() << "mounting a small tmpfs needs root";
	ScratchFolder work, small;
	if (mount("tmpfs", small.Path().c_str(), "tmpfs", 0, "size=64k") != 0)
		GTEST_SKIP() << "cannot mount a tmpfs here: " << strerror(errno);
	std::string random;
	// Bytes that do not compress, so that they cannot fit in 64 KiB.
	uint32_t state = 12345;
	// 300,000 bytes against the 65,536 of the tmpfs, made by an unsigned sequence that wraps at 32
	// bits and of which the top byte is used.
	for (int i = 0; i < 300000; i++) {
		state = state * 1664525u + 1013904223u;
		random += char(state >> 24);
	}
	WriteFile(work / "src/big.bin", random);
	WriteFile(work / "src/later.txt", "later");
	std::string archive = work / "big.zip";
	MakeArchive(archive, work / "src", {"big.bin", "later.txt"});
	// The folder opener must never run: the operation ends before that step.
	std::string opener = work / "opener", opened = work / "opened";
	WriteFile(opener, "#!/bin/sh\ntouch '" + opened + "'\n");
	chmod(opener.c_str(), 0700);
	ScopedEnv openerEnv("VESKZIP_FILE_MANAGER", opener.c_str());
	{
		Engine engine;
		Open(engine, archive);
		engine.handler->SetDirectorio(small.Path().c_str());
		engine.handler->setOpenFolder(true);
		Pend(engine, {"big.bin", "later.txt"});
		thread_id operation = engine.handler->GoUnarchFile();
		engine.Finish(operation);
		auto alerts = engine.dialogs.Alerts();
		ASSERT_EQ(alerts.size(), 1u);
		EXPECT_EQ(alerts[0].text, "Write error. Disk full?");
		EXPECT_EQ(engine.window->Log().back(), "aniq");
		Strings log = engine.app->Log();
		// The one "qtdl" after the alert is the window's: the operation's own never came.
		EXPECT_EQ(std::count(log.begin(), log.end(), "qtdl"), 2);
		EXPECT_NE(std::find(log.begin(), log.end(), "stan"), log.end());
		EXPECT_FALSE(engine.handler->AlertShown());
	}
	EXPECT_FALSE(std::filesystem::exists(opened));
	// MNT_DETACH takes the mount out of the tree even if something still has it in use. The scope
	// above has ended the engine by then.
	umount2(small.Path().c_str(), MNT_DETACH);
}

TEST(ZipMiArchExtract, OpensTheFolderAfterwardsOnlyWhenAsked)
{
	ScratchFolder work;
	std::string archive = SampleArchive(work);
	std::string opener = work / "opener", opened = work / "opened";
	// The script writes to a second name and renames it, so the test never sees a half-written
	// file. Each argument is followed by a bar, so one path and one bar mean exactly one argument.
	WriteFile(opener, "#!/bin/sh\nprintf '%s|' \"$@\" > '" + opened + ".tmp'\nmv '" + opened
		+ ".tmp' '" + opened + "'\n");
	chmod(opener.c_str(), 0700);
	ScopedEnv openerEnv("VESKZIP_FILE_MANAGER", opener.c_str());
	// False comes first: both rounds share the opened file, and once the opener has run it would
	// be there.
	for (bool open : {false, true}) {
		ScratchFolder out;
		Engine engine;
		Open(engine, archive);
		engine.handler->SetDirectorio(out.Path().c_str());
		engine.handler->setOpenFolder(open);
		Pend(engine, {"b.txt"});
		engine.Finish(engine.handler->GoUnarchFile());
		if (open) {
			// The opener runs on its own; wait for its file, with a time-out.
			bigtime_t until = system_time() + 10'000'000;
			while (!std::filesystem::exists(opened) && system_time() < until)
				snooze(5000);
			EXPECT_EQ(ReadFile(opened), out.Path() + "|");
		} else {
			EXPECT_FALSE(std::filesystem::exists(opened));
		}
	}
}

TEST(ZipMiArchRetire, AHandlerDroppedMidOperationLivesUntilItsThreadsEnd)
{
	ScratchFolder work;
	Strings names;
	for (int i = 0; i < 2000; i++)
		names.push_back("n" + std::to_string(i));
	for (const std::string& name : names)
		WriteFile(work / ("src/" + name), "");
	std::string archive = work / "r.zip";
	MakeArchive(archive, work / "src", names);
	Engine engine;
	engine.handler->SetFilePath(archive.c_str());
	int32 token = engine.handler->Token();
	thread_id operation = engine.handler->GoOpen();
	// Retire is called without EndOperation, so the listing is left to run to its end; the row
	// count at the end of the test shows that it did.
	MiArch::Retire(engine.handler);
	engine.handler = nullptr;
	thread_id reaper = find_thread("Retiring archive");
	if (reaper >= 0) {
		EXPECT_EQ(wait_for_thread_etc(reaper, B_RELATIVE_TIMEOUT, 60'000'000, nullptr), B_OK);
	}
	// The one-microsecond limit only asks whether the thread is still running; B_OK and an unknown
	// id both mean that it has ended.
	EXPECT_NE(wait_for_thread_etc(operation, B_RELATIVE_TIMEOUT, 1, nullptr), B_TIMED_OUT);
	EXPECT_EQ(kit::handler_for_token(token), nullptr);
	EXPECT_EQ(kit::wait_for_loopers_idle(60'000'000), B_OK);
	EXPECT_EQ(engine.window->Rows().size(), names.size());
}

TEST(ZipPrograms, ResolvesFromTheEnvironmentOrPath)
{
	{
		// A path set in the environment that does not exist gives an empty result, with no search
		// elsewhere; outside this scope the same call gives an absolute path.
		ScopedEnv missing("VESKZIP_UNZIP", "/nonexistent/unzip");
		EXPECT_EQ(ZipPrograms::Resolve().unzip, "");
	}
	std::string found = ZipPrograms::Resolve().unzip;
	EXPECT_EQ(found.front(), '/');
	EXPECT_EQ(FindProgram("definitely-not-a-program-here"), "");
	EXPECT_NE(ZipPrograms::MissingText("zip", "VESKZIP_ZIP").find("VESKZIP_ZIP"),
		std::string::npos);
}
