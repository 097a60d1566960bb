#pragma once
// An open directory whose entries are read one by one, "." and ".." left out, each once,
// in the order the file system gives them. Opening follows links; the directory's path
// is its real one, and the entries it hands out lie under that path. Not shared between
// threads; a copy reads from the start, independently of the original.

#include <dirent.h>
#include <string>

#include "kit/storage/Node.h"

class BEntry;
class BFile;

class BDirectory final : public BNode {
public:
	BDirectory() = default;
	explicit BDirectory(const char* path);
	explicit BDirectory(const entry_ref* ref);
	explicit BDirectory(const BEntry* entry);
	BDirectory(const BDirectory* dir, const char* path);
	BDirectory(const BDirectory& other);
	BDirectory& operator=(const BDirectory& other);
	~BDirectory() override;

	status_t SetTo(const char* path);
	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const BDirectory* dir, const char* path);
	void Unset() override;

	status_t GetEntry(BEntry* entry) const;
	// True for the root of a mounted volume.
	bool IsRootDirectory() const;
	// A relative path is taken below this directory.
	status_t FindEntry(const char* path, BEntry* entry, bool traverse = false) const;
	// True when the entry exists anywhere below this directory and is of a kind in
	// nodeFlags (B_FILE_NODE, B_SYMLINK_NODE, B_DIRECTORY_NODE); the entry itself is not
	// followed when it is a link.
	bool Contains(const char* path, int32 nodeFlags = B_ANY_NODE) const;
	bool Contains(const BEntry* entry, int32 nodeFlags = B_ANY_NODE) const;

	// B_ENTRY_NOT_FOUND after the last entry; another error when reading failed.
	status_t GetNextEntry(BEntry* entry, bool traverse = false);
	status_t GetNextRef(entry_ref* ref);
	status_t Rewind();
	// The number of entries, without moving the position of GetNext...; negative on error.
	int32 CountEntries() const;

	// dir or file may be nullptr. CreateFile empties an existing file unless failIfExists,
	// which makes an existing entry an error (B_FILE_EXISTS).
	status_t CreateDirectory(const char* path, BDirectory* dir);
	status_t CreateFile(const char* path, BFile* file, bool failIfExists = false);

private:
	status_t OpenDirectory(const std::string& path);
	status_t NextName(std::string* name);
	DIR* OpenStream() const;
	void CloseStream();

	std::string fPath;
	dev_t fDevice = 0;
	ino_t fInode = 0;
	DIR* fStream = nullptr;
};
