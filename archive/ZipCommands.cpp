/*
 * Builds the argument lists for single runs of unzip and zip, and works out how many names one run
 * may carry. Nothing here starts a program or keeps state: each list is returned for the caller to
 * run, with its arguments in an order the programs depend on. For a part of an archive,
 * UnzipSelection shortens the wanted names to patterns that ExtractPatternsCommand takes as they
 * are, while ExtractNamesCommand converts plain names first. NameBudget and SplitIntoRuns serve to
 * divide a long list over several commands.
 */
#include "archive/ZipCommands.h"

#include <algorithm>
#include <unistd.h>

#include "archive/SafeNames.h"

extern char** environ;

namespace {

// dest must not be empty: the result would be "/", the root folder.
std::string Destination(const std::string& dest)
{
	return dest + "/";
}

}

Arguments ListCommand(const std::string& archive)
{
	return {"-v", "-q", UnzipArchivePath(archive)};
}

Arguments TestCommand(const std::string& archive)
{
	return {"-t", UnzipArchivePath(archive)};
}

Arguments EncryptionListCommand(const std::string& archive)
{
	// -Z has to be the first option, or unzip does not switch to zipinfo's mode.
	return {"-Z", "-s", UnzipArchivePath(archive)};
}

Arguments ExtractAllCommand(const std::string& archive, bool lowercase, const std::string& dest)
{
	// -o overwrites existing files without asking.
	Arguments args{"-o"};
	if (lowercase)
		args.push_back("-L");
	args.push_back(UnzipArchivePath(archive));
	args.push_back("-d");
	args.push_back(Destination(dest));
	return args;
}

namespace {

Arguments ExtractHead(const std::string& archive, ExtractOptions options)
{
	Arguments args{options.junkPaths ? "-oj" : "-o"};
	if (options.lowercase)
		args.push_back("-L");
	args.push_back(UnzipArchivePath(archive));
	return args;
}

}

Arguments ExtractNamesCommand(const std::string& archive, ExtractOptions options,
	const std::vector<std::string>& names, const std::string& dest)
{
	std::vector<std::string> patterns;
	for (const std::string& name : names)
		patterns.push_back(UnzipEntryPattern(name));
	return ExtractPatternsCommand(archive, options, patterns, dest);
}

Arguments ExtractPatternsCommand(const std::string& archive, ExtractOptions options,
	const std::vector<std::string>& patterns, const std::string& dest)
{
	Arguments args = ExtractHead(archive, options);
	args.insert(args.end(), patterns.begin(), patterns.end());
	args.push_back("-d");
	args.push_back(Destination(dest));
	return args;
}

// They lie between the prefix and the prefix with its "/" raised to "0".
size_t CountWithPrefix(const std::vector<std::string>& names, const std::string& prefix)
{
	// "docs/" gives "docs0", so the range holds "docs/a" but not "docs.txt" or "docs0". The prefix
	// must not be empty, since its last character is replaced.
	std::string after = prefix;
	after.back() = char('/' + 1);
	auto first = std::lower_bound(names.begin(), names.end(), prefix);
	auto last = std::lower_bound(first, names.end(), after);
	return size_t(last - first);
}

std::vector<SelectionGroup> UnzipSelection(const std::vector<std::string>& wanted,
	const std::vector<std::string>& all)
{
	std::vector<SelectionGroup> patterns;
	for (size_t i = 0; i < wanted.size();) {
		const std::string& name = wanted[i];
		// The outermost folder of the name whose entries are all wanted, if any.
		std::string folder;
		for (size_t slash = name.find('/'); slash != std::string::npos;
				slash = name.find('/', slash + 1)) {
			std::string prefix = name.substr(0, slash + 1);
			// Equal counts prove the folder complete only because wanted is a part of all; a
			// duplicate in either list would falsify them.
			if (CountWithPrefix(all, prefix) == CountWithPrefix(wanted, prefix)) {
				folder = prefix;
				break;
			}
		}
		if (folder.empty()) {
			patterns.push_back({UnzipEntryPattern(name), i, 1});
			i++;
			continue;
		}
		size_t first = i;
		// Sorting keeps the folder's names together, and the current name is one of them, so i
		// moves on.
		while (i < wanted.size() && wanted[i].compare(0, folder.size(), folder) == 0)
			i++;
		patterns.push_back({UnzipEntryPattern(folder) + "*", first, i - first});
	}
	return patterns;
}

Arguments ExtractAllButCommand(const std::string& archive, ExtractOptions options,
	const std::vector<std::string>& excluded, const std::string& dest)
{
	Arguments args = ExtractHead(archive, options);
	args.push_back("-d");
	args.push_back(Destination(dest));
	// -x follows -d because the arguments after it are read as the names to leave out.
	args.push_back("-x");
	args.insert(args.end(), excluded.begin(), excluded.end());
	return args;
}

Arguments AddCommand(const AddOptions& options, const std::string& archive,
	const std::vector<std::string>& paths)
{
	Arguments args;
	if (options.junkDirs)
		args.push_back("-j");
	if (options.makeOld)
		args.push_back("-o");
	if (options.deleteFiles)
		args.push_back("-m");
	if (options.noDirEntries)
		args.push_back("-D");
	if (options.encrypt)
		args.push_back("-e");
	// Clamping keeps this a single digit option: 12 gives "-9", and -3 gives "-0" instead of
	// "--3".
	args.push_back("-" + std::to_string(std::clamp(options.level, 0, 9)));
	args.push_back(archive);
	// Without it a file called "-m" is read as the move option and deletes files.
	args.push_back("--");
	args.insert(args.end(), paths.begin(), paths.end());
	return args;
}

Arguments DeleteCommand(const std::string& archive, const std::vector<std::string>& patterns)
{
	Arguments args{"-d", archive, "--"};
	args.insert(args.end(), patterns.begin(), patterns.end());
	return args;
}

size_t ArgumentCost(const std::string& argument)
{
	return argument.size() + 1 + sizeof(char*);
}

size_t NameBudget()
{
	long limit = sysconf(_SC_ARG_MAX);
	if (limit <= 0)
		limit = 128 * 1024;
	size_t environment = 0;
	for (char** entry = environ; entry && *entry; entry++)
		environment += ArgumentCost(*entry);
	// The comparison keeps the unsigned subtraction from wrapping when the environment exceeds the
	// limit; the result is then the 16 KiB minimum.
	size_t room = size_t(limit) > environment ? size_t(limit) - environment : 0;
	// Half of what is left, at most 1 MiB: the program path, options, archive and
	// destination (each under 4 KiB) fit in the rest many times over.
	return std::clamp<size_t>(room / 2, 16 * 1024, 1024 * 1024);
}

std::vector<std::vector<std::string>> SplitIntoRuns(const std::vector<std::string>& names,
	size_t budget, const std::function<size_t(const std::string&)>& cost)
{
	// With a budget of 25, costs of 12, 12, 12 and 40 make runs of two, one and one names. No
	// names make no runs.
	std::vector<std::vector<std::string>> runs;
	size_t used = 0;
	for (const std::string& name : names) {
		size_t bytes = cost ? cost(name) : ArgumentCost(name);
		if (runs.empty() || (used + bytes > budget && !runs.back().empty())) {
			runs.emplace_back();
			used = 0;
		}
		runs.back().push_back(name);
		used += bytes;
	}
	return runs;
}
