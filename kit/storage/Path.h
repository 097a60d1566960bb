#pragma once
// An absolute path. A path given in normal form (absolute, no ".", "..", empty component
// or trailing slash) is kept as it stands and need not exist; any other form, or
// normalize = true, is resolved against the file system: its directory must exist and
// comes back real, the leaf is kept so that a link names itself.

#include <string>

#include "kit/storage/EntryRef.h"

class BDirectory;
class BEntry;

class BPath final {
public:
	BPath() = default;
	explicit BPath(const char* path, const char* leaf = nullptr, bool normalize = false);
	BPath(const BDirectory* dir, const char* leaf, bool normalize = false);
	explicit BPath(const entry_ref* ref);
	explicit BPath(const BEntry* entry);

	status_t SetTo(const char* path, const char* leaf = nullptr, bool normalize = false);
	status_t SetTo(const BDirectory* dir, const char* leaf, bool normalize = false);
	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	// Adds a relative path below this one.
	status_t Append(const char* path, bool normalize = false);
	void Unset();

	status_t InitCheck() const { return fStatus; }
	// nullptr while the path is not set.
	const char* Path() const { return fStatus == B_OK ? fPath.c_str() : nullptr; }
	// The last component; "" for the root, nullptr while unset.
	const char* Leaf() const;
	status_t GetParent(BPath* parent) const;

	bool operator==(const BPath& other) const;
	bool operator==(const char* path) const;
	bool operator!=(const BPath& other) const { return !(*this == other); }

private:
	std::string fPath;
	status_t fStatus = B_NO_INIT;
};
