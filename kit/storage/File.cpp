#include "kit/storage/File.h"

#include <unistd.h>

#include "kit/storage/StorageErrors.h"

namespace {

constexpr uint32 kModeMask = O_ACCMODE | O_CREAT | O_TRUNC | O_EXCL | O_APPEND;

// Transfers until done, the end of the file or an error; EINTR is retried. Gives the
// bytes moved, or a negative status when the first attempt failed.
template<typename Transfer>
ssize_t transfer_all(size_t size, Transfer transfer)
{
	size_t done = 0;
	while (done < size) {
		ssize_t result = transfer(done, size - done);
		if (result < 0 && errno == EINTR)
			continue;
		if (result < 0)
			return done > 0 ? ssize_t(done) : ssize_t(storage_status(errno));
		if (result == 0)
			break;
		done += size_t(result);
	}
	return ssize_t(done);
}

} // namespace

BFile::BFile(const char* path, uint32 openMode)
{
	SetTo(path, openMode);
}

BFile::BFile(const entry_ref* ref, uint32 openMode)
{
	SetTo(ref, openMode);
}

BFile::BFile(const BEntry* entry, uint32 openMode)
{
	SetTo(entry, openMode);
}

BFile::BFile(const BDirectory* dir, const char* path, uint32 openMode)
{
	SetTo(dir, path, openMode);
}

status_t BFile::SetTo(const char* path, uint32 openMode)
{
	Unset();
	if (path == nullptr || *path == '\0' || (openMode & ~kModeMask) != 0)
		return Fail(B_BAD_VALUE);
	// O_NONBLOCK only for the open itself: a FIFO must not hold us in open(2).
	int flags = int(openMode) | O_NOCTTY | O_NONBLOCK;
	if (status_t status = OpenNode(path, flags, false); status != B_OK)
		return status;
	struct stat st;
	status_t status = GetStat(&st);
	if (status == B_OK && S_ISDIR(st.st_mode))
		status = B_IS_A_DIRECTORY;
	if (status == B_OK && fcntl(Descriptor(), F_SETFL, int(openMode) & O_APPEND) != 0)
		status = storage_status(errno);
	return status == B_OK ? B_OK : Fail(status);
}

status_t BFile::SetTo(const entry_ref* ref, uint32 openMode)
{
	Unset();
	std::string path;
	status_t status = PathOf(ref, &path);
	return status == B_OK ? SetTo(path.c_str(), openMode) : Fail(status);
}

status_t BFile::SetTo(const BEntry* entry, uint32 openMode)
{
	Unset();
	std::string path;
	status_t status = PathOf(entry, &path);
	return status == B_OK ? SetTo(path.c_str(), openMode) : Fail(status);
}

status_t BFile::SetTo(const BDirectory* dir, const char* path, uint32 openMode)
{
	Unset();
	std::string full;
	status_t status = PathOf(dir, path, &full);
	return status == B_OK ? SetTo(full.c_str(), openMode) : Fail(status);
}

bool BFile::IsReadable() const
{
	if (InitCheck() != B_OK)
		return false;
	int mode = fcntl(Descriptor(), F_GETFL) & O_ACCMODE;
	return mode == O_RDONLY || mode == O_RDWR;
}

bool BFile::IsWritable() const
{
	if (InitCheck() != B_OK)
		return false;
	int mode = fcntl(Descriptor(), F_GETFL) & O_ACCMODE;
	return mode == O_WRONLY || mode == O_RDWR;
}

ssize_t BFile::Read(void* buffer, size_t size)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	if (buffer == nullptr && size > 0)
		return B_BAD_VALUE;
	char* bytes = static_cast<char*>(buffer);
	return transfer_all(size, [&](size_t done, size_t left) {
		return read(Descriptor(), bytes + done, left);
	});
}

ssize_t BFile::Write(const void* buffer, size_t size)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	if (buffer == nullptr && size > 0)
		return B_BAD_VALUE;
	const char* bytes = static_cast<const char*>(buffer);
	return transfer_all(size, [&](size_t done, size_t left) {
		return write(Descriptor(), bytes + done, left);
	});
}

ssize_t BFile::ReadAt(off_t position, void* buffer, size_t size)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	if (position < 0 || (buffer == nullptr && size > 0))
		return B_BAD_VALUE;
	char* bytes = static_cast<char*>(buffer);
	return transfer_all(size, [&](size_t done, size_t left) {
		return pread(Descriptor(), bytes + done, left, position + off_t(done));
	});
}

ssize_t BFile::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	if (position < 0 || (buffer == nullptr && size > 0))
		return B_BAD_VALUE;
	const char* bytes = static_cast<const char*>(buffer);
	return transfer_all(size, [&](size_t done, size_t left) {
		return pwrite(Descriptor(), bytes + done, left, position + off_t(done));
	});
}

off_t BFile::Seek(off_t position, uint32 seekMode)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	if (seekMode != SEEK_SET && seekMode != SEEK_CUR && seekMode != SEEK_END)
		return B_BAD_VALUE;
	off_t result = lseek(Descriptor(), position, int(seekMode));
	return result < 0 ? off_t(storage_status(errno)) : result;
}

off_t BFile::Position() const
{
	if (InitCheck() != B_OK)
		return InitCheck();
	off_t result = lseek(Descriptor(), 0, SEEK_CUR);
	return result < 0 ? off_t(storage_status(errno)) : result;
}

status_t BFile::GetSize(off_t* size) const
{
	return BStatable::GetSize(size);
}

status_t BFile::SetSize(off_t size)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	if (size < 0)
		return B_BAD_VALUE;
	return ftruncate(Descriptor(), size) == 0 ? B_OK : storage_status(errno);
}
