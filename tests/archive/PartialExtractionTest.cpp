// Extracting a part of an archive by staging it, against hostile archives, a hostile second
// user and unlucky machines: whatever happens, nothing outside the destination changes, every
// chosen entry is written as naming it would write it, and no staging folder stays behind.

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/ExtractionCost.h"
#include "archive/StagingJournal.h"
#include "archive/ZipCommands.h"
#include "kit/kernel/OS.h"
#include "tests/archive/RealZip.h"

namespace {

using Strings = std::vector<std::string>;

constexpr const char kHidden[] = ".VeskZip-extracting-";

// What an extraction wrote below root: names, kinds, bytes or link targets, modes, and the
// times of files (unzip leaves a link's and an unlisted folder's time as it made them).
Strings Extracted(const std::string& root)
{
	Strings entries;
	for (auto& entry : std::filesystem::recursive_directory_iterator(root)) {
		std::string path = entry.path().string();
		struct stat st;
		if (lstat(path.c_str(), &st) != 0)
			continue;
		std::string text = path.substr(root.size() + 1) + " mode "
			+ std::to_string(st.st_mode & 07777);
		if (S_ISLNK(st.st_mode))
			text += " link " + std::filesystem::read_symlink(path).string();
		else if (!S_ISDIR(st.st_mode))
			text += " file " + ReadFile(path) + " time " + std::to_string(st.st_mtim.tv_sec);
		entries.push_back(text);
	}
	std::sort(entries.begin(), entries.end());
	return entries;
}

std::string Join(const Strings& lines)
{
	std::string text;
	for (const std::string& line : lines)
		text += line + "\n";
	return text;
}

// No alert may name the hidden staging folder: the user never saw it.
void ExpectNoHiddenName(const ScriptedDialogs& dialogs)
{
	for (const std::string& text : AlertTexts(dialogs))
		EXPECT_EQ(text.find(kHidden), std::string::npos) << text;
}

// Extracts the names into folder, by staging or by naming them.
void ExtractPart(Engine& engine, const std::string& folder, const Strings& names,
	ZipMiArch::ExtractionWay way)
{
	engine.handler->SetDirectorio(folder.c_str());
	engine.handler->SetExtractionWay(way);
	Pend(engine, names);
	engine.Finish(engine.handler->GoUnarchFile());
}

// The same part of an archive extracted twice: staged into one folder, named into another.
struct BothWays {
	BothWays(const std::string& archive, const Strings& chosen, const std::string& stagedFolder,
		const std::string& namedFolder)
	{
		Open(staged, archive);
		ExtractPart(staged, stagedFolder, chosen, ZipMiArch::kStagedWay);
		Open(named, archive);
		ExtractPart(named, namedFolder, chosen, ZipMiArch::kByNamesWay);
	}

	Engine staged;
	Engine named;
};

// An archive of the given files (name and content, in this order), made by zip in src; a
// name ending in " -> TARGET" is a link. The names may clash on disk: each is made under a
// stand-in name and renamed in the archive afterwards.
std::string MakeClashingArchive(const ScratchFolder& work, const std::string& name,
	const std::vector<std::pair<std::string, std::string>>& files)
{
	std::string src = work.Folder("src-" + name);
	Strings standIns;
	std::vector<std::pair<std::string, std::string>> renames;
	for (size_t i = 0; i < files.size(); i++) {
		std::string standIn = "f" + std::to_string(i);
		std::string entry = files[i].first;
		size_t arrow = entry.find(" -> ");
		if (arrow != std::string::npos) {
			std::filesystem::create_symlink(entry.substr(arrow + 4), src + "/" + standIn);
			entry = entry.substr(0, arrow);
		} else {
			WriteFile(src + "/" + standIn, files[i].second);
		}
		standIns.push_back(standIn);
		renames.push_back({standIn, entry});
	}
	std::string archive = work / (name + ".zip");
	std::vector<std::string> argv{"zip", "-q", "-y", archive, "--"};
	argv.insert(argv.end(), standIns.begin(), standIns.end());
	std::string output;
	EXPECT_EQ(RunProgram(argv, src, &output), 0) << output;
	RenameEntries(archive, renames);
	return archive;
}

// Files many/f00 to many/fNN beside what a case is about, and every other one of them.
std::vector<std::pair<std::string, std::string>> ManyFiles(int count)
{
	std::vector<std::pair<std::string, std::string>> files;
	for (int i = 0; i < count; i++) {
		char name[32];
		snprintf(name, sizeof name, "many/f%02d", i);
		files.push_back({name, std::string(name) + " content"});
	}
	return files;
}

Strings EveryOther(const std::vector<std::pair<std::string, std::string>>& files)
{
	Strings names;
	for (size_t i = 0; i < files.size(); i += 2)
		names.push_back(files[i].first);
	return names;
}

// An archive of count empty files, d00/e00000 on, a thousand to a folder; every other one
// goes to chosen.
std::string ArchiveOfEmptyFiles(const ScratchFolder& work, int count, Strings* chosen)
{
	Strings names;
	for (int i = 0; i < count; i++) {
		char name[32];
		snprintf(name, sizeof name, "d%02d/e%05d", i / 1000, i);
		names.push_back(name);
		if (i % 2 == 0 && chosen != nullptr)
			chosen->push_back(name);
	}
	std::string archive = work / "empty-files.zip";
	MakeArchiveOfEmptyFiles(archive, names);
	return archive;
}

// A user of the system beside the one the tests run as, made for one test and removed after.
class SecondUser {
public:
	SecondUser()
	{
		if (geteuid() != 0) {
			fWhy = "a second user can only be made by root";
			return;
		}
		fName = "vz-second-" + std::to_string(getpid());
		std::string output;
		if (RunProgram({"useradd", "-M", "-N", "-r", "-s", "/usr/sbin/nologin", fName}, "/",
				&output) != 0) {
			fWhy = "useradd failed: " + output;
			fName.clear();
			return;
		}
		std::string ids;
		RunProgram({"id", "-u", fName}, "/", &ids);
		fUid = ids.substr(0, ids.find('\n'));
		RunProgram({"id", "-g", fName}, "/", &ids);
		fGid = ids.substr(0, ids.find('\n'));
	}
	~SecondUser()
	{
		if (!fName.empty())
			RunProgram({"userdel", fName}, "/");
	}
	bool Made() const { return !fName.empty(); }
	const std::string& Why() const { return fWhy; }
	// The command line that runs argv as this user.
	Strings As(const Strings& argv) const
	{
		Strings line{"setpriv", "--reuid=" + fUid, "--regid=" + fGid, "--clear-groups"};
		line.insert(line.end(), argv.begin(), argv.end());
		return line;
	}

private:
	std::string fName, fUid, fGid, fWhy;
};

// A program started with its standard output in a pipe that the test reads line by line.
class Started {
public:
	explicit Started(const Strings& argv)
	{
		int out[2];
		pipe2(out, O_CLOEXEC);
		int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
		int in = fcntl(null, F_DUPFD_CLOEXEC, 3);
		close(null);
		std::vector<const char*> args;
		for (const std::string& arg : argv)
			args.push_back(arg.c_str());
		args.push_back(nullptr);
		fChild = spawn_child(args.data(), nullptr, in, out[1], out[1]);
		close(in);
		close(out[1]);
		fOut = fdopen(out[0], "r");
	}
	~Started()
	{
		if (fChild >= 0) {
			kill_thread(fChild);
			wait_for_thread(fChild, nullptr);
		}
		if (fOut)
			fclose(fOut);
	}
	// The next line it prints, "" at its end.
	std::string Line()
	{
		char buffer[512];
		return fOut && fgets(buffer, sizeof buffer, fOut) ? buffer : "";
	}
	thread_id Child() const { return fChild; }
	pid_t Pid() const
	{
		thread_info info;
		return get_thread_info(fChild, &info) == B_OK ? info.pid : -1;
	}

private:
	thread_id fChild = -1;
	FILE* fOut = nullptr;
};

// The children of a process that run the program of that name.
std::vector<int> ChildrenNamed(int parent, const std::string& name)
{
	std::vector<int> children;
	for (auto& entry : std::filesystem::directory_iterator("/proc")) {
		std::string pid = entry.path().filename().string();
		if (pid.find_first_not_of("0123456789") != std::string::npos)
			continue;
		std::string stat = ReadFile("/proc/" + pid + "/stat");
		size_t open = stat.find('('), close = stat.rfind(')');
		if (open == std::string::npos || close == std::string::npos)
			continue;
		int ppid = 0;
		sscanf(stat.c_str() + close + 2, "%*c %d", &ppid);
		if (ppid == parent && stat.substr(open + 1, close - open - 1) == name)
			children.push_back(std::stoi(pid));
	}
	return children;
}

bool HasHiddenEntry(const std::string& folder)
{
	for (auto& entry : std::filesystem::directory_iterator(folder))
		if (entry.path().filename().string().rfind(kHidden, 0) == 0)
			return true;
	return false;
}

}

TEST(StagedExtraction, RemovesAndMovesNothingThroughTheArchivesOwnLinks)
{
	// The links lead two folders up from where unzip makes them: from the staging folder to
	// d2/victim, from the destination to d1/victim.
	struct Case {
		const char* title;
		std::vector<std::pair<std::string, std::string>> entries;
		Strings chosen;
	} cases[] = {
		{"a link and a file below its name, the file not chosen",
			{{"a -> ../../victim", ""}, {"a/b", "through the link"}}, {"a"}},
		{"a link chosen with a file below it, another file below it not",
			{{"x -> ../../victim", ""}, {"x/target.txt", "mine"}, {"x/z", "z"}}, {"x", "x/z"}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.title);
		ScratchFolder work;
		const Strings victims = {work / "d1/victim", work / "d1/d2/victim"};
		Strings before;
		for (const std::string& victim : victims) {
			for (const char* file : {"b", "target.txt", "z"})
				WriteFile(victim + "/" + file, "precious");
			before.push_back(Join(TreeSnapshot(victim)));
		}
		auto entries = c.entries;
		auto many = ManyFiles(20);
		entries.insert(entries.end(), many.begin(), many.end());
		std::string archive = MakeClashingArchive(work, "links", entries);
		Strings chosen = c.chosen;
		for (const std::string& name : EveryOther(many))
			chosen.push_back(name);
		std::string staged = work.Folder("d1/d2/staged"), named = work.Folder("d1/d2/named");
		BothWays ways(archive, chosen, staged, named);
		ExpectNoHiddenName(ways.staged.dialogs);
		for (size_t i = 0; i < victims.size(); i++)
			EXPECT_EQ(Join(TreeSnapshot(victims[i])), before[i]) << victims[i];
		EXPECT_EQ(Extracted(staged), Extracted(named));
	}
}

TEST(StagedExtraction, WritesAChosenFileOrFolderThatClashesWithAnotherAsNamingDoes)
{
	// A file "a" and an entry "a/b" below a folder of that name, in either order, one of them
	// chosen: unzip can write only one of them in the staging folder.
	for (bool fileFirst : {true, false}) {
		for (const char* chosenOne : {"a", "a/b"}) {
			SCOPED_TRACE(std::string(fileFirst ? "a first" : "a/b first") + ", chosen "
				+ chosenOne);
			ScratchFolder work;
			std::vector<std::pair<std::string, std::string>> clash = {{"a", "the file a"},
				{"a/b", "the file a/b"}};
			if (!fileFirst)
				std::swap(clash[0], clash[1]);
			auto many = ManyFiles(20);
			clash.insert(clash.end(), many.begin(), many.end());
			std::string archive = MakeClashingArchive(work, "clash", clash);
			Strings chosen = EveryOther(many);
			chosen.push_back(chosenOne);
			std::string staged = work.Folder("staged"), named = work.Folder("named");
			BothWays ways(archive, chosen, staged, named);
			EXPECT_EQ(Extracted(staged), Extracted(named));
			EXPECT_EQ(ReadFile(staged + "/" + chosenOne), std::string("the file ") + chosenOne);
			// Nothing went wrong with what was chosen: nothing to tell.
			EXPECT_EQ(AlertTexts(ways.staged.dialogs), AlertTexts(ways.named.dialogs));
			ExpectNoHiddenName(ways.staged.dialogs);
		}
	}
}

TEST(StagedExtraction, WritesNamesThatACaseBlindDiskTakesForOneAnotherAsNamingDoes)
{
	CaseBlindDisk disk(32 << 20);
	if (!disk.Mounted())
		GTEST_SKIP() << disk.Why();
	ScratchFolder work;
	std::vector<std::pair<std::string, std::string>> files = {{"Dir/a", "a in Dir"},
		{"DIR/b", "b in DIR"}, {"Readme", "the first readme"}, {"README", "the second one"}};
	auto many = ManyFiles(20);
	files.insert(files.end(), many.begin(), many.end());
	std::string archive = MakeClashingArchive(work, "case", files);
	Strings chosen = EveryOther(many);
	chosen.insert(chosen.end(), {"DIR/b", "README"});
	std::string staged = disk / "staged", named = disk / "named";
	std::filesystem::create_directories(staged);
	std::filesystem::create_directories(named);
	BothWays ways(archive, chosen, staged, named);
	EXPECT_EQ(ReadFile(staged + "/DIR/b"), "b in DIR");
	EXPECT_EQ(ReadFile(staged + "/README"), "the second one");
	EXPECT_EQ(Extracted(staged), Extracted(named));
	ExpectNoHiddenName(ways.staged.dialogs);
}

TEST(StagedExtraction, IsNotChosenWhereTheDiskLacksInodesForTheWholeArchive)
{
	// Room for every byte, but for fewer entries than the archive holds.
	constexpr int kEntries = 20000;
	SmallDisk disk(size_t(256) << 20, 16000);
	if (!disk.Mounted())
		GTEST_SKIP() << disk.Why();
	ScratchFolder work;
	Strings chosen;
	std::string archive = ArchiveOfEmptyFiles(work, kEntries, &chosen);
	std::string out = disk / "out";
	std::filesystem::create_directories(out);
	Engine engine;
	Open(engine, archive);
	ExtractPart(engine, out, chosen, ZipMiArch::kAutomaticWay);
	EXPECT_EQ(engine.handler->LastExtractionWay(), ZipMiArch::kByNamesWay);
	Strings written;
	for (const std::string& name : TreeOf(out))
		if (name.back() != '/')
			written.push_back(name);
	EXPECT_EQ(written, chosen);
	EXPECT_EQ(AlertTexts(engine.dialogs), Strings{});
}

TEST(StagedExtraction, AnotherUserWhoSwapsTheStagingFolderReachesNothing)
{
	SecondUser other;
	if (!other.Made())
		GTEST_SKIP() << other.Why();
	// A folder that everybody may write, and one of the user's own that nobody else may.
	ScratchFolder work;
	chmod(work.Path().c_str(), 0711);
	std::string shared = work.Folder("shared"), named = work.Folder("named");
	chmod(shared.c_str(), 0777);
	std::string victim = work.Folder("victim");
	chmod(victim.c_str(), 0700);
	std::vector<std::pair<std::string, std::string>> files;
	Strings chosen;
	for (int i = 0; i < 1000; i++) {
		char keep[32], drop[32];
		snprintf(keep, sizeof keep, "keep/k%04d", i);
		snprintf(drop, sizeof drop, "drop/d%04d", i);
		files.push_back({keep, "from the archive"});
		files.push_back({drop, "from the archive"});
		if (i % 2 == 0)
			chosen.push_back(keep);
	}
	for (const char* name : {"keep/k0001", "keep/k0002", "drop/d0001", "precious.txt"})
		WriteFile(victim + "/" + name, "the victim's own");
	Strings before = TreeSnapshot(victim);
	std::string archive = MakeClashingArchive(work, "shared", files);
	// The other user's program must be one it may run.
	std::string probe = work / "swap-probe";
	std::filesystem::copy_file(SWAP_PROBE, probe);
	chmod(probe.c_str(), 0755);
	Started attacker(other.As({probe, shared, victim}));
	ASSERT_EQ(attacker.Line(), "watching\n");

	BothWays ways(archive, chosen, shared, named);
	EXPECT_EQ(attacker.Line(), "swapped\n") << "the other user never came to swap";
	EXPECT_EQ(TreeSnapshot(victim), before);
	// What the other user put in the staging folder's place is theirs; ours is gone.
	for (auto& entry : std::filesystem::directory_iterator(shared)) {
		std::string name = entry.path().filename().string();
		if (name.rfind(kHidden, 0) == 0) {
			EXPECT_TRUE(entry.is_symlink()) << name;
			std::filesystem::remove(entry.path());
		}
	}
	// Swapped before the engine could open it, the staging folder is not used at all: an
	// empty folder of the user's own then stays under the other user's name, which nobody
	// can tell from a folder of the user's.
	if (std::filesystem::exists(shared + "/stolen")) {
		EXPECT_TRUE(std::filesystem::is_empty(shared + "/stolen"));
		std::filesystem::remove(shared + "/stolen");
	}
	EXPECT_EQ(Extracted(shared), Extracted(named));
	ExpectNoHiddenName(ways.staged.dialogs);
}

TEST(StagedExtraction, AKilledProgramLeavesNoUnzipAndItsCopyIsRemovedOnce)
{
	for (bool atStart : {true, false}) {
		SCOPED_TRACE(atStart ? "removed as the program starts" : "removed by the next extraction");
		ScratchFolder work;
		std::string archive = ArchiveOfEmptyFiles(work, 20000, nullptr);
		std::string out = work.Folder("out"), journal = work / "journal";
		Started program({ENGINE_PROBE, journal, archive, out});
		ASSERT_EQ(program.Line(), "extracting\n");
		ASSERT_TRUE(WaitForEntry(out, [](const std::string& name) {
			return name.rfind(kHidden, 0) == 0; }, 30));
		std::vector<int> unzip;
		for (int tries = 0; unzip.empty() && tries < 1000; tries++) {
			unzip = ChildrenNamed(program.Pid(), "unzip");
			if (unzip.empty())
				usleep(10'000);
		}
		ASSERT_EQ(unzip.size(), 1u);
		ASSERT_EQ(kill(program.Pid(), SIGKILL), 0);
		wait_for_thread(program.Child(), nullptr);
		EXPECT_TRUE(ProcessEndsWithin(unzip[0], 2000)) << "unzip went on without the program";
		EXPECT_TRUE(HasHiddenEntry(out));

		Engine engine;
		StagingJournal::SetPath(journal);
		if (atStart) {
			ZipMiArch::RemoveLeftBehind(&engine.dialogs);
		} else {
			Open(engine, archive);
			ExtractPart(engine, out, {"d00/e00000"}, ZipMiArch::kAutomaticWay);
		}
		EXPECT_FALSE(HasHiddenEntry(out));
		EXPECT_EQ(AlertTexts(engine.dialogs), Strings{"An extraction that did not finish had "
			"left a hidden copy of its archive in the folder \"" + out + "\". It has been "
			"removed."});
		// Told once: nothing is left to tell the next time.
		ZipMiArch::RemoveLeftBehind(&engine.dialogs);
		Open(engine, archive);
		ExtractPart(engine, out, {"d00/e00002"}, ZipMiArch::kAutomaticWay);
		EXPECT_EQ(engine.dialogs.Alerts().size(), 1u);
		StagingJournal::SetPath("");
	}
}

TEST(ExtractionCost, AWholeFolderCostsOnePatternWhenNamed)
{
	// 100 folders of 1000 entries, as the benchmark's archive.
	Strings all;
	for (int i = 0; i < 100000; i++) {
		char name[40];
		snprintf(name, sizeof name, "d%04d/entry-%07d.txt", i / 1000, i);
		all.push_back(name);
	}
	struct Case {
		const char* title;
		bool (*chosen)(int);
		bool staged;
	} cases[] = {
		{"10 whole folders", [](int i) { return i / 1000 < 10; }, false},
		{"30 whole folders", [](int i) { return i / 1000 % 3 == 0 && i / 1000 < 90; }, false},
		{"50 whole folders", [](int i) { return i / 1000 % 2 == 0; }, false},
		{"every other entry", [](int i) { return i % 2 == 0; }, true},
		{"every tenth entry", [](int i) { return i % 10 == 0; }, true},
	};
	for (const Case& c : cases) {
		Strings wanted;
		for (int i = 0; i < 100000; i++)
			if (c.chosen(i))
				wanted.push_back(all[size_t(i)]);
		ExtractionPart part;
		part.entries = all.size();
		part.bytes = all.size() * 4096;
		part.folders = 100;
		part.wanted = wanted.size();
		part.wantedBytes = wanted.size() * 100;
		part.patterns = UnzipSelection(wanted, all).size();
		EXPECT_EQ(SecondsStaged(part) < SecondsByNames(part), c.staged) << c.title;
	}
}
