#pragma once
// The command lines of zip and unzip, argument by argument after the program path, in the
// forms that let no entry name or path act as an option or select another entry.

#include <functional>
#include <string>
#include <vector>

using Arguments = std::vector<std::string>;

struct AddOptions {
	bool junkDirs = false;  // -j
	bool makeOld = true;    // -o
	bool deleteFiles = false;  // -m
	bool noDirEntries = true;  // -D
	bool encrypt = false;      // -e: zip asks for the password on its terminal
	int level = 9;
};

// unzip -v -q ARCHIVE: quiet, so no archive comment reaches the listing.
Arguments ListCommand(const std::string& archive);
// unzip -t ARCHIVE: tests every entry, writing nothing.
Arguments TestCommand(const std::string& archive);
// unzip -Z -s ARCHIVE: zipinfo's short form, which tells encrypted entries apart.
Arguments EncryptionListCommand(const std::string& archive);
// unzip -o [-L] ARCHIVE -d DEST/
Arguments ExtractAllCommand(const std::string& archive, bool lowercase, const std::string& dest);
// How unzip writes what it extracts: "-j" (no folders), "-L" (lower-case names of
// upper-case-only systems).
struct ExtractOptions {
	bool junkPaths = false;
	bool lowercase = false;
};

// unzip -o|-oj [-L] ARCHIVE NAMES... -d DEST/ (names in their safe form)
Arguments ExtractNamesCommand(const std::string& archive, ExtractOptions options,
	const std::vector<std::string>& names, const std::string& dest);
// The same with patterns already in unzip's form (see UnzipSelection).
Arguments ExtractPatternsCommand(const std::string& archive, ExtractOptions options,
	const std::vector<std::string>& patterns, const std::string& dest);
// One pattern of a selection and the wanted names it stands for: wanted[first] on, count.
struct SelectionGroup {
	std::string pattern;
	size_t first;
	size_t count;
};
// unzip's patterns for the wanted entries of an archive (both sorted, wanted a part of
// all): a folder whose every entry is wanted becomes one "FOLDER/*", since unzip's "*" also
// matches "/"; every other name stands for itself.
std::vector<SelectionGroup> UnzipSelection(const std::vector<std::string>& wanted,
	const std::vector<std::string>& all);
// How many of the sorted names begin with prefix, a folder ending in "/".
size_t CountWithPrefix(const std::vector<std::string>& names, const std::string& prefix);
// unzip -o|-oj [-L] ARCHIVE -d DEST/ -x PATTERNS...: everything but what they match.
Arguments ExtractAllButCommand(const std::string& archive, ExtractOptions options,
	const std::vector<std::string>& excluded, const std::string& dest);
// zip [-j] [-o] [-m] [-D] -LEVEL ARCHIVE -- PATHS...
Arguments AddCommand(const AddOptions& options, const std::string& archive,
	const std::vector<std::string>& paths);
// zip -d ARCHIVE -- PATTERNS... (the patterns of ZipDeletePatterns)
Arguments DeleteCommand(const std::string& archive, const std::vector<std::string>& patterns);

// The bytes an argument takes in the child's argument space: its text, its NUL, its pointer.
size_t ArgumentCost(const std::string& argument);
// How many argument bytes one run may give to names: well below the system's limit, which
// the environment shares, so that no run fails with "argument list too long".
size_t NameBudget();
// Splits names into consecutive runs, each within the budget (a name alone over it gets a run
// of its own).
// cost gives an item's bytes (by default ArgumentCost of the item itself).
std::vector<std::vector<std::string>> SplitIntoRuns(const std::vector<std::string>& names,
	size_t budget, const std::function<size_t(const std::string&)>& cost = nullptr);
