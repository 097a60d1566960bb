#pragma once
// The entries of the archive on show that the user opened with the desktop's applications:
// each extracted by the engine into a folder of its own in the private temporary folder,
// handed to the desktop's opener, and watched. When a file's bytes change, the window asks
// once, "NAME was changed. Update it in the archive?", and again only when they change
// after the answer. Closing takes the folders away.
//
// The main window owns it; used on its thread only.

#include <string>
#include <vector>

#include "kit/storage/PrivateFolder.h"
#include "kit/support/SupportDefs.h"

class BWindow;

class OpenedEntries final {
public:
	explicit OpenedEntries(BWindow* window) : fWindow(window) {}
	~OpenedEntries() { CloseAll(); }

	// A folder for the entry whose bytes have that CRC-32 (as the listing shows it). The
	// entry's cookie, with the folder's path, or 0 and why not.
	int32 Begin(const std::string& name, uint32 crc, std::string* folder, std::string* why);
	// The engine wrote the entry at path: it is handed to the desktop's opener and watched.
	// What to tell the user when that fails, else "".
	std::string Ready(int32 cookie, const std::string& path);
	// It could not be written: its folder goes.
	void Failed(int32 cookie);
	// A watched file was written: asks the question unless its bytes are those known or a
	// question about it is open.
	void Changed(int32 watch);
	// The question's answer: true when the bytes are to go back, with the entry's name and
	// the file's path. Either answer makes the bytes now in the file the known ones.
	bool Answered(int32 cookie, int32 which, std::string* name, std::string* path);
	// A folder for the files of a drag of the entries named (stored names): its path, or ""
	// and why not. Kept until CloseAll, since the drop's program copies from it afterwards.
	std::string BeginDrag(int32 drag, const std::vector<std::string>& names, std::string* why);
	// What a drop gets once the engine wrote the drag's entries: each entry's file or folder
	// below the deepest folder that holds all of them, once (see DroppedItems), those that
	// are there and no link.
	std::vector<std::string> DraggedFiles(int32 drag) const;
	// Stops every watch and removes every folder.
	void CloseAll();

	// Where each of the entries named lies once written, relative to the drag's folder, as
	// the items a drop takes: below the deepest folder of all of them, a folder once.
	static std::vector<std::string> DroppedItems(const std::vector<std::string>& names);

	int32 Count() const { return int32(fOpened.size()); }
	// For tests: the file of an entry opened, "" when none is.
	std::string PathOf(const std::string& name) const;

	static constexpr int32 kUpdate = 1;
	// The question's window name.
	static constexpr const char* kQuestionTitle = "Entry changed";

private:
	struct Opened {
		int32 cookie;
		std::string name;
		kit::PrivateFolder folder;
		std::string path;
		int32 watch = -1;
		uint32 crc;
		bool asking = false;
	};

	Opened* Find(int32 cookie);
	// The CRC-32 of the file's bytes now; false when it cannot be read.
	static bool FileCrc(const Opened& opened, uint32* crc);

	struct Dragged {
		int32 drag;
		kit::PrivateFolder folder;
		std::vector<std::string> names;
	};

	BWindow* fWindow;
	std::vector<Opened> fOpened;
	std::vector<Dragged> fDragged;
	int32 fNextCookie = 1;
};
