#pragma once
// A named place in the file system: a directory and a name, which may or may not exist.
// Set with traverse = true, a link at the leaf is followed (a dangling one is an error);
// otherwise the entry is the link itself. Not shared between threads.

#include "kit/storage/EntryRef.h"
#include "kit/storage/Statable.h"

class BDirectory;
class BPath;

class BEntry final : public BStatable {
public:
	BEntry() = default;
	explicit BEntry(const char* path, bool traverse = false);
	explicit BEntry(const entry_ref* ref, bool traverse = false);
	BEntry(const BDirectory* dir, const char* path, bool traverse = false);

	status_t SetTo(const char* path, bool traverse = false);
	status_t SetTo(const entry_ref* ref, bool traverse = false);
	// A relative path is taken below dir, an absolute one stands alone.
	status_t SetTo(const BDirectory* dir, const char* path, bool traverse = false);
	void Unset();
	status_t InitCheck() const { return fStatus; }

	bool Exists() const;
	status_t GetStat(struct stat* st) const override;
	status_t GetRef(entry_ref* ref) const;
	status_t GetPath(BPath* path) const;
	// buffer holds B_FILE_NAME_LENGTH bytes; the root's name is "/".
	status_t GetName(char* buffer) const;
	status_t GetParent(BEntry* parent) const;
	status_t GetParent(BDirectory* parent) const;

	// Removes a file, a link or an empty directory; the entry stays set, naming nothing.
	status_t Remove();
	// A relative path is taken in the entry's directory. Without clobber an existing
	// target is never replaced (B_FILE_EXISTS).
	status_t Rename(const char* path, bool clobber = false);
	// path nullptr keeps the name.
	status_t MoveTo(BDirectory* dir, const char* path = nullptr, bool clobber = false);

	bool operator==(const BEntry& other) const;
	bool operator!=(const BEntry& other) const { return !(*this == other); }

private:
	status_t MoveToPath(const std::string& target, bool clobber);

	entry_ref fRef;
	status_t fStatus = B_NO_INIT;
};
