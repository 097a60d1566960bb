#pragma once
// Lets a file panel show folders and volumes only, links to folders among them. Holds no
// state; called on the panel's threads.

#include "kit/tracker/RefFilter.h"

class BEntry;

class TDirFilter final : public BRefFilter {
public:
	bool Filter(const entry_ref* ref, BNode* node, struct stat* st,
		const char* filetype) override;

	// True when the entry is a link that leads, through every further link, to a folder;
	// false for a dangling link and anything that is not a link.
	static bool IsLinkToFolder(const entry_ref* ref);
};
