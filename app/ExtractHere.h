#pragma once
// Where "Extract Here" puts an archive's entries, as peer archive managers do: beside the
// archive when every entry sits under one top folder, else in a new folder named after the
// archive, so that loose files never spill into the folder the archive lies in.

#include <string>
#include <vector>

namespace extract_here {

// The one top folder every entry sits under ("photos" for photos/ and photos/a.jpg), or ""
// when there is none: a loose file, two top entries, or no entry at all.
std::string SingleTopFolder(const std::vector<std::string>& names);

// The folder named after the archive: its name without the last extension ("photos.zip" is
// "photos"; ".zip" stays ".zip").
std::string FolderNameFor(const std::string& archiveName);

// In folder, the folder named after the archive, made if it is not there yet: an existing
// folder of that name is used (what would be replaced is asked about); when something else
// (a file, a link) has the name, the first free "NAME (2)", "NAME (3)" ... is made. Empty,
// with the reason in *error, when none can be made.
std::string MakeFolderFor(const std::string& folder, const std::string& archiveName,
	std::string* error);

}
