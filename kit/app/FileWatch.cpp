/*
 * Turns inotify events on folders into messages about single files. Add records a watch under a
 * fresh id, and Read, on a detached thread started with the first use, matches each event's folder
 * and name against the recorded watches and sends every match its notice. The map of watches is
 * shared between the callers and that thread, and fMutex guards it.
 */
#include "kit/app/FileWatch.h"

#include <cerrno>
#include <climits>
#include <map>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "kit/app/Message.h"
#include "kit/storage/StorageErrors.h"

namespace kit {

namespace {

struct Watch {
	int32 id;
	int folderWatch;  // the system's watch of the folder
	std::string folder;
	std::string name;
	BMessenger target;
	uint32 what;
};

class Watcher {
public:
	static Watcher& Get()
	{
		// Never freed: its thread reads for as long as the program runs.
		static Watcher* watcher = new Watcher;
		return *watcher;
	}

	int32 Add(const char* path, const BMessenger& target, uint32 what)
	{
		std::string text = path != nullptr ? path : "";
		// Splits at the last slash: "/tmp/a.txt" gives folder "/tmp" and name "a.txt", "/a" gives
		// "/" and "a". A relative path, or one ending in a slash, is refused.
		size_t slash = text.rfind('/');
		if (text.empty() || text[0] != '/' || slash == std::string::npos || slash + 1 == text.size())
			return B_BAD_VALUE;
		std::lock_guard lock(fMutex);
		if (fInotify < 0)
			return B_ERROR;
		std::string folder = slash == 0 ? "/" : text.substr(0, slash);
		// inotify returns the same descriptor for a folder already watched, so watches of files in
		// one folder share folderWatch.
		int folderWatch = inotify_add_watch(fInotify, folder.c_str(),
			IN_CLOSE_WRITE | IN_MOVED_TO | IN_ONLYDIR);
		if (folderWatch < 0)
			return storage_status(errno);
		int32 id = fNextId++;
		fWatches[id] = {id, folderWatch, folder, text.substr(slash + 1), target, what};
		return id;
	}

	void Remove(int32 id)
	{
		std::lock_guard lock(fMutex);
		auto found = fWatches.find(id);
		if (found == fWatches.end())
			return;
		int folderWatch = found->second.folderWatch;
		fWatches.erase(found);
		// The folder's watch may serve other files too, so it goes only with the last entry that
		// uses it.
		for (const auto& [other, watch] : fWatches)
			if (watch.folderWatch == folderWatch)
				return;
		inotify_rm_watch(fInotify, folderWatch);
	}

private:
	Watcher()
	{
		fInotify = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
		if (fInotify >= 0)
			std::thread([this] { Read(); }).detach();
	}

	void Read()
	{
		alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
		for (;;) {
			pollfd ready{fInotify, POLLIN, 0};
			if (poll(&ready, 1, -1) < 0 && errno != EINTR)
				return;
			// The descriptor does not block, so after an interrupted poll this fails and the loop
			// waits again.
			ssize_t got = read(fInotify, buffer, sizeof buffer);
			if (got <= 0)
				continue;
			std::vector<std::pair<BMessenger, BMessage>> notices;
			{
				std::lock_guard lock(fMutex);
				for (ssize_t at = 0; at < got;) {
					auto* event = reinterpret_cast<inotify_event*>(buffer + at);
					// Advances before the tests below, so that a skipped event is not read again;
					// len covers the name and its padding.
					at += ssize_t(sizeof(inotify_event) + event->len);
					if (event->len == 0 || (event->mask & IN_ISDIR))
						continue;
					for (const auto& [id, watch] : fWatches) {
						if (watch.folderWatch != event->wd || watch.name != event->name)
							continue;
						BMessage notice(watch.what);
						notice.AddInt32("watch", id);
						notice.AddString("path", (watch.folder == "/" ? "" : watch.folder) + "/"
							+ watch.name);
						notices.emplace_back(watch.target, std::move(notice));
					}
				}
			}
			// Sent outside the lock: a full queue may keep the send waiting.
			for (auto& [target, notice] : notices)
				target.SendMessage(&notice);
		}
	}

	std::mutex fMutex;
	int fInotify = -1;
	int32 fNextId = 1;
	std::map<int32, Watch> fWatches;
};

}

int32 watch_file(const char* path, const BMessenger& target, uint32 what)
{
	return Watcher::Get().Add(path, target, what);
}

void stop_watching(int32 watch)
{
	Watcher::Get().Remove(watch);
}

}
