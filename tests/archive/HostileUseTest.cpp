// The engine against archives, folders and programs that a hostile or unlucky user meets:
// each case is the smallest fixture that shows what once went wrong.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/EntryNames.h"
#include "archive/ZipCommands.h"
#include "archive/ZipPrograms.h"
#include "runner/MessageCodes.h"
#include "tests/archive/RealZip.h"

namespace {

using Strings = std::vector<std::string>;

std::string Fixture(const char* name)
{
	return std::string(VZ_SOURCE_DIR) + "/tests/archive/fixtures/" + name;
}

// A shell script standing in for one of the programs; the others stay the real ones.
ZipPrograms WithFake(const ScratchFolder& work, const std::string& which,
	const std::string& script)
{
	std::string path = work / ("fake-" + which);
	WriteFile(path, "#!/bin/sh\n" + script);
	chmod(path.c_str(), 0700);
	ZipPrograms programs = ZipPrograms::Get();
	(which == "unzip" ? programs.unzip : which == "zip" ? programs.zip : programs.zipnote) = path;
	return programs;
}

}

TEST(HostileUse, AnEntryThatCompressionGrewIsListedAndExtracted)
{
	ScratchFolder out;
	Engine engine;
	Open(engine, Fixture("python-zipfile-grown.zip"));
	EXPECT_EQ(engine.window->Rows(), (Strings{"d/grown.bin", "d/small.txt", "top.bin"}));
	EXPECT_TRUE(engine.dialogs.Alerts().empty());
	engine.handler->SetDirectorio(out.Path().c_str());
	Pend(engine, {"d/grown.bin", "d/small.txt"});
	engine.Finish(engine.handler->GoUnarchFile());
	EXPECT_EQ(TreeOf(out.Path()), (Strings{"d/", "d/grown.bin", "d/small.txt"}));
}

TEST(HostileUse, ARowThatCouldNotBeReadIsToldAndNeverExtractedUnseen)
{
	ScratchFolder work, out;
	// unzip as it would list an entry in a form the parser does not know.
	std::string real = ZipPrograms::Get().unzip;
	ZipPrograms programs = WithFake(work, "unzip",
		"if [ \"$1\" = -v ]; then \"" + real + "\" \"$@\" | sed 's/  99% 2026/  99% someday/'; "
		"else exec \"" + real + "\" \"$@\"; fi\n");
	Engine engine;
	engine.handler->SetPrograms(programs);
	Open(engine, Fixture("python-zipfile-grown.zip"));
	EXPECT_EQ(engine.window->Rows(), (Strings{"d/grown.bin", "top.bin"}));
	ASSERT_EQ(engine.dialogs.Alerts().size(), 1u);
	EXPECT_EQ(engine.dialogs.Alerts()[0].kind, ArchiveDialogs::kWarningAlert);
	EXPECT_EQ(engine.dialogs.Alerts()[0].text.rfind("unzip lists 3 entries in this archive, "
		"but 1 of them could not be read", 0), 0u) << engine.dialogs.Alerts()[0].text;
	// Every row of the folder is chosen: the folder's pattern would take the unseen one too.
	engine.handler->SetDirectorio(out.Path().c_str());
	Pend(engine, {"d/grown.bin"});
	engine.Finish(engine.handler->GoUnarchFile());
	EXPECT_EQ(TreeOf(out.Path()), (Strings{"d/", "d/grown.bin"}));
	// Extracting everything extracts what was shown.
	ScratchFolder all;
	engine.handler->SetDirectorio(all.Path().c_str());
	engine.Finish(engine.handler->GoExtractTo());
	EXPECT_EQ(TreeOf(all.Path()), (Strings{"d/", "d/grown.bin", "top.bin"}));
}

TEST(HostileUse, AFolderNamedAfterUnzipHoldsASoundArchive)
{
	ScratchFolder work;
	std::string archive = work / "src/unzip-files/a.zip";
	WriteFile(work / "src/a.txt", "a");
	MakeArchive(work / "plain.zip", work / "src", {"a.txt"});
	// A few junk bytes before it: unzip warns, quoting the path, and lists it (status 1).
	WriteFile(archive, "JUNK" + ReadFile(work / "plain.zip"));
	Engine engine;
	Open(engine, archive);
	EXPECT_EQ(engine.window->Rows(), Strings{"a.txt"});
	EXPECT_EQ(engine.window->Aborts(), 0);
	EXPECT_TRUE(engine.dialogs.Alerts().empty()) << AlertTexts(engine.dialogs)[0];
}

namespace {

// An archive of outside/file and inside.txt, and a destination where an earlier archive left
// "outside", a link to a folder beside it (relative or absolute).
struct PlantedLink {
	explicit PlantedLink(bool absolute)
	{
		WriteFile(work / "src/outside/file", "through");
		WriteFile(work / "src/inside.txt", "inside");
		MakeArchive(archive, work / "src", {"inside.txt", "outside/file"});
		work.Folder("elsewhere");
		work.Folder("out");
		work.Link("out/outside", absolute ? work / "elsewhere" : "../elsewhere");
	}

	ScratchFolder work;
	std::string archive = work / "a.zip";
};

}

TEST(HostileUse, NothingIsWrittenThroughALinkThatLeadsOutside)
{
	enum How { kAll, kSelected, kStaged };
	for (bool absolute : {false, true}) {
		for (How how : {kAll, kSelected, kStaged}) {
			SCOPED_TRACE(std::string(absolute ? "absolute" : "relative") + " link, way "
				+ std::to_string(int(how)));
			PlantedLink planted(absolute);
			Engine engine;
			Open(engine, planted.archive);
			engine.handler->SetDirectorio((planted.work / "out").c_str());
			if (how == kAll) {
				engine.Finish(engine.handler->GoExtractTo());
			} else {
				if (how == kStaged)
					engine.handler->SetExtractionWay(ZipMiArch::kStagedWay);
				Pend(engine, {"inside.txt", "outside/file"});
				engine.Finish(engine.handler->GoUnarchFile());
			}
			EXPECT_EQ(TreeOf(planted.work / "elsewhere"), Strings{});
			EXPECT_EQ(ReadFile(planted.work / "out/inside.txt"), "inside");
			Strings alerts = AlertTexts(engine.dialogs);
			ASSERT_EQ(alerts.size(), 1u);
			EXPECT_EQ(alerts[0], "These entries were not extracted: their place in the "
				"destination folder lies beyond a link, which extracting never follows."
				"\noutside/file");
		}
	}
}

TEST(HostileUse, ALinkThatStaysInsideIsNotFollowedEither)
{
	PlantedLink planted(false);
	planted.work.Folder("out/real");
	std::filesystem::remove(planted.work / "out/outside");
	planted.work.Link("out/outside", "real");
	Engine engine;
	Open(engine, planted.archive);
	engine.handler->SetDirectorio((planted.work / "out").c_str());
	engine.Finish(engine.handler->GoExtractTo());
	EXPECT_EQ(TreeOf(planted.work / "out"), (Strings{"inside.txt", "outside", "real/"}));
	EXPECT_EQ(AlertTexts(engine.dialogs), Strings{"These entries were not extracted: their "
		"place in the destination folder lies beyond a link, which extracting never follows."
		"\noutside/file"});
}

TEST(HostileUse, ALinkMadeByAnEarlierRunIsSeenByTheNext)
{
	// The archive's own link, then a file below it: two runs of one extraction.
	ScratchFolder work;
	work.Folder("elsewhere");
	std::string out = work.Folder("out");
	Engine engine;
	Open(engine, Fixture("python-zipfile-link-then-file.zip"));
	engine.handler->SetDirectorio(out.c_str());
	// Too small to name the one entry left out, so each pattern gets a run of its own.
	engine.handler->SetNameBudget(ArgumentCost("link/*"));
	engine.handler->SetExtractionWay(ZipMiArch::kByNamesWay);
	Pend(engine, {"link", "link/x.txt"});
	engine.Finish(engine.handler->GoUnarchFile());
	EXPECT_EQ(TreeOf(work / "elsewhere"), Strings{});
	EXPECT_EQ(std::filesystem::read_symlink(out + "/link"), "../elsewhere");
	Strings alerts = AlertTexts(engine.dialogs);
	ASSERT_EQ(alerts.size(), 1u);
	EXPECT_NE(alerts[0].find("\nlink/x.txt"), std::string::npos) << alerts[0];
}

TEST(HostileUse, AStagedPartLandsAsIfNamedAndKeepsTheAnswers)
{
	ScratchFolder work, out;
	Strings names;
	for (const char* folder : {"a", "b", "c"}) {
		names.push_back(std::string(folder) + "/");
		for (int i = 0; i < 6; i++) {
			names.push_back(std::string(folder) + "/f" + std::to_string(i));
			WriteFile(work / ("src/" + names.back()), names.back());
		}
	}
	names.push_back("top.txt");
	WriteFile(work / "src/top.txt", "top");
	std::string archive = work / "s.zip";
	MakeArchive(archive, work / "src", names, true);
	// Already there: a file the user lets be replaced, one kept, and an unrelated one.
	WriteFile(out / "a/f0", "old");
	WriteFile(out / "a/f2", "keep");
	WriteFile(out / "a/mine", "mine");
	Engine engine;
	Open(engine, archive);
	engine.handler->SetDirectorio(out.Path().c_str());
	engine.handler->SetExtractionWay(ZipMiArch::kStagedWay);
	// Every other file of a, all of folder b, and top.txt.
	Strings wanted = {"a/f0", "a/f2", "a/f4", "b/", "b/f0", "b/f1", "b/f2", "b/f3", "b/f4",
		"b/f5", "top.txt"};
	Pend(engine, wanted);
	engine.dialogs.Answer({kAnswerYes, kAnswerNo});
	engine.Finish(engine.handler->GoUnarchFile());
	EXPECT_EQ(TreeOf(out.Path()), (Strings{"a/", "a/f0", "a/f2", "a/f4", "a/mine", "b/", "b/f0",
		"b/f1", "b/f2", "b/f3", "b/f4", "b/f5", "top.txt"}));
	EXPECT_EQ(ReadFile(out / "a/f0"), "a/f0");
	EXPECT_EQ(ReadFile(out / "a/f2"), "keep");
	EXPECT_EQ(ReadFile(out / "b/f5"), "b/f5");
	// One run of unzip, in the staging folder, which is gone.
	EXPECT_EQ(engine.handler->LastExtractionWay(), ZipMiArch::kStagedWay);
	EXPECT_EQ(engine.handler->CommandsRun().back().back(), "./");
	// The progress counts the nine files extracted and the one skipped, nothing unwanted.
	Strings log = engine.app->Log();
	EXPECT_EQ(log[1], "nwdl:10");
	EXPECT_EQ(std::count_if(log.begin(), log.end(),
		[](const std::string& e) { return e.rfind("inbr:", 0) == 0; }), 10);
	EXPECT_TRUE(engine.dialogs.Alerts().empty()) << AlertTexts(engine.dialogs)[0];
}

TEST(HostileUse, ANameWithAControlCharacterSelectsExactlyItsEntry)
{
	ScratchFolder work;
	// unzip lists both as "new^Jline.txt".
	const std::string control = "new\nline.txt", caret = "new^Jline.txt";
	WriteFile(work / ("src/" + control), "control");
	WriteFile(work / ("src/" + caret), "caret");
	std::string archive = work / "c.zip";
	MakeArchive(archive, work / "src", {control, caret});
	Engine engine;
	Open(engine, archive);
	Strings rows = engine.window->Rows(), shown = engine.window->ShownRows();
	std::sort(rows.begin(), rows.end());
	std::sort(shown.begin(), shown.end());
	EXPECT_EQ(rows, (Strings{control, caret}));
	EXPECT_EQ(shown, (Strings{caret, "new\u240Aline.txt"}));

	// unzip writes the control character's entry without it; there is a file of that name.
	ScratchFolder out;
	WriteFile(out / "newline.txt", "old");
	engine.handler->SetDirectorio(out.Path().c_str());
	Pend(engine, {control});
	engine.dialogs.Answer({kAnswerNo});
	engine.Finish(engine.handler->GoUnarchFile());
	EXPECT_EQ(engine.dialogs.Questions(), Strings{"The file newline.txt already exists. Do you "
		"want to replace it?"});
	EXPECT_EQ(ReadFile(out / "newline.txt"), "old");
	for (const std::string& name : {control, caret}) {
		ScratchFolder alone;
		engine.handler->SetDirectorio(alone.Path().c_str());
		Pend(engine, {name});
		engine.Finish(engine.handler->GoUnarchFile());
		Strings tree = TreeOf(alone.Path());
		ASSERT_EQ(tree.size(), 1u) << name;
		EXPECT_EQ(ReadFile(alone / tree[0]), name == control ? "control" : "caret");
	}
	Pend(engine, {control});
	engine.Finish(engine.handler->GoDeleteFile());
	EXPECT_EQ(engine.handler->EntryNames().CountItems(), 1);
	EXPECT_EQ(engine.handler->EntryNames().Names(), Strings{caret});
	EXPECT_TRUE(engine.dialogs.Alerts().empty()) << AlertTexts(engine.dialogs)[0];
}

TEST(EntryNames, StoredNamesAreWalkedAlongZipnote)
{
	using Forms = std::vector<EntryForms>;
	auto same = [](const Strings& names) {
		Forms forms;
		for (const std::string& name : names)
			forms.push_back({name, name});
		return std::optional<Forms>(forms);
	};
	std::string notes = "@ a\nb\n@ (comment above this line)\n@ a^Jb\nx\n\\@ (comment above "
		"this line)\n@ (comment above this line)\n@ c\xC1\xBF\n@ (comment above this line)\n"
		"@ (zip file comment below this line)\nzip comment\n";
	EXPECT_EQ(EntryFormsFromNotes(notes, {"a^Jb", "a^Jb", "c\xC1\xBF"}),
		same({"a\nb", "a^Jb", "c\xC1\xBF"}));
	// A listing that does not agree with the notes gives nothing.
	EXPECT_EQ(EntryFormsFromNotes(notes, {"a^Jb", "a^Kb", "c\xC1\xBF"}), std::nullopt);
	EXPECT_EQ(EntryFormsFromNotes(notes, {"a^Jb", "a^Jb"}), std::nullopt);
	EXPECT_EQ(EntryFormsFromNotes("@ x\x7f\n@ (comment above this line)\n"
		"@ (zip file comment below this line)\n", {"x\xC1\xBF"}), same({"x\x7f"}));
	EXPECT_EQ(VisibleName("a\tb\x7f"), "a\u2409b\u2421");
	EXPECT_EQ(VisibleName("lit\u240A"), "lit\u2426\u240A");
	EXPECT_EQ(VisibleName("plain"), "plain");
	EXPECT_EQ(UnzipDiskPaths("../a/./b\n.txt", false, false), Strings{"a/b.txt"});
	EXPECT_EQ(UnzipDiskPaths("D\\X.TXT", false, true), (Strings{"D\\X.TXT", "d\\x.txt",
		"D/X.TXT", "d/x.txt"}));
	EXPECT_EQ(UnzipDiskPaths("dir/sub/", true, false), Strings{"sub/"});
	// Which shown names may stand for other stored ones.
	const struct {
		std::string_view shown;
		bool hides, otherwise;
	} kShown[] = {
		{"plain/name.txt", false, false}, {"a^Jb", true, true}, {"a^?", true, true},
		{"a^jb", false, false}, {"end^", false, false}, {"^", false, false},
		{"c\xC1\xBF", true, true}, {"\xC1", false, true}, {"caf\xC3\xA9", false, true},
		{"", false, false},
	};
	for (const auto& c : kShown) {
		EXPECT_EQ(MayHideStoredCharacters(c.shown), c.hides) << c.shown;
		EXPECT_EQ(MayShowOtherwise(c.shown), c.otherwise) << c.shown;
	}
}

namespace {

// A stand-in for unzip that extracts as the real one does, after asking on standard error.
std::string AskingUnzip(const std::string& question, const std::string& status)
{
	return "dest=; prev=; for a in \"$@\"; do [ \"$prev\" = -d ] && dest=$a; prev=$a; done\n"
		"dest=${dest%/}\nprintf '" + question + "' \"$dest\" >&2\nread answer\n"
		"[ -n \"$answer\" ] && exit 99\nexit " + status + "\n";
}

}

TEST(HostileUse, AQuestionNobodyAnswersEndsAndIsTold)
{
	struct Case {
		const char* title;
		std::string question;
		bool alertPending;
		std::string told;
	} cases[] = {
		{"unknown question", "Proceed with %s? ", false, "Proceed with "},
		{"replace question", "replace %s/a.txt? [y]es, [n]o, [A]ll, [N]one, [r]ename: \\n",
			false, "replace "},
		{"disk full with an alert pending",
			"%s/a.txt:  write error (disk full?).  Continue? (y/n/^C) ", true, ":  write error"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.title);
		ScratchFolder work, out;
		WriteFile(work / "src/a.txt", "a");
		MakeArchive(work / "a.zip", work / "src", {"a.txt"});
		Engine engine;
		if (c.alertPending) {
			// An earlier failure's alert that the window has not cleared yet.
			Open(engine, work / "missing.zip");
			ASSERT_TRUE(engine.handler->AlertShown());
		}
		Open(engine, work / "a.zip");
		engine.handler->SetPrograms(WithFake(work, "unzip",
			AskingUnzip(c.question, c.alertPending ? "50" : "0")));
		engine.handler->SetDirectorio(out.Path().c_str());
		size_t before = engine.dialogs.Alerts().size();
		ASSERT_TRUE(engine.Finish(engine.handler->GoExtractTo()));
		Strings alerts = AlertTexts(engine.dialogs);
		ASSERT_EQ(alerts.size(), before + 1);
		EXPECT_EQ(alerts.back().rfind("The program \"fake-unzip\" asked \"", 0), 0u)
			<< alerts.back();
		EXPECT_NE(alerts.back().find(c.told), std::string::npos) << alerts.back();
	}
}

TEST(HostileUse, AnAbortNamesTheChildEvenWhenItAsksAtOnce)
{
	// The question is the child's first output: its reader may tell before the start returns.
	ScratchFolder work;
	WriteFile(work / "src/a.txt", "a");
	MakeArchive(work / "a.zip", work / "src", {"a.txt"});
	ZipPrograms programs = WithFake(work, "unzip", AskingUnzip(
		"%s/a.txt:  write error (disk full?).  Continue? (y/n/^C) ", "50"));
	for (int round = 0; round < 20; round++) {
		ScratchFolder out;
		Engine engine;
		Open(engine, work / "a.zip");
		engine.handler->SetPrograms(programs);
		engine.handler->SetDirectorio(out.Path().c_str());
		ASSERT_TRUE(engine.Finish(engine.handler->GoExtractTo()));
		std::vector<thread_id> children = engine.window->AbortedChildren();
		ASSERT_EQ(children.size(), 1u);
		EXPECT_GE(children[0], 0) << "round " << round;
		Strings log = engine.app->Log();
		// The operation's own end never comes: the abort ended it.
		EXPECT_EQ(std::count(log.begin(), log.end(), "qtdl"), 2);
	}
}

TEST(HostileUse, AnOperationGoesOnWhenTheProgressWindowNeverOpens)
{
	ScratchFolder work, out;
	WriteFile(work / "src/a.txt", "a");
	MakeArchive(work / "a.zip", work / "src", {"a.txt"});
	Engine engine;
	Open(engine, work / "a.zip");
	engine.app->IgnoreProgress(true);
	engine.handler->SetProgressWindowWait(100'000);
	engine.handler->SetDirectorio(out.Path().c_str());
	ASSERT_TRUE(engine.Finish(engine.handler->GoExtractTo()));
	EXPECT_EQ(AlertTexts(engine.dialogs), Strings{"The progress window did not open; the "
		"operation goes on without it."});
	EXPECT_EQ(ReadFile(out / "a.txt"), "a");
}

TEST(HostileUse, OnlyARegularFileIsOpenedAsAnArchive)
{
	// unzip would wait for ever for somebody to write into the FIFO.
	ScratchFolder work;
	std::string fifo = work / "something.zip";
	ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
	std::string folder = work.Folder("folder.zip");
	struct Case {
		std::string path;
		const char* kind;
	} cases[] = {
		{fifo, "a named pipe (FIFO)"},
		{folder, "a folder"},
		{"/dev/null", "a device"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.path);
		Engine engine;
		std::vector<int> children = ChildProcesses();
		engine.handler->SetFilePath(c.path.c_str());
		ASSERT_TRUE(engine.Finish(engine.handler->GoOpen()));
		EXPECT_EQ(AlertTexts(engine.dialogs), Strings{"\"" + c.path + "\" cannot be opened as "
			"an archive: it is " + c.kind + ", not a file."});
		EXPECT_EQ(engine.handler->CommandsRun(), std::vector<Arguments>{});
		EXPECT_EQ(ChildProcesses(), children);
		EXPECT_EQ(engine.window->Aborts(), 1);
	}
}

namespace {

// An archive behind a self-extractor's stub, which unzip reads with a warning and zipnote
// refuses, so that no stored name is read: "a" newline "b" (37 bytes), "a^Jb" (5 bytes),
// both shown as "a^Jb", and others beside them.
std::string ArchiveWithClashingNames(const ScratchFolder& work, const Strings& others)
{
	WriteFile(work / "src/a\nb", "the entry whose name has a line break");
	WriteFile(work / "src/a^Jb", "caret");
	Strings names = {"a\nb", "a^Jb"};
	for (const std::string& other : others) {
		WriteFile(work / ("src/" + other), other);
		names.push_back(other);
	}
	std::string plain = work / "plain.zip", archive = work / "stub.zip";
	std::filesystem::remove(plain);
	MakeArchive(plain, work / "src", names);
	WriteFile(archive, std::string(4096, 'M') + ReadFile(plain));
	return archive;
}

}

TEST(HostileUse, RowsThatNoNameTellsApartAreMarkedAndNeverActedOnAlone)
{
	const std::string refused = "These entries were not extracted: each shows the name of "
		"another entry, and as what is stored for them could not be read, no name given to "
		"unzip tells them apart. Extracting the whole archive writes them all.\na^Jb";
	for (bool alone : {false, true}) {
		SCOPED_TRACE(alone ? "the pair alone" : "the pair and another entry");
		ScratchFolder work;
		std::string archive = ArchiveWithClashingNames(work, alone ? Strings{}
			: Strings{"other.txt"});
		Engine engine;
		Open(engine, archive);
		EXPECT_EQ(engine.window->ClashRows(), (Strings{"a^Jb", "a^Jb"}));
		// One of the two rows, with or without another.
		for (const Strings& rows : {Strings{"a^Jb"}, Strings{"a^Jb", "other.txt"}}) {
			if (alone && rows.size() > 1)
				continue;
			ScratchFolder out;
			engine.handler->SetDirectorio(out.Path().c_str());
			size_t before = engine.dialogs.Alerts().size();
			Pend(engine, rows);
			engine.Finish(engine.handler->GoUnarchFile());
			EXPECT_EQ(TreeOf(out.Path()), rows.size() > 1 ? Strings{"other.txt"} : Strings{});
			Strings alerts = AlertTexts(engine.dialogs);
			ASSERT_EQ(alerts.size(), before + 1);
			EXPECT_EQ(alerts.back(), refused);
		}
		// Both rows: the whole archive, as unzip writes it (the line break dropped).
		ScratchFolder all;
		engine.handler->SetDirectorio(all.Path().c_str());
		Strings every = {"a^Jb", "a^Jb"};
		if (!alone)
			every.push_back("other.txt");
		Pend(engine, every);
		size_t before = engine.dialogs.Alerts().size();
		engine.Finish(engine.handler->GoUnarchFile());
		EXPECT_EQ(ReadFile(all / "ab"), "the entry whose name has a line break");
		EXPECT_EQ(ReadFile(all / "a^Jb"), "caret");
		EXPECT_EQ(engine.dialogs.Alerts().size(), before);
		// Deleting one row would delete what another shows.
		Strings entries = EntriesOf(archive);
		Pend(engine, {"a^Jb"});
		engine.Finish(engine.handler->GoDeleteFile());
		EXPECT_EQ(EntriesOf(archive), entries);
		EXPECT_EQ(AlertTexts(engine.dialogs).back().rfind("These entries were not deleted: ", 0),
			0u);
	}
}
