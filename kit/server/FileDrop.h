#pragma once
// What a drop of files on a window becomes: one B_SIMPLE_DATA with a "refs" item per file
// (ServerExtensions.h). The paths come from outside the program (the desktop's file manager),
// so only absolute paths of entries that exist are taken, at most kMaxDroppedFiles of them.

#include <string>
#include <vector>

#include "kit/app/Message.h"

namespace kit {

// False, with nothing to post, when no path was usable.
bool make_file_drop(const std::vector<std::string>& paths, BPoint screenWhere,
	BPoint windowWhere, BMessage* drop);

}
