/*
 * Decides by the file type first and goes to the disk only for the rest, where a link is followed
 * to see whether it ends at a folder.
 */
#include "panels/TDirFilter.h"

#include <cstring>

#include "kit/storage/Entry.h"
#include "kit/storage/Node.h"
#include "kit/storage/TypeString.h"

bool TDirFilter::Filter(const entry_ref* ref, BNode*, struct stat*, const char* filetype)
{
	if (ref == nullptr || filetype == nullptr)
		return false;
	if (strcmp(filetype, B_DIRECTORY_MIME_TYPE) == 0 || strcmp(filetype, B_VOLUME_MIME_TYPE) == 0)
		return true;
	return IsLinkToFolder(ref);
}

bool TDirFilter::IsLinkToFolder(const entry_ref* ref)
{
	// False keeps the entry on the link itself; once followed, it would no longer test as a link.
	BEntry entry(ref, false);
	if (entry.InitCheck() != B_OK || !entry.IsSymLink())
		return false;
	// Opening a node follows the link.
	BNode node(ref);
	return node.InitCheck() == B_OK && node.IsDirectory();
}
