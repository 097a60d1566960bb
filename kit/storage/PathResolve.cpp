/*
 * Splits a path into a real directory and an untouched leaf, and offers the text helpers that go
 * with it. resolve_entry_path makes the path absolute, cuts it into components and lets realpath
 * resolve all but the last, so a link in the leaf survives. is_normal_path, join_path and
 * path_leaf work on the text alone and never ask the file system.
 */
#include "kit/storage/PathResolve.h"

#include <cstdlib>
#include <unistd.h>
#include <vector>

#include "kit/storage/StorageDefs.h"
#include "kit/storage/StorageErrors.h"

namespace {

// Drops empty and "." parts but keeps "..": "/a//b/./c/" gives a, b, c. The parts point into path,
// so its text must outlive them.
std::vector<std::string_view> components(std::string_view path)
{
	std::vector<std::string_view> parts;
	size_t start = 0;
	while (start <= path.size()) {
		size_t end = path.find('/', start);
		if (end == std::string_view::npos)
			end = path.size();
		std::string_view part = path.substr(start, end - start);
		if (!part.empty() && part != ".")
			parts.push_back(part);
		start = end + 1;
	}
	return parts;
}

status_t real_path(const std::string& path, std::string* real)
{
	char* resolved = realpath(path.c_str(), nullptr);
	if (resolved == nullptr)
		return storage_status(errno);
	*real = resolved;
	free(resolved);
	return B_OK;
}

} // namespace

status_t resolve_entry_path(const char* path, std::string* directory, std::string* leaf,
	struct stat* directoryStat)
{
	if (path == nullptr || *path == '\0')
		return B_BAD_VALUE;
	std::string full;
	if (path[0] != '/') {
		char* cwd = getcwd(nullptr, 0);
		if (cwd == nullptr)
			return storage_status(errno);
		full = cwd;
		free(cwd);
		full += '/';
	}
	full += path;
	if (full.size() >= B_PATH_NAME_LENGTH)
		return B_NAME_TOO_LONG;

	// The parts refer to full, which must not change from here on.
	std::vector<std::string_view> parts = components(full);
	std::string parent = "/";
	// With no components, or when ".." leads to the root, these defaults are the answer.
	std::string name = ".";
	if (!parts.empty() && parts.back() == "..") {
		// The entry is a directory reached through "..": only the kernel knows which.
		std::string real;
		if (status_t status = real_path(full, &real); status != B_OK)
			return status;
		if (real != "/") {
			// "/usr/lib" splits into "/usr" and "lib"; "/lib" has its slash at 0 and gives "/" and
			// "lib".
			size_t slash = real.rfind('/');
			parent = slash == 0 ? "/" : real.substr(0, slash);
			name = real.substr(slash + 1);
		}
	} else if (!parts.empty()) {
		name = std::string(parts.back());
		if (name.size() >= B_FILE_NAME_LENGTH)
			return B_NAME_TOO_LONG;
		// A ".." in the middle is passed on, because after a link it leads to the parent of the
		// link's target, not back along the text.
		std::string given = "/";
		for (size_t i = 0; i + 1 < parts.size(); i++) {
			given += parts[i];
			given += '/';
		}
		if (status_t status = real_path(given, &parent); status != B_OK)
			return status;
	}

	struct stat st;
	if (stat(parent.c_str(), &st) != 0)
		return storage_status(errno);
	if (!S_ISDIR(st.st_mode))
		return B_NOT_A_DIRECTORY;
	// The results are written only now, so a failure leaves the caller's strings as they were.
	if (directoryStat != nullptr)
		*directoryStat = st;
	*directory = std::move(parent);
	*leaf = std::move(name);
	return B_OK;
}

bool is_normal_path(std::string_view path)
{
	if (path.empty() || path[0] != '/')
		return false;
	if (path == "/")
		return true;
	if (path.back() == '/')
		return false;
	size_t start = 1;
	// "/a//b" fails on the empty part at 3.
	while (start <= path.size()) {
		size_t end = path.find('/', start);
		if (end == std::string_view::npos)
			end = path.size();
		std::string_view part = path.substr(start, end - start);
		if (part.empty() || part == "." || part == "..")
			return false;
		start = end + 1;
	}
	return true;
}

std::string join_path(std::string_view directory, std::string_view leaf)
{
	std::string path(directory);
	if (leaf.empty() || leaf == ".")
		return path;
	// "/" and "a" give "/a", "/a" and "b" give "/a/b".
	if (path.empty() || path.back() != '/')
		path += '/';
	path += leaf;
	return path;
}

std::string_view path_leaf(std::string_view path)
{
	size_t slash = path.rfind('/');
	return slash == std::string_view::npos ? path : path.substr(slash + 1);
}
