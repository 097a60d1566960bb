#pragma once
// A walk of a folder's tree on directory descriptors: every entry below it in pre-order, in
// the order the file system gives each folder's names, a folder's entries right after it.
// Each folder's names are read at once, and the walk goes down and back up from the folder
// it is in, so that it holds two descriptors at most whatever the depth, costs the same for
// every entry whatever its depth, and reaches entries whose paths are longer than the system
// takes. Links are never followed; a folder that is the root of another mount is not entered.
// What it cannot reach is told, never left out without a word.

#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "kit/support/SupportDefs.h"

namespace kit {

struct WalkedEntry {
	int folder;              // a descriptor of the folder that holds it, during the visit
	std::string_view name;   // its name there
	const std::string& path; // the start folder's path, then "/" and each name down to it
	mode_t mode;
	dev_t device;
	ino_t inode;
	bool mountPoint;         // a folder that is the root of another mount: not entered
};

struct WalkProblem {
	std::string path;
	status_t error;  // B_PERMISSION_DENIED, B_ENTRY_NOT_FOUND ..., B_BUSY when it moved
};

// Visits every entry below folder (a path; the folder itself is not visited), entering each
// folder unless visit answers false for it. Entries that cannot be looked up and folders that
// cannot be read go to problems (a folder is visited before it is read, so it is visited
// all the same). B_OK, or the error of opening folder itself, which must be a folder and
// not a link. A thread killed in visit unwinds through the walk, which closes what it holds.
status_t walk_tree(const std::string& folder,
	const std::function<bool(const WalkedEntry&)>& visit, std::vector<WalkProblem>* problems);

}
