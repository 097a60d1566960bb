#pragma once
// The walk of a folder that is added to an archive. It lists the folder's own path, then
// the path of every entry below it, depth first: each entry when it is reached, a folder's
// entries right after it, in the order the file system gives them. Links are listed, never
// followed; a mount point is listed, never entered. On the way, every regular file on the
// folder's volume gets its indexed attributes written back unchanged, so that the volume
// enters it in its indices again. Failures are silent: an entry that cannot be looked up
// is left out, a folder that cannot be read is listed but not entered.
//
// A local object of one walk, on the caller's thread; the constructor does the walk.

#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

#include "kit/storage/EntryRef.h"

class BEntry;
class BList;
class BNode;

class Indexer final {
public:
	// Appends one new BString per entry to outList; the list and the strings are the
	// caller's. A folder that cannot be looked up, or is not a folder, adds nothing.
	Indexer(const entry_ref& folder, BList* outList);
	Indexer(const Indexer&) = delete;
	Indexer& operator=(const Indexer&) = delete;

private:
	// A folder's entries are read at once and its directory closed before the walk goes
	// deeper, so that a deep tree holds no descriptor per level and no stack frame either.
	struct Pending {
		entry_ref directory;  // the folder's place; each entry's name is set in turn
		std::vector<std::string> names;
		size_t next = 0;
	};

	// Reads the folder's entries when it is the folder the look-up saw (not a link put in
	// its place since).
	void TraverseDirectory(const entry_ref& folder, const struct stat& seen);
	void EvaluateRef(const entry_ref& ref);
	bool AddRefNameToList(const BEntry& entry);

	entry_ref startRef;
	dev_t startDevice = 0;
	std::vector<std::string> indexNames;
	BList* outList;
	std::vector<Pending> fPending;
};

// Appends the attribute index names of the volume with that device, in the volume's order.
// B_OK, or B_ENTRY_NOT_FOUND with nothing appended when the volume keeps no indices.
status_t get_attribute_indices(dev_t device, std::vector<std::string>& indexNames);

// Writes each attribute of the node that indexNames names back with its own value and
// type. An attribute the node lacks, an empty one and one that cannot be read whole are
// left as they are.
void reindex_node(BNode& node, const std::vector<std::string>& indexNames);
