#pragma once
// Keeps every write of an extraction inside the destination folder. unzip restores the
// symbolic links an archive holds, and a later archive's "outside/file" is then written
// through a link "outside -> /some/where" that an earlier one left; unzip itself makes an
// archive's own links only after its files, so only links that exist before a run count.
// One guard serves one run: it remembers what it has seen.

#include <string>
#include <unordered_map>
#include <vector>

class DestinationGuard final {
public:
	// folder: the destination, links resolved.
	explicit DestinationGuard(std::string folder) : fFolder(std::move(folder)) {}

	// Whether the path (relative to the folder) passes through an existing link whose
	// target is not inside the folder, or through one that leads nowhere.
	bool PassesOutside(const std::string& path);
	// The names (entry names, each with every form unzip may give it on disk) that pass
	// outside.
	std::vector<std::string> Outside(const std::vector<std::string>& names, bool junkPaths,
		bool lowercase);
	// Whether the real path lies in the folder (or is it).
	bool IsInside(const std::string& real) const;

private:
	// For a folder path relative to the destination: whether it leads outside.
	bool FolderLeadsOutside(const std::string& folder);

	std::string fFolder;
	std::unordered_map<std::string, bool> fFolders;
};
