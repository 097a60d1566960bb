#include "archive/DestinationGuard.h"

#include <sys/stat.h>

#include "archive/EntryNames.h"

bool DestinationGuard::FolderIsLink(const std::string& folder)
{
	auto known = fFolders.find(folder);
	if (known != fFolders.end())
		return known->second;
	bool link = false;
	size_t slash = folder.rfind('/');
	if (slash != std::string::npos && FolderIsLink(folder.substr(0, slash))) {
		link = true;
	} else if (fFolder.IsValid()) {
		// What does not exist yet unzip makes as a folder of its own; a file in the way
		// unzip refuses itself.
		struct stat st;
		status_t status = fFolder.Look(folder, &st);
		link = status == B_LINK_LIMIT || (status == B_OK && S_ISLNK(st.st_mode));
	}
	fFolders.emplace(folder, link);
	return link;
}

bool DestinationGuard::MeetsLink(const std::string& path)
{
	std::string folder = path;
	if (!folder.empty() && folder.back() == '/') {
		folder.pop_back();
	} else {
		size_t slash = folder.rfind('/');
		folder = slash == std::string::npos ? "" : folder.substr(0, slash);
	}
	// unzip drops a leading "/" itself; an empty part is no folder.
	size_t start = folder.find_first_not_of('/');
	if (start == std::string::npos)
		return false;
	return FolderIsLink(folder.substr(start));
}

std::vector<std::string> DestinationGuard::BeyondLinks(const std::vector<std::string>& names,
	bool junkPaths, bool lowercase)
{
	std::vector<std::string> beyond;
	if (junkPaths)
		return beyond;
	for (const std::string& name : names) {
		for (const std::string& path : UnzipDiskPaths(name, false, lowercase)) {
			if (MeetsLink(path)) {
				beyond.push_back(name);
				break;
			}
		}
	}
	return beyond;
}
