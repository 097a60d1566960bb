#pragma once
// Decides which entries a file panel shows. The panel calls Filter once for every entry
// it is about to show, on the thread that reads the folder (the panel's window thread,
// or the panel's maker for the first rows while the panel is being made), with the
// entry's reference, a node
// opened on it (following a link; its InitCheck fails when the node cannot be opened),
// the entry's own status (a link is a link) and its type string (see TypeString.h).
// True shows the entry. The panel does not own its filter.

#include <sys/stat.h>

#include "kit/storage/EntryRef.h"

class BNode;

class BRefFilter {
public:
	virtual ~BRefFilter() = default;
	virtual bool Filter(const entry_ref* ref, BNode* node, struct stat* st,
		const char* filetype) = 0;
};
