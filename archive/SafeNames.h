#pragma once
// The forms in which names reach zip and unzip so that each selects exactly itself. Both
// programs read entry names as wildcard patterns ("*", "?", "[...]", "\" escapes) and take a
// leading "-" as an option; unzip also globs the last component of the archive's own path.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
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

// The name zip's "#Uxxxx" / "#Lxxxxxx" spelling stands for, in UTF-8; "" when the text holds
// no such spelling.
std::string ZipUnescapedName(const std::string& text);

// One UTF-8 sequence at text[at]: its length and code point; 0 when it is not valid
// (overlong, surrogate, cut short).
size_t DecodeUtf8(std::string_view text, size_t at, uint32_t* codePoint);
void AppendUtf8(std::string* text, uint32_t codePoint);

// The archive's path for unzip: when its last component holds a wildcard, "[" becomes "[[]",
// "*" "[*]", "?" "[?]" and "\" "\\"; without one unzip takes the path literally.
std::string UnzipArchivePath(const std::string& path);
