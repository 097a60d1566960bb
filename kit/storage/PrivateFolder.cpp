/*
 * Makes, fills and removes private folders below the temporary folder, working through held
 * descriptors. make_use_folder finds or makes the run's folder in gRuns, creates a folder for one
 * use inside it and hands that out as a PrivateFolder with its own handle on the parent. The lock
 * file in the run's folder tells other programs that the run is alive, and
 * remove_stale_run_folders tests it to find abandoned ones. gRunMutex guards gRuns, and run_folder
 * must be called with it held.
 */
#include "kit/storage/PrivateFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "kit/storage/FindDirectory.h"
#include "kit/storage/Path.h"
#include "kit/storage/StorageErrors.h"

namespace kit {

namespace {

constexpr const char* kLockName = ".lock";

// Belongs to gRuns once complete. The lock is a bare descriptor without a destructor to close it,
// so whoever drops an entry closes it first.
struct RunFolder {
	HeldFolder temp;    // the private temporary folder
	HeldFolder folder;  // the run's
	std::string name;
	std::string path;
	int lock = -1;      // its lock file, locked while the run lasts
};

std::mutex gRunMutex;
std::map<std::string, RunFolder> gRuns;

status_t hold_temp_folder(HeldFolder* temp, std::string* path)
{
	BPath found;
	if (status_t status = find_directory(B_COMMON_TEMP_DIRECTORY, &found, true); status != B_OK)
		return status;
	if (found.Path() == nullptr)
		return B_ENTRY_NOT_FOUND;
	*path = found.Path();
	return temp->SetTo(found.Path());
}

// This run's folder of the prefix, made on first use. Under gRunMutex.
RunFolder* run_folder(const char* prefix, status_t* status)
{
	auto found = gRuns.find(prefix);
	if (found != gRuns.end())
		return &found->second;
	// Built aside and entered in gRuns only when folder and lock both exist, so a failed attempt
	// is retried from the start by the next call.
	RunFolder run;
	std::string tempPath;
	*status = hold_temp_folder(&run.temp, &tempPath);
	if (*status == B_OK)
		*status = run.temp.MakePrivateFolder(std::string(prefix) + "-", &run.folder, &run.name);
	if (*status != B_OK)
		return nullptr;
	run.lock = run.folder.OpenFile(kLockName, O_RDWR | O_CREAT | O_EXCL, 0600, status);
	// The lock belongs to the open file, so the kernel drops it when the program dies, however
	// that happens.
	if (run.lock >= 0 && flock(run.lock, LOCK_EX | LOCK_NB) != 0) {
		*status = storage_status(errno);
		close(run.lock);
		run.lock = -1;
	}
	// A failed open and a failed lock both arrive here with -1, and the folder just made is taken
	// away again.
	if (run.lock < 0) {
		run.temp.RemoveHeld(run.name, run.folder);
		return nullptr;
	}
	run.path = tempPath + "/" + run.name;
	// Map entries do not move when others are added, so the pointer holds until the entry is
	// erased.
	return &gRuns.emplace(prefix, std::move(run)).first->second;
}

}

status_t PrivateFolder::Open(const char* path, PrivateFolder* folder)
{
	if (path == nullptr || path[0] != '/' || folder == nullptr)
		return B_BAD_VALUE;
	if (status_t status = check_private_directory(path); status != B_OK)
		return status;
	// "/x/a/" becomes "/x/a", then parent "/x" and name "a". Without the trimming the name would
	// come out empty.
	std::string text(path);
	while (text.size() > 1 && text.back() == '/')
		text.pop_back();
	size_t slash = text.rfind('/');
	// Filled aside, so that the caller's object changes only on success.
	PrivateFolder opened;
	if (status_t status = opened.fParent.SetTo(slash == 0 ? "/" : text.substr(0, slash).c_str());
			status != B_OK)
		return status;
	opened.fName = text.substr(slash + 1);
	if (status_t status = opened.fFolder.SetTo(opened.fParent, opened.fName); status != B_OK)
		return status;
	opened.fPath = text;
	*folder = std::move(opened);
	return B_OK;
}

status_t PrivateFolder::MakeFolders(std::string_view relative) const
{
	if (!IsValid())
		return B_NO_INIT;
	return fFolder.MakeFolders(relative, 0700);
}

int PrivateFolder::OpenInside(std::string_view relative, int flags, mode_t mode) const
{
	status_t status = B_OK;
	int fd = fFolder.OpenFile(relative, flags, mode, &status);
	// The status is folded into three errno values; a missing file also comes out as EACCES.
	if (fd < 0)
		errno = status == B_LINK_LIMIT ? ELOOP : status == B_BAD_VALUE ? EINVAL : EACCES;
	return fd;
}

status_t PrivateFolder::CopyInto(std::string_view relative, const char* source) const
{
	// O_NOFOLLOW makes open fail with ELOOP on a link, and O_NONBLOCK keeps a FIFO without a
	// writer from hanging the call before fstat can turn it away.
	int in = open(source, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
	if (in < 0)
		return errno == ELOOP ? B_NOT_ALLOWED : storage_status(errno);
	struct stat st;
	if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
		close(in);
		return B_NOT_ALLOWED;
	}
	status_t status = B_OK;
	// O_EXCL refuses a name that is already taken, so nothing is overwritten.
	int out = fFolder.OpenFile(relative, O_WRONLY | O_CREAT | O_EXCL, 0600, &status);
	if (out < 0) {
		close(in);
		return status;
	}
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
		// A write may take less than asked: after 40000 of 65536 bytes the next one starts at
		// offset 40000 with 25536 left.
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
	// Some file systems report a failed write only on close; an earlier error is kept over this
	// one.
	if (close(out) != 0 && status == B_OK)
		status = storage_status(errno);
	return status;
}

status_t PrivateFolder::Remove()
{
	if (!IsValid())
		return B_NO_INIT;
	// The object is emptied even when the removal fails, so the returned status is the only trace
	// of it and Remove cannot be tried again.
	status_t status = fParent.RemoveHeld(fName, fFolder);
	*this = PrivateFolder();
	return status;
}

status_t make_use_folder(const char* prefix, const char* label, PrivateFolder* folder)
{
	if (prefix == nullptr || label == nullptr || folder == nullptr)
		return B_BAD_VALUE;
	// Held to the end, so two threads on their first use of a prefix share one run folder and it
	// cannot be removed meanwhile.
	std::lock_guard lock(gRunMutex);
	status_t status = B_OK;
	RunFolder* run = run_folder(prefix, &status);
	if (run == nullptr)
		return status != B_OK ? status : B_ERROR;
	PrivateFolder made;
	status = run->folder.MakePrivateFolder(std::string(label) + "-", &made.fFolder, &made.fName);
	if (status != B_OK)
		return status;
	// With a parent handle of its own the folder can be removed later without gRuns or the mutex.
	if (status_t held = made.fParent.SetTo(run->path.c_str()); held != B_OK)
		return held;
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
	// Removal comes before the close: an unlocked folder would look abandoned to another program
	// while it is still being emptied. A later make_use_folder with this prefix starts a new run
	// folder.
	run.temp.RemoveHeld(run.name, run.folder);
	close(run.lock);
	gRuns.erase(found);
}

int32 remove_stale_run_folders(const char* prefix)
{
	HeldFolder temp;
	std::string tempPath;
	std::vector<std::string> names;
	if (hold_temp_folder(&temp, &tempPath) != B_OK || temp.ReadNames(&names) != B_OK)
		return 0;
	std::string start = std::string(prefix) + "-";
	int32 removed = 0;
	for (const std::string& name : names) {
		// For the prefix "app" the name "app-k3" goes on, while "apple-1" and a bare "app-" are
		// passed over.
		if (name.compare(0, start.size(), start) != 0 || name.size() == start.size())
			continue;
		{
			// Waits for a run_folder in progress on another thread, so that a folder this program
			// has just made is already in gRuns when its name is compared.
			std::lock_guard lock(gRunMutex);
			auto own = gRuns.find(prefix);
			if (own != gRuns.end() && own->second.name == name)
				continue;
		}
		HeldFolder folder;
		struct stat st;
		if (folder.SetTo(temp, name) != B_OK || folder.Look("", &st) != B_OK
				|| st.st_uid != geteuid())
			continue;
		// Whoever holds the lock still runs; a folder without one was left mid-way.
		status_t opened = B_OK;
		int lockFile = folder.OpenFile(kLockName, O_RDWR, 0600, &opened);
		// Only a lock file that is absent counts as stale; one that cannot be opened for another
		// reason leaves the folder in place.
		bool stale = lockFile < 0 ? opened == B_ENTRY_NOT_FOUND
			: flock(lockFile, LOCK_EX | LOCK_NB) == 0;
		if (lockFile >= 0)
			close(lockFile);
		if (stale && temp.RemoveHeld(name, folder) == B_OK)
			removed++;
	}
	return removed;
}

}
