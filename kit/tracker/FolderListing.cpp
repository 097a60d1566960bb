/*
 * Builds the list of entries a file panel can show. Open collects names and statuses into
 * fCandidates, dropping what the hidden and flavor rules exclude, and sorts them; Next walks that
 * vector with the cursor fNext and moves accepted entries out to the caller. The cursor goes
 * forward until another Open resets it, so Open has to come first. The filter pointer is borrowed
 * and must stay valid until the last call to Next.
 */
#include "kit/tracker/FolderListing.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

#include "kit/storage/Directory.h"
#include "kit/storage/Node.h"
#include "kit/storage/StorageDefs.h"
#include "kit/storage/TypeString.h"
#include "kit/tracker/RefFilter.h"

namespace {

const char kReplacement[] = "\xef\xbf\xbd";

// The length of the well-formed UTF-8 sequence at text, or 0.
size_t sequence_length(const unsigned char* text, size_t left)
{
	unsigned char c = text[0];
	if (c < 0x80)
		return 1;
	size_t length;
	// Four lead bytes narrow the range of the second byte: E0 and F0 would otherwise admit
	// overlong forms, ED surrogates, and F4 code points above U+10FFFF.
	unsigned char low = 0x80, high = 0xbf;
	if (c >= 0xc2 && c <= 0xdf)
		length = 2;
	else if (c >= 0xe0 && c <= 0xef) {
		length = 3;
		if (c == 0xe0)
			low = 0xa0;
		else if (c == 0xed)
			high = 0x9f;
	} else if (c >= 0xf0 && c <= 0xf4) {
		length = 4;
		if (c == 0xf0)
			low = 0x90;
		else if (c == 0xf4)
			high = 0x8f;
	} else
		return 0;
	// The test of left comes first, so text[1] is not read when the sequence would run past the
	// end of the name.
	if (left < length || text[1] < low || text[1] > high)
		return 0;
	for (size_t i = 2; i < length; i++) {
		if (text[i] < 0x80 || text[i] > 0xbf)
			return 0;
	}
	return length;
}

} // namespace

std::string FolderListing::DisplayName(const std::string& name)
{
	std::string shown;
	shown.reserve(name.size());
	auto bytes = reinterpret_cast<const unsigned char*>(name.data());
	for (size_t i = 0; i < name.size();) {
		size_t length = sequence_length(bytes + i, name.size() - i);
		// A bad byte is skipped alone and the next one is tried as a new start: the bytes 61 FF 62
		// are shown as a, U+FFFD, b.
		if (length == 0 || bytes[i] < 0x20 || bytes[i] == 0x7f) {
			shown += kReplacement;
			i++;
		} else {
			shown.append(name, i, length);
			i += length;
		}
	}
	return shown;
}

status_t FolderListing::Open(const entry_ref& folder, const Options& options)
{
	fOptions = options;
	fCandidates.clear();
	fNext = 0;
	BDirectory directory(&folder);
	if (status_t status = directory.InitCheck(); status != B_OK)
		return status;

	status_t result = B_OK;
	entry_ref ref;
	for (;;) {
		status_t status = directory.GetNextRef(&ref);
		if (status == B_ENTRY_NOT_FOUND)
			break;
		if (status != B_OK) {
			result = status;
			break;
		}
		if (!options.showHidden && IsHidden(ref.name))
			continue;
		// The directory's path is real, so the entry's own status is one lstat away.
		std::string path = ref.Path();
		struct stat st;
		if (lstat(path.c_str(), &st) != 0)
			continue;

		FolderEntry entry;
		entry.isLink = S_ISLNK(st.st_mode);
		struct stat target;
		// stat follows the link where lstat did not, so a link whose target is gone stays a
		// non-folder.
		entry.isDirectory = S_ISDIR(st.st_mode)
			|| (entry.isLink && stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode));
		// Files are dropped when folders are asked for without files; flavors of 0 keep both.
		if (!entry.isDirectory && !(options.nodeFlavors & B_FILE_NODE)
			&& (options.nodeFlavors & B_DIRECTORY_NODE))
			continue;
		entry.size = st.st_size;
		entry.modified = st.st_mtime;
		entry.displayName = DisplayName(ref.name);
		// The move comes after the path and the display name have been taken from ref, as it may
		// leave ref empty.
		entry.ref = std::move(ref);
		fCandidates.push_back(std::move(entry));
	}
	std::stable_sort(fCandidates.begin(), fCandidates.end(),
		[](const FolderEntry& a, const FolderEntry& b) {
			return strcasecmp(a.displayName.c_str(), b.displayName.c_str()) < 0;
		});
	return result;
}

bool FolderListing::Accept(FolderEntry& entry)
{
	if (fOptions.filter == nullptr)
		return true;
	struct stat st;
	BString type;
	// Gone since the folder was read. The folder's path is real, so the entry's own
	// status is one lstat away.
	if (lstat(entry.ref.Path().c_str(), &st) != 0 || get_type_string(entry.ref, &type) != B_OK)
		return false;
	BNode node(&entry.ref);
	return fOptions.filter->Filter(&entry.ref, &node, &st, type.String());
}

bool FolderListing::Next(size_t count, std::vector<FolderEntry>* shown)
{
	for (size_t accepted = 0; accepted < count && fNext < fCandidates.size();) {
		// The cursor passes the entry before the filter sees it, so neither a refused nor a
		// moved-out entry is visited again.
		FolderEntry& entry = fCandidates[fNext++];
		if (Accept(entry)) {
			shown->push_back(std::move(entry));
			accepted++;
		}
	}
	return !IsDone();
}

status_t FolderListing::Read(const entry_ref& folder, const Options& options,
	std::vector<FolderEntry>* entries)
{
	if (entries == nullptr)
		return B_BAD_VALUE;
	entries->clear();
	FolderListing listing;
	status_t status = listing.Open(folder, options);
	// One call with SIZE_MAX drains the list. This runs even when Open failed, so entries read
	// before an error still reach the caller.
	while (listing.Next(SIZE_MAX, entries)) {
	}
	return status;
}
