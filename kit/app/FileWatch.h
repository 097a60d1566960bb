#pragma once
// Watching files for new content, as the desktop's node monitor tells of changes: a file
// written and closed, or another moved to its name (as editors save: a new file renamed over
// the old one), is told to the target as a message of the code given, with "watch" (int32,
// the watch's id) and "path" (string). A save may be told more than once; the target looks
// at what the file holds. The folder that holds the file is watched, so the file may be
// replaced any number of times.
//
// One thread of the kit reads the system's notices for every watch, for the life of the
// program. Any thread may start and stop watches.

#include "kit/app/Messenger.h"
#include "kit/support/SupportDefs.h"

namespace kit {

// The watch's id, or a negative status.
int32 watch_file(const char* path, const BMessenger& target, uint32 what);
// Nothing is told of the watch afterwards, apart from a notice already on its way.
void stop_watching(int32 watch);

}
