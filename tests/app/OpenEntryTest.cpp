// Opening an entry with the desktop's application, through the whole program: a stand-in
// opener that notes what it is given, the real unzip and zip.

#include <filesystem>
#include <sstream>
#include <sys/stat.h>

#include "app/OpenedEntries.h"
#include "app/ZipWindow.h"
#include "archive/ZipMiArch.h"
#include "kit/interface/Window.h"
#include "list/MiCLV.h"
#include "tests/app/AppTestSupport.h"

namespace {

using Strings = std::vector<std::string>;

class OpenEntry : public AppTest {
protected:
	void SetUp() override
	{
		AppTest::SetUp();
		// Notes how many arguments it got and each one, a line each.
		WriteFile(fOpenerLog, "");
		WriteFile(fOpenerPath, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> '" + fOpenerLog + "'\n");
		chmod(fOpenerPath.c_str(), 0755);
	}

	// Double-clicks the row of that name.
	void DoubleClick(const std::string& name)
	{
		BPoint where = RowPoint(name);
		for (int32 clicks : {1, 2}) {
			desktop.MouseDownAt(Window(), where, B_PRIMARY_MOUSE_BUTTON, clicks);
			desktop.MouseUpAt(Window(), where);
		}
		desktop.WaitIdle();
	}

	// The arguments the opener was started with, each start's arguments as one string,
	// waiting for count starts (what there is at once for 0).
	Strings Opened(size_t count)
	{
		Strings starts;
		bigtime_t until = system_time() + (count > 0 ? 10'000'000 : 0);
		do {
			starts.clear();
			std::string log = ReadFile(fOpenerLog);
			std::istringstream in(log);
			for (std::string line; std::getline(in, line);) {
				int arguments = std::stoi(line);
				std::string joined;
				for (int i = 0; i < arguments && std::getline(in, line); i++)
					joined += (i ? " " : "") + line;
				starts.push_back(joined);
			}
			if (starts.size() >= count)
				break;
			snooze(5000);
		} while (system_time() < until);
		return starts;
	}

	std::string Unzipped(const std::string& archive, const std::string& entry)
	{
		std::string bytes;
		RunProgram({"unzip", "-p", archive, entry}, "/", &bytes);
		return bytes;
	}

	std::string fOpenerPath = fSources / "opener";
	std::string fOpenerLog = fSources / "opener.log";
	ScopedEnv fOpener{"VESKZIP_OPENER", fOpenerPath.c_str()};
};

}

TEST_F(OpenEntry, ATextEntryOpensInAPrivateFolderAndItsChangeGoesBackOnce)
{
	std::string archive = MakeZip("notes.zip", {{"docs/note.txt", "original"},
		{"docs/other.txt", "other"}, {"big.txt", std::string(20000, 'b')}});
	Start({archive});
	DoubleClick("docs/note.txt");
	Strings opened = Opened(1);
	ASSERT_EQ(opened.size(), 1u);
	// Exactly one path, of a file of that name holding the entry's bytes, in a folder of its
	// own under the private temporary folder.
	std::string path = opened[0];
	EXPECT_EQ(path.rfind(fRuntime.Path() + "/veskzip-files-", 0), 0u) << path;
	EXPECT_EQ(std::filesystem::path(path).filename(), "note.txt");
	EXPECT_EQ(ReadFile(path), "original");
	std::string folder = std::filesystem::path(path).parent_path();
	struct stat st;
	ASSERT_EQ(stat(folder.c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0700u);

	// An edit saved, told twice by the system: one question.
	WriteFile(path, "edited");
	WriteFile(path, "edited");
	AlertSeen asked = AnswerAlert(desktop, OpenedEntries::kQuestionTitle, 1);
	EXPECT_EQ(asked.text, "docs/note.txt was changed. Update it in the archive?");
	EXPECT_EQ(asked.buttons, (Strings{"Don't update", "Update"}));
	ASSERT_TRUE(WaitForOperation());
	EXPECT_EQ(desktop.WaitForWindow(OpenedEntries::kQuestionTitle, 300000), nullptr);
	EXPECT_EQ(Unzipped(archive, "docs/note.txt"), "edited");
	EXPECT_EQ(Unzipped(archive, "docs/other.txt"), "other");
	EXPECT_EQ(Unzipped(archive, "big.txt"), std::string(20000, 'b'));
	EXPECT_EQ(EntriesOf(archive), (Strings{"big.txt", "docs/note.txt", "docs/other.txt"}));
	EXPECT_EQ(Rows().size(), 3u);

	// Another edit, not put back: the archive stays byte for byte.
	std::string before = ReadFile(archive);
	WriteFile(path, "edited again");
	AnswerAlert(desktop, OpenedEntries::kQuestionTitle, 0);
	ASSERT_TRUE(WaitForOperation());
	EXPECT_EQ(ReadFile(archive), before);
	// The same bytes saved again ask nothing.
	WriteFile(path, "edited again");
	desktop.WaitIdle();
	EXPECT_EQ(desktop.WaitForWindow(OpenedEntries::kQuestionTitle, 300000), nullptr);

	// Closing the archive takes the copy away.
	Pick({"File", "Close"});
	EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(OpenEntry, AFolderRowStillAsksForADestinationAndNoOpenerIsToldPlainly)
{
	std::string archive = Home() / "tree.zip";
	WriteFile(fSources / "tree/dir/a.txt", "a");
	MakeArchive(archive, fSources / "tree", {"dir/", "dir/a.txt"}, true);
	Start({archive});
	DoubleClick("dir/");
	BWindow* panel = desktop.WaitForWindow("Choose a destination folder");
	ASSERT_NE(panel, nullptr);
	panel->Lock();
	panel->Hide();
	panel->Unlock();

	ScopedEnv none{"VESKZIP_OPENER", (fSources / "no-such-opener").c_str()};
	DoubleClick("dir/a.txt");
	AlertSeen told = AnswerAlert(desktop, "Entries", 0);
	EXPECT_EQ(told.text.rfind("No program is there to open dir/a.txt with.", 0), 0u) << told.text;
	EXPECT_TRUE(Opened(0).empty());
	// Nothing was extracted.
	Strings left;
	for (auto& entry : std::filesystem::recursive_directory_iterator(fRuntime.Path()))
		if (entry.is_regular_file() && entry.path().filename() != ".lock")
			left.push_back(entry.path());
	EXPECT_TRUE(left.empty()) << left.front();
}

TEST_F(OpenEntry, HostileNamesOpenNothingOutsideThePrivateFolder)
{
	// Names that climb out, and a link to a file outside.
	std::string climbing = Home() / "climbing.zip";
	MakeArchiveOfEmptyFiles(climbing, {"../escape.txt", "dir/../../up.txt"});
	std::string target = fSources.File("secret.txt", "secret");
	std::string linked = Home() / "linked.zip";
	std::filesystem::create_directories(fSources / "links");
	ASSERT_EQ(symlink(target.c_str(), (fSources / "links/link.txt").c_str()), 0);
	std::string output;
	ASSERT_EQ(RunProgram({"zip", "-q", "-y", linked, "link.txt"}, fSources / "links", &output), 0)
		<< output;

	Start({climbing});
	DoubleClick("../escape.txt");
	DoubleClick("dir/../../up.txt");
	Strings opened = Opened(2);
	ASSERT_EQ(opened.size(), 2u);
	for (const std::string& path : opened) {
		EXPECT_EQ(path.rfind(fRuntime.Path() + "/veskzip-files-", 0), 0u) << path;
		EXPECT_EQ(path.find(".."), std::string::npos) << path;
		EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
	}
	EXPECT_FALSE(std::filesystem::exists(fRuntime.Path() + "/escape.txt"));
	EXPECT_FALSE(std::filesystem::exists(Home() / "up.txt"));

	Drop({linked});
	ASSERT_EQ(Rows(), Strings{"link.txt"});
	DoubleClick("link.txt");
	AlertSeen told = AnswerAlert(desktop, "Entries", 0);
	EXPECT_EQ(told.text, "link.txt is not a plain file (it is a link or a folder), so it is not "
		"opened.");
	// Answered before any opener would start: none did.
	EXPECT_EQ(Opened(0).size(), 2u);
	EXPECT_EQ(ReadFile(target), "secret");
}

TEST_F(OpenEntry, TheCopiesOfARunThatWasKilledAreGoneAfterTheNextStart)
{
	// A run killed while it held its folder: its lock is let go with it.
	std::string left = fRuntime / "veskzip-files-killed";
	std::string script = "mkdir -p \"$0/open-abc\" && echo left > \"$0/open-abc/note.txt\" "
		"&& exec 9> \"$0/.lock\" && flock 9 && kill -9 $$";
	RunProgram({"sh", "-c", script, left}, "/");
	ASSERT_TRUE(std::filesystem::exists(left + "/open-abc/note.txt"));
	Start({});
	EXPECT_FALSE(std::filesystem::exists(left));
	// A run's own copies go at its end.
	std::string archive = MakeZip("one.zip", {{"one.txt", "1"}});
	Drop({archive});
	DoubleClick("one.txt");
	ASSERT_EQ(Opened(1).size(), 1u);
	std::string run = std::filesystem::path(Opened(1)[0]).parent_path().parent_path();
	ASSERT_TRUE(std::filesystem::exists(run));
	ASSERT_TRUE(Quit());
	EXPECT_FALSE(std::filesystem::exists(run));
}

TEST(DroppedItems, KeepTheSelectionsStructureBelowItsDeepestCommonFolder)
{
	struct Case {
		Strings names;
		Strings items;
	};
	const Case cases[] = {
		{{"a.txt"}, {"a.txt"}},
		{{"docs/a.txt", "docs/b.txt"}, {"docs/a.txt", "docs/b.txt"}},
		{{"docs/a.txt", "docs/sub/b.txt", "c.txt"}, {"docs", "c.txt"}},
		{{"docs/", "docs/a.txt", "docs/sub/b.txt"}, {"docs"}},
		{{"p/q/a.txt", "p/q/r/b.txt", "p/q/r/c.txt"}, {"p/q/a.txt", "p/q/r"}},
		{{"p/qa/x", "p/qb/y"}, {"p/qa", "p/qb"}},
		// Written as unzip writes them: nothing climbs out.
		{{"../up.txt", "dir/../../x.txt"}, {"up.txt", "dir"}},
	};
	for (const Case& c : cases)
		EXPECT_EQ(OpenedEntries::DroppedItems(c.names), c.items) << c.names.front();
}
