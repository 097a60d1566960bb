#pragma once
// A reference to a file system entry: the device and directory inode it lives in and its
// name. It also carries its directory's path, because Linux cannot open a directory by
// inode; the path is what the storage kit uses, the inodes identify the entry.

#include <string>
#include <sys/types.h>

#include "kit/support/SupportDefs.h"

struct entry_ref {
	dev_t device = 0;
	ino_t directory = 0;
	std::string name;
	std::string directoryPath;

	entry_ref() = default;
	entry_ref(dev_t dev, ino_t dir, const char* leaf, const char* dirPath = "");

	status_t set_name(const char* leaf);
	bool IsValid() const { return !name.empty() && !directoryPath.empty(); }
	// The entry's absolute path, or "" for an unset reference.
	std::string Path() const;

	bool operator==(const entry_ref& other) const;
	bool operator!=(const entry_ref& other) const { return !(*this == other); }
};

// Fills ref for the entry at path (absolute or relative to the working directory), which
// need not exist while its directory does. The directory path is real: links and ".."
// resolved, no trailing slash; a link at the leaf names the link itself. The root is
// directory "/" with name ".", so that Path() gives "/".
status_t get_ref_for_path(const char* path, entry_ref* ref);
