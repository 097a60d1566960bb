#pragma once
// The folders in which a staged extraction is under way, kept in a small file, so that what
// a program killed midway (or a machine that stopped) left there is found at the next start
// and removed (ZipMiArch::RemoveLeftBehind). A folder is noted before its staging folder is
// made and dropped once no staging of this process is under way in it any more. Any thread
// may call; without a path nothing is kept.

#include <string>
#include <vector>

namespace StagingJournal {

// The file; "" keeps none.
void SetPath(const std::string& path);
void Add(const std::string& folder);
void Remove(const std::string& folder);
// The folders noted, this process's own under way among them.
std::vector<std::string> Folders();
// Forgets folders that were looked at and hold nothing left behind any more.
void Forget(const std::vector<std::string>& folders);

}
