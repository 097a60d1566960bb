#pragma once
// The user's standard directories.
//   B_USER_DIRECTORY           $HOME (else the password database's home)
//   B_USER_SETTINGS_DIRECTORY  $XDG_CONFIG_HOME when absolute, else ~/.config
//   B_COMMON_TEMP_DIRECTORY    a directory only the user can reach: $XDG_RUNTIME_DIR when
//                              it passes the check below, else "veskzip-UID" under
//                              $TMPDIR (when absolute and a directory) or /tmp, created
//                              0700 when missing.
// The temporary directory must be a real directory (not a link), owned by the user,
// with no permission for group or others; otherwise B_NOT_ALLOWED, since anything else
// in a shared /tmp may belong to someone else. create makes a missing user or settings
// directory (0700, with missing parents).

#include "kit/support/SupportDefs.h"

class BPath;

enum directory_which {
	B_USER_DIRECTORY = 3000,
	B_USER_SETTINGS_DIRECTORY,
	B_COMMON_TEMP_DIRECTORY,
};

status_t find_directory(directory_which which, BPath* path, bool create = false);

// B_OK when path is a directory private to the user, as above.
status_t check_private_directory(const char* path);
// Makes the directory 0700 when it is missing (its parent must exist), then checks it as
// above: a directory that someone else made or opened to others is refused.
status_t create_private_directory(const char* path);
