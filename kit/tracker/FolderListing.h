#pragma once
// Reads one folder for a file panel: its entries with what the panel's columns show,
// after the panel's rules (hidden entries only on request, folders-only panels list no
// plain file) and its ref filter. An entry that vanishes while the folder is read is
// left out; a name that is not valid UTF-8 is kept as it is in the reference and shown
// with U+FFFD in place of each bad byte. Used on the panel's window thread.
//
// Reading runs in two steps so that a panel shows its first rows at once in a large
// folder: Open reads every name and status and sorts them by name, case ignored; Next
// then passes entries through the filter, which must look at each file's content for
// its type string, in that order, a batch at a time.

#include <ctime>
#include <string>
#include <sys/types.h>
#include <vector>

#include "kit/storage/EntryRef.h"
#include "kit/support/SupportDefs.h"

class BRefFilter;

struct FolderEntry {
	entry_ref ref;
	std::string displayName;
	bool isDirectory = false;  // a folder, or a link that leads to one
	bool isLink = false;
	off_t size = 0;
	time_t modified = 0;
};

class FolderListing {
public:
	struct Options {
		uint32 nodeFlavors = 0;  // B_FILE_NODE and/or B_DIRECTORY_NODE
		bool showHidden = false;
		BRefFilter* filter = nullptr;  // not owned
	};

	// An error when the folder cannot be opened or read; the names read before a read
	// error are kept.
	status_t Open(const entry_ref& folder, const Options& options);
	// Appends up to count more entries that pass the filter, in name order; false once
	// every entry has been looked at.
	bool Next(size_t count, std::vector<FolderEntry>* shown);
	bool IsDone() const { return fNext >= fCandidates.size(); }
	// Entries not yet looked at by the filter.
	size_t CountPending() const { return fCandidates.size() - fNext; }

	// Open and Next until done.
	static status_t Read(const entry_ref& folder, const Options& options,
		std::vector<FolderEntry>* entries);

	// Valid UTF-8, each byte that does not belong to a well-formed sequence replaced by
	// U+FFFD; control characters are shown as U+FFFD too, so that a name cannot break the
	// line it is drawn on.
	static std::string DisplayName(const std::string& name);
	static bool IsHidden(const std::string& name) { return !name.empty() && name[0] == '.'; }

private:
	bool Accept(FolderEntry& entry);

	Options fOptions;
	std::vector<FolderEntry> fCandidates;
	size_t fNext = 0;
};
