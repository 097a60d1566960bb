// Ending an operation before its end: the child is killed, the threads unwind, and what a
// killed zip leaves behind is removed.

#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/ZipMiArch.h"
#include "kit/storage/HeldFolder.h"

namespace {

// zip 3.0 writes the new archive into "zi" and six letters or digits, made by mkstemp in the
// archive's folder, and renames it over the archive at its end.
bool IsZipTemporaryName(const char* name)
{
	if (strlen(name) != 8 || name[0] != 'z' || name[1] != 'i')
		return false;
	for (int i = 2; i < 8; i++) {
		char c = name[i];
		if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
			return false;
	}
	return true;
}

std::string FolderOf(const std::string& path)
{
	size_t slash = path.rfind('/');
	if (slash == std::string::npos)
		return ".";
	return slash == 0 ? "/" : path.substr(0, slash);
}

}

void ZipMiArch::EndOperation()
{
	fEnding = true;
	// The threads first: one that saw its child end would otherwise go on to its next step.
	{
		thread_id self = find_thread(nullptr);
		std::lock_guard lock(fThreadsMutex);
		for (thread_id thread : fOperationThreads)
			if (thread != self)
				kill_thread(thread);
	}
	EndChild(childThread);
}

void ZipMiArch::EndChild(thread_id child)
{
	thread_info info;
	if (child < 0 || get_thread_info(child, &info) != B_OK || !info.is_process)
		return;
	// The files the child has open tell which temporary file is its own, so that nothing
	// else of that shape in the folder is touched. They are noted before the kill: the
	// descriptors go with the process.
	if (fZipRun) {
		char real[PATH_MAX];
		std::string folder = FolderOf(archiveString);
		if (realpath(folder.c_str(), real) != nullptr)
			folder = real;
		std::string fds = "/proc/" + std::to_string(info.pid) + "/fd";
		if (DIR* dir = opendir(fds.c_str())) {
			while (dirent* fd = readdir(dir)) {
				std::string link = fds + "/" + fd->d_name;
				char target[PATH_MAX];
				ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
				if (length <= 0)
					continue;
				target[length] = '\0';
				std::string path(target);
				struct stat st;
				if (FolderOf(path) != folder || !IsZipTemporaryName(path.c_str() + folder.size()
						+ (folder == "/" ? 0 : 1)) || stat(link.c_str(), &st) != 0
						|| !S_ISREG(st.st_mode))
					continue;
				std::lock_guard lock(fTemporariesMutex);
				fZipTemporaries.push_back({path, st.st_dev, st.st_ino});
			}
			closedir(dir);
		}
	}
	kill_thread(child);
}

void ZipMiArch::RemoveZipTemporaries()
{
	std::vector<ZipTemporary> temporaries;
	{
		std::lock_guard lock(fTemporariesMutex);
		temporaries.swap(fZipTemporaries);
	}
	// Only the very file zip held: one renamed into place since, or put there by someone
	// else, stays.
	for (const ZipTemporary& temporary : temporaries) {
		HeldFolder folder;
		std::string leaf = temporary.path.substr(temporary.path.rfind('/') + 1);
		struct stat st;
		if (folder.SetTo(FolderOf(temporary.path).c_str()) == B_OK
				&& folder.Look(leaf, &st) == B_OK && S_ISREG(st.st_mode)
				&& st.st_dev == temporary.device && st.st_ino == temporary.inode)
			folder.Unlink(leaf);
	}
}
