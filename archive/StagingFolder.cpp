#include "archive/StagingFolder.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

#include "archive/DestinationGuard.h"
#include "archive/ZipCommands.h"

namespace {

constexpr const char kPrefix[] = ".VeskZip-extracting-";

std::string FirstLine(const char* path)
{
	std::ifstream in(path);
	std::string line;
	std::getline(in, line);
	return line;
}

// This boot's id, as 32 hexadecimal digits; "" when the kernel does not tell.
const std::string& BootId()
{
	static const std::string id = [] {
		std::string text = FirstLine("/proc/sys/kernel/random/boot_id");
		text.erase(std::remove(text.begin(), text.end(), '-'), text.end());
		return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos
			? text : std::string();
	}();
	return id;
}

// When the process started, in clock ticks since the boot (its stat's 22nd field); "" when
// it does not run.
std::string StartOf(pid_t pid)
{
	std::string stat = FirstLine(("/proc/" + std::to_string(pid) + "/stat").c_str());
	size_t close = stat.rfind(')');
	if (close == std::string::npos)
		return "";
	std::istringstream fields(stat.substr(close + 1));
	std::string field;
	for (int i = 3; i <= 22 && fields >> field; i++) {
		if (i == 22)
			return field;
	}
	return "";
}

// The boot, the process and its start: "BOOT-PID-START-".
std::string ProcessTag()
{
	return BootId() + "-" + std::to_string(getpid()) + "-" + StartOf(getpid()) + "-";
}

// The folder that holds a name's last part, kept while names one after another share it.
class ParentCache {
public:
	explicit ParentCache(const HeldFolder& root) : fRoot(root) {}

	// Null when the folder cannot be held (missing, a link on the way, ...); *leaf is the
	// name's last part, without a trailing "/".
	const HeldFolder* For(std::string_view name, std::string* leaf, status_t* status = nullptr)
	{
		if (!name.empty() && name.back() == '/')
			name.remove_suffix(1);
		size_t slash = name.rfind('/');
		*leaf = std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
		if (slash == std::string_view::npos) {
			if (status)
				*status = B_OK;
			return &fRoot;
		}
		std::string_view path = name.substr(0, slash);
		if (!fValid || path != fPath) {
			fPath = std::string(path);
			fStatus = fHeld.SetTo(fRoot, fPath);
			fValid = true;
		}
		if (status)
			*status = fStatus;
		return fStatus == B_OK ? &fHeld : nullptr;
	}

	// Forgets the folder held, which a move or a removal may have changed.
	void Forget() { fValid = false; }

private:
	const HeldFolder& fRoot;
	std::string fPath;
	HeldFolder fHeld;
	status_t fStatus = B_NO_INIT;
	bool fValid = false;
};

bool Wanted(const std::vector<std::string>& wanted, const std::string& name)
{
	return std::binary_search(wanted.begin(), wanted.end(), name);
}

std::string ParentOf(const std::string& name)
{
	std::string path = name;
	if (!path.empty() && path.back() == '/')
		path.pop_back();
	size_t slash = path.rfind('/');
	return slash == std::string::npos ? "" : path.substr(0, slash);
}

}

StagingFolder::StagingFolder(const HeldFolder& destination) : fDestination(destination)
{
	if (!destination.IsValid()
		|| destination.MakePrivateFolder(kPrefix + ProcessTag(), &fFolder, &fName) != B_OK)
		fFolder.Unset();
}

StagingFolder::~StagingFolder()
{
	if (!fFolder.IsValid())
		return;
	// Ended midway, unzip was killed, but a write it had begun may still land: the folder is
	// emptied again until it can go. No kit wait here, which a killed thread would leave.
	for (int tries = 0; tries < 200; tries++) {
		if (fDestination.RemoveHeld(fName, fFolder) != B_DIRECTORY_NOT_EMPTY)
			return;
		struct timespec moment = {0, 10'000'000};
		nanosleep(&moment, nullptr);
	}
}

bool StagingFolder::IsStagingName(const std::string& name)
{
	return name.rfind(kPrefix, 0) == 0;
}

bool StagingFolder::IsLeftBehind(const std::string& name)
{
	if (!IsStagingName(name))
		return false;
	// BOOT-PID-START-XXXXXX; an older name without them cannot be told and stays.
	std::istringstream parts(name.substr(sizeof(kPrefix) - 1));
	std::string boot, pid, start, random;
	if (!std::getline(parts, boot, '-') || !std::getline(parts, pid, '-')
		|| !std::getline(parts, start, '-') || !std::getline(parts, random)
		|| boot.size() != 32 || pid.empty() || pid.size() > 10
		|| pid.find_first_not_of("0123456789") != std::string::npos || random.size() != 6)
		return false;
	if (BootId().empty())
		return false;
	if (boot != BootId())
		return true;
	// The same pid may since belong to another process, which started later.
	std::string now = StartOf(pid_t(std::stol(pid)));
	return now.empty() || now != start;
}

std::vector<std::string> StagingFolder::RemoveLeftBehind(const HeldFolder& folder)
{
	std::vector<std::string> names, removed;
	if (!folder.IsValid() || folder.ReadNames(&names) != B_OK)
		return removed;
	for (const std::string& name : names) {
		if (!IsLeftBehind(name))
			continue;
		// Only a folder of the user's own: nobody else's copy is removed, nor a link.
		struct stat st;
		if (folder.Look(name, &st) != B_OK || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
			continue;
		if (folder.RemoveFolder(name) == B_OK)
			removed.push_back(name);
	}
	std::sort(removed.begin(), removed.end());
	return removed;
}

void StagingFolder::Prune(const Part& part)
{
	// What is left holds only wanted entries, so that a folder the destination lacks moves
	// whole, in one rename.
	struct Removal {
		std::string name;
		bool folder;
	};
	std::vector<Removal> removals;
	std::string removed;  // the last folder removed whole, with its "/"
	for (const std::string& name : part.all) {
		if (!removed.empty() && name.compare(0, removed.size(), removed) == 0)
			continue;
		if (Wanted(part.wanted, name))
			continue;
		// The outermost folder of the name that holds nothing wanted goes whole.
		size_t slash = name.find('/');
		for (; slash != std::string::npos; slash = name.find('/', slash + 1)) {
			std::string folder = name.substr(0, slash + 1);
			if (CountWithPrefix(part.wanted, folder) == 0) {
				removals.push_back({folder, true});
				removed = folder;
				break;
			}
		}
		if (slash == std::string::npos && name.back() != '/')
			removals.push_back({name, false});
	}
	// Removing is most of what staging costs beyond unzip's own run, and a file system
	// removes in several folders at once about as fast as in one. Each helper takes a run
	// of neighbours, which mostly share their folder.
	constexpr size_t kRun = 64;
	std::atomic<size_t> next{0};
	auto work = [&] {
		ParentCache parents(fFolder);
		for (size_t first; (first = next.fetch_add(kRun)) < removals.size();) {
			for (size_t i = first; i < std::min(first + kRun, removals.size()); i++) {
				std::string leaf;
				const HeldFolder* parent = parents.For(removals[i].name, &leaf);
				// Nothing is removed through a link, nor anything of the other kind: a folder
				// of the entry's name where a file was not wanted may hold what is.
				if (parent == nullptr)
					continue;
				if (removals[i].folder)
					parent->RemoveFolder(leaf);
				else
					parent->Unlink(leaf);
			}
		}
	};
	size_t helpers = std::min<size_t>(3, removals.size() / 1000);
	std::vector<std::thread> threads;
	for (size_t i = 0; i < helpers; i++)
		threads.emplace_back(work);
	work();
	for (std::thread& thread : threads)
		thread.join();
}

bool StagingFolder::HoldsOnlyWanted(const std::string& folder, const Part& part, int depth) const
{
	// Deep trees go entry by entry rather than hold a descriptor per level here.
	constexpr int kDeepest = 32;
	HeldFolder held;
	std::vector<std::string> names;
	std::vector<bool> folders;
	if (depth > kDeepest || held.SetTo(fFolder, folder) != B_OK
		|| held.ReadNames(&names, &folders) != B_OK)
		return false;
	for (size_t i = 0; i < names.size(); i++) {
		std::string name = folder + names[i];
		if (!folders[i]) {
			if (!Wanted(part.wanted, name))
				return false;
			continue;
		}
		// A folder of its own entry goes only when that is wanted; one that unzip made for
		// what lies in it, when all of that is.
		name += "/";
		if ((Wanted(part.all, name) && !Wanted(part.wanted, name))
			|| !HoldsOnlyWanted(name, part, depth + 1))
			return false;
	}
	return true;
}

StagingFolder::Outcome StagingFolder::MoveInto(const HeldFolder& destination, const Part& part)
{
	Outcome outcome;
	if (!fFolder.IsValid()) {
		outcome.missing = part.wanted;
		return outcome;
	}
	// unzip gives a folder it extracts its stored mode and times, which the removals and
	// moves below would change: taken first.
	struct Folder {
		size_t index;
		struct stat st;
	};
	std::vector<Folder> folders;
	for (size_t i = 0; i < part.wanted.size(); i++) {
		struct stat st;
		if (part.wanted[i].back() == '/' && fFolder.Look(part.wanted[i], &st) == B_OK
				&& S_ISDIR(st.st_mode))
			folders.push_back({i, st});
	}
	Prune(part);

	DestinationGuard guard(destination);
	ParentCache from(fFolder), into(destination);
	// What each folder met on the way does: moves whole, is there already in the
	// destination (what is below it may move whole), or moves entry by entry.
	enum Whole { kWhole, kDescend, kPiecewise };
	std::unordered_map<std::string, Whole> wholes;
	std::vector<bool> tried(part.wanted.size(), false);
	std::string moved;  // the last folder moved whole, with its "/"
	std::string made;   // the last folder made in the destination for a file
	for (size_t i = 0; i < part.wanted.size(); i++) {
		const std::string& name = part.wanted[i];
		if (!moved.empty() && name.compare(0, moved.size(), moved) == 0) {
			tried[i] = true;
			continue;
		}
		if (guard.MeetsLink(name)) {
			outcome.beyondLink.push_back(name);
			continue;
		}
		tried[i] = true;
		// The outermost folder of the name that the destination has nothing of moves whole,
		// once the removals left nothing in it but wanted entries; below a folder the
		// destination has, a deeper one may.
		for (size_t slash = name.find('/'); slash != std::string::npos;
				slash = name.find('/', slash + 1)) {
			std::string folder = name.substr(0, slash + 1);
			auto known = wholes.find(folder);
			if (known == wholes.end()) {
				struct stat st;
				status_t there = destination.Look(folder, &st);
				Whole whole = there == B_OK && S_ISDIR(st.st_mode) ? kDescend : kPiecewise;
				if (there == B_ENTRY_NOT_FOUND && (!Wanted(part.all, folder)
						|| Wanted(part.wanted, folder)) && HoldsOnlyWanted(folder, part, 0))
					whole = kWhole;
				known = wholes.emplace(folder, whole).first;
			}
			if (known->second == kDescend)
				continue;
			std::string parent = ParentOf(folder);
			if (known->second == kWhole
				&& (parent.empty() || destination.MakeFolders(parent, 0777) == B_OK)
				&& fFolder.MoveTo(folder, destination, folder, true) == B_OK) {
				moved = folder;
				from.Forget();
				into.Forget();
			}
			break;
		}
		if (!moved.empty() && name.compare(0, moved.size(), moved) == 0)
			continue;
		if (name.back() == '/') {
			destination.MakeFolders(name, 0777);
			continue;
		}
		std::string parent = ParentOf(name);
		if (!parent.empty() && parent != made) {
			if (destination.MakeFolders(parent, 0777) != B_OK)
				continue;
			made = parent;
			into.Forget();
		}
		std::string leaf, target;
		const HeldFolder* source = from.For(name, &leaf);
		const HeldFolder* place = into.For(name, &target);
		// A file replaces what unzip would replace; a folder in its place stays, as with
		// unzip, and the entry is then found missing.
		if (source != nullptr && place != nullptr)
			source->MoveTo(leaf, *place, target, false);
	}
	for (const Folder& folder : folders) {
		const std::string& name = part.wanted[folder.index];
		if (!tried[folder.index])
			continue;
		destination.SetFolderMode(name, folder.st.st_mode & 07777);
		struct timespec times[2] = {folder.st.st_atim, folder.st.st_mtim};
		destination.SetTimes(name, times);
	}

	// Each wanted entry is looked for where naming it would have put it.
	ParentCache check(destination);
	for (size_t i = 0; i < part.wanted.size(); i++) {
		if (!tried[i])
			continue;
		const std::string& name = part.wanted[i];
		std::string leaf;
		const HeldFolder* parent = check.For(name, &leaf);
		struct stat st;
		bool there = parent != nullptr && parent->Look(leaf, &st) == B_OK;
		bool folder = name.back() == '/';
		bool right = there && (folder ? S_ISDIR(st.st_mode)
			: (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))
				&& (part.sizes.empty() || uint64_t(st.st_size) == part.sizes[i]));
		(right ? outcome.placed : outcome.missing).push_back(name);
	}
	return outcome;
}
