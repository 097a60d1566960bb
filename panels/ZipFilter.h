#pragma once
// Lets a file panel show folders, volumes and zip archives: files of the zip type and files
// whose name ends in ".zip" in any letter case. A link is shown only when it leads to a
// folder, never when it leads to an archive. Holds no state; called on the panel's threads.

#include "kit/tracker/RefFilter.h"

class ZipFilter final : public BRefFilter {
public:
	bool Filter(const entry_ref* ref, BNode* node, struct stat* st,
		const char* filetype) override;

	// True when the last four bytes of text are ".zip", ASCII letters in any case.
	static bool HasZipSuffix(const char* text);
};
