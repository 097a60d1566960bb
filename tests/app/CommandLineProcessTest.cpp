// The installed program's command line, run from outside as a file manager or a script runs
// it: its exit statuses, what it says on standard error, and what it writes. The batch modes
// run on the headless backend, except where a question must be answered: there the program
// runs on Qt under a virtual display and the test clicks its buttons as a user would.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

#include "tests/archive/RealZip.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/TestSupport.h"

namespace {

using Strings = std::vector<std::string>;

const std::string kProgram = std::string(VZ_BINARY_DIR) + "/app/veskzip";

class CommandLineProcess : public ::testing::Test {
protected:
	// The program with a scratch home, settings and temporary folders of its own, in home.
	ChildProgram::Result Run(const Strings& arguments, const Strings& env = {"KIT_BACKEND=headless"})
	{
		Strings argv{kProgram};
		argv.insert(argv.end(), arguments.begin(), arguments.end());
		return ChildProgram::Run(argv, home.Path(), Environment(env));
	}

	Strings Environment(Strings env) const
	{
		env.insert(env.end(), {"HOME=" + home.Path(), "XDG_CONFIG_HOME=" + config.Path(),
			"XDG_RUNTIME_DIR=" + runtime.Path(), "TMPDIR=" + temp.Path()});
		return env;
	}

	// A zip archive in home of these files (name, content), made by zip elsewhere.
	std::string MakeZip(const std::string& name, const std::vector<std::pair<std::string,
		std::string>>& files) const
	{
		ScratchFolder source;
		Strings names;
		for (const auto& [file, content] : files) {
			source.File(file, content);
			names.push_back(file);
		}
		std::string archive = home / name;
		MakeArchive(archive, source.Path(), names);
		return archive;
	}

	ScratchFolder home, config, runtime, temp;
};

bool Installed(const char* program)
{
	return ChildProgram::Run({"sh", "-c", std::string("command -v ") + program}).status == 0;
}

}

TEST_F(CommandLineProcess, HelpAndVersionNeedNoDisplay)
{
	// No display and the Qt backend: neither starts the display server.
	Strings noDisplay{"KIT_BACKEND=qt", "DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="};
	ChildProgram::Result help = Run({"--help"}, noDisplay);
	EXPECT_EQ(help.status, 0);
	EXPECT_EQ(help.out.rfind("Usage: veskzip [FILE]\n", 0), 0u) << help.out;
	for (const char* option : {"--extract-here FILE...", "--extract-to DIR FILE...",
			"--add-to ARCHIVE PATH...", "--version", "--"})
		EXPECT_NE(help.out.find(option), std::string::npos) << option;
	EXPECT_EQ(help.err, "");
	ChildProgram::Result version = Run({"--version"}, noDisplay);
	EXPECT_EQ(version.status, 0);
	EXPECT_EQ(version.out, "VeskZip 0.9\n");
	EXPECT_EQ(version.err, "");
}

TEST_F(CommandLineProcess, BadUsageExitsWithTwoAndSaysWhy)
{
	struct Case {
		Strings arguments;
		std::string reason;
	};
	const Case cases[] = {
		{{"--bogus"}, "unknown option --bogus"},
		{{"--extract-here"}, "no archive to extract"},
		{{"--extract-to"}, "--extract-to needs a folder"},
		{{"--extract-to=", "a.zip"}, "--extract-to needs a folder"},
		{{"--add-to", "a.zip"}, "--add-to needs the files to add"},
		{{"--extract-here", "--add-to", "a.zip", "b"}, "only one of --extract-here, --extract-to, "
			"--extract, --add-to, --help and --version at a time"},
		{{"a.zip", "--extract-here"}, "options come before the files: --extract-here"},
		{{"--help=yes"}, "--help takes no value"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.arguments.front());
		ChildProgram::Result result = Run(c.arguments);
		EXPECT_EQ(result.status, 2);
		EXPECT_EQ(result.err, "veskzip: " + c.reason + "\nTry 'veskzip --help'.\n");
		EXPECT_EQ(result.out, "");
	}
}

TEST_F(CommandLineProcess, ExtractHereAndExtractToWriteWhereTheySayAndExitWithZero)
{
	std::string top = MakeZip("photos.zip", {{"photos/a.jpg", "a"}});
	std::string loose = MakeZip("notes.zip", {{"one.txt", "1"}, {"two.txt", "2"}});
	std::string odd = MakeZip("-odd.zip", {{"x.txt", "x"}});
	ChildProgram::Result here = Run({"--extract-here", "photos.zip", loose, "--", "-odd.zip"});
	EXPECT_EQ(here.status, 0) << here.err;
	EXPECT_EQ(here.err, "");
	EXPECT_EQ(ReadFile(home / "photos/a.jpg"), "a");
	EXPECT_EQ(ReadFile(home / "notes/one.txt"), "1");
	EXPECT_EQ(ReadFile(home / "-odd/x.txt"), "x");

	ChildProgram::Result to = Run({"--extract-to", "out", "notes.zip"});
	EXPECT_EQ(to.status, 0) << to.err;
	EXPECT_EQ(TreeOf(home / "out"), (Strings{"one.txt", "two.txt"}));
}

TEST_F(CommandLineProcess, AddToMakesTheArchiveAndAMissingFileExitsWithOne)
{
	home.File("docs/a.txt", "a");
	ChildProgram::Result added = Run({"--add-to", "new.zip", "docs"});
	EXPECT_EQ(added.status, 0) << added.err;
	EXPECT_EQ(EntriesOf(home / "new.zip"), (Strings{"docs/", "docs/a.txt"}));

	ChildProgram::Result missing = Run({"--extract-here", "missing.zip"});
	EXPECT_EQ(missing.status, 1);
	EXPECT_EQ(missing.err, "veskzip: missing.zip: No such file or directory\n");
	ChildProgram::Result missingPath = Run({"--add-to", "new.zip", "gone.txt"});
	EXPECT_EQ(missingPath.status, 1);
	EXPECT_EQ(missingPath.err, "veskzip: gone.txt: No such file or directory\n");
	EXPECT_EQ(EntriesOf(home / "new.zip"), (Strings{"docs/", "docs/a.txt"}));
}

TEST_F(CommandLineProcess, AFileInTheWayIsAskedAboutAndCancelExitsWithOne)
{
	if (!Installed("Xvfb") || !Installed("xdotool"))
		GTEST_SKIP() << "needs Xvfb and xdotool (scripts/bootstrap installs them)";
	std::string archive = MakeZip("photos.zip", {{"photos/a.jpg", "new"}});
	home.File("photos/a.jpg", "old");
	// The program on a virtual display; the question's buttons are clicked where the window
	// shows them, in its bottom row: "Cancel" at the left, "Yes" at the right, whatever
	// the width its labels give it.
	std::string script = R"sh(
		"$0" --extract-here photos.zip & program=$!
		for try in $(seq 400); do
			question=$(xdotool search --onlyvisible --name '^VeskZip$' | head -1)
			[ -n "$question" ] && break
			sleep 0.05
		done
		if [ -z "$question" ]; then echo "no question was asked" >&2; kill $program; exit 99; fi
		sleep 0.3
		eval "$(xdotool getwindowgeometry --shell "$question")"
		[ "$1" = cancel ] && x=30 || x=$((WIDTH - 30))
		xdotool mousemove --window "$question" $x $((HEIGHT - 20)) click 1
		wait $program
	)sh";
	auto answer = [&](const char* button) {
		return ChildProgram::Run(OnVirtualDisplay(script, {kProgram, button}), home.Path(),
			Environment({"KIT_BACKEND=qt", "QT_QPA_PLATFORM=xcb"}), 120);
	};
	ChildProgram::Result cancelled = answer("cancel");
	EXPECT_EQ(cancelled.status, 1) << cancelled.err;
	EXPECT_NE(cancelled.err.find("veskzip: photos.zip: the extraction was cancelled\n"),
		std::string::npos) << cancelled.err;
	EXPECT_EQ(ReadFile(home / "photos/a.jpg"), "old");

	ChildProgram::Result replaced = answer("yes");
	EXPECT_EQ(replaced.status, 0) << replaced.err;
	EXPECT_EQ(ReadFile(home / "photos/a.jpg"), "new");
}
