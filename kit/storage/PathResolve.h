#pragma once
// Path handling shared by the storage classes. A path is normal when it is absolute and
// has no empty, "." or ".." component and no trailing slash ("/" itself is normal).

#include <string>
#include <string_view>
#include <sys/stat.h>

#include "kit/support/SupportDefs.h"

// Splits path (absolute, or relative to the working directory) into the real path of
// its directory, with every link and ".." resolved, and its leaf, which is left alone so
// that a link names itself. The directory must exist; the leaf need not. The root comes
// back as directory "/" and leaf ".". directoryStat, when given, receives the
// directory's status.
status_t resolve_entry_path(const char* path, std::string* directory, std::string* leaf,
	struct stat* directoryStat = nullptr);

bool is_normal_path(std::string_view path);

// dir + "/" + leaf, without doubling the slash of the root; leaf "." gives dir.
std::string join_path(std::string_view directory, std::string_view leaf);

// "/a/b" -> "b", "/" -> "".
std::string_view path_leaf(std::string_view path);
