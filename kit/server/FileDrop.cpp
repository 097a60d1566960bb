/*
 * Turns a list of paths into one drop message, skipping unusable paths one by one; *drop is
 * written only on success.
 */
#include "kit/server/FileDrop.h"

#include <sys/stat.h>

#include "kit/app/AppDefs.h"
#include "kit/interface/ServerExtensions.h"
#include "kit/interface/ServerProtocol.h"

namespace kit {

bool make_file_drop(const std::vector<std::string>& paths, BPoint screenWhere,
	BPoint windowWhere, BMessage* drop)
{
	BMessage message(B_SIMPLE_DATA);
	int32 count = 0;
	for (const std::string& path : paths) {
		// Skipped paths do not count towards the limit.
		if (count >= kMaxDroppedFiles)
			break;
		if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos)
			continue;
		struct stat st;
		// lstat does not follow links, so a symbolic link whose target is gone still passes this
		// check.
		if (lstat(path.c_str(), &st) != 0)
			continue;
		entry_ref ref;
		if (get_ref_for_path(path.c_str(), &ref) != B_OK)
			continue;
		message.AddRef("refs", &ref);
		count++;
	}
	if (count == 0)
		return false;
	message.AddPoint("_drop_point_", screenWhere);
	message.AddPoint(kWindowWhereField, windowWhere);
	*drop = std::move(message);
	return true;
}

}
