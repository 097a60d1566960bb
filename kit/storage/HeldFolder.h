#pragma once
// A folder held by its descriptor, and the file work inside it that can never reach what lies
// outside: every name is relative to the folder and is resolved without following any link
// (openat2 with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS where the kernel has it, else a walk
// part by part with O_NOFOLLOW | O_DIRECTORY). A rename of the folder, or of a folder above
// it, changes nothing: the descriptor stays on the folder that was opened.
//
// Names are relative, parts separated by "/" (one trailing "/" allowed); an absolute or empty
// name, or one with an empty, "." or ".." part, is B_BAD_VALUE. When a part on the way is not a
// folder the call fails with B_LINK_LIMIT for a link, B_NOT_A_DIRECTORY for anything else and
// B_ENTRY_NOT_FOUND when it is missing. The last part is never followed either: a link there
// is acted on itself. A name's parent is found again on every call; callers that act on many
// entries of one folder hold that folder (SetTo with the parent) and pass the last parts.
//
// Any thread may use a HeldFolder while nobody moves or destroys it.

#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "kit/support/SupportDefs.h"

class HeldFolder final {
public:
	HeldFolder() = default;
	~HeldFolder();
	HeldFolder(HeldFolder&& other) noexcept;
	HeldFolder& operator=(HeldFolder&& other) noexcept;
	HeldFolder(const HeldFolder&) = delete;
	HeldFolder& operator=(const HeldFolder&) = delete;

	// The folder at path; links on the way are followed, since the caller chose the path.
	status_t SetTo(const char* path);
	// The folder at name inside parent.
	status_t SetTo(const HeldFolder& parent, std::string_view name);
	void Unset();
	bool IsValid() const { return fFd >= 0; }
	int Descriptor() const { return fFd; }

	// The status of what lies at name (of a link itself); name "" is the folder.
	status_t Look(std::string_view name, struct stat* st) const;
	// Every name in the folder ("." and ".." aside), in the order the folder gives them,
	// and, when asked, whether each is a folder (a link to one is not).
	status_t ReadNames(std::vector<std::string>* names,
		std::vector<bool>* folders = nullptr) const;
	// Opens the file at name as open(2) does with flags (O_CLOEXEC and O_NOFOLLOW added: a
	// link there is refused with B_LINK_LIMIT): its descriptor, the caller's to close, or -1
	// and the status in *status.
	int OpenFile(std::string_view name, int flags, mode_t mode = 0600,
		status_t* status = nullptr) const;

	// Makes each missing folder of name (name's last part too), with mode as mkdir does;
	// B_OK when all of them are folders.
	status_t MakeFolders(std::string_view name, mode_t mode) const;
	// Makes a new folder with a name nobody could guess (prefix and six random letters), of
	// mode 0700, as mkdtemp does, and holds it in made once it is checked to be that very
	// folder: the user's own, of mode 0700 and empty. Its name goes to madeName. On a file
	// system that keeps no modes it is removed again: B_NOT_ALLOWED.
	status_t MakePrivateFolder(std::string_view prefix, HeldFolder* made,
		std::string* madeName) const;

	// Removes what lies at name: a file or a link, or a folder with all it holds, never
	// following a link on the way down (a folder of the user's own that denies its owner
	// writing is opened up first). B_OK when nothing is there.
	status_t Remove(std::string_view name) const;
	// Removes the file or link at name, never a folder (B_IS_A_DIRECTORY); B_OK when
	// nothing is there.
	status_t Unlink(std::string_view name) const;
	// Removes the file at name only while it is the very one seen (a regular file, same device
	// and inode): B_NOT_ALLOWED when something else stands there now, B_OK when nothing does.
	status_t UnlinkIfSame(std::string_view name, const struct stat& seen) const;
	// Removes the folder at name with all it holds, never a file or a link
	// (B_NOT_A_DIRECTORY); B_OK when nothing is there.
	status_t RemoveFolder(std::string_view name) const;
	// Removes everything the folder holds.
	status_t RemoveContents() const;
	// Removes the very folder held by folder from this one, emptying it first: at name, or
	// under whatever name it bears here now when somebody renamed it. B_OK when it is gone,
	// B_NOT_ALLOWED (and the folder emptied) when it is nowhere here.
	status_t RemoveHeld(std::string_view name, const HeldFolder& folder) const;
	// Moves what lies at name to the name to inside destination, on the same volume. A file
	// or a link replaces a file or a link there, a folder an empty folder; with exclusive
	// nothing is replaced (B_FILE_EXISTS). A folder never replaces a file, nor a file a folder.
	status_t MoveTo(std::string_view name, const HeldFolder& destination, std::string_view to,
		bool exclusive) const;
	// Sets the access and modification times of what lies at name (of a link itself).
	status_t SetTimes(std::string_view name, const struct timespec times[2]) const;
	// Sets the mode of the folder at name (B_NOT_A_DIRECTORY for anything else).
	status_t SetFolderMode(std::string_view name, mode_t mode) const;

	// Tests: every name is found by the walk, as on a kernel without openat2.
	static void WalkOnlyForTests(bool walk);

private:
	// The folder that holds a name's last part (a descriptor of its own, or fFd), and that
	// part.
	struct Parent;
	status_t OpenParent(std::string_view name, Parent* parent) const;
	// The same for a removal: B_ENTRY_NOT_FOUND when nothing is there to remove.
	status_t OpenParentToRemove(std::string_view name, Parent* parent) const;

	int fFd = -1;
};
