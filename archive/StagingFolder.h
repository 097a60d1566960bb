#pragma once
// A folder of the engine's own inside the destination, for an extraction of a large part of
// an archive: unzip writes the whole archive there (matching no names, which costs unzip
// names times entries), and the chosen entries are then moved into place. Being inside the
// destination, it is on the same file system, so each move is a rename. Removed with what is
// left in it when the object goes, also when the operation is ended midway.

#include <string>
#include <vector>

class DestinationGuard;

class StagingFolder final {
public:
	explicit StagingFolder(const std::string& destination);
	~StagingFolder();
	StagingFolder(const StagingFolder&) = delete;
	StagingFolder& operator=(const StagingFolder&) = delete;

	// "" when it could not be made.
	const std::string& Path() const { return fPath; }

	struct Moved {
		std::vector<std::string> outside;  // would pass through a link leading out
		std::vector<std::string> blocked;  // a file or folder of another kind is in the way
	};
	// Moves the wanted entries (sorted, a part of all, which is every entry of the archive,
	// sorted) that unzip wrote here into the destination, whole folders at once where the
	// destination has none of that name. What is in the way is left, as unzip leaves it.
	// Entries that are not wanted are removed first.
	Moved MoveInto(DestinationGuard& guard, const std::vector<std::string>& wanted,
		const std::vector<std::string>& all);

private:
	// Removes every entry not wanted, and each folder that holds nothing wanted.
	void Prune();
	void Move(DestinationGuard& guard, const std::string& folder, Moved* moved);
	void Report(const std::string& prefix, std::vector<std::string>* into) const;

	std::string fDestination;
	std::string fPath;
	const std::vector<std::string>* fWanted = nullptr;
	const std::vector<std::string>* fAll = nullptr;
};
