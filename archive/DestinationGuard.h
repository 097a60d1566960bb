#pragma once
// Keeps every write of an extraction inside the destination folder. unzip restores the
// symbolic links an archive holds, and a later archive's "outside/file" would then be
// written through a link "outside -> /some/where" that an earlier one left; unzip itself
// makes an archive's own links only after its files, so only links that exist before a run
// count. A link is never followed, not even one that stays inside: an entry whose place
// needs a folder where the destination has a link is left out. Everything is looked at
// through the destination's descriptor. One guard serves one run: it remembers what it has
// seen.

#include <string>
#include <unordered_map>
#include <vector>

#include "kit/storage/HeldFolder.h"

class DestinationGuard final {
public:
	// folder: the destination, held; one that could not be held has nothing in it yet.
	explicit DestinationGuard(const HeldFolder& folder) : fFolder(folder) {}

	// Whether a folder the path (relative to the destination) needs is a link there: each
	// folder above its last part, and the last part itself for a folder ("a/b/"). A file's
	// last part is replaced, not followed: unzip removes what is there first.
	bool MeetsLink(const std::string& path);
	// The names (entry names, each with every form unzip may give it on disk) that meet a
	// link.
	std::vector<std::string> BeyondLinks(const std::vector<std::string>& names, bool junkPaths,
		bool lowercase);

private:
	bool FolderIsLink(const std::string& folder);

	const HeldFolder& fFolder;
	std::unordered_map<std::string, bool> fFolders;
};
