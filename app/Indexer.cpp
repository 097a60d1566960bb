#include "app/Indexer.h"

#include <iterator>
#include <sys/stat.h>

#include "kit/storage/Directory.h"
#include "kit/storage/Entry.h"
#include "kit/storage/Node.h"
#include "kit/storage/Path.h"
#include "kit/storage/Volume.h"
#include "kit/support/List.h"
#include "kit/support/String.h"

namespace {

// Opening follows links; comparing with what the look-up saw keeps a link that took the
// entry's place meanwhile from being followed.
bool is_node_seen(const BNode& node, const struct stat& seen)
{
	struct stat opened;
	return node.InitCheck() == B_OK && node.GetStat(&opened) == B_OK
		&& opened.st_dev == seen.st_dev && opened.st_ino == seen.st_ino;
}

} // namespace

Indexer::Indexer(const entry_ref& folder, BList* outList)
	: startRef(folder), outList(outList)
{
	BEntry entry(&startRef);
	struct stat st;
	if (outList == nullptr || entry.GetStat(&st) != B_OK || !S_ISDIR(st.st_mode)
		|| !AddRefNameToList(entry))
		return;
	// The volume of the folder's contents: for a volume's root that is the volume itself,
	// not the one it is mounted on.
	startDevice = st.st_dev;
	get_attribute_indices(startDevice, indexNames);
	TraverseDirectory(startRef, st);
	while (!fPending.empty()) {
		Pending& top = fPending.back();
		if (top.next == top.names.size()) {
			fPending.pop_back();
			continue;
		}
		entry_ref ref = top.directory;
		ref.name = std::move(top.names[top.next++]);
		EvaluateRef(ref);
	}
}

void Indexer::TraverseDirectory(const entry_ref& folder, const struct stat& seen)
{
	BDirectory directory(&folder);
	if (!is_node_seen(directory, seen))
		return;
	Pending pending;
	entry_ref ref;
	while (directory.GetNextRef(&ref) == B_OK) {
		if (pending.names.empty())
			pending.directory = ref;
		pending.names.push_back(std::move(ref.name));
	}
	if (!pending.names.empty())
		fPending.push_back(std::move(pending));
}

void Indexer::EvaluateRef(const entry_ref& ref)
{
	BEntry entry(&ref);
	struct stat st;
	if (entry.GetStat(&st) != B_OK || !AddRefNameToList(entry))
		return;
	if (S_ISREG(st.st_mode)) {
		if (st.st_dev != startDevice || indexNames.empty())
			return;
		BNode node(&ref);
		if (is_node_seen(node, st))
			reindex_node(node, indexNames);
	} else if (S_ISDIR(st.st_mode) && !is_volume_root(ref.Path().c_str())) {
		TraverseDirectory(ref, st);
	}
}

bool Indexer::AddRefNameToList(const BEntry& entry)
{
	BPath path;
	if (entry.GetPath(&path) != B_OK)
		return false;
	outList->AddItem(new BString(path.Path()));
	return true;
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
	// One buffer for all of the node's attributes; most values are short.
	std::vector<char> buffer(1024);
	for (const std::string& name : indexNames) {
		attr_info info;
		if (node.GetAttrInfo(name.c_str(), &info) != B_OK || info.size <= 0)
			continue;
		// A byte to spare shows a value that grew since the look, which must not be cut.
		if (size_t(info.size) >= buffer.size())
			buffer.resize(size_t(info.size) + 1);
		ssize_t read = node.ReadAttr(name.c_str(), info.type, 0, buffer.data(), buffer.size());
		if (read <= 0 || size_t(read) == buffer.size())
			continue;
		node.WriteAttr(name.c_str(), info.type, 0, buffer.data(), size_t(read));
	}
}
