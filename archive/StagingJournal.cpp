/*
 * Keeps a list of folders in a small text file, one path a line, rewriting it whole when it
 * changes. A count per folder, held in memory only, lets several stagings of this process share
 * one line. One mutex covers the path, the counts and each read followed by a write, so Read and
 * Write expect their caller to hold it.
 */
#include "archive/StagingJournal.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <sstream>

#include "kit/storage/SmallFile.h"

namespace {

// One line a folder, so a folder whose path holds a newline is not kept.
constexpr size_t kMaxBytes = 256 * 1024;
constexpr size_t kMaxFolders = 64;

std::mutex gMutex;
std::string gPath;
// This process's stagings under way, by folder.
std::map<std::string, int> gUnderWay;

std::vector<std::string> Read()
{
	std::vector<std::string> folders;
	std::string text;
	if (gPath.empty() || read_own_file(gPath.c_str(), kMaxBytes, &text) != B_OK)
		return folders;
	std::istringstream lines(text);
	for (std::string line; std::getline(lines, line);)
		if (!line.empty() && line.front() == '/')
			folders.push_back(line);
	return folders;
}

void Write(std::vector<std::string> folders)
{
	if (gPath.empty())
		return;
	// The newest are kept when there are too many; the oldest go first.
	if (folders.size() > kMaxFolders)
		folders.erase(folders.begin(), folders.end() - long(kMaxFolders));
	std::string text;
	for (const std::string& folder : folders)
		text += folder + "\n";
	replace_file(gPath.c_str(), text.data(), text.size());
}

}

namespace StagingJournal {

void SetPath(const std::string& path)
{
	std::lock_guard lock(gMutex);
	gPath = path;
}

void Add(const std::string& folder)
{
	std::lock_guard lock(gMutex);
	// The count goes up before the newline test, so Remove finds it even for a folder that is
	// never written. With two stagings in one folder it goes from 0 to 1 to 2, and only the first
	// goes on to the file.
	if (gUnderWay[folder]++ > 0 || folder.find('\n') != std::string::npos)
		return;
	std::vector<std::string> folders = Read();
	if (std::find(folders.begin(), folders.end(), folder) != folders.end())
		return;
	folders.push_back(folder);
	Write(folders);
}

void Remove(const std::string& folder)
{
	std::lock_guard lock(gMutex);
	auto it = gUnderWay.find(folder);
	// With two stagings under way the first call takes the count from 2 to 1 and leaves the file
	// alone; the second reaches 0 and drops the line.
	if (it == gUnderWay.end() || --it->second > 0)
		return;
	gUnderWay.erase(it);
	std::vector<std::string> folders = Read();
	auto at = std::find(folders.begin(), folders.end(), folder);
	if (at == folders.end())
		return;
	folders.erase(at);
	Write(folders);
}

std::vector<std::string> Folders()
{
	std::lock_guard lock(gMutex);
	return Read();
}

void Forget(const std::vector<std::string>& done)
{
	std::lock_guard lock(gMutex);
	std::vector<std::string> folders = Read(), kept;
	// A folder under way stays noted even when done names it: its staging folder may have been
	// made after the caller looked.
	for (const std::string& folder : folders)
		if (gUnderWay.count(folder) > 0
			|| std::find(done.begin(), done.end(), folder) == done.end())
			kept.push_back(folder);
	if (kept.size() != folders.size())
		Write(kept);
}

}
