#pragma once
// The walk of a folder that is added to an archive. It lists the folder's own path, then
// the path of every entry below it, depth first: each entry when it is reached, a folder's
// entries right after it, in the order the file system gives them. Links are listed, never
// followed; a mount point is listed, never entered. On the way, every regular file on the
// folder's volume gets its indexed attributes written back unchanged, so that the volume
// enters it in its indices again. An entry that cannot be looked up is left out and a folder
// that cannot be read is listed but not entered; both are told in Unreachable().
//
// A local object of one walk, on the caller's thread; the constructor does the walk, on
// directory descriptors (kit/storage/TreeWalk.h): its time grows with the tree alone, however
// deep, and with each file's own attributes, however many names the volume indexes. A
// thread killed meanwhile unwinds out of it.

#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <unordered_set>
#include <vector>

#include "kit/storage/EntryRef.h"
#include "kit/storage/TreeWalk.h"

class BList;
class BNode;

class Indexer final {
public:
	// Appends one new BString per entry to outList; the list and the strings are the
	// caller's. A folder that cannot be looked up, or is not a folder, adds nothing.
	Indexer(const entry_ref& folder, BList* outList);
	Indexer(const Indexer&) = delete;
	Indexer& operator=(const Indexer&) = delete;

	// What the walk could not reach, in the order it met it.
	const std::vector<kit::WalkProblem>& Unreachable() const { return fUnreachable; }

private:
	bool EvaluateRef(const kit::WalkedEntry& entry);
	void AddRefNameToList(const std::string& path);

	entry_ref startRef;
	dev_t startDevice = 0;
	std::vector<std::string> indexNames;
	std::unordered_set<std::string> fIndexed;
	BList* outList;
	std::vector<kit::WalkProblem> fUnreachable;
};

// Appends the attribute index names of the volume with that device, in the volume's order.
// B_OK, or B_ENTRY_NOT_FOUND with nothing appended when the volume keeps no indices.
status_t get_attribute_indices(dev_t device, std::vector<std::string>& indexNames);

// Writes each attribute of the node that indexNames names back with its own value and
// type. An attribute the node lacks, an empty one and one that cannot be read whole are
// left as they are. The node's own attributes are looked up among the names, so a long
// list of names costs nothing per file.
void reindex_node(BNode& node, const std::vector<std::string>& indexNames);
void reindex_node(BNode& node, const std::unordered_set<std::string>& indexNames);
