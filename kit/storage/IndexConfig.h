#pragma once
// The attribute indices of volumes. Linux keeps none, so they come from a file the
// user writes: one line per volume, "MOUNTPOINT NAME NAME ...", separated by blanks,
// "#" starting a comment; a blank, tab, backslash or "#" inside a field is written as
// in /proc/mounts: \040, \011, \134, \043. The file is $KIT_INDEX_CONFIG when that is
// set, else "veskzip/indices" in the user settings directory. A line whose mount point
// is not absolute is skipped, and so is an unusable name; a file that cannot be read,
// is not a regular file of the user's own or is larger than 1 MiB counts as absent.

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "kit/support/SupportDefs.h"

struct index_config_line {
	std::string mountPoint;
	std::vector<std::string> names;
};

// Never fails: what cannot be understood is left out.
std::vector<index_config_line> parse_index_config(std::string_view text);

// The configuration file's path; "" when none can be named.
std::string index_config_path();

// The index names of the volume with that device, in the order the file gives them,
// each once. B_ENTRY_NOT_FOUND when no line names the root of that volume: the volume
// has no index directory. A line naming a directory that is not a volume's root is
// ignored.
status_t fs_index_names(dev_t device, std::vector<std::string>* names);
