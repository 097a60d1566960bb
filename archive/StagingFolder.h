#pragma once
// A private folder of the engine's own inside the destination, for an extraction of a large
// part of an archive: unzip writes the whole archive there (matching no names, which costs
// unzip names times entries), the entries not wanted are removed and the wanted ones are moved
// into place. Being inside the destination it is on the same file system, so each move is a
// rename. It is made 0700, checked to be the very folder made, and all work in it, unzip's
// included (it runs with the folder as its working folder), goes through the descriptor
// taken then: whoever may write the destination can rename it or put a link in its place,
// and still reach nothing through it. Removed with what is left in it when the object goes,
// also when the operation is ended midway.
//
// Its name tells the boot, the process and the process's start: a folder left by a process
// that no longer runs (killed, or the machine stopped) is told apart from one in use, and
// removed by the next extraction into its folder (RemoveLeftBehind).

#include <cstdint>
#include <string>
#include <vector>

#include "kit/storage/HeldFolder.h"

class StagingFolder final {
public:
	explicit StagingFolder(const HeldFolder& destination);
	~StagingFolder();
	StagingFolder(const StagingFolder&) = delete;
	StagingFolder& operator=(const StagingFolder&) = delete;

	bool IsValid() const { return fFolder.IsValid(); }
	// unzip's working folder.
	const HeldFolder& Folder() const { return fFolder; }

	// The wanted entries (sorted, a part of all, which is every entry of the archive, sorted)
	// and the size of each (empty when the sizes are not known).
	struct Part {
		const std::vector<std::string>& wanted;
		const std::vector<uint64_t>& sizes;
		const std::vector<std::string>& all;
	};
	struct Outcome {
		// In place in the destination, each checked: a folder, or a file or link of its size.
		std::vector<std::string> placed;
		// Its place in the destination lies beyond a link: left out.
		std::vector<std::string> beyondLink;
		// Not in place for any other reason (unzip did not write it here, something of
		// another kind is in its place, a name that the file system takes for another).
		std::vector<std::string> missing;
	};
	// Removes the entries not wanted, then moves the wanted ones that unzip wrote here into
	// the destination, whole folders at once where the destination has none of that name,
	// and checks each in place. Nothing in the destination is replaced but what unzip would
	// replace, a file by a file.
	Outcome MoveInto(const HeldFolder& destination, const Part& part);

	// Whether the name is that of a staging folder; and whether one of that name was left
	// by a process that no longer runs.
	static bool IsStagingName(const std::string& name);
	static bool IsLeftBehind(const std::string& name);
	// Removes every staging folder of the user's own in the folder that was left behind;
	// the names removed.
	static std::vector<std::string> RemoveLeftBehind(const HeldFolder& folder);

private:
	void Prune(const Part& part);
	// Whether the folder (a name ending in "/") holds nothing but wanted entries, each under
	// its own name, so that moving it whole writes exactly those.
	bool HoldsOnlyWanted(const std::string& folder, const Part& part, int depth) const;

	const HeldFolder& fDestination;
	HeldFolder fFolder;
	std::string fName;
};
