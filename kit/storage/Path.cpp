/*
 * Builds an absolute path as text and keeps it beside a status. The constructors and the other
 * SetTo forms reduce their argument to a string and end in SetTo(path, leaf, normalize), the one
 * place that fills fPath. There the text is checked for length, resolved through
 * resolve_entry_path when it is not normal, and stored. A SetTo that fails leaves the path unset
 * with the error in fStatus, which is how a constructor reports it.
 */
#include "kit/storage/Path.h"

#include <cstring>

#include "kit/storage/Directory.h"
#include "kit/storage/Entry.h"
#include "kit/storage/PathResolve.h"

BPath::BPath(const char* path, const char* leaf, bool normalize)
{
	SetTo(path, leaf, normalize);
}

BPath::BPath(const BDirectory* dir, const char* leaf, bool normalize)
{
	SetTo(dir, leaf, normalize);
}

BPath::BPath(const entry_ref* ref)
{
	SetTo(ref);
}

BPath::BPath(const BEntry* entry)
{
	SetTo(entry);
}

status_t BPath::SetTo(const char* path, const char* leaf, bool normalize)
{
	Unset();
	if (path == nullptr || *path == '\0')
		return fStatus = B_BAD_VALUE;
	if (leaf != nullptr && leaf[0] == '/')
		return fStatus = B_BAD_VALUE;
	std::string full = path;
	if (leaf != nullptr && *leaf != '\0')
		full = join_path(full, leaf);
	if (full.size() >= B_PATH_NAME_LENGTH)
		return fStatus = B_NAME_TOO_LONG;
	// "/a/b" is taken without touching the disk, while "b" or "/a/../b" has to be looked up.
	if (normalize || !is_normal_path(full)) {
		std::string directory;
		std::string name;
		if (status_t status = resolve_entry_path(full.c_str(), &directory, &name);
			status != B_OK)
			return fStatus = status;
		full = join_path(directory, name);
	}
	fPath = std::move(full);
	return fStatus = B_OK;
}

status_t BPath::SetTo(const BDirectory* dir, const char* leaf, bool normalize)
{
	Unset();
	BEntry entry;
	if (dir == nullptr || dir->GetEntry(&entry) != B_OK)
		return fStatus = B_BAD_VALUE;
	entry_ref ref;
	entry.GetRef(&ref);
	return SetTo(ref.Path().c_str(), leaf, normalize);
}

status_t BPath::SetTo(const entry_ref* ref)
{
	Unset();
	if (ref == nullptr || !ref->IsValid())
		return fStatus = B_BAD_VALUE;
	return SetTo(ref->Path().c_str());
}

status_t BPath::SetTo(const BEntry* entry)
{
	Unset();
	entry_ref ref;
	if (entry == nullptr || entry->GetRef(&ref) != B_OK)
		return fStatus = B_BAD_VALUE;
	return SetTo(&ref);
}

status_t BPath::Append(const char* path, bool normalize)
{
	if (fStatus != B_OK)
		return fStatus;
	// SetTo clears fPath before it reads its argument, so the base must be a copy.
	std::string base = fPath;
	return SetTo(base.c_str(), path, normalize);
}

void BPath::Unset()
{
	fPath.clear();
	fStatus = B_NO_INIT;
}

const char* BPath::Leaf() const
{
	if (fStatus != B_OK)
		return nullptr;
	// Counted back from the end, so the pointer stays inside fPath: in "/a/bc" the leaf starts at
	// 5 - 2 = 3.
	return fPath.c_str() + fPath.size() - path_leaf(fPath).size();
}

status_t BPath::GetParent(BPath* parent) const
{
	if (parent == nullptr)
		return B_BAD_VALUE;
	if (fStatus != B_OK)
		return fStatus;
	if (fPath == "/")
		return B_ENTRY_NOT_FOUND;
	size_t slash = fPath.rfind('/');
	// "/a/b" gives "/a"; in "/a" the slash is at 0, and the empty text before it would be refused
	// by SetTo.
	return parent->SetTo(slash == 0 ? "/" : fPath.substr(0, slash).c_str());
}

bool BPath::operator==(const BPath& other) const
{
	return fStatus == other.fStatus && fPath == other.fPath;
}

bool BPath::operator==(const char* path) const
{
	// An unset path equals nullptr; a set one never does.
	if (fStatus != B_OK || path == nullptr)
		return fStatus != B_OK && path == nullptr;
	return fPath == path;
}
