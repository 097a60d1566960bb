#include "tests/archive/RealZip.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

#include "kit/storage/FindDirectory.h"
#include "kit/storage/Path.h"

std::vector<std::string> TreeOf(const std::string& root)
{
	std::vector<std::string> out;
	for (auto& entry : std::filesystem::recursive_directory_iterator(root)) {
		std::string relative = entry.path().string().substr(root.size() + 1);
		out.push_back(entry.is_directory() && !entry.is_symlink() ? relative + "/" : relative);
	}
	std::sort(out.begin(), out.end());
	return out;
}

void MakeArchive(const std::string& archive, const std::string& folder,
	const std::vector<std::string>& names, bool directoryEntries)
{
	std::vector<std::string> argv{"zip", "-q", archive, "--"};
	if (!directoryEntries)
		argv.insert(argv.begin() + 2, "-D");
	argv.insert(argv.end(), names.begin(), names.end());
	std::string output;
	ASSERT_EQ(RunProgram(argv, folder, &output), 0) << output;
}

std::vector<std::string> EntriesOf(const std::string& archive)
{
	std::string output;
	RunProgram({"unzip", "-Z1", archive}, "/", &output);
	std::vector<std::string> names;
	std::istringstream in(output);
	for (std::string line; std::getline(in, line);)
		names.push_back(line);
	std::sort(names.begin(), names.end());
	return names;
}

void RunPython(const std::string& script, const std::vector<std::string>& args)
{
	std::vector<std::string> argv{"python3", "-c", script};
	argv.insert(argv.end(), args.begin(), args.end());
	std::string output;
	ASSERT_EQ(RunProgram(argv, "/", &output), 0) << output;
}

void ListArchive(Engine& engine, const std::string& archive)
{
	engine.handler->SetFilePath(archive.c_str());
	engine.Finish(engine.handler->GoOpen());
}

void PendEntries(Engine& engine, const std::vector<std::string>& names)
{
	for (const std::string& name : names) {
		BString s(name.c_str());
		engine.handler->AddItemLista(&s);
	}
}

void RenameEntries(const std::string& archive,
	const std::vector<std::pair<std::string, std::string>>& renames)
{
	std::string notes;
	ASSERT_EQ(RunProgram({"zipnote", archive}, "/", &notes), 0) << notes;
	// zipnote -w reads "@=NEW" after an entry's "@ NAME" line as its new name.
	for (const auto& [from, to] : renames) {
		std::string line = "@ " + from + "\n";
		size_t at = notes.find(line);
		ASSERT_NE(at, std::string::npos) << from;
		notes.insert(at + line.size(), "@=" + to + "\n");
	}
	std::string edited = archive + ".notes";
	WriteFile(edited, notes);
	std::string output;
	ASSERT_EQ(RunProgram({"sh", "-c", "zipnote -w \"$0\" < \"$1\"", archive, edited}, "/",
		&output), 0) << output;
	std::filesystem::remove(edited);
}

std::vector<std::string> AlertTexts(const ScriptedDialogs& dialogs)
{
	std::vector<std::string> texts;
	for (const auto& alert : dialogs.Alerts())
		texts.push_back(alert.text);
	return texts;
}
