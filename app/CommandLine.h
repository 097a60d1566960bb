#pragma once
// The program's command line. Beside `veskzip [FILE...]`, which opens the first file in the
// main window, the batch modes that file managers and scripts call:
//
//   veskzip --extract-here FILE...        each archive into its own folder, as "Extract Here"
//   veskzip --extract-to DIR FILE...      each archive into DIR
//   veskzip --extract FILE...             asks for the folder, as "Extract To..."
//   veskzip --add-to ARCHIVE PATH...      adds files and folders, making ARCHIVE if needed
//   veskzip --help | --version
//
// Options come before the paths; "--" ends them, so that a path may begin with "-". An
// option's value is the next argument, or follows "=" ("--extract-to=DIR").

#include <optional>
#include <string>
#include <vector>

struct CommandLine {
	enum Mode { kOpen, kExtractHere, kExtractTo, kExtractAsk, kAddTo, kHelp, kVersion };

	Mode mode = kOpen;
	std::string folder;              // --extract-to's DIR
	std::string archive;             // --add-to's ARCHIVE
	std::vector<std::string> paths;  // the files, as given

	bool IsBatch() const { return mode != kOpen && mode != kHelp && mode != kVersion; }

	// Null with the reason in *error when the arguments make no sense (bad usage).
	static std::optional<CommandLine> Parse(int argc, const char* const* argv,
		std::string* error);
	static std::string Usage();
	static std::string Version();
};
