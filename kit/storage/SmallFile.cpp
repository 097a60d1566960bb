/*
 * Reads a small file only if it is the user's own, and replaces one through a temporary sibling.
 * read_own_file looks at the path, opens it and compares the two results before it reads a byte.
 * replace_file writes under a name from sibling_name, flushes, closes and renames, in that order,
 * so path holds either the old content or the complete new one. Descriptor holds the open files,
 * so early returns need no close of their own.
 */
#include "kit/storage/SmallFile.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "kit/kernel/Descriptor.h"
#include "kit/storage/StorageErrors.h"

namespace {

using kit::Descriptor;

status_t write_all(int fd, const char* data, size_t size)
{
	while (size > 0) {
		ssize_t written = write(fd, data, size);
		if (written < 0 && errno == EINTR)
			continue;
		if (written < 0)
			return storage_status(errno);
		// No progress without an error would otherwise loop for ever.
		if (written == 0)
			return B_DEVICE_FULL;
		data += written;
		size -= size_t(written);
	}
	return B_OK;
}

// "a" gives ".", "/a" gives "/" and "/x/a" gives "/x".
std::string directory_of(const std::string& path)
{
	size_t slash = path.rfind('/');
	if (slash == std::string::npos)
		return ".";
	return slash == 0 ? "/" : path.substr(0, slash);
}

// A name beside path that nobody can have guessed in advance, short enough for any leaf.
std::string sibling_name(const std::string& path)
{
	// One generator per thread, so no lock is needed.
	static thread_local std::mt19937_64 random{std::random_device{}()};
	static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
	size_t slash = path.rfind('/');
	std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
	std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
	// At most 1 + 200 + 5 + 10 = 216 bytes, below the usual limit of 255 for a name. Staying in
	// the same folder keeps the rename within one file system.
	std::string name = folder + "." + leaf.substr(0, 200) + ".new-";
	for (int i = 0; i < 10; i++)
		name += kLetters[random() % (sizeof(kLetters) - 1)];
	return name;
}

} // namespace

status_t read_own_file(const char* path, size_t maxSize, std::string* data)
{
	if (path == nullptr || data == nullptr)
		return B_BAD_VALUE;
	struct stat before;
	if (lstat(path, &before) != 0)
		return storage_status(errno);
	// Checked before the open, since merely opening a device can have effects.
	if (!S_ISREG(before.st_mode) || before.st_uid != geteuid())
		return B_NOT_ALLOWED;
	Descriptor fd(open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
	if (fd.Get() < 0)
		return storage_status(errno);
	// What was opened must be what was looked at, not something put there since.
	struct stat st;
	if (fstat(fd.Get(), &st) != 0)
		return storage_status(errno);
	if (st.st_dev != before.st_dev || st.st_ino != before.st_ino || !S_ISREG(st.st_mode)
		|| st.st_uid != geteuid())
		return B_NOT_ALLOWED;
	// Turns a file that is too large away before any of it is read; exactly maxSize bytes still
	// pass.
	if (st.st_size < 0 || size_t(st.st_size) > maxSize)
		return B_BAD_DATA;
	std::string content;
	char buffer[8192];
	for (;;) {
		ssize_t got = read(fd.Get(), buffer, sizeof(buffer));
		if (got < 0 && errno == EINTR)
			continue;
		if (got < 0)
			return storage_status(errno);
		if (got == 0)
			break;
		// The file may have grown since fstat: with maxSize 100 and 90 bytes held, 20 more are
		// refused.
		if (content.size() + size_t(got) > maxSize)
			return B_BAD_DATA;
		content.append(buffer, size_t(got));
	}
	*data = std::move(content);
	return B_OK;
}

status_t replace_file(const char* path, const void* data, size_t size, mode_t mode)
{
	if (path == nullptr || *path == '\0' || (data == nullptr && size > 0))
		return B_BAD_VALUE;
	std::string target = path;
	std::string fresh;
	int raw = -1;
	// O_EXCL fails on a name already in use, and only that failure is worth another name.
	for (int attempt = 0; attempt < 10 && raw < 0; attempt++) {
		fresh = sibling_name(target);
		raw = open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
		if (raw < 0 && errno != EEXIST)
			return storage_status(errno);
	}
	if (raw < 0)
		return B_FILE_EXISTS;
	Descriptor fd(raw);
	status_t status = B_OK;
	// The umask may have taken bits from the mode given to open; this sets it exactly.
	if (fchmod(fd.Get(), mode) != 0)
		status = storage_status(errno);
	if (status == B_OK)
		status = write_all(fd.Get(), static_cast<const char*>(data), size);
	// Without the flush a crash soon after the rename can leave an empty file in its place.
	if (status == B_OK && fsync(fd.Get()) != 0)
		status = storage_status(errno);
	// Closed by hand because the destructor could not pass on an error, and a failed close must
	// stop the rename.
	if (fd.Close() != 0 && status == B_OK)
		status = storage_status(errno);
	if (status == B_OK && rename(fresh.c_str(), target.c_str()) != 0)
		status = storage_status(errno);
	if (status != B_OK) {
		unlink(fresh.c_str());
		return status;
	}
	// The rename itself lasts only once the directory is on the disk too.
	Descriptor directory(open(directory_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
	// The new content is already in place, so a failure here is not reported.
	if (directory.Get() >= 0)
		fsync(directory.Get());
	return B_OK;
}
