/*
 * Prepares what tests stand on and takes it away again, and looks at the system's processes,
 * folders and descriptors for them. The fixtures are scope objects: the constructor notes what it
 * acquired, and the destructor undoes only that. Both disks keep a ScratchFolder member, which is
 * destroyed after their own destructor body, so the unmounting comes before the folder's removal.
 * Fixtures that need root record a reason instead of throwing when they cannot be set up.
 */
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder()
{
	const char* base = getenv("TMPDIR");
	// A TMPDIR that is unset, empty or relative gives way to /tmp. mkdtemp then writes the final
	// name over the X's in pattern itself.
	std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp")
		+ "/vz-test-XXXXXX";
	if (mkdtemp(pattern.data()) == nullptr)
		throw std::runtime_error("mkdtemp " + pattern + " failed");
	fPath = fs::canonical(pattern).string();
}

ScratchFolder::~ScratchFolder()
{
	// Tests take permissions away; give them back so that everything can be removed.
	std::error_code ignored;
	for (auto it = fs::recursive_directory_iterator(fPath,
			fs::directory_options::skip_permission_denied, ignored);
		it != fs::recursive_directory_iterator(); it.increment(ignored)) {
		// The iterator opens a subfolder only at the next increment, so the rights given back here
		// let it go in. Links are left out because the change would follow them to a folder that
		// may lie outside.
		if (it->is_directory(ignored) && !it->is_symlink(ignored))
			fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
	}
	fs::permissions(fPath, fs::perms::owner_all, fs::perm_options::add, ignored);
	fs::remove_all(fPath, ignored);
}

std::string ScratchFolder::File(const std::string& name, const std::string& content) const
{
	std::string path = *this / name;
	WriteFile(path, content);
	return path;
}

std::string ScratchFolder::Folder(const std::string& name) const
{
	std::string path = *this / name;
	fs::create_directories(path);
	return path;
}

std::string ScratchFolder::Link(const std::string& name, const std::string& target) const
{
	std::string path = *this / name;
	fs::create_directories(fs::path(path).parent_path());
	fs::create_symlink(target, path);
	return path;
}

void WriteFile(const std::string& path, const std::string& content)
{
	fs::path parent = fs::path(path).parent_path();
	if (!parent.empty())
		fs::create_directories(parent);
	std::ofstream out(path, std::ios::binary);
	out << content;
	if (!out)
		throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream content;
	content << in.rdbuf();
	return content.str();
}

std::vector<std::string> TreeSnapshot(const std::string& root)
{
	std::vector<std::string> entries;
	std::error_code ignored;
	for (auto it = fs::recursive_directory_iterator(root, ignored);
			it != fs::recursive_directory_iterator(); it.increment(ignored)) {
		std::string path = it->path().string();
		struct stat st;
		if (lstat(path.c_str(), &st) != 0)
			continue;
		// Takes root without a trailing slash: below "/a/b", the path "/a/b/c/d" becomes "c/d".
		std::string text = path.substr(root.size() + 1);
		if (S_ISLNK(st.st_mode))
			text += " link " + fs::read_symlink(path, ignored).string();
		else if (S_ISDIR(st.st_mode))
			text += " folder";
		else
			text += " file " + ReadFile(path);
		text += " mode " + std::to_string(st.st_mode & 07777) + " time "
			+ std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
		entries.push_back(text);
	}
	// The iterator promises no order, and two snapshots can be compared only when theirs is the
	// same.
	std::sort(entries.begin(), entries.end());
	return entries;
}

void MakeDir(const std::string& path, unsigned mode)
{
	// mkdir's mode is reduced by the umask, so chmod sets it again in full. A folder that already
	// exists is an error.
	if (mkdir(path.c_str(), mode) != 0 || chmod(path.c_str(), mode) != 0)
		throw std::runtime_error("cannot make " + path);
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : fName(name)
{
	// The value is copied, as setenv may replace the storage getenv points to. fHadOld tells a
	// variable that was set but empty from one that was not set, which the destructor must unset.
	if (const char* old = getenv(name)) {
		fOld = old;
		fHadOld = true;
	}
	if (value != nullptr)
		setenv(name, value, 1);
	else
		unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
	if (fHadOld)
		setenv(fName.c_str(), fOld.c_str(), 1);
	else
		unsetenv(fName.c_str());
}

SmallDisk::SmallDisk(size_t bytes, size_t inodes)
{
	if (geteuid() != 0) {
		fWhy = "a small disk needs a tmpfs, which only root may mount";
		return;
	}
	std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
	// With no inode count the option is left out and tmpfs applies its own default.
	if (inodes > 0)
		options += ",nr_inodes=" + std::to_string(inodes);
	if (mount("tmpfs", fFolder.Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
		fWhy = std::string("cannot mount a tmpfs: ") + strerror(errno);
		return;
	}
	fMounted = true;
}

SmallDisk::~SmallDisk()
{
	// Detaching works even while files on the disk are still open.
	if (fMounted)
		umount2(fFolder.Path().c_str(), MNT_DETACH);
}

namespace {

// Runs a shell command line; its exit status (-1 when it did not end normally) and, when
// asked, its standard output.
int RunShell(const std::string& command, std::string* output = nullptr)
{
	FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
	if (pipe == nullptr)
		return -1;
	std::string text;
	char buffer[256];
	// Everything is read even when no output is asked for, so that the command does not write into
	// a pipe closed too early.
	while (fgets(buffer, sizeof buffer, pipe) != nullptr)
		text += buffer;
	int status = pclose(pipe);
	if (output)
		*output = text;
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}

// Goes from an image file to an exFAT format, a loop device and a FUSE mount, and stops at the
// first step that fails. fLoop stays set when only the mount fails, so the destructor frees the
// device although Mounted() is false.
CaseBlindDisk::CaseBlindDisk(size_t bytes)
{
	if (geteuid() != 0) {
		fWhy = "a case-blind disk needs a loop device and FUSE, which only root may use";
		return;
	}
	std::string image = fFolder / "exfat.img";
	fs::create_directories(Path());
	int fd = open(image.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
	// ftruncate gives the image its full size without writing its blocks.
	bool made = fd >= 0 && ftruncate(fd, off_t(bytes)) == 0;
	if (fd >= 0)
		close(fd);
	if (!made) {
		fWhy = "cannot make the image";
		return;
	}
	if (RunShell("mkfs.exfat '" + image + "' >/dev/null") != 0) {
		fWhy = "mkfs.exfat (exfatprogs) is missing or failed";
		return;
	}
	if (RunShell("losetup -f --show '" + image + "'", &fLoop) != 0 || fLoop.empty()) {
		fWhy = "no loop device could take the image";
		fLoop.clear();
		return;
	}
	// losetup ends the device's name with a newline, which would become part of the name inside
	// the quotes below.
	while (!fLoop.empty() && fLoop.back() == '\n')
		fLoop.pop_back();
	if (RunShell("mount.exfat-fuse '" + fLoop + "' '" + Path() + "' >/dev/null") != 0) {
		fWhy = "mount.exfat-fuse (exfat-fuse) is missing or could not mount the image";
		return;
	}
	fMounted = true;
}

CaseBlindDisk::~CaseBlindDisk()
{
	if (fMounted && umount2(Path().c_str(), 0) != 0)
		umount2(Path().c_str(), MNT_DETACH);
	// A device still in use is freed as soon as it is not.
	if (!fLoop.empty())
		RunShell("losetup -d '" + fLoop + "'");
}

void SmallDisk::Fill(const std::string& name) const
{
	int fd = open((fFolder / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	if (fd < 0)
		throw std::runtime_error("cannot fill " + fFolder / name);
	char block[4096] = {};
	// A write that fits only in part returns a smaller positive count and the loop goes on; it
	// ends when nothing more is taken.
	while (write(fd, block, sizeof(block)) > 0) {
	}
	// The last bytes that fit in a partial block.
	while (write(fd, block, 1) > 0) {
	}
	close(fd);
}

std::vector<int> ChildProcesses()
{
	std::vector<int> children;
	int self = int(getpid());
	for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
		std::string name = entry.path().filename().string();
		if (name.find_first_not_of("0123456789") != std::string::npos)
			continue;
		// A process may end between the listing and this read; the text is then empty, has no ')'
		// and is skipped.
		std::string stat = ReadFile("/proc/" + name + "/stat");
		// "pid (comm) state ppid ...": the name may hold anything, so read from its end.
		size_t close = stat.rfind(')');
		if (close == std::string::npos)
			continue;
		// For "42 (a) b) S 7" the last ')' leaves " S 7", so the state is S and the parent 7.
		std::istringstream rest(stat.substr(close + 1));
		std::string state;
		int parent = 0;
		rest >> state >> parent;
		if (parent == self)
			children.push_back(std::stoi(name));
	}
	return children;
}

bool ProcessRuns(int pid)
{
	std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
	size_t close = stat.rfind(')');
	// The state letter stands two places after the ')': in "42 (sh) Z 7" that is 6 and 8, a
	// zombie, which counts as ended. A process that is gone has no text and gives false.
	return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z'
		&& stat[close + 2] != 'X';
}

bool ProcessEndsWithin(int pid, int milliseconds)
{
	auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
	// The process is looked at before the clock, so even a limit of 0 milliseconds gets one look.
	while (ProcessRuns(pid)) {
		if (std::chrono::steady_clock::now() >= until)
			return false;
		usleep(10'000);
	}
	return true;
}

bool WaitForEntry(const std::string& folder, const std::function<bool(const std::string&)>& matches,
	int seconds)
{
	int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
	if (watch < 0)
		return false;
	bool found = false;
	if (inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MOVED_TO) >= 0) {
		// Watched first, then looked at, so that nothing made in between is missed.
		for (const fs::directory_entry& entry : fs::directory_iterator(folder))
			found = found || matches(entry.path().filename().string());
		// One deadline covers all the rounds, so entries that do not match cannot prolong the
		// wait.
		auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
		while (!found) {
			auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
				until - std::chrono::steady_clock::now()).count();
			pollfd ready = {watch, POLLIN, 0};
			if (left <= 0 || poll(&ready, 1, int(left)) <= 0)
				break;
			alignas(inotify_event) char buffer[8192];
			ssize_t length = read(watch, buffer, sizeof buffer);
			for (ssize_t at = 0; at < length;) {
				auto* event = reinterpret_cast<inotify_event*>(buffer + at);
				if (event->len > 0 && matches(event->name))
					found = true;
				// Events vary in length: each is a header followed by len bytes of name, padding
				// included. A failed read gives -1, which skips this loop and goes back to poll.
				at += ssize_t(sizeof(inotify_event) + event->len);
			}
		}
	}
	close(watch);
	return found;
}

int CountOpenDescriptors()
{
	DIR* folder = opendir("/proc/self/fd");
	if (folder == nullptr)
		throw std::runtime_error("cannot list /proc/self/fd");
	int count = 0;
	// Leaves out "." and ".."; the other names are descriptor numbers, among them the one opendir
	// holds.
	while (dirent* entry = readdir(folder))
		count += entry->d_name[0] != '.';
	closedir(folder);
	return count - 1;  // the listing's own
}

std::string MakeFolderChain(const std::string& folder, int depth)
{
	int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0)
		throw std::runtime_error("cannot open " + folder);
	std::string path = folder;
	for (int i = 0; i < depth; i++) {
		int next = mkdirat(fd, "d", 0755) == 0 ? openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
			: -1;
		// The upper level is closed before the result is checked, so a failure leaves no
		// descriptor open and a chain of any depth needs only two at once.
		close(fd);
		if (next < 0)
			throw std::runtime_error("cannot make the chain below " + folder);
		fd = next;
		path += "/d";
	}
	int leaf = openat(fd, "leaf", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
	close(fd);
	if (leaf < 0)
		throw std::runtime_error("cannot make the chain's leaf");
	close(leaf);
	return path;
}

void RemoveFolderChain(const std::string& folder)
{
	int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	int depth = 0;
	// Goes down until there is no further "d", counting the levels. For a chain of 3, three opens
	// succeed and the fourth fails, leaving fd at the bottom and depth at 3.
	for (int next; fd >= 0 && (next = openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) >= 0;
			depth++) {
		close(fd);
		fd = next;
	}
	if (fd < 0)
		return;
	unlinkat(fd, "leaf", 0);
	// A folder can be removed only when empty, so the way leads up from the bottom: step to the
	// parent, then remove the "d" just left. The starting folder itself stays.
	for (; depth > 0; depth--) {
		int up = openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
		close(fd);
		if (up < 0)
			return;
		fd = up;
		unlinkat(fd, "d", AT_REMOVEDIR);
	}
	close(fd);
}

namespace {

// Runs a program (no shell) with its output thrown away; its exit status, -1 when it did
// not run.
int run_quietly(std::vector<std::string> argv)
{
	std::vector<char*> args;
	for (std::string& arg : argv)
		args.push_back(arg.data());
	args.push_back(nullptr);
	pid_t pid = fork();
	if (pid == 0) {
		int null = open("/dev/null", O_RDWR);
		dup2(null, 1);
		dup2(null, 2);
		execvp(args[0], args.data());
		// _exit leaves the parent's exit handlers and its copied stdio buffers alone. 127 is not
		// one of the statuses tried again below, so a missing program is given up at once.
		_exit(127);
	}
	int status = 0;
	if (pid < 0 || waitpid(pid, &status, 0) != pid)
		return -1;
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// useradd and userdel give up at once while another holds the password files' lock (tests
// run side by side): they are tried again for a while.
int run_with_lock_retries(const std::vector<std::string>& argv)
{
	int status = -1;
	// Fifty tries with pauses of 100 milliseconds add up to about five seconds of waiting; after
	// that the last busy status is returned.
	for (int attempt = 0; attempt < 50; attempt++) {
		status = run_quietly(argv);
		// 0 done; 1 "cannot update" (useradd) or 10 "cannot lock" (userdel): busy.
		if (status != 1 && status != 10)
			break;
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
	}
	return status;
}

}

OtherUser::OtherUser()
{
	if (geteuid() != 0) {
		fWhy = "only root can make a second user for the test";
		return;
	}
	static int made = 0;
	// The process id keeps test programs running side by side apart, and the counter keeps apart
	// the users made within one: "vz-other-812-0", then "vz-other-812-1".
	fName = "vz-other-" + std::to_string(getpid()) + "-" + std::to_string(made++);
	if (run_with_lock_retries({"useradd", "--no-create-home", "--user-group", "--shell",
			"/usr/sbin/nologin", fName}) != 0) {
		fWhy = "useradd could not make a second user";
		return;
	}
	struct passwd* entry = getpwnam(fName.c_str());
	if (entry == nullptr) {
		// fMade is still false here, so the destructor would not remove this user.
		run_with_lock_retries({"userdel", fName});
		fWhy = "the second user made is not found";
		return;
	}
	// The ids are copied because getpwnam's entry may be overwritten by a later lookup.
	fUid = entry->pw_uid;
	fGid = entry->pw_gid;
	fMade = true;
}

OtherUser::~OtherUser()
{
	if (fMade)
		run_with_lock_retries({"userdel", fName});
}

void OtherUser::Give(const std::string& path) const
{
	// lchown changes a link itself and not its target, and a folder's contents keep their owner.
	if (lchown(path.c_str(), fUid, fGid) != 0)
		throw std::runtime_error("cannot give " + path + " to " + fName);
}
