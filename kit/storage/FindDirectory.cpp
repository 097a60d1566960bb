#include "kit/storage/FindDirectory.h"

#include <cstdlib>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "kit/storage/Path.h"
#include "kit/storage/StorageErrors.h"

namespace {

const char* absolute_env(const char* name)
{
	const char* value = getenv(name);
	return value != nullptr && value[0] == '/' ? value : nullptr;
}

std::string home_directory()
{
	if (const char* home = absolute_env("HOME"))
		return home;
	std::vector<char> buffer(16384);
	passwd entry;
	passwd* found = nullptr;
	if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0
		&& found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/')
		return found->pw_dir;
	return {};
}

// mkdir -p with mode 0700 for what it makes.
status_t make_directories(const std::string& path)
{
	for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
		std::string part = path.substr(0, slash);
		if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
			return storage_status(errno);
		if (slash == std::string::npos)
			break;
	}
	struct stat st;
	if (stat(path.c_str(), &st) != 0)
		return storage_status(errno);
	return S_ISDIR(st.st_mode) ? B_OK : B_NOT_A_DIRECTORY;
}

status_t set_existing(const std::string& directory, BPath* path, bool create)
{
	if (directory.empty())
		return B_ENTRY_NOT_FOUND;
	if (create) {
		if (status_t status = make_directories(directory); status != B_OK)
			return status;
	}
	return path->SetTo(directory.c_str());
}

status_t find_temp_directory(BPath* path)
{
	if (const char* runtime = absolute_env("XDG_RUNTIME_DIR")) {
		BPath candidate(runtime);
		if (candidate.InitCheck() == B_OK && check_private_directory(candidate.Path()) == B_OK)
			return path->SetTo(candidate.Path());
	}
	std::string base = "/tmp";
	if (const char* tmpdir = absolute_env("TMPDIR")) {
		struct stat st;
		if (stat(tmpdir, &st) == 0 && S_ISDIR(st.st_mode))
			base = tmpdir;
	}
	BPath candidate(base.c_str(), ("veskzip-" + std::to_string(geteuid())).c_str());
	if (candidate.InitCheck() != B_OK)
		return candidate.InitCheck();
	if (status_t status = create_private_directory(candidate.Path()); status != B_OK)
		return status;
	return path->SetTo(candidate.Path());
}

} // namespace

status_t check_private_directory(const char* path)
{
	if (path == nullptr)
		return B_BAD_VALUE;
	struct stat st;
	if (lstat(path, &st) != 0)
		return storage_status(errno);
	if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0
		|| (st.st_mode & 0700) != 0700)
		return B_NOT_ALLOWED;
	return B_OK;
}

status_t create_private_directory(const char* path)
{
	if (path == nullptr)
		return B_BAD_VALUE;
	if (mkdir(path, 0700) == 0) {
		// A umask may have taken the owner's bits; the directory is ours to set.
		chmod(path, 0700);
	} else if (errno != EEXIST) {
		return storage_status(errno);
	}
	return check_private_directory(path);
}

status_t find_directory(directory_which which, BPath* path, bool create)
{
	if (path == nullptr)
		return B_BAD_VALUE;
	switch (which) {
		case B_USER_DIRECTORY:
			return set_existing(home_directory(), path, create);
		case B_USER_SETTINGS_DIRECTORY: {
			if (const char* config = absolute_env("XDG_CONFIG_HOME"))
				return set_existing(config, path, create);
			std::string home = home_directory();
			return set_existing(home.empty() ? home : home + "/.config", path, create);
		}
		case B_COMMON_TEMP_DIRECTORY:
			return find_temp_directory(path);
	}
	return B_BAD_VALUE;
}
