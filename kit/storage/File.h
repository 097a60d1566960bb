#pragma once
// An open file. Modes are B_READ_ONLY, B_WRITE_ONLY or B_READ_WRITE combined with
// B_CREATE_FILE, B_ERASE_FILE, B_FAIL_IF_EXISTS (with B_CREATE_FILE: never opens an
// existing entry, not even through a link) and B_OPEN_AT_END. A directory cannot be
// opened as a file. The descriptor is close-on-exec. Not shared between threads.

#include "kit/storage/Node.h"

class BFile final : public BNode {
public:
	BFile() = default;
	BFile(const char* path, uint32 openMode);
	BFile(const entry_ref* ref, uint32 openMode);
	BFile(const BEntry* entry, uint32 openMode);
	BFile(const BDirectory* dir, const char* path, uint32 openMode);
	BFile(const BFile& other) = default;
	BFile& operator=(const BFile& other) = default;

	status_t SetTo(const char* path, uint32 openMode);
	status_t SetTo(const entry_ref* ref, uint32 openMode);
	status_t SetTo(const BEntry* entry, uint32 openMode);
	status_t SetTo(const BDirectory* dir, const char* path, uint32 openMode);

	bool IsReadable() const;
	bool IsWritable() const;

	// Read returns fewer bytes than asked only at the end of the file. Write returns
	// the bytes written, fewer than asked when the device filled up after some were
	// written, or a negative status (B_DEVICE_FULL when none could be written).
	ssize_t Read(void* buffer, size_t size);
	ssize_t Write(const void* buffer, size_t size);
	ssize_t ReadAt(off_t position, void* buffer, size_t size);
	ssize_t WriteAt(off_t position, const void* buffer, size_t size);
	// seekMode is SEEK_SET, SEEK_CUR or SEEK_END; the new position or a negative status.
	off_t Seek(off_t position, uint32 seekMode);
	off_t Position() const;
	status_t GetSize(off_t* size) const;
	status_t SetSize(off_t size);
};
