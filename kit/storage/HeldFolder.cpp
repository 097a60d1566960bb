#include "kit/storage/HeldFolder.h"

#include <atomic>
#include <cstring>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <random>
#include <sys/syscall.h>
#include <unistd.h>

#include "kit/storage/StorageErrors.h"

namespace {

std::atomic<bool> gWalkOnly{false};
// Cleared once the kernel says it has no openat2.
std::atomic<bool> gHaveOpenat2{true};

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

status_t status_of(int error)
{
	// Only a ".." could leave the folder, and names have none; a kernel that still says so
	// is refused as a link would be.
	return error == EXDEV ? B_NOT_ALLOWED : storage_status(error);
}

class Fd {
public:
	explicit Fd(int fd = -1) : fFd(fd) {}
	~Fd()
	{
		if (fFd >= 0)
			close(fFd);
	}
	Fd(const Fd&) = delete;
	Fd& operator=(const Fd&) = delete;
	int Get() const { return fFd; }
	int Release()
	{
		int fd = fFd;
		fFd = -1;
		return fd;
	}
	void Reset(int fd)
	{
		if (fFd >= 0)
			close(fFd);
		fFd = fd;
	}

private:
	int fFd;
};

bool is_bad_part(std::string_view part)
{
	return part.empty() || part == "." || part == "..";
}

// The name without its one trailing "/", checked part by part; false for a bad one.
bool normal_name(std::string_view name, std::string_view* normal)
{
	if (!name.empty() && name.back() == '/')
		name.remove_suffix(1);
	if (name.empty() || name.front() == '/')
		return false;
	size_t start = 0;
	for (;;) {
		size_t slash = name.find('/', start);
		if (is_bad_part(name.substr(start, slash == std::string_view::npos ? slash
				: slash - start)))
			return false;
		if (slash == std::string_view::npos)
			break;
		start = slash + 1;
	}
	*normal = name;
	return true;
}

// What stands at part inside folder when it could not be opened as a folder.
status_t not_a_folder(int folder, const std::string& part, int error)
{
	struct stat st;
	if (fstatat(folder, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
		return S_ISLNK(st.st_mode) ? B_LINK_LIMIT : S_ISDIR(st.st_mode) ? status_of(error)
			: B_NOT_A_DIRECTORY;
	return status_of(errno);
}

// Opens the folder at the relative path (already checked) beneath folder, following no link.
status_t open_beneath(int folder, std::string_view path, int* opened)
{
	std::string text(path);
	if (!gWalkOnly && gHaveOpenat2) {
		struct open_how how = {};
		how.flags = kFolderFlags;
		how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
		int fd;
		do {
			fd = int(syscall(SYS_openat2, folder, text.c_str(), &how, sizeof how));
		} while (fd < 0 && (errno == EAGAIN || errno == EINTR));
		if (fd >= 0) {
			*opened = fd;
			return B_OK;
		}
		if (errno != ENOSYS) {
			// Which part stopped it, and what it is, the walk tells.
			if (errno != ELOOP && errno != ENOTDIR)
				return status_of(errno);
		} else {
			gHaveOpenat2 = false;
		}
	}
	Fd current(fcntl(folder, F_DUPFD_CLOEXEC, 3));
	if (current.Get() < 0)
		return status_of(errno);
	size_t start = 0;
	for (;;) {
		size_t slash = text.find('/', start);
		std::string part = text.substr(start, slash == std::string::npos ? slash : slash - start);
		int next = openat(current.Get(), part.c_str(), kFolderFlags | O_NOFOLLOW);
		if (next < 0) {
			if (errno == ENOTDIR || errno == ELOOP)
				return not_a_folder(current.Get(), part, errno);
			return status_of(errno);
		}
		current.Reset(next);
		if (slash == std::string::npos)
			break;
		start = slash + 1;
	}
	*opened = current.Release();
	return B_OK;
}

status_t read_names(int folder, std::vector<std::string>* names,
	std::vector<bool>* folders = nullptr)
{
	int readable = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (readable < 0)
		return status_of(errno);
	DIR* dir = fdopendir(readable);
	if (dir == nullptr) {
		int error = errno;
		close(readable);
		return status_of(error);
	}
	names->clear();
	if (folders)
		folders->clear();
	errno = 0;
	while (dirent* entry = readdir(dir)) {
		if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) {
			errno = 0;
			continue;
		}
		names->emplace_back(entry->d_name);
		if (folders) {
			// A file system that does not tell the kind is asked.
			bool isFolder = entry->d_type == DT_DIR;
			struct stat st;
			if (entry->d_type == DT_UNKNOWN)
				isFolder = fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0
					&& S_ISDIR(st.st_mode);
			folders->push_back(isFolder);
		}
		errno = 0;
	}
	int error = errno;
	closedir(dir);
	return error != 0 ? status_of(error) : B_OK;
}

bool same_node(const struct stat& a, const struct stat& b)
{
	return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the entry part of folder if it is a file, a link or an empty folder: B_OK, or
// B_DIRECTORY_NOT_EMPTY for a folder that holds something.
status_t remove_entry(int folder, const char* part)
{
	if (unlinkat(folder, part, 0) == 0 || errno == ENOENT)
		return B_OK;
	if (errno != EISDIR && errno != EPERM)
		return status_of(errno);
	if (unlinkat(folder, part, AT_REMOVEDIR) == 0 || errno == ENOENT)
		return B_OK;
	if (errno == ENOTEMPTY || errno == EEXIST)
		return B_DIRECTORY_NOT_EMPTY;
	return status_of(errno);
}

// An archive may give a folder no write permission for its owner (unzip restores the mode an
// entry was stored with): a folder of the user's own is opened up to be emptied.
void let_owner_empty(int folder, const struct stat& st)
{
	if (st.st_uid == geteuid() && (st.st_mode & S_IRWXU) != S_IRWXU)
		fchmod(folder, (st.st_mode & 07777) | S_IRWXU);
}

// Empties the folder top (a descriptor that stays the caller's). The way down holds one
// descriptor, however deep the tree: it climbs back by "..", checked to be the folder it came
// down from, so that a folder moved meanwhile stops the removal instead of leading elsewhere.
status_t empty_folder(int top)
{
	struct Level {
		std::vector<std::string> names;
		size_t next = 0;
		struct stat node = {};
	};
	std::vector<Level> levels(1);
	if (fstat(top, &levels[0].node) != 0)
		return status_of(errno);
	let_owner_empty(top, levels[0].node);
	status_t result = read_names(top, &levels[0].names);
	if (result != B_OK)
		return result;
	Fd below;  // the current folder when deeper than top
	auto current = [&] { return levels.size() == 1 ? top : below.Get(); };
	while (!levels.empty()) {
		Level& level = levels.back();
		if (level.next < level.names.size()) {
			const std::string& name = level.names[level.next++];
			status_t removed = remove_entry(current(), name.c_str());
			if (removed != B_DIRECTORY_NOT_EMPTY) {
				if (removed != B_OK && result == B_OK)
					result = removed;
				continue;
			}
			int child = openat(current(), name.c_str(),
				O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
			if (child < 0) {
				// No longer a folder: a link or a file put there since goes itself.
				removed = errno == ENOTDIR || errno == ELOOP
					? remove_entry(current(), name.c_str()) : status_of(errno);
				if (removed != B_OK && result == B_OK)
					result = removed;
				continue;
			}
			Level down;
			bool looked = fstat(child, &down.node) == 0;
			if (looked)
				let_owner_empty(child, down.node);
			if (!looked || read_names(child, &down.names) != B_OK) {
				close(child);
				if (result == B_OK)
					result = B_PERMISSION_DENIED;
				continue;
			}
			below.Reset(child);
			levels.push_back(std::move(down));
			continue;
		}
		// This folder is done: back to the one above, and remove it there.
		levels.pop_back();
		if (levels.empty())
			break;
		Level& above = levels.back();
		const std::string& name = above.names[above.next - 1];
		if (levels.size() > 1) {
			int up = openat(below.Get(), "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
			struct stat st;
			if (up < 0 || fstat(up, &st) != 0 || !same_node(st, above.node)) {
				if (up >= 0)
					close(up);
				return B_NOT_ALLOWED;
			}
			below.Reset(up);
		} else {
			below.Reset(-1);
		}
		if (unlinkat(current(), name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT
				&& result == B_OK)
			result = status_of(errno);
	}
	return result;
}

status_t remove_tree(int folder, const std::string& part)
{
	status_t removed = remove_entry(folder, part.c_str());
	if (removed != B_DIRECTORY_NOT_EMPTY)
		return removed;
	Fd child(openat(folder, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
	if (child.Get() < 0)
		return errno == ENOTDIR || errno == ELOOP ? remove_entry(folder, part.c_str())
			: status_of(errno);
	status_t result = empty_folder(child.Get());
	if (unlinkat(folder, part.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT && result == B_OK)
		result = status_of(errno);
	return result;
}

}

HeldFolder::~HeldFolder()
{
	Unset();
}

HeldFolder::HeldFolder(HeldFolder&& other) noexcept : fFd(other.fFd)
{
	other.fFd = -1;
}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept
{
	if (this != &other) {
		Unset();
		fFd = other.fFd;
		other.fFd = -1;
	}
	return *this;
}

void HeldFolder::Unset()
{
	if (fFd >= 0)
		close(fFd);
	fFd = -1;
}

status_t HeldFolder::SetTo(const char* path)
{
	Unset();
	if (path == nullptr || *path == '\0')
		return B_BAD_VALUE;
	int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0)
		return status_of(errno);
	fFd = fd;
	return B_OK;
}

status_t HeldFolder::SetTo(const HeldFolder& parent, std::string_view name)
{
	std::string_view normal;
	if (!parent.IsValid() || !normal_name(name, &normal))
		return B_BAD_VALUE;
	int opened = -1;
	status_t status = open_beneath(parent.fFd, normal, &opened);
	if (status != B_OK)
		return status;
	// A folder held is one that can be read, as a folder opened by its path is.
	int readable = openat(opened, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	int error = errno;
	close(opened);
	if (readable < 0)
		return status_of(error);
	Unset();
	fFd = readable;
	return B_OK;
}

struct HeldFolder::Parent {
	int fd = -1;
	bool owned = false;
	std::string leaf;
	~Parent()
	{
		if (owned)
			close(fd);
	}
};

status_t HeldFolder::OpenParent(std::string_view name, Parent* parent) const
{
	std::string_view normal;
	if (fFd < 0)
		return B_NO_INIT;
	if (!normal_name(name, &normal))
		return B_BAD_VALUE;
	size_t slash = normal.rfind('/');
	if (slash == std::string_view::npos) {
		parent->fd = fFd;
		parent->leaf = std::string(normal);
		return B_OK;
	}
	status_t status = open_beneath(fFd, normal.substr(0, slash), &parent->fd);
	if (status != B_OK)
		return status;
	parent->owned = true;
	parent->leaf = std::string(normal.substr(slash + 1));
	return B_OK;
}

status_t HeldFolder::OpenParentToRemove(std::string_view name, Parent* parent) const
{
	status_t status = OpenParent(name, parent);
	if (status != B_OK)
		return status;
	struct stat st;
	if (fstatat(parent->fd, parent->leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
		return errno == ENOENT ? B_ENTRY_NOT_FOUND : status_of(errno);
	return B_OK;
}

int HeldFolder::OpenFile(std::string_view name, int flags, mode_t mode, status_t* status) const
{
	status_t ignored;
	status = status != nullptr ? status : &ignored;
	Parent parent;
	*status = OpenParent(name, &parent);
	if (*status != B_OK)
		return -1;
	int fd = openat(parent.fd, parent.leaf.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, mode);
	if (fd < 0) {
		*status = errno == ELOOP ? B_LINK_LIMIT : status_of(errno);
		return -1;
	}
	*status = B_OK;
	return fd;
}

status_t HeldFolder::Look(std::string_view name, struct stat* st) const
{
	if (name.empty()) {
		if (fFd < 0)
			return B_NO_INIT;
		return fstat(fFd, st) == 0 ? B_OK : status_of(errno);
	}
	Parent parent;
	status_t status = OpenParent(name, &parent);
	if (status != B_OK)
		return status;
	if (fstatat(parent.fd, parent.leaf.c_str(), st, AT_SYMLINK_NOFOLLOW) != 0)
		return status_of(errno);
	return B_OK;
}

status_t HeldFolder::ReadNames(std::vector<std::string>* names,
	std::vector<bool>* folders) const
{
	if (fFd < 0)
		return B_NO_INIT;
	return read_names(fFd, names, folders);
}

status_t HeldFolder::MakeFolders(std::string_view name, mode_t mode) const
{
	std::string_view normal;
	if (fFd < 0)
		return B_NO_INIT;
	if (!normal_name(name, &normal))
		return B_BAD_VALUE;
	Fd current(fcntl(fFd, F_DUPFD_CLOEXEC, 3));
	if (current.Get() < 0)
		return status_of(errno);
	size_t start = 0;
	for (;;) {
		size_t slash = normal.find('/', start);
		std::string part(normal.substr(start, slash == std::string_view::npos ? slash
			: slash - start));
		if (mkdirat(current.Get(), part.c_str(), mode) != 0 && errno != EEXIST)
			return status_of(errno);
		int next = openat(current.Get(), part.c_str(), kFolderFlags | O_NOFOLLOW);
		if (next < 0)
			return errno == ENOTDIR || errno == ELOOP ? not_a_folder(current.Get(), part, errno)
				: status_of(errno);
		current.Reset(next);
		if (slash == std::string_view::npos)
			break;
		start = slash + 1;
	}
	return B_OK;
}

status_t HeldFolder::MakePrivateFolder(std::string_view prefix, HeldFolder* made,
	std::string* madeName) const
{
	static thread_local std::mt19937_64 random{std::random_device{}()};
	static const char kLetters[] =
		"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
	if (fFd < 0)
		return B_NO_INIT;
	if (prefix.empty() || prefix.find('/') != std::string_view::npos)
		return B_BAD_VALUE;
	for (int attempt = 0; attempt < 100; attempt++) {
		std::string name(prefix);
		for (int i = 0; i < 6; i++)
			name += kLetters[random() % (sizeof(kLetters) - 1)];
		if (mkdirat(fFd, name.c_str(), 0700) != 0) {
			if (errno == EEXIST)
				continue;
			return status_of(errno);
		}
		Fd fd(openat(fFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
		struct stat st;
		std::vector<std::string> inside;
		// Whoever can write the folder above could have put something else in its place.
		if (fd.Get() < 0 || fstat(fd.Get(), &st) != 0 || st.st_uid != geteuid()
				|| !S_ISDIR(st.st_mode) || read_names(fd.Get(), &inside) != B_OK
				|| !inside.empty())
			return B_NOT_ALLOWED;
		// A umask that takes the owner's own rights is put right. A file system that keeps
		// no modes (FAT, exFAT) cannot make it private: it is not used.
		if ((st.st_mode & 07777) != 0700 && (fchmod(fd.Get(), 0700) != 0
				|| fstat(fd.Get(), &st) != 0 || (st.st_mode & 07777) != 0700)) {
			unlinkat(fFd, name.c_str(), AT_REMOVEDIR);
			return B_NOT_ALLOWED;
		}
		made->Unset();
		made->fFd = fd.Release();
		*madeName = name;
		return B_OK;
	}
	return B_FILE_EXISTS;
}

status_t HeldFolder::Remove(std::string_view name) const
{
	Parent parent;
	status_t status = OpenParentToRemove(name, &parent);
	if (status != B_OK)
		return status == B_ENTRY_NOT_FOUND ? B_OK : status;
	return remove_tree(parent.fd, parent.leaf);
}

status_t HeldFolder::Unlink(std::string_view name) const
{
	Parent parent;
	status_t status = OpenParentToRemove(name, &parent);
	if (status != B_OK)
		return status == B_ENTRY_NOT_FOUND ? B_OK : status;
	if (unlinkat(parent.fd, parent.leaf.c_str(), 0) == 0 || errno == ENOENT)
		return B_OK;
	return errno == EPERM ? B_IS_A_DIRECTORY : status_of(errno);
}

status_t HeldFolder::UnlinkIfSame(std::string_view name, const struct stat& seen) const
{
	Parent parent;
	status_t status = OpenParentToRemove(name, &parent);
	if (status != B_OK)
		return status == B_ENTRY_NOT_FOUND ? B_OK : status;
	struct stat st;
	if (fstatat(parent.fd, parent.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
		return errno == ENOENT ? B_OK : status_of(errno);
	if (!S_ISREG(st.st_mode) || !S_ISREG(seen.st_mode) || st.st_dev != seen.st_dev
			|| st.st_ino != seen.st_ino)
		return B_NOT_ALLOWED;
	if (unlinkat(parent.fd, parent.leaf.c_str(), 0) == 0 || errno == ENOENT)
		return B_OK;
	return status_of(errno);
}

status_t HeldFolder::RemoveFolder(std::string_view name) const
{
	Parent parent;
	status_t status = OpenParentToRemove(name, &parent);
	if (status != B_OK)
		return status == B_ENTRY_NOT_FOUND ? B_OK : status;
	struct stat st;
	if (fstatat(parent.fd, parent.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
		return status_of(errno);
	if (!S_ISDIR(st.st_mode))
		return B_NOT_A_DIRECTORY;
	return remove_tree(parent.fd, parent.leaf);
}

status_t HeldFolder::RemoveContents() const
{
	if (fFd < 0)
		return B_NO_INIT;
	return empty_folder(fFd);
}

status_t HeldFolder::RemoveHeld(std::string_view name, const HeldFolder& folder) const
{
	struct stat held;
	if (!folder.IsValid() || fstat(folder.fFd, &held) != 0)
		return B_BAD_VALUE;
	status_t status = folder.RemoveContents();
	Parent parent;
	status_t found = OpenParent(name, &parent);
	if (found != B_OK && found != B_ENTRY_NOT_FOUND)
		return found;
	std::string leaf;
	struct stat there;
	if (found == B_OK && fstatat(parent.fd, parent.leaf.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0
			&& same_node(there, held)) {
		leaf = parent.leaf;
	} else {
		// Renamed by whoever may write here: found again by what it is, among the names of
		// the folder that held it.
		std::vector<std::string> names;
		int above = found == B_OK ? parent.fd : fFd;
		if (read_names(above, &names) == B_OK) {
			for (const std::string& other : names) {
				if (fstatat(above, other.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0
						&& same_node(there, held)) {
					leaf = other;
					break;
				}
			}
		}
		if (leaf.empty()) {
			// A removed folder has no links left.
			if (fstat(folder.fFd, &held) == 0 && held.st_nlink == 0)
				return status;
			return B_NOT_ALLOWED;
		}
		if (above != parent.fd) {
			if (parent.owned)
				close(parent.fd);
			parent.fd = above;
			parent.owned = false;
		}
	}
	// Only an empty folder goes by AT_REMOVEDIR: whatever was put in its place meanwhile
	// can lose nothing.
	if (unlinkat(parent.fd, leaf.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
		return status_of(errno);
	return status;
}

status_t HeldFolder::MoveTo(std::string_view name, const HeldFolder& destination,
	std::string_view to, bool exclusive) const
{
	Parent from, into;
	status_t status = OpenParent(name, &from);
	if (status == B_OK)
		status = destination.OpenParent(to, &into);
	if (status != B_OK)
		return status;
	if (!exclusive) {
		if (renameat(from.fd, from.leaf.c_str(), into.fd, into.leaf.c_str()) != 0)
			return status_of(errno);
		return B_OK;
	}
	if (renameat2(from.fd, from.leaf.c_str(), into.fd, into.leaf.c_str(), RENAME_NOREPLACE) == 0)
		return B_OK;
	if (errno != EINVAL)
		return status_of(errno);
	// A file system without the flag: looked at first, which only this user's own
	// moves could race.
	struct stat st;
	if (fstatat(into.fd, into.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
		return B_FILE_EXISTS;
	if (renameat(from.fd, from.leaf.c_str(), into.fd, into.leaf.c_str()) != 0)
		return status_of(errno);
	return B_OK;
}

status_t HeldFolder::SetTimes(std::string_view name, const struct timespec times[2]) const
{
	Parent parent;
	status_t status = OpenParent(name, &parent);
	if (status != B_OK)
		return status;
	if (utimensat(parent.fd, parent.leaf.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
		return status_of(errno);
	return B_OK;
}

status_t HeldFolder::SetFolderMode(std::string_view name, mode_t mode) const
{
	Parent parent;
	status_t status = OpenParent(name, &parent);
	if (status != B_OK)
		return status;
	Fd folder(openat(parent.fd, parent.leaf.c_str(),
		O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
	if (folder.Get() < 0)
		return errno == ENOTDIR || errno == ELOOP ? B_NOT_A_DIRECTORY : status_of(errno);
	if (fchmod(folder.Get(), mode) != 0)
		return status_of(errno);
	return B_OK;
}

void HeldFolder::WalkOnlyForTests(bool walk)
{
	gWalkOnly = walk;
}
