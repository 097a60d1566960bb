#include "app/Indexer.h"

#include "kit/kernel/OS.h"
#include "kit/storage/Node.h"
#include "kit/storage/StorageDefs.h"
#include "kit/storage/Volume.h"
#include "kit/support/List.h"
#include "kit/support/String.h"

Indexer::Indexer(const entry_ref& folder, BList* outList)
	: startRef(folder), outList(outList)
{
	std::string path = startRef.Path();
	struct stat st;
	if (outList == nullptr || path.empty() || lstat(path.c_str(), &st) != 0
		|| !S_ISDIR(st.st_mode))
		return;
	AddRefNameToList(path);
	// The volume of the folder's contents: for a volume's root that is the volume itself,
	// not the one it is mounted on.
	startDevice = st.st_dev;
	get_attribute_indices(startDevice, indexNames);
	fIndexed.insert(indexNames.begin(), indexNames.end());
	status_t status = kit::walk_tree(path,
		[this](const kit::WalkedEntry& entry) { return EvaluateRef(entry); }, &fUnreachable);
	// Swapped for a link or gone since it was looked at: nothing below it is reached.
	if (status != B_OK)
		fUnreachable.push_back({path, status});
}

bool Indexer::EvaluateRef(const kit::WalkedEntry& entry)
{
	// A walk that is no longer wanted ends here.
	check_thread_killed();
	AddRefNameToList(entry.path);
	if (S_ISREG(entry.mode) && entry.device == startDevice && !fIndexed.empty()) {
		BNode node;
		struct stat opened;
		// The file looked at, not one put in its place since.
		if (node.SetTo(entry.folder, std::string(entry.name).c_str()) == B_OK
			&& node.GetStat(&opened) == B_OK && opened.st_dev == entry.device
			&& opened.st_ino == entry.inode)
			reindex_node(node, fIndexed);
	}
	return true;
}

void Indexer::AddRefNameToList(const std::string& path)
{
	outList->AddItem(new BString(path.c_str()));
}

status_t get_attribute_indices(dev_t device, std::vector<std::string>& indexNames)
{
	std::vector<std::string> names;
	if (status_t status = BVolume(device).GetIndexNames(&names); status != B_OK)
		return status;
	indexNames.insert(indexNames.end(), std::make_move_iterator(names.begin()),
		std::make_move_iterator(names.end()));
	return B_OK;
}

void reindex_node(BNode& node, const std::vector<std::string>& indexNames)
{
	reindex_node(node, std::unordered_set<std::string>(indexNames.begin(), indexNames.end()));
}

void reindex_node(BNode& node, const std::unordered_set<std::string>& indexNames)
{
	// The node's own attributes, each looked up among the indexed names.
	std::vector<std::string> indexed;
	char name[B_ATTR_NAME_LENGTH];
	node.RewindAttrs();
	while (node.GetNextAttrName(name) == B_OK)
		if (indexNames.count(name) != 0)
			indexed.emplace_back(name);
	// One buffer for all of the node's attributes; most values are short.
	std::vector<char> buffer(1024);
	for (const std::string& attribute : indexed) {
		attr_info info;
		if (node.GetAttrInfo(attribute.c_str(), &info) != B_OK || info.size <= 0)
			continue;
		// A byte to spare shows a value that grew since the look, which must not be cut.
		if (size_t(info.size) >= buffer.size())
			buffer.resize(size_t(info.size) + 1);
		ssize_t read = node.ReadAttr(attribute.c_str(), info.type, 0, buffer.data(),
			buffer.size());
		if (read <= 0 || size_t(read) == buffer.size())
			continue;
		node.WriteAttr(attribute.c_str(), info.type, 0, buffer.data(), size_t(read));
	}
}
