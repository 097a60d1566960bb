/*
 * Turns the refs a user chose into names relative to the folder each was chosen in. Each ref is
 * walked if it is a folder or taken alone if not, its parent's path is cut from the front of what
 * was found, and the names join the group of that parent. Problems are collected apart, with
 * reasons that not_reached_text puts into an alert.
 */
#include "app/ChosenFiles.h"

#include <memory>

#include "app/Indexer.h"
#include "archive/EntryNames.h"
#include "kit/app/Message.h"
#include "kit/storage/Entry.h"
#include "kit/storage/Path.h"
#include "kit/support/List.h"
#include "kit/support/String.h"

namespace {

// The reference points into the vector, so it holds only until the next call, which may add a
// folder and move the others.
ChosenFolder& folder_for(std::vector<ChosenFolder>& chosen, const std::string& folder)
{
	for (ChosenFolder& known : chosen)
		if (known.folder == folder)
			return known;
	chosen.push_back({folder, {}});
	return chosen.back();
}

// The walk's strings, freed also when a killed walk unwinds.
struct WalkedPaths {
	BList list;
	~WalkedPaths()
	{
		for (int32 i = 0; i < list.CountItems(); i++)
			delete static_cast<BString*>(list.ItemAt(i));
	}
};

std::string reason(status_t error)
{
	switch (error) {
		case B_PERMISSION_DENIED:
			return "it cannot be read";
		case B_BUSY:
			return "it moved while its folder was read";
		case B_LINK_LIMIT:
			return "a link took its place";
		default:
			return strerror_status(error);
	}
}

}

std::vector<ChosenFolder> chosen_files(const BMessage& refs, std::vector<NotReached>* notReached)
{
	std::vector<ChosenFolder> chosen;
	auto tell = [notReached](std::string name, std::string why) {
		if (notReached != nullptr)
			notReached->push_back({std::move(name), std::move(why)});
	};
	entry_ref ref;
	for (int32 i = 0; refs.FindRef("refs", i, &ref) == B_OK; i++) {
		// False keeps a chosen link as the link itself instead of following it.
		BEntry entry(&ref, false);
		BPath path;
		if (entry.GetPath(&path) != B_OK || path.Path() == nullptr)
			continue;
		// The walk names every entry by a path that starts with the chosen one's.
		std::string top = path.Path();
		size_t slash = top.rfind('/');
		// The root has no parent to be named from, so it is skipped.
		if (top == "/" || slash == std::string::npos)
			continue;
		std::string parent = slash == 0 ? "/" : top.substr(0, slash);
		// For /home/ann/photos the cut is 10, the length of "/home/ann/", so
		// /home/ann/photos/a.jpg is named photos/a.jpg.
		size_t cut = slash + 1;
		WalkedPaths walked;
		std::vector<kit::WalkProblem> problems;
		if (entry.IsDirectory()) {
			Indexer walk(ref, &walked.list);
			problems = walk.Unreachable();
		} else {
			walked.list.AddItem(new BString(top.c_str()));
		}
		ChosenFolder& folder = folder_for(chosen, parent);
		for (int32 j = 0; j < walked.list.CountItems(); j++) {
			// Checks that the path really begins with the parent and has something after it before
			// cutting.
			std::string_view each = static_cast<BString*>(walked.list.ItemAt(j))->String();
			if (each.size() <= cut || each.compare(0, cut, top, 0, cut) != 0)
				continue;
			std::string name(each.substr(cut));
			if (name.size() > kMaxAddedName)
				tell(name, "its name is longer than zip takes");
			else
				folder.names.push_back(std::move(name));
		}
		for (const kit::WalkProblem& problem : problems) {
			// Removed since it was chosen: nothing is missing.
			if (problem.error == B_ENTRY_NOT_FOUND)
				continue;
			std::string name = problem.path.size() > cut ? problem.path.substr(cut) : problem.path;
			tell(std::move(name), reason(problem.error));
		}
	}
	return chosen;
}

std::string not_reached_text(const std::vector<NotReached>& notReached)
{
	constexpr size_t kShown = 10;
	// Past this, a name is shown by its start and its end.
	constexpr size_t kLongName = 80;
	std::string text = "These were not added, as they could not be reached:";
	for (size_t i = 0; i < notReached.size() && i < kShown; i++) {
		std::string name = DisplayName(notReached[i].name);
		if (name.size() > kLongName) {
			// Cuts only at slashes, keeping at least 24 bytes at either end, so no part of the
			// path is split. A long name without two such slashes is shown whole.
			size_t head = name.find('/', 24);
			size_t tail = name.rfind('/', name.size() - 24);
			if (head != std::string::npos && tail != std::string::npos && head < tail)
				name = name.substr(0, head + 1) + "\u2026" + name.substr(tail);
		}
		text += "\n" + name + ": " + notReached[i].why;
	}
	// With 12 missed names, ten are listed and the last line says "... and 2 more".
	if (notReached.size() > kShown)
		text += "\n... and " + std::to_string(notReached.size() - kShown) + " more";
	return text;
}
