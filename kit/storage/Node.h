#pragma once
// An open file system node (file, directory, device ...) and its attributes. Opening
// follows links. Attributes live in the node's extended attributes "user.NAME" and keep
// their type (see AttributeCodec.h); on a file system without extended attributes the
// attribute calls return B_UNSUPPORTED. The descriptor is close-on-exec. Not shared
// between threads; a copy opens the node afresh.

#include <string>
#include <vector>

#include "kit/storage/EntryRef.h"
#include "kit/storage/Statable.h"
#include "kit/storage/StorageDefs.h"
#include "kit/support/String.h"

class BDirectory;
class BEntry;

class BNode : public BStatable {
public:
	BNode() = default;
	explicit BNode(const char* path);
	explicit BNode(const entry_ref* ref);
	explicit BNode(const BEntry* entry);
	BNode(const BDirectory* dir, const char* path);
	BNode(const BNode& other);
	BNode& operator=(const BNode& other);
	~BNode() override;

	status_t SetTo(const char* path);
	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const BDirectory* dir, const char* path);
	// The entry of that name in the folder of that descriptor, never through a link at the
	// name (B_LINK_LIMIT); for walks on descriptors (kit/storage/TreeWalk.h).
	status_t SetTo(int folder, const char* name);
	virtual void Unset();
	status_t InitCheck() const { return fStatus; }

	status_t GetStat(struct stat* st) const override;
	status_t Sync();

	// Read and write return the number of bytes, or a negative status. A write at
	// offset 0 replaces the whole value; a write further on keeps the bytes before it,
	// filling any gap with zeros. The type is that of the last write.
	ssize_t ReadAttr(const char* name, type_code type, off_t offset, void* buffer,
		size_t length) const;
	ssize_t WriteAttr(const char* name, type_code type, off_t offset, const void* buffer,
		size_t length);
	status_t RemoveAttr(const char* name);
	status_t GetAttrInfo(const char* name, attr_info* info) const;
	// buffer holds B_ATTR_NAME_LENGTH bytes; B_ENTRY_NOT_FOUND after the last name.
	status_t GetNextAttrName(char* buffer);
	status_t RewindAttrs();
	// A B_STRING_TYPE value with its terminating zero, as the original platform kept it.
	status_t ReadAttrString(const char* name, BString* value) const;
	status_t WriteAttrString(const char* name, const BString* value);

protected:
	// Opens path, following links, with the given open flags plus O_CLOEXEC. With
	// pathOnlyFallback a node that cannot be read is still opened, for its status and
	// attributes.
	status_t OpenNode(const std::string& path, int flags, bool pathOnlyFallback);
	int Descriptor() const { return fFd; }
	// Closes the node and keeps status as the answer of InitCheck; returns it.
	status_t Fail(status_t status);
	// The path of an entry that a ref, an entry or a directory and a relative path name.
	static status_t PathOf(const entry_ref* ref, std::string* path);
	static status_t PathOf(const BEntry* entry, std::string* path);
	static status_t PathOf(const BDirectory* dir, const char* relative, std::string* path);

private:
	void Close();
	status_t ReadStored(const std::string& name, std::string* stored) const;
	ssize_t GetXattr(const std::string& name, void* buffer, size_t size) const;
	int SetXattr(const std::string& name, const std::string& value);

	int fFd = -1;
	int fFlags = 0;
	// Without read permission the node is held by an O_PATH descriptor, whose
	// attributes are reached through /proc/self/fd.
	bool fPathOnly = false;
	status_t fStatus = B_NO_INIT;
	std::vector<std::string> fAttrNames;
	size_t fNextAttr = 0;
	bool fAttrsListed = false;
};
