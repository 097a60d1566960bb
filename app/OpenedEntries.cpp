/*
 * Keeps a record of each archive entry opened or dragged out, with a private folder for its files.
 * An opened entry goes through Begin, which makes the folder and gives out a cookie, then through
 * Ready, which watches and launches the file, or Failed, which drops it. After that Changed
 * compares checksums and puts up a question, whose answer goes to the window as a message and is
 * settled in Answered. A drag goes from BeginDrag to DraggedFiles. CloseAll ends both kinds.
 */
#include "app/OpenedEntries.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/EntryNames.h"
#include "archive/ZipMiArch.h"
#include "kit/app/FileWatch.h"
#include "kit/app/Roster.h"
#include "kit/interface/Alert.h"
#include "kit/interface/Invoker.h"
#include "kit/interface/Window.h"
#include "kit/storage/EntryRef.h"
#include "kit/support/Checksum.h"
#include "runner/MessageCodes.h"

// A cookie is used up only when the folder was made, so a failure leaves no record behind. Cookies
// start at 1, which keeps 0 free for failure.
int32 OpenedEntries::Begin(const std::string& name, uint32 crc, std::string* folder,
	std::string* why)
{
	Opened opened{fNextCookie, name, {}, {}, -1, crc};
	if (status_t status = kit::make_use_folder(kHandedFilesPrefix, "open", &opened.folder);
			status != B_OK) {
		*why = "No folder could be made to open " + VisibleName(name) + " in: "
			+ strerror_status(status) + ".";
		return 0;
	}
	*folder = opened.folder.Path();
	fOpened.push_back(std::move(opened));
	return fNextCookie++;
}

OpenedEntries::Opened* OpenedEntries::Find(int32 cookie)
{
	auto found = std::find_if(fOpened.begin(), fOpened.end(),
		[cookie](const Opened& opened) { return opened.cookie == cookie; });
	return found == fOpened.end() ? nullptr : &*found;
}

std::string OpenedEntries::Ready(int32 cookie, const std::string& path)
{
	Opened* opened = Find(cookie);
	// A file must lie in its own folder, as the engine was told; anything else is not ours.
	if (opened == nullptr || path.rfind(opened->folder.Path() + "/", 0) != 0)
		return "";
	opened->path = path;
	// The watch starts before the launch, so that a save made as soon as the program is up is not
	// missed.
	opened->watch = kit::watch_file(path.c_str(), BMessenger(fWindow), kMsgEntryChanged);
	entry_ref ref;
	if (get_ref_for_path(path.c_str(), &ref) != B_OK)
		return "";
	status_t status = be_roster->Launch(&ref);
	if (status == B_LAUNCH_FAILED_APP_NOT_FOUND) {
		return "No program is there to open " + VisibleName(opened->name) + " with. VeskZip "
			"opens files with the desktop's \"xdg-open\" (of the package xdg-utils), or with "
			"the program that VESKZIP_OPENER names.";
	}
	if (status != B_OK)
		return "The desktop's opener could not be started for " + VisibleName(opened->name)
			+ ".";
	return "";
}

void OpenedEntries::Failed(int32 cookie)
{
	auto found = std::find_if(fOpened.begin(), fOpened.end(),
		[cookie](const Opened& opened) { return opened.cookie == cookie; });
	if (found == fOpened.end())
		return;
	if (found->watch > 0)
		kit::stop_watching(found->watch);
	found->folder.Remove();
	fOpened.erase(found);
}

// Runs the file through the checksum in blocks, carrying the sum from one to the next. Only
// reaching the end of the file counts as success; a read error gives false.
bool OpenedEntries::FileCrc(const Opened& opened, uint32* crc)
{
	// Ready stored this path only after finding that it starts with the folder's path and a slash,
	// so the cut is in range.
	std::string relative = opened.path.substr(opened.folder.Path().size() + 1);
	// Non-blocking, so that a pipe put in the file's place cannot hold up the window's thread.
	int fd = opened.folder.OpenInside(relative, O_RDONLY | O_NONBLOCK);
	if (fd < 0)
		return false;
	uint32 sum = 0;
	char buffer[65536];
	bool read_all = true;
	for (;;) {
		ssize_t got = read(fd, buffer, sizeof buffer);
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0) {
			read_all = got == 0;
			break;
		}
		sum = kit::crc32(sum, buffer, size_t(got));
	}
	close(fd);
	*crc = sum;
	return read_all;
}

void OpenedEntries::Changed(int32 watch)
{
	auto found = std::find_if(fOpened.begin(), fOpened.end(),
		[watch](const Opened& opened) { return opened.watch == watch; });
	// One question at a time for an entry: saves made while it is open are dropped here, and
	// Answered takes in the bytes they left.
	if (found == fOpened.end() || found->asking)
		return;
	uint32 crc = 0;
	// Saved with the same bytes, or told twice of one save: nothing to ask.
	if (!FileCrc(*found, &crc) || crc == found->crc)
		return;
	found->asking = true;
	BMessage* answer = new BMessage(kMsgEntryAnswer);
	answer->AddInt32(kCookieField, found->cookie);
	// Button 0 refuses and gets the Escape key; button 1 has the value of kUpdate, which Answered
	// looks for.
	BAlert* alert = new BAlert(kQuestionTitle, (VisibleName(found->name) + " was changed. "
		"Update it in the archive?").c_str(), "Don't update", "Update", nullptr,
		B_WIDTH_AS_USUAL, B_IDEA_ALERT);
	alert->SetShortcut(0, B_ESCAPE);
	alert->Go(new BInvoker(answer, BMessenger(fWindow)));
}

bool OpenedEntries::Answered(int32 cookie, int32 which, std::string* name, std::string* path)
{
	Opened* opened = Find(cookie);
	// CloseAll may have dropped the entry while its question was open; name and path then stay
	// untouched.
	if (opened == nullptr)
		return false;
	opened->asking = false;
	FileCrc(*opened, &opened->crc);
	*name = opened->name;
	*path = opened->path;
	return which == kUpdate;
}

std::string OpenedEntries::BeginDrag(int32 drag, const std::vector<std::string>& names,
	std::string* why)
{
	Dragged dragged{drag, {}, names};
	if (status_t status = kit::make_use_folder(kHandedFilesPrefix, "drag", &dragged.folder);
			status != B_OK) {
		*why = std::string("No folder could be made for the entries dragged: ")
			+ strerror_status(status) + ".";
		return "";
	}
	std::string path = dragged.folder.Path();
	fDragged.push_back(std::move(dragged));
	return path;
}

// Finds the deepest folder shared by the paths, then cuts each path one level below it. For
// "a/b/x" and "a/b/c/y" the shared folder is "a/b/", and the items are "a/b/x" and "a/b/c".
std::vector<std::string> OpenedEntries::DroppedItems(const std::vector<std::string>& names)
{
	// Where unzip writes each: never a "." or ".." part, never from the root.
	std::vector<std::string> paths;
	for (const std::string& name : names) {
		std::vector<std::string> forms = UnzipDiskPaths(name, false, false);
		if (!forms.empty() && !forms.front().empty())
			paths.push_back(forms.front());
	}
	if (paths.empty())
		return {};
	auto parent = [](const std::string& path) {
		std::string trimmed = path;
		while (!trimmed.empty() && trimmed.back() == '/')
			trimmed.pop_back();
		size_t slash = trimmed.rfind('/');
		return slash == std::string::npos ? std::string() : trimmed.substr(0, slash + 1);
	};
	// The deepest folder of every one: cut back to a "/" where two parents part.
	std::string common = parent(paths.front());
	for (const std::string& path : paths) {
		std::string folder = parent(path);
		size_t same = 0;
		while (same < common.size() && same < folder.size() && common[same] == folder[same])
			same++;
		// Equal letters are not enough: "docs/one/" and "docs/old/" agree up to "docs/o", which is
		// cut back to "docs/".
		size_t cut = common.substr(0, same).rfind('/');
		common = cut == std::string::npos ? std::string() : common.substr(0, cut + 1);
	}
	std::vector<std::string> items;
	for (const std::string& path : paths) {
		std::string rest = path.substr(common.size());
		std::string item = common + rest.substr(0, rest.find('/'));
		if (!item.empty() && std::find(items.begin(), items.end(), item) == items.end())
			items.push_back(item);
	}
	return items;
}

std::vector<std::string> OpenedEntries::DraggedFiles(int32 drag) const
{
	auto found = std::find_if(fDragged.begin(), fDragged.end(),
		[drag](const Dragged& dragged) { return dragged.drag == drag; });
	if (found == fDragged.end())
		return {};
	std::vector<std::string> files;
	for (const std::string& item : DroppedItems(found->names)) {
		// What a link names is not the archive's to hand out.
		struct stat st;
		if (found->folder.Folder().Look(item, &st) == B_OK && !S_ISLNK(st.st_mode))
			files.push_back(found->folder.Path() + "/" + item);
	}
	return files;
}

void OpenedEntries::CloseAll()
{
	for (Dragged& dragged : fDragged)
		dragged.folder.Remove();
	fDragged.clear();
	for (Opened& opened : fOpened) {
		if (opened.watch > 0)
			kit::stop_watching(opened.watch);
		opened.folder.Remove();
	}
	// The cookie counter is not set back, so a late answer about an entry dropped here cannot
	// match a newer one.
	fOpened.clear();
}

std::string OpenedEntries::PathOf(const std::string& name) const
{
	for (const Opened& opened : fOpened)
		if (opened.name == name && !opened.path.empty())
			return opened.path;
	return "";
}
