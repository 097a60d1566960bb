#include "archive/DestinationGuard.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

#include "archive/EntryNames.h"

bool DestinationGuard::IsInside(const std::string& real) const
{
	return real == fFolder || (real.size() > fFolder.size()
		&& real.compare(0, fFolder.size(), fFolder) == 0 && real[fFolder.size()] == '/')
		|| fFolder == "/";
}

bool DestinationGuard::FolderLeadsOutside(const std::string& folder)
{
	auto known = fFolders.find(folder);
	if (known != fFolders.end())
		return known->second;
	bool outside = false;
	size_t slash = folder.rfind('/');
	if (slash != std::string::npos && FolderLeadsOutside(folder.substr(0, slash))) {
		outside = true;
	} else {
		std::string path = fFolder + "/" + folder;
		struct stat st;
		// What does not exist yet unzip makes as a folder of its own.
		if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
			char real[PATH_MAX];
			outside = realpath(path.c_str(), real) == nullptr || !IsInside(real);
		}
	}
	fFolders.emplace(folder, outside);
	return outside;
}

bool DestinationGuard::PassesOutside(const std::string& path)
{
	// The last part is replaced, not followed: unzip removes what is there first.
	size_t slash = path.find_last_of('/', path.empty() || path.back() != '/' ? std::string::npos
		: path.size() - 2);
	if (slash == std::string::npos || slash == 0)
		return false;
	return FolderLeadsOutside(path.substr(0, slash));
}

std::vector<std::string> DestinationGuard::Outside(const std::vector<std::string>& names,
	bool junkPaths, bool lowercase)
{
	std::vector<std::string> outside;
	if (junkPaths)
		return outside;
	for (const std::string& name : names) {
		for (const std::string& path : UnzipDiskPaths(name, false, lowercase)) {
			if (PassesOutside(path)) {
				outside.push_back(name);
				break;
			}
		}
	}
	return outside;
}
