#include "app/ChosenFiles.h"

#include "app/Indexer.h"
#include "kit/app/Message.h"
#include "kit/storage/Entry.h"
#include "kit/storage/Path.h"
#include "kit/support/List.h"
#include "kit/support/String.h"

namespace {

ChosenFolder& folder_for(std::vector<ChosenFolder>& chosen, const std::string& folder)
{
	for (ChosenFolder& known : chosen)
		if (known.folder == folder)
			return known;
	chosen.push_back({folder, {}});
	return chosen.back();
}

}

std::vector<ChosenFolder> chosen_files(const BMessage& refs)
{
	std::vector<ChosenFolder> chosen;
	entry_ref ref;
	for (int32 i = 0; refs.FindRef("refs", i, &ref) == B_OK; i++) {
		BEntry entry(&ref, false);
		BPath path;
		if (entry.GetPath(&path) != B_OK || path.Path() == nullptr)
			continue;
		// The walk names every entry by a path that starts with the chosen one's.
		std::string top = path.Path();
		size_t slash = top.rfind('/');
		if (top == "/" || slash == std::string::npos)
			continue;
		std::string parent = slash == 0 ? "/" : top.substr(0, slash);
		size_t cut = slash + 1;
		std::vector<std::string> paths;
		if (entry.IsDirectory()) {
			BList walked;
			Indexer walk(ref, &walked);
			for (int32 j = 0; j < walked.CountItems(); j++) {
				auto* walkedPath = static_cast<BString*>(walked.ItemAt(j));
				paths.push_back(walkedPath->String());
				delete walkedPath;
			}
		} else {
			paths.push_back(top);
		}
		ChosenFolder& folder = folder_for(chosen, parent);
		for (const std::string& each : paths)
			if (each.size() > cut && each.compare(0, cut, top, 0, cut) == 0)
				folder.names.push_back(each.substr(cut));
	}
	return chosen;
}
