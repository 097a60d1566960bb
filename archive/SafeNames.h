#pragma once
// The forms in which names reach zip and unzip so that each selects exactly itself. Both
// programs read entry names as wildcard patterns ("*", "?", "[...]", "\" escapes) and take a
// leading "-" as an option; unzip also globs the last component of the archive's own path.

#include <functional>
#include <string>
#include <vector>

// An entry name for unzip: a backslash before "\", "[", "]", "*", "?" and a leading "-".
std::string UnzipEntryPattern(const std::string& name);

// The patterns that make `zip -d` (after "--", run in an empty working directory) delete
// exactly the entry: a backslash before "\", "[", "]", "*", "?" and before the first
// character; and, for a UTF-8 name that zip shows in its "#Uxxxx" form, that form too, unless
// another entry is literally called so (isEntry answers that).
std::vector<std::string> ZipDeletePatterns(const std::string& name,
	const std::function<bool(const std::string&)>& isEntry);

// zip's "#Uxxxx" / "#Lxxxxxx" spelling of a name's non-ASCII characters, or "" when the name
// is plain ASCII or not valid UTF-8.
std::string ZipEscapedUnicodeName(const std::string& name);

// The archive's path for unzip: when its last component holds a wildcard, "[" becomes "[[]",
// "*" "[*]", "?" "[?]" and "\" "\\"; without one unzip takes the path literally.
std::string UnzipArchivePath(const std::string& path);
