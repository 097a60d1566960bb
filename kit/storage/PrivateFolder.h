#pragma once
// Folders the program keeps in the private temporary folder (B_COMMON_TEMP_DIRECTORY) for
// files it hands to other programs, each held by its descriptor (HeldFolder), so that nothing
// put in it, or put in its place, leads a write or a removal elsewhere.
//
// A run keeps them together in a folder of its own, "PREFIX-XXXXXX", made on first use and
// holding a lock on its ".lock" file for as long as the run lasts. A run folder whose lock
// nobody holds was left by a run that was killed: remove_stale_run_folders takes it away.
// Inside it each use has a folder of its own, "LABEL-XXXXXX", made 0700.
//
// Any thread may call these; a PrivateFolder is used by one thread at a time.

#include <string>
#include <string_view>
#include <sys/types.h>

#include "kit/storage/HeldFolder.h"
#include "kit/support/SupportDefs.h"

namespace kit {

class PrivateFolder final {
public:
	// Takes an existing folder: path must name a real folder of the user's own (no link).
	static status_t Open(const char* path, PrivateFolder* folder);

	bool IsValid() const { return fFolder.IsValid(); }
	const std::string& Path() const { return fPath; }
	const HeldFolder& Folder() const { return fFolder; }

	// Makes each folder of relative ("a/b/c") that is missing, 0700, never through a link;
	// B_OK once all are folders. B_BAD_VALUE for an absolute path or a "." or ".." part.
	status_t MakeFolders(std::string_view relative) const;
	// Opens relative inside the folder as open(2) would with flags, never through or at a
	// link and never outside: a descriptor, or -1 with errno.
	int OpenInside(std::string_view relative, int flags, mode_t mode = 0600) const;
	// Writes a copy of the regular file at source to relative inside, which must not exist
	// yet. B_NOT_ALLOWED when source is no regular file.
	status_t CopyInto(std::string_view relative, const char* source) const;
	// Removes everything in the folder and the folder itself, never following a link; the
	// object is empty afterwards.
	status_t Remove();

private:
	HeldFolder fFolder;
	HeldFolder fParent;
	std::string fName;
	std::string fPath;
	friend status_t make_use_folder(const char*, const char*, PrivateFolder*);
};

// A new folder for one use in this run's folder of that prefix (made, with its lock, on the
// first call of the run).
status_t make_use_folder(const char* prefix, const char* label, PrivateFolder* folder);
// Removes this run's folder of that prefix with all it holds; for the end of the program.
void remove_run_folder(const char* prefix);
// Removes the run folders of that prefix whose lock no running program holds; how many.
int32 remove_stale_run_folders(const char* prefix);

}
