/*
 * Reads the arguments into one mode, its value and the paths. Parse goes through them once from
 * left to right, looking each option up in kOptions, and checks at the end that a batch mode has
 * paths to work on. Any misuse gives no result and one reason.
 */
#include "app/CommandLine.h"

#include <cstring>

#include "app/AboutConfig.h"

namespace {

struct Option {
	const char* name;
	CommandLine::Mode mode;
	bool takesValue;
};

// A new option needs its row here, and its mode name in the message about only one at a time.
// takesValue decides whether Parse reads a value or refuses one.
const Option kOptions[] = {
	{"--extract-here", CommandLine::kExtractHere, false},
	{"--extract-to", CommandLine::kExtractTo, true},
	{"--extract", CommandLine::kExtractAsk, false},
	{"--add-to", CommandLine::kAddTo, true},
	{"--help", CommandLine::kHelp, false},
	{"--version", CommandLine::kVersion, false},
};

const Option* find_option(const std::string& name)
{
	for (const Option& option : kOptions)
		if (name == option.name)
			return &option;
	return nullptr;
}

}

std::optional<CommandLine> CommandLine::Parse(int argc, const char* const* argv,
	std::string* error)
{
	CommandLine line;
	bool moded = false;
	bool options = true;
	std::string scratch;
	// Gives the reasons somewhere to go when the caller wants none, so the code below needn't
	// check for null.
	std::string& why = error != nullptr ? *error : scratch;
	for (int i = 1; i < argc; i++) {
		std::string argument = argv[i] != nullptr ? argv[i] : "";
		// A lone "-" and an empty argument count as paths, as does everything after "--".
		if (!options || argument.empty() || argument[0] != '-' || argument == "-") {
			line.paths.push_back(argument);
			continue;
		}
		if (argument == "--") {
			options = false;
			continue;
		}
		if (!line.paths.empty()) {
			why = "options come before the files: " + argument;
			return std::nullopt;
		}
		size_t equals = argument.find('=');
		// Without "=" equals is npos and the whole argument is the name. "--extract-to=out" gives
		// the name "--extract-to" and the value "out".
		std::string name = argument.substr(0, equals);
		const Option* option = find_option(name);
		if (option == nullptr) {
			why = "unknown option " + name;
			return std::nullopt;
		}
		std::string value;
		if (option->takesValue) {
			if (equals != std::string::npos) {
				value = argument.substr(equals + 1);
			} else if (i + 1 < argc) {
				// Steps past the value so that the loop doesn't read it again. It is taken even if
				// it begins with "-".
				value = argv[++i] != nullptr ? argv[i] : "";
			}
			// Covers both a missing value and an empty one, as in "--extract-to=".
			if (value.empty()) {
				why = name + " needs " + (option->mode == kExtractTo ? "a folder" : "an archive");
				return std::nullopt;
			}
		} else if (equals != std::string::npos) {
			why = name + " takes no value";
			return std::nullopt;
		}
		// Repeating the same option is allowed, and the last value then holds; only a different
		// mode is refused.
		if (moded && line.mode != option->mode) {
			why = std::string("only one of --extract-here, --extract-to, --extract, --add-to, "
				"--help and --version at a time");
			return std::nullopt;
		}
		moded = true;
		line.mode = option->mode;
		if (option->mode == kExtractTo)
			line.folder = value;
		else if (option->mode == kAddTo)
			line.archive = value;
	}
	// These need no paths, and any that were given are ignored.
	if (line.mode == kHelp || line.mode == kVersion)
		return line;
	// Plain opening may have no file, so only the batch modes are checked.
	if (line.IsBatch() && line.paths.empty()) {
		why = std::string(line.mode == kAddTo ? "--add-to needs the files to add"
			: "no archive to extract");
		return std::nullopt;
	}
	return line;
}

std::string CommandLine::Usage()
{
	return "Usage: veskzip [FILE]\n"
		"       veskzip --extract-here FILE...\n"
		"       veskzip --extract-to DIR FILE...\n"
		"       veskzip --extract FILE...\n"
		"       veskzip --add-to ARCHIVE PATH...\n"
		"\n"
		"Without an option, opens FILE in the window (in the running VeskZip, if there is one).\n"
		"\n"
		"  --extract-here   extract each archive into its own folder: an archive whose\n"
		"                   entries all sit in one top folder goes beside the archive, any\n"
		"                   other into a new folder named after the archive\n"
		"  --extract-to DIR extract each archive into DIR (made if missing)\n"
		"  --extract        ask for the folder to extract each archive into\n"
		"  --add-to ARCHIVE add the files and folders (with everything in them), each named\n"
		"                   from the folder it was given in; ARCHIVE is made if missing\n"
		"  --help           show this and exit\n"
		"  --version        show the version and exit\n"
		"  --               what follows is a path, even if it begins with -\n"
		"\n"
		"The batch modes show only the progress window and the questions; a file is never\n"
		"replaced without asking. Exit status: 0 when everything was done, 1 when an operation\n"
		"failed or was refused (the reason is told on standard error), 2 for bad usage.\n";
}

std::string CommandLine::Version()
{
	// The "::" is needed: inside CommandLine, kVersion alone is the mode.
	return std::string("VeskZip ") + ::kVersion + "\n";
}
