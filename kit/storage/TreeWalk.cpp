#include "kit/storage/TreeWalk.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

#include "kit/kernel/Descriptor.h"
#include "kit/kernel/TestPauses.h"
#include "kit/storage/StorageErrors.h"

namespace kit {

namespace {

// A folder of the walk: its names, read at once, and how far the walk is through them.
struct Level {
	std::vector<std::string> names;
	size_t next = 0;
	dev_t device;
	ino_t inode;
	size_t pathLength;  // of its own path, which its entries' paths extend
};

bool same_node(int fd, dev_t device, ino_t inode)
{
	struct stat st;
	return fstat(fd, &st) == 0 && st.st_dev == device && st.st_ino == inode;
}

// The names of the open folder, in its own order; its descriptor stays where it was.
status_t read_names(int fd, std::vector<std::string>* names)
{
	int copy = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (copy < 0)
		return storage_status(errno);
	DIR* dir = fdopendir(copy);
	if (dir == nullptr) {
		int error = errno;
		close(copy);
		return storage_status(error);
	}
	errno = 0;
	while (dirent* entry = readdir(dir)) {
		std::string_view name = entry->d_name;
		if (name != "." && name != "..")
			names->emplace_back(name);
		errno = 0;
	}
	int error = errno;
	closedir(dir);
	return error == 0 ? B_OK : storage_status(error);
}

}

status_t walk_tree(const std::string& folder,
	const std::function<bool(const WalkedEntry&)>& visit, std::vector<WalkProblem>* problems)
{
	auto problem = [problems](const std::string& path, status_t error) {
		if (problems != nullptr)
			problems->push_back({path, error});
	};
	Descriptor fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
	if (fd.Get() < 0)
		return storage_status(errno);
	struct stat st;
	if (fstat(fd.Get(), &st) != 0)
		return storage_status(errno);
	std::string path = folder;
	while (path.size() > 1 && path.back() == '/')
		path.pop_back();
	std::vector<Level> levels(1);
	levels[0].device = st.st_dev;
	levels[0].inode = st.st_ino;
	levels[0].pathLength = path == "/" ? 0 : path.size();
	if (status_t status = read_names(fd.Get(), &levels[0].names); status != B_OK)
		problem(path, status);
	while (!levels.empty()) {
		Level& top = levels.back();
		if (top.next == top.names.size()) {
			levels.pop_back();
			if (levels.empty())
				break;
			// Back up to the folder the walk came from, which must still be that one.
			Descriptor up(openat(fd.Get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
			if (up.Get() < 0 || !same_node(up.Get(), levels.back().device, levels.back().inode)) {
				// Moved meanwhile: what is left of the folders above cannot be reached from here.
				for (const Level& level : levels) {
					path.resize(level.pathLength);
					for (size_t i = level.next; i < level.names.size(); i++)
						problem(path + "/" + level.names[i], B_BUSY);
				}
				break;
			}
			fd.Reset(up.Release());
			continue;
		}
		kit::pause_point(kit::PausePoint::TreeWalkEntry);
		const std::string& name = top.names[top.next++];
		path.resize(top.pathLength);
		path += '/';
		path += name;
		struct statx stx;
		if (statx(fd.Get(), name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
				STATX_TYPE | STATX_MODE | STATX_INO, &stx) != 0) {
			problem(path, storage_status(errno));
			continue;
		}
		dev_t device = makedev(stx.stx_dev_major, stx.stx_dev_minor);
		bool folderEntry = S_ISDIR(stx.stx_mode);
		bool mountPoint = folderEntry && ((stx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)
			? (stx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0 : device != top.device);
		WalkedEntry entry{fd.Get(), name, path, stx.stx_mode, device, stx.stx_ino, mountPoint};
		if (!visit(entry) || !folderEntry || mountPoint)
			continue;
		// Opened by name without following links: the folder looked at, or nothing.
		Descriptor down(openat(fd.Get(), name.c_str(),
			O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
		if (down.Get() < 0) {
			problem(path, storage_status(errno));
			continue;
		}
		if (!same_node(down.Get(), device, stx.stx_ino)) {
			problem(path, B_BUSY);
			continue;
		}
		Level level;
		level.device = device;
		level.inode = stx.stx_ino;
		level.pathLength = path.size();
		if (status_t status = read_names(down.Get(), &level.names); status != B_OK) {
			problem(path, status);
			continue;
		}
		// An empty folder is not gone into: nothing to come back up from.
		if (level.names.empty())
			continue;
		levels.push_back(std::move(level));
		fd.Reset(down.Release());
	}
	return B_OK;
}

}
