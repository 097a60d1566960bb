// The program as a desktop installs it: what `cmake --install` puts under a prefix, that the
// desktop entry and the AppStream file validate, that the icons are what their folders say,
// that the entry's commands run the installed program, and what the Debian package holds
// and depends on.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/support/ChildProgram.h"
#include "tests/support/TestSupport.h"

namespace {

using Strings = std::vector<std::string>;

// The build tree has to be built already: cmake --install copies from it and compiles nothing.
const std::string kBuild = VZ_BINARY_DIR;

// What an install puts under its prefix, and nothing else.
const Strings kInstalled = {
	"bin/veskzip",
	"share/applications/veskzip.desktop",
	"share/icons/hicolor/128x128/apps/veskzip.png",
	"share/icons/hicolor/16x16/apps/veskzip.png",
	"share/icons/hicolor/256x256/apps/veskzip.png",
	"share/icons/hicolor/32x32/apps/veskzip.png",
	"share/icons/hicolor/48x48/apps/veskzip.png",
	"share/icons/hicolor/scalable/apps/veskzip.svg",
	"share/man/man1/veskzip.1",
	"share/metainfo/org.veskware.VeskZip.metainfo.xml",
};

// Asks the shell, whose "command -v" exits with 0 when it finds the name. The name goes into the
// script unquoted, so pass plain program names only.
bool Installed(const char* program)
{
	return ChildProgram::Run({"sh", "-c", std::string("command -v ") + program}).status == 0;
}

// Every file under the folder, relative to it, sorted.
Strings FilesUnder(const std::string& folder)
{
	Strings files;
	for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
		if (!entry.is_directory())
			files.push_back(entry.path().string().substr(folder.size() + 1));
	// Directory iteration has no fixed order. Sorting lets the result be compared with kInstalled,
	// which must itself stay sorted.
	std::sort(files.begin(), files.end());
	return files;
}

// The keys of one group of a desktop entry.
std::map<std::string, std::string> Group(const std::string& entry, const std::string& name)
{
	std::map<std::string, std::string> keys;
	std::istringstream lines(entry);
	bool inside = false;
	for (std::string line; std::getline(lines, line);) {
		if (!line.empty() && line[0] == '[') {
			// Each header line switches the flag, so keys count only until the next group starts.
			// The same key, such as Exec, can then differ between the main group and the actions.
			inside = line == "[" + name + "]";
			continue;
		}
		size_t equals = line.find('=');
		// Splits at the first equals sign, so a value may contain others.
		if (inside && equals != std::string::npos)
			keys[line.substr(0, equals)] = line.substr(equals + 1);
	}
	return keys;
}

// An Exec line as the desktop runs it with one file: split at blanks, %F given the file.
Strings Command(const std::string& exec, const std::string& file)
{
	Strings words;
	std::istringstream split(exec);
	for (std::string word; split >> word;)
		words.push_back(word == "%F" || word == "%f" ? file : word);
	return words;
}

// The command found on the session's path, as the desktop finds it, not the test's.
Strings OnPath(Strings command)
{
	// The shell takes the first word as $0 and the rest as $@, then looks $0 up on the PATH it was
	// given. {"veskzip", "a.zip"} runs as veskzip with one argument, and exec makes the exit
	// status the program's own.
	command.insert(command.begin(), {"sh", "-c", "exec \"$0\" \"$@\""});
	return command;
}

// The install is made once and shared by the tests of this suite, so none may write under the
// prefix: one of them compares the whole tree. What a test does write goes to its own home, config
// and runtime folders.
class Install : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		sPrefix = new ScratchFolder;
		sInstall = ChildProgram::Run({"cmake", "--install", kBuild, "--prefix", sPrefix->Path()});
	}
	static void TearDownTestSuite()
	{
		delete sPrefix;
		sPrefix = nullptr;
	}
	void SetUp() override
	{
		// Checked here rather than in the suite's set-up, so that a failed install fails each test
		// with cmake's output and its body does not run.
		ASSERT_EQ(sInstall.status, 0) << sInstall.out << sInstall.err;
	}

	static std::string Prefix(const std::string& path) { return sPrefix->Path() + "/" + path; }

	// The environment of a desktop session that has the prefix on its path, with scratch
	// folders for the program's settings.
	Strings Session(Strings env) const
	{
		// The prefix comes first on the path, so the installed program is found before any other
		// veskzip on the machine.
		env.insert(env.end(), {"PATH=" + Prefix("bin") + ":" + getenv("PATH"),
			"HOME=" + home.Path(), "XDG_CONFIG_HOME=" + config.Path(),
			"XDG_RUNTIME_DIR=" + runtime.Path()});
		return env;
	}

	std::string SampleArchive() const
	{
		home.File("src/notes/a.txt", "a");
		// Zipped from inside src, so the entries are named from "notes/" on and extract to
		// home/notes, apart from the source.
		ChildProgram::Result made = ChildProgram::Run({"zip", "-qr", home / "notes.zip", "notes"},
			home / "src");
		// EXPECT, because a fatal assertion cannot be used in a function that returns a value.
		EXPECT_EQ(made.status, 0) << made.err;
		return home / "notes.zip";
	}

	static ScratchFolder* sPrefix;
	static ChildProgram::Result sInstall;
	ScratchFolder home, config, runtime;
};

ScratchFolder* Install::sPrefix = nullptr;
ChildProgram::Result Install::sInstall;

}

TEST_F(Install, PutsExactlyTheProgramAndItsDesktopFilesUnderThePrefix)
{
	EXPECT_EQ(FilesUnder(sPrefix->Path()), kInstalled);
	EXPECT_TRUE(std::filesystem::status(Prefix("bin/veskzip")).permissions()
		>= std::filesystem::perms::owner_exec);
	std::string manual = ReadFile(Prefix("share/man/man1/veskzip.1"));
	EXPECT_NE(manual.find(".TH VESKZIP 1"), std::string::npos);
	// The version is written out here, in the --version check and in the Package test, where it is
	// also part of the package's file name; a new version has to change them all.
	EXPECT_NE(manual.find("\"VeskZip 0.9\""), std::string::npos);
	ChildProgram::Result version = ChildProgram::Run({Prefix("bin/veskzip"), "--version"});
	EXPECT_EQ(version.out, "VeskZip 0.9\n");
}

TEST_F(Install, TheIconsAreOfTheSizesTheirFoldersName)
{
	for (int size : {16, 32, 48, 128, 256}) {
		SCOPED_TRACE(size);
		std::string name = std::to_string(size);
		std::string png = ReadFile(Prefix("share/icons/hicolor/" + name + "x" + name
			+ "/apps/veskzip.png"));
		// A PNG's 8-byte signature and its 25-byte IHDR chunk make 33 bytes. Asserting that much
		// keeps the indexing below in range.
		ASSERT_GE(png.size(), 33u);
		EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
		EXPECT_EQ(png.substr(12, 4), "IHDR");
		// Reads a big-endian 32-bit number: the bytes 0, 0, 1, 0 give 256. The cast to uint8_t
		// comes first so that a byte above 127 is not sign-extended.
		auto number = [&](size_t at) {
			return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16)
				| (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
		};
		// IHDR's data starts at 16, after the signature, the chunk's length and its type: the
		// width, then the height at 20.
		EXPECT_EQ(number(16), uint32_t(size));
		EXPECT_EQ(number(20), uint32_t(size));
		EXPECT_EQ(png[24], 8);  // bits per channel
		EXPECT_EQ(png[25], 6);  // RGBA
	}
	std::string svg = ReadFile(Prefix("share/icons/hicolor/scalable/apps/veskzip.svg"));
	EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\""),
		std::string::npos);
	EXPECT_NE(svg.find("<rect "), std::string::npos);
}

TEST_F(Install, TheDesktopEntryAndTheAppStreamFileValidate)
{
	std::string entry = ReadFile(Prefix("share/applications/veskzip.desktop"));
	std::map<std::string, std::string> main = Group(entry, "Desktop Entry");
	EXPECT_EQ(main["Icon"], "veskzip");
	EXPECT_EQ(main["StartupWMClass"], "veskzip");
	for (const char* type : {"application/zip;", "application/x-zip-compressed;",
			"application/java-archive;"})
		EXPECT_NE(main["MimeType"].find(type), std::string::npos) << type;
	EXPECT_EQ(main["Actions"], "ExtractHere;ExtractTo;");
	EXPECT_EQ(Group(entry, "Desktop Action ExtractHere")["Name"], "Extract Here");
	EXPECT_EQ(Group(entry, "Desktop Action ExtractTo")["Name"], "Extract To...");
	// The skip comes after the checks above, so those run even where the validators are missing.
	if (!Installed("desktop-file-validate") || !Installed("appstreamcli"))
		GTEST_SKIP() << "desktop-file-validate or appstreamcli is missing (scripts/bootstrap "
			"installs them): the files were not validated";
	ChildProgram::Result desktop = ChildProgram::Run({"desktop-file-validate",
		Prefix("share/applications/veskzip.desktop")});
	EXPECT_EQ(desktop.status, 0) << desktop.out << desktop.err;
	// The validator can print warnings and hints and still exit with 0, so its output has to be
	// empty too.
	EXPECT_EQ(desktop.out + desktop.err, "");
	// With --no-net the result does not depend on reaching the links in the file.
	ChildProgram::Result appstream = ChildProgram::Run({"appstreamcli", "validate", "--no-net",
		Prefix("share/metainfo/org.veskware.VeskZip.metainfo.xml")});
	EXPECT_EQ(appstream.status, 0) << appstream.out << appstream.err;
}

TEST_F(Install, TheEntrysCommandsRunTheInstalledProgramWithAFile)
{
	std::string archive = SampleArchive();
	std::string entry = ReadFile(Prefix("share/applications/veskzip.desktop"));
	// The window, with the file listed; it takes its picture, then quits.
	Strings open = Command(Group(entry, "Desktop Entry")["Exec"], archive);
	ASSERT_EQ(open.front(), "veskzip");
	std::string picture = home / "shown.png";
	ChildProgram::Result shown = ChildProgram::Run(OnPath(open), home.Path(), Session({"KIT_BACKEND=qt",
		"QT_QPA_PLATFORM=offscreen", "KIT_SCREENSHOT=" + picture}));
	EXPECT_EQ(shown.status, 0) << shown.err;
	EXPECT_GT(ReadFile(picture).size(), 1000u);
	// Extract Here, as a file manager offers it.
	ChildProgram::Result here = ChildProgram::Run(OnPath(Command(Group(entry,
		"Desktop Action ExtractHere")["Exec"], archive)), "/", Session({"KIT_BACKEND=headless"}));
	EXPECT_EQ(here.status, 0) << here.err;
	// The command ran in "/", so finding the file beside the archive shows that the archive's
	// place, not the working folder, decided the destination.
	EXPECT_EQ(ReadFile(home / "notes/a.txt"), "a");
	// Only the command line is compared here; this action is not run.
	EXPECT_EQ(Command(Group(entry, "Desktop Action ExtractTo")["Exec"], archive),
		(Strings{"veskzip", "--extract", archive}));
}

TEST_F(Install, OnAnXDisplayTheWindowIsOfClassVeskzipAndCarriesTheIcon)
{
	if (!Installed("Xvfb") || !Installed("xdotool") || !Installed("xprop"))
		GTEST_SKIP() << "needs Xvfb, xdotool and xprop (scripts/bootstrap installs them)";
	std::string archive = SampleArchive();
	// The archive is the script's $0. The loop looks up to 400 times with 0.05 s between, so it
	// sleeps 20 s at most before giving up. xprop's output is cut to 300 bytes because the icon's
	// picture follows, and the kill ends a program that would otherwise stay open.
	std::string script = R"(
		veskzip "$0" & program=$!
		for try in $(seq 400); do
			window=$(xdotool search --onlyvisible --name '^notes.zip$' | head -1)
			[ -n "$window" ] && break
			sleep 0.05
		done
		[ -n "$window" ] && xprop -id "$window" WM_CLASS _NET_WM_ICON | head -c 300
		kill $program
	)";
	ChildProgram::Result shown = ChildProgram::Run(OnVirtualDisplay(script, {archive}),
		home.Path(), Session({"KIT_BACKEND=qt", "QT_QPA_PLATFORM=xcb"}), 120);
	// The class has to equal the entry's StartupWMClass, by which a desktop ties the window to its
	// launcher.
	EXPECT_NE(shown.out.find("WM_CLASS(STRING) = \"veskzip\", \"veskzip\""), std::string::npos)
		<< shown.out << shown.err;
	EXPECT_NE(shown.out.find("Icon (16 x 16)"), std::string::npos) << shown.out;
}

TEST(Package, NamesItsDependenciesAndHoldsWhatAnInstallPutsUnderUsr)
{
	if (!Installed("cpack") || !Installed("dpkg-deb") || !Installed("dpkg-shlibdeps"))
		GTEST_SKIP() << "needs cpack, dpkg-deb and dpkg-shlibdeps (scripts/bootstrap installs "
			"dpkg-dev)";
	ScratchFolder out;
	// The package is written to a scratch folder with -B, so an older one cannot be mistaken for
	// it.
	ChildProgram::Result made = ChildProgram::Run({"cpack", "--config",
		kBuild + "/CPackConfig.cmake", "-B", out.Path()}, kBuild, {}, 240);
	ASSERT_EQ(made.status, 0) << made.out << made.err;
	// The architecture is part of the name, so this expects an amd64 build.
	std::string package = out / "veskzip_0.9_amd64.deb";
	ASSERT_TRUE(std::filesystem::exists(package)) << made.out;
	auto field = [&](const char* name) {
		std::string value = ChildProgram::Run({"dpkg-deb", "-f", package, name}).out;
		// Only trailing newlines go. The one after the first line of Description stays, and the
		// check on that field needs it.
		while (!value.empty() && value.back() == '\n')
			value.pop_back();
		return value;
	};
	EXPECT_EQ(field("Package"), "veskzip");
	EXPECT_EQ(field("Version"), "0.9");
	EXPECT_EQ(field("Section"), "utils");
	EXPECT_EQ(field("Maintainer").find('@') != std::string::npos, true) << field("Maintainer");
	EXPECT_EQ(field("Description").rfind("archive manager for zip files\n", 0), 0u);
	std::string depends = field("Depends");
	Strings needed;
	std::istringstream split(depends);
	for (std::string item; std::getline(split, item, ',');) {
		item.erase(0, item.find_first_not_of(' '));
		// Keeps the name without its version condition: "unzip (>= N)" gives "unzip". Without a
		// blank, find returns npos and the whole item is kept.
		needed.push_back(item.substr(0, item.find(' ')));
	}
	for (const char* name : {"zip", "unzip"})
		EXPECT_TRUE(std::count(needed.begin(), needed.end(), name)) << name << " in " << depends;
	// Qt 6's runtime, whichever name this release gives its packages.
	for (const char* library : {"libqt6core6", "libqt6gui6", "libqt6widgets6"})
		EXPECT_TRUE(std::any_of(needed.begin(), needed.end(), [&](const std::string& item) {
			// A prefix is enough, so libqt6core6t64 passes for libqt6core6.
			return item.rfind(library, 0) == 0;
		})) << library << " in " << depends;

	Strings files;
	std::istringstream listing(ChildProgram::Run({"dpkg-deb", "-c", package}).out);
	for (std::string line; std::getline(listing, line);) {
		if (line.empty() || line[0] == 'd')
			continue;
		// Each line ends in the path, so "./usr/bin/veskzip" is cut after its first 6 characters
		// to "bin/veskzip", the form kInstalled uses. A file outside /usr fails the assertion.
		size_t at = line.find("./usr/");
		ASSERT_NE(at, std::string::npos) << line;
		files.push_back(line.substr(at + 6));
	}
	std::sort(files.begin(), files.end());
	EXPECT_EQ(files, kInstalled);
}
