#include "kit/storage/PrivateFolder.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include "kit/storage/FindDirectory.h"
#include "kit/storage/Path.h"
#include "kit/storage/StorageErrors.h"

namespace kit {

namespace {

constexpr const char* kLockName = ".lock";

// The parts of a relative path; false for an absolute one or one with an empty, "." or ".."
// part.
bool split_relative(std::string_view relative, std::vector<std::string>* parts)
{
	if (relative.empty() || relative.front() == '/')
		return false;
	while (!relative.empty()) {
		size_t slash = relative.find('/');
		std::string_view part = relative.substr(0, slash);
		if (part.empty() || part == "." || part == "..")
			return false;
		parts->emplace_back(part);
		relative = slash == std::string_view::npos ? std::string_view() : relative.substr(slash + 1);
	}
	return true;
}

int open_inside(int dirfd, std::string_view relative, int flags, mode_t mode)
{
	std::vector<std::string> parts;
	if (!split_relative(relative, &parts)) {
		errno = EINVAL;
		return -1;
	}
	flags |= O_CLOEXEC | O_NOFOLLOW;
	// The kernel keeps the walk beneath the folder and off every link by itself.
	open_how how{};
	how.flags = uint64(flags);
	how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
	how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
	std::string path(relative);
	int fd = int(syscall(SYS_openat2, dirfd, path.c_str(), &how, sizeof how));
	if (fd >= 0 || (errno != ENOSYS && errno != EPERM))
		return fd;
	// Older kernels: one part at a time, none of them a link.
	int current = dirfd;
	for (size_t i = 0; i + 1 < parts.size(); i++) {
		int next = openat(current, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
		int saved = errno;
		if (current != dirfd)
			close(current);
		if (next < 0) {
			errno = saved;
			return -1;
		}
		current = next;
	}
	fd = openat(current, parts.back().c_str(), flags, mode);
	int saved = errno;
	if (current != dirfd)
		close(current);
	errno = saved;
	return fd;
}

// name-XXXXXX made 0700 in dirfd, its name set; the folder opened.
int make_unique_folder(int dirfd, const std::string& label, std::string* name)
{
	static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
	for (int attempt = 0; attempt < 100; attempt++) {
		unsigned char random[6];
		if (getrandom(random, sizeof random, 0) != ssize_t(sizeof random))
			return -1;
		std::string candidate = label + "-";
		for (unsigned char byte : random)
			candidate += kLetters[byte % (sizeof kLetters - 1)];
		if (mkdirat(dirfd, candidate.c_str(), 0700) != 0) {
			if (errno == EEXIST)
				continue;
			return -1;
		}
		int fd = openat(dirfd, candidate.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
		if (fd < 0)
			return -1;
		// A umask may have taken the owner's bits.
		fchmod(fd, 0700);
		*name = candidate;
		return fd;
	}
	errno = EEXIST;
	return -1;
}

struct RunFolder {
	int descriptor = -1;  // the run folder
	int lock = -1;        // its lock file, locked while the run lasts
	std::string name;
	std::string path;
	int parent = -1;      // the private temporary folder
};

std::mutex gRunMutex;
std::map<std::string, RunFolder> gRuns;

int open_temp_folder(std::string* path)
{
	BPath temp;
	if (find_directory(B_COMMON_TEMP_DIRECTORY, &temp, true) != B_OK || temp.Path() == nullptr) {
		errno = EACCES;
		return -1;
	}
	*path = temp.Path();
	return open(temp.Path(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// This run's folder of the prefix, made on first use. Under gRunMutex.
RunFolder* run_folder(const char* prefix)
{
	auto found = gRuns.find(prefix);
	if (found != gRuns.end())
		return &found->second;
	RunFolder run;
	std::string tempPath;
	run.parent = open_temp_folder(&tempPath);
	if (run.parent < 0)
		return nullptr;
	run.descriptor = make_unique_folder(run.parent, prefix, &run.name);
	if (run.descriptor >= 0) {
		run.lock = openat(run.descriptor, kLockName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW
			| O_CLOEXEC, 0600);
	}
	if (run.lock < 0 || flock(run.lock, LOCK_EX | LOCK_NB) != 0) {
		if (run.descriptor >= 0) {
			close(run.descriptor);
			remove_tree_at(run.parent, run.name.c_str());
		}
		if (run.lock >= 0)
			close(run.lock);
		close(run.parent);
		return nullptr;
	}
	run.path = tempPath + "/" + run.name;
	return &gRuns.emplace(prefix, run).first->second;
}

}

PrivateFolder::~PrivateFolder()
{
	if (fDescriptor >= 0)
		close(fDescriptor);
	if (fParent >= 0)
		close(fParent);
}

PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept
{
	*this = std::move(other);
}

PrivateFolder& PrivateFolder::operator=(PrivateFolder&& other) noexcept
{
	if (this == &other)
		return *this;
	if (fDescriptor >= 0)
		close(fDescriptor);
	if (fParent >= 0)
		close(fParent);
	fDescriptor = other.fDescriptor;
	fParent = other.fParent;
	fName = std::move(other.fName);
	fPath = std::move(other.fPath);
	other.fDescriptor = other.fParent = -1;
	other.fName.clear();
	other.fPath.clear();
	return *this;
}

status_t PrivateFolder::Open(const char* path, PrivateFolder* folder)
{
	if (path == nullptr || path[0] != '/' || folder == nullptr)
		return B_BAD_VALUE;
	if (status_t status = check_private_directory(path); status != B_OK)
		return status;
	std::string text(path);
	while (text.size() > 1 && text.back() == '/')
		text.pop_back();
	size_t slash = text.rfind('/');
	std::string parent = slash == 0 ? "/" : text.substr(0, slash);
	PrivateFolder opened;
	opened.fParent = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (opened.fParent < 0)
		return storage_status(errno);
	opened.fName = text.substr(slash + 1);
	opened.fDescriptor = openat(opened.fParent, opened.fName.c_str(),
		O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
	if (opened.fDescriptor < 0)
		return storage_status(errno);
	opened.fPath = text;
	*folder = std::move(opened);
	return B_OK;
}

status_t PrivateFolder::MakeFolders(std::string_view relative) const
{
	std::vector<std::string> parts;
	if (!IsValid() || !split_relative(relative, &parts))
		return B_BAD_VALUE;
	int current = dup(fDescriptor);
	for (const std::string& part : parts) {
		if (mkdirat(current, part.c_str(), 0700) != 0 && errno != EEXIST) {
			int saved = errno;
			close(current);
			return storage_status(saved);
		}
		int next = openat(current, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
		int saved = errno;
		close(current);
		if (next < 0)
			return saved == ELOOP || saved == ENOTDIR ? B_NOT_A_DIRECTORY : storage_status(saved);
		current = next;
	}
	close(current);
	return B_OK;
}

int PrivateFolder::OpenInside(std::string_view relative, int flags, mode_t mode) const
{
	if (!IsValid()) {
		errno = EBADF;
		return -1;
	}
	return open_inside(fDescriptor, relative, flags, mode);
}

status_t PrivateFolder::CopyInto(std::string_view relative, const char* source) const
{
	int in = open(source, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
	if (in < 0)
		return errno == ELOOP ? B_NOT_ALLOWED : storage_status(errno);
	struct stat st;
	if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
		close(in);
		return B_NOT_ALLOWED;
	}
	int out = OpenInside(relative, O_WRONLY | O_CREAT | O_EXCL, 0600);
	if (out < 0) {
		int saved = errno;
		close(in);
		return storage_status(saved);
	}
	status_t status = B_OK;
	char buffer[65536];
	for (;;) {
		ssize_t got = read(in, buffer, sizeof buffer);
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0) {
			if (got < 0)
				status = storage_status(errno);
			break;
		}
		for (ssize_t done = 0; done < got && status == B_OK;) {
			ssize_t put = write(out, buffer + done, size_t(got - done));
			if (put < 0 && errno == EINTR)
				continue;
			if (put < 0)
				status = storage_status(errno);
			else
				done += put;
		}
		if (status != B_OK)
			break;
	}
	close(in);
	if (close(out) != 0 && status == B_OK)
		status = storage_status(errno);
	return status;
}

status_t PrivateFolder::Remove()
{
	if (!IsValid())
		return B_NO_INIT;
	status_t status = remove_tree_at(fParent, fName.c_str());
	*this = PrivateFolder();
	return status;
}

status_t make_use_folder(const char* prefix, const char* label, PrivateFolder* folder)
{
	if (prefix == nullptr || label == nullptr || folder == nullptr)
		return B_BAD_VALUE;
	std::lock_guard lock(gRunMutex);
	RunFolder* run = run_folder(prefix);
	if (run == nullptr)
		return storage_status(errno ? errno : EACCES);
	PrivateFolder made;
	made.fDescriptor = make_unique_folder(run->descriptor, label, &made.fName);
	if (made.fDescriptor < 0)
		return storage_status(errno);
	made.fParent = dup(run->descriptor);
	made.fPath = run->path + "/" + made.fName;
	*folder = std::move(made);
	return B_OK;
}

void remove_run_folder(const char* prefix)
{
	std::lock_guard lock(gRunMutex);
	auto found = gRuns.find(prefix);
	if (found == gRuns.end())
		return;
	RunFolder& run = found->second;
	remove_tree_at(run.parent, run.name.c_str());
	close(run.lock);
	close(run.descriptor);
	close(run.parent);
	gRuns.erase(found);
}

int32 remove_stale_run_folders(const char* prefix)
{
	std::string tempPath;
	int temp = open_temp_folder(&tempPath);
	if (temp < 0)
		return 0;
	std::string start = std::string(prefix) + "-";
	std::vector<std::string> candidates;
	if (DIR* listing = fdopendir(dup(temp))) {
		while (dirent* entry = readdir(listing)) {
			std::string name = entry->d_name;
			if (name.compare(0, start.size(), start) == 0 && name.size() > start.size())
				candidates.push_back(name);
		}
		closedir(listing);
	}
	int32 removed = 0;
	for (const std::string& name : candidates) {
		{
			std::lock_guard lock(gRunMutex);
			auto own = gRuns.find(prefix);
			if (own != gRuns.end() && own->second.name == name)
				continue;
		}
		int folder = openat(temp, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
		if (folder < 0)
			continue;
		struct stat st;
		bool ours = fstat(folder, &st) == 0 && st.st_uid == geteuid();
		// Whoever holds the lock still runs; a folder without one was left mid-way.
		int lockFile = ours ? openat(folder, kLockName, O_RDWR | O_NOFOLLOW | O_CLOEXEC) : -1;
		bool stale = ours && (lockFile < 0 ? errno == ENOENT : flock(lockFile, LOCK_EX | LOCK_NB) == 0);
		if (lockFile >= 0)
			close(lockFile);
		close(folder);
		if (stale && remove_tree_at(temp, name.c_str()) == B_OK)
			removed++;
	}
	close(temp);
	return removed;
}

status_t remove_tree_at(int dirfd, const char* name)
{
	struct stat st;
	if (fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
		return storage_status(errno);
	if (!S_ISDIR(st.st_mode))
		return unlinkat(dirfd, name, 0) == 0 ? B_OK : storage_status(errno);
	int folder = openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
	if (folder < 0)
		return storage_status(errno);
	// The same folder as looked at: nothing was swapped in meanwhile.
	struct stat opened;
	if (fstat(folder, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
		close(folder);
		return B_NOT_ALLOWED;
	}
	// An archive may give a folder no write permission for its owner; the folder is ours.
	if ((opened.st_mode & 0700) != 0700 && opened.st_uid == geteuid())
		fchmod(folder, 0700);
	status_t status = B_OK;
	std::vector<std::string> names;
	if (DIR* listing = fdopendir(dup(folder))) {
		while (dirent* entry = readdir(listing)) {
			std::string child = entry->d_name;
			if (child != "." && child != "..")
				names.push_back(child);
		}
		closedir(listing);
	}
	for (const std::string& child : names)
		if (status_t removed = remove_tree_at(folder, child.c_str()); removed != B_OK)
			status = removed;
	close(folder);
	if (unlinkat(dirfd, name, AT_REMOVEDIR) != 0 && status == B_OK)
		status = storage_status(errno);
	return status;
}

}
