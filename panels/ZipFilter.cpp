/*
 * Admits folders, volumes and zip-typed files by their type alone, then settles links, and judges
 * what is left by its name.
 */
#include "panels/ZipFilter.h"

#include <cstring>
#include <string>

#include "kit/storage/Entry.h"
#include "kit/storage/TypeString.h"
#include "panels/TDirFilter.h"

bool ZipFilter::Filter(const entry_ref* ref, BNode*, struct stat*, const char* filetype)
{
	if (ref == nullptr || filetype == nullptr)
		return false;
	if (strcmp(filetype, B_DIRECTORY_MIME_TYPE) == 0 || strcmp(filetype, B_ZIP_MIME_TYPE) == 0
		|| strcmp(filetype, B_VOLUME_MIME_TYPE) == 0)
		return true;
	BEntry entry(ref, false);
	// Answered before the name is looked at, so a link called "a.zip" that leads to a file does
	// not pass by its name.
	if (entry.InitCheck() == B_OK && entry.IsSymLink())
		return TDirFilter::IsLinkToFolder(ref);
	return HasZipSuffix(ref->Path().c_str());
}

bool ZipFilter::HasZipSuffix(const char* text)
{
	if (text == nullptr)
		return false;
	size_t length = strlen(text);
	// With fewer bytes the tail would begin before the text; ".zip" alone just passes.
	if (length < 4)
		return false;
	// Bytes, not characters: a name in any script still ends in ASCII ".zip".
	const char* tail = text + length - 4;
	static const char kSuffix[] = ".zip";
	for (int i = 0; i < 4; i++) {
		char c = tail[i];
		if (c >= 'A' && c <= 'Z')
			c = char(c - 'A' + 'a');
		if (c != kSuffix[i])
			return false;
	}
	return true;
}
