/*
 * Opens a directory, then lists it, looks up entries and creates new ones in it. Every SetTo drops
 * the old state, turns its argument into a path and, if that works, ends in OpenDirectory, which
 * records the resolved path, device and inode. Listing uses a separate stream, opened by the first
 * NextName; GetNextEntry and GetNextRef both draw from it and so share one position.
 */
#include "kit/storage/Directory.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "kit/storage/Entry.h"
#include "kit/storage/File.h"
#include "kit/storage/PathResolve.h"
#include "kit/storage/StorageErrors.h"
#include "kit/storage/Volume.h"

namespace {

bool is_dot_name(const char* name)
{
	return strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
}

// Links are tested first and count as themselves, not as their targets. Whatever is neither link
// nor directory, a socket or device included, counts as a file.
bool kind_matches(mode_t mode, int32 nodeFlags)
{
	if (S_ISLNK(mode))
		return nodeFlags & B_SYMLINK_NODE;
	if (S_ISDIR(mode))
		return nodeFlags & B_DIRECTORY_NODE;
	return nodeFlags & B_FILE_NODE;
}

} // namespace

BDirectory::BDirectory(const char* path)
{
	SetTo(path);
}

BDirectory::BDirectory(const entry_ref* ref)
{
	SetTo(ref);
}

BDirectory::BDirectory(const BEntry* entry)
{
	SetTo(entry);
}

BDirectory::BDirectory(const BDirectory* dir, const char* path)
{
	SetTo(dir, path);
}

// The stream is not taken over, so the copy begins its own listing.
BDirectory::BDirectory(const BDirectory& other) : BNode(other)
{
	fPath = other.fPath;
	fDevice = other.fDevice;
	fInode = other.fInode;
}

BDirectory& BDirectory::operator=(const BDirectory& other)
{
	// Going on would close the object's own stream and lose its position.
	if (this == &other)
		return *this;
	CloseStream();
	BNode::operator=(other);
	fPath = other.fPath;
	fDevice = other.fDevice;
	fInode = other.fInode;
	return *this;
}

BDirectory::~BDirectory()
{
	CloseStream();
}

status_t BDirectory::SetTo(const char* path)
{
	Unset();
	if (path == nullptr || *path == '\0')
		return Fail(B_BAD_VALUE);
	return OpenDirectory(path);
}

status_t BDirectory::SetTo(const entry_ref* ref)
{
	Unset();
	std::string path;
	status_t status = PathOf(ref, &path);
	return status == B_OK ? OpenDirectory(path) : Fail(status);
}

status_t BDirectory::SetTo(const BEntry* entry)
{
	Unset();
	std::string path;
	status_t status = PathOf(entry, &path);
	return status == B_OK ? OpenDirectory(path) : Fail(status);
}

status_t BDirectory::SetTo(const BDirectory* dir, const char* path)
{
	Unset();
	std::string full;
	status_t status = PathOf(dir, path, &full);
	return status == B_OK ? OpenDirectory(full) : Fail(status);
}

void BDirectory::Unset()
{
	CloseStream();
	fPath.clear();
	fDevice = 0;
	fInode = 0;
	BNode::Unset();
}

status_t BDirectory::OpenDirectory(const std::string& path)
{
	if (status_t status = OpenNode(path, O_RDONLY | O_DIRECTORY | O_NOCTTY, true); status != B_OK)
		return status;
	struct stat st;
	if (status_t status = GetStat(&st); status != B_OK)
		return Fail(status);
	if (!S_ISDIR(st.st_mode))
		return Fail(B_NOT_A_DIRECTORY);
	// The path of what was opened, not of what the name means by now.
	char* real = realpath(("/proc/self/fd/" + std::to_string(Descriptor())).c_str(), nullptr);
	// Where /proc cannot be read, the given path is resolved instead.
	if (real == nullptr)
		real = realpath(path.c_str(), nullptr);
	if (real == nullptr)
		return Fail(storage_status(errno));
	fPath = real;
	// realpath allocated the buffer; fPath holds its own copy.
	free(real);
	fDevice = st.st_dev;
	fInode = st.st_ino;
	return B_OK;
}

status_t BDirectory::GetEntry(BEntry* entry) const
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	if (InitCheck() != B_OK)
		return InitCheck();
	return entry->SetTo(fPath.c_str());
}

bool BDirectory::IsRootDirectory() const
{
	return InitCheck() == B_OK && is_volume_root(fPath.c_str());
}

status_t BDirectory::FindEntry(const char* path, BEntry* entry, bool traverse) const
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	if (InitCheck() != B_OK)
		return InitCheck();
	if (status_t status = entry->SetTo(this, path, traverse); status != B_OK)
		return status;
	// An entry can be set to a name that does not exist, so success above is not enough; the
	// caller gets an unset entry in that case.
	if (!entry->Exists()) {
		entry->Unset();
		return B_ENTRY_NOT_FOUND;
	}
	return B_OK;
}

bool BDirectory::Contains(const char* path, int32 nodeFlags) const
{
	if (InitCheck() != B_OK || path == nullptr)
		return false;
	BEntry entry(this, path);
	return Contains(&entry, nodeFlags);
}

bool BDirectory::Contains(const BEntry* entry, int32 nodeFlags) const
{
	entry_ref ref;
	struct stat st;
	if (InitCheck() != B_OK || entry == nullptr || entry->GetRef(&ref) != B_OK
		|| entry->GetStat(&st) != B_OK)
		return false;
	std::string path = ref.Path();
	// The closing slash keeps out siblings with a like beginning: /home/ab/x does not start with
	// "/home/a/". The root already ends in one. Entries at any depth match, but the directory
	// itself does not.
	std::string prefix = fPath == "/" ? fPath : fPath + "/";
	return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0
		&& kind_matches(st.st_mode, nodeFlags);
}

DIR* BDirectory::OpenStream() const
{
	// A description of its own, so that streams of copies do not share a position.
	int fd = openat(Descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0)
		return nullptr;
	// On success the stream owns the descriptor, and closedir closes both.
	DIR* stream = fdopendir(fd);
	if (stream == nullptr) {
		// close may change errno, which the callers read when they get null.
		int error = errno;
		close(fd);
		errno = error;
	}
	return stream;
}

void BDirectory::CloseStream()
{
	if (fStream != nullptr)
		closedir(fStream);
	// Cleared so that a second call does nothing and NextName opens a new stream.
	fStream = nullptr;
}

status_t BDirectory::NextName(std::string* name)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	if (fStream == nullptr) {
		fStream = OpenStream();
		if (fStream == nullptr)
			return storage_status(errno);
	}
	for (;;) {
		// readdir returns null both at the end and on failure, and touches errno only on failure,
		// so it must be zero before each call.
		errno = 0;
		dirent* entry = readdir(fStream);
		if (entry == nullptr)
			return errno != 0 ? storage_status(errno) : B_ENTRY_NOT_FOUND;
		if (!is_dot_name(entry->d_name)) {
			*name = entry->d_name;
			return B_OK;
		}
	}
}

status_t BDirectory::GetNextEntry(BEntry* entry, bool traverse)
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	std::string name;
	if (status_t status = NextName(&name); status != B_OK)
		return status;
	// The stream has already moved on, so an entry that fails here is passed over by the next
	// call.
	return entry->SetTo(join_path(fPath, name).c_str(), traverse);
}

status_t BDirectory::GetNextRef(entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	std::string name;
	if (status_t status = NextName(&name); status != B_OK)
		return status;
	*ref = entry_ref(fDevice, fInode, name.c_str(), fPath.c_str());
	return B_OK;
}

status_t BDirectory::Rewind()
{
	if (InitCheck() != B_OK)
		return InitCheck();
	// With no stream open there is nothing to do: the next NextName starts at the beginning
	// anyway.
	if (fStream != nullptr)
		rewinddir(fStream);
	return B_OK;
}

int32 BDirectory::CountEntries() const
{
	if (InitCheck() != B_OK)
		return InitCheck();
	// A stream of its own leaves the position of a running listing alone. A failure to open it
	// returns the error code in place of a count.
	DIR* stream = OpenStream();
	if (stream == nullptr)
		return storage_status(errno);
	int32 count = 0;
	while (dirent* entry = readdir(stream)) {
		if (!is_dot_name(entry->d_name))
			count++;
	}
	closedir(stream);
	return count;
}

status_t BDirectory::CreateDirectory(const char* path, BDirectory* dir)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	if (path == nullptr || *path == '\0')
		return B_BAD_VALUE;
	// A relative path starts at the open descriptor, so it holds even if the directory has been
	// renamed. The process's umask trims the mode, and missing parent directories are not made.
	if (mkdirat(Descriptor(), path, 0777) != 0)
		return storage_status(errno);
	return dir != nullptr ? dir->SetTo(this, path) : B_OK;
}

status_t BDirectory::CreateFile(const char* path, BFile* file, bool failIfExists)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	// Without failIfExists, a file already there is opened and emptied.
	uint32 mode = B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE;
	if (failIfExists)
		mode |= B_FAIL_IF_EXISTS;
	BFile local;
	// A caller who wants no BFile still gets the file created, through a local object that ends
	// with this call.
	BFile* target = file != nullptr ? file : &local;
	return target->SetTo(this, path, mode);
}
