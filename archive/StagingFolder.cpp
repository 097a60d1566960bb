#include "archive/StagingFolder.h"

#include <algorithm>
#include <atomic>
#include <dirent.h>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "archive/DestinationGuard.h"
#include "archive/ZipCommands.h"

StagingFolder::StagingFolder(const std::string& destination) : fDestination(destination)
{
	std::string pattern = destination + "/.VeskZip-extracting-XXXXXX";
	if (mkdtemp(pattern.data()) != nullptr)
		fPath = pattern;
}

StagingFolder::~StagingFolder()
{
	if (fPath.empty())
		return;
	std::error_code ignored;
	std::filesystem::remove_all(fPath, ignored);
}

StagingFolder::Moved StagingFolder::MoveInto(DestinationGuard& guard,
	const std::vector<std::string>& wanted, const std::vector<std::string>& all)
{
	Moved moved;
	fWanted = &wanted;
	fAll = &all;
	if (fPath.empty())
		return moved;
	Prune();
	Move(guard, "", &moved);
	return moved;
}

void StagingFolder::Prune()
{
	// What is left holds only wanted entries, so that a folder the destination lacks moves
	// whole, in one rename.
	std::vector<std::string> files, folders;
	std::string removed;  // the last folder removed whole, with its "/"
	for (const std::string& name : *fAll) {
		if (!removed.empty() && name.compare(0, removed.size(), removed) == 0)
			continue;
		if (std::binary_search(fWanted->begin(), fWanted->end(), name))
			continue;
		// The outermost folder of the name that holds nothing wanted goes whole.
		size_t slash = name.find('/');
		for (; slash != std::string::npos; slash = name.find('/', slash + 1)) {
			std::string folder = name.substr(0, slash + 1);
			if (CountWithPrefix(*fWanted, folder) == 0) {
				folders.push_back(fPath + "/" + folder);
				removed = folder;
				break;
			}
		}
		if (slash == std::string::npos && name.back() != '/')
			files.push_back(fPath + "/" + name);
	}
	// Removing is most of what staging costs beyond unzip's own run, and a file system
	// removes in several folders at once about as fast as in one.
	std::atomic<size_t> next{0};
	auto work = [&] {
		for (size_t i; (i = next++) < files.size() + folders.size();) {
			if (i < files.size()) {
				unlink(files[i].c_str());
			} else {
				std::error_code ignored;
				std::filesystem::remove_all(folders[i - files.size()], ignored);
			}
		}
	};
	size_t helpers = std::min<size_t>(3, (files.size() + folders.size()) / 1000);
	std::vector<std::thread> threads;
	for (size_t i = 0; i < helpers; i++)
		threads.emplace_back(work);
	work();
	for (std::thread& thread : threads)
		thread.join();
}

void StagingFolder::Report(const std::string& prefix, std::vector<std::string>* into) const
{
	auto first = std::lower_bound(fWanted->begin(), fWanted->end(), prefix);
	for (auto it = first; it != fWanted->end() && it->compare(0, prefix.size(), prefix) == 0;
			++it)
		into->push_back(*it);
}

void StagingFolder::Move(DestinationGuard& guard, const std::string& folder, Moved* moved)
{
	std::string from = fPath + "/" + folder;
	DIR* dir = opendir(from.c_str());
	if (dir == nullptr)
		return;
	std::vector<std::string> children;
	while (dirent* entry = readdir(dir)) {
		std::string name = entry->d_name;
		if (name != "." && name != "..")
			children.push_back(name);
	}
	closedir(dir);
	for (const std::string& child : children) {
		std::string relative = folder + child;
		std::string staged = fPath + "/" + relative, target = fDestination + "/" + relative;
		struct stat st, there;
		if (lstat(staged.c_str(), &st) != 0)
			continue;
		bool exists = lstat(target.c_str(), &there) == 0;
		if (S_ISDIR(st.st_mode)) {
			std::string prefix = relative + "/";
			if (CountWithPrefix(*fWanted, prefix) == 0)
				continue;
			if (guard.PassesOutside(prefix + "x")) {
				Report(prefix, &moved->outside);
				continue;
			}
			if (!exists && rename(staged.c_str(), target.c_str()) == 0)
				continue;
			struct stat folderThere;
			if (!exists && mkdir(target.c_str(), st.st_mode & 07777) != 0) {
				Report(prefix, &moved->blocked);
				continue;
			}
			if (stat(target.c_str(), &folderThere) != 0 || !S_ISDIR(folderThere.st_mode)) {
				Report(prefix, &moved->blocked);
				continue;
			}
			Move(guard, prefix, moved);
			// unzip gives a folder it extracts its stored time.
			if (std::binary_search(fWanted->begin(), fWanted->end(), prefix)) {
				struct timespec times[2] = {st.st_atim, st.st_mtim};
				utimensat(AT_FDCWD, target.c_str(), times, 0);
			}
			continue;
		}
		if (!std::binary_search(fWanted->begin(), fWanted->end(), relative))
			continue;
		if (guard.PassesOutside(relative)) {
			moved->outside.push_back(relative);
			continue;
		}
		// A folder is never replaced by a file, as unzip would not either.
		if ((exists && S_ISDIR(there.st_mode)) || rename(staged.c_str(), target.c_str()) != 0)
			moved->blocked.push_back(relative);
	}
}
