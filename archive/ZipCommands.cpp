#include "archive/ZipCommands.h"

#include <algorithm>
#include <unistd.h>

#include "archive/SafeNames.h"

extern char** environ;

namespace {

std::string Destination(const std::string& dest)
{
	return dest + "/";
}

}

Arguments ListCommand(const std::string& archive)
{
	return {"-v", "-q", UnzipArchivePath(archive)};
}

Arguments ExtractAllCommand(const std::string& archive, bool lowercase, const std::string& dest)
{
	Arguments args{"-o"};
	if (lowercase)
		args.push_back("-L");
	args.push_back(UnzipArchivePath(archive));
	args.push_back("-d");
	args.push_back(Destination(dest));
	return args;
}

Arguments ExtractNamesCommand(const std::string& archive, bool junkPaths,
	const std::vector<std::string>& names, const std::string& dest)
{
	Arguments args{junkPaths ? "-oj" : "-o", UnzipArchivePath(archive)};
	for (const std::string& name : names)
		args.push_back(UnzipEntryPattern(name));
	args.push_back("-d");
	args.push_back(Destination(dest));
	return args;
}

Arguments ExtractAllButCommand(const std::string& archive, bool junkPaths,
	const std::vector<std::string>& excluded, const std::string& dest)
{
	Arguments args{junkPaths ? "-oj" : "-o", UnzipArchivePath(archive), "-d", Destination(dest),
		"-x"};
	for (const std::string& name : excluded)
		args.push_back(UnzipEntryPattern(name));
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
	size_t room = size_t(limit) > environment ? size_t(limit) - environment : 0;
	// Half of what is left, at most 1 MiB: the program path, options, archive and
	// destination (each under 4 KiB) fit in the rest many times over.
	return std::clamp<size_t>(room / 2, 16 * 1024, 1024 * 1024);
}

std::vector<std::vector<std::string>> SplitIntoRuns(const std::vector<std::string>& names,
	size_t budget, const std::function<size_t(const std::string&)>& cost)
{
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
