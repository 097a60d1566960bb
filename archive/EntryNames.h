#pragma once
// Entry names between the archive, unzip's words and the disk.
//
// unzip shows a control character of a name as a caret and a letter (a newline as "^J",
// DEL in a UTF-8 locale as the bytes C1 BF), so its listing cannot tell "a^Jb" from a name
// that holds a newline, and a name in that form selects nothing. zipnote prints the stored
// names as they are, one block per entry in the listing's order:
//
//   @ a
//   b
//   @ (comment above this line)
//   @ (zip file comment below this line)
//
// A comment line never begins with "@" there (zipnote writes "\@"), and a stored name is
// found by walking its shown form along zipnote's text, so neither can pose as another.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Whether unzip may have shown a stored character of this name in another form.
bool MayHideStoredCharacters(std::string_view shown);

// The stored names of every entry, from zipnote's output and the names unzip's listing
// showed, in listing order; nothing when the two do not agree.
std::optional<std::vector<std::string>> StoredNamesFromNotes(const std::string& notes,
	const std::vector<std::string>& shown);

// Whether VisibleName would change the name.
bool HasInvisibleCharacters(std::string_view name);
// The name as the list shows it: every control character as its picture (U+2400 on), a
// picture that the name holds itself after U+2426, so that no two names look alike.
std::string VisibleName(std::string_view name);

// Where unzip may write an entry, relative to the destination: it drops leading slashes
// and "." and ".." parts, drops control characters (DEL too, or writes it as C1 BF in a
// UTF-8 locale), and may take "\" for "/" and, with -L, lower-case the name. Every form it
// may take, the most likely first; with junkPaths only the last part.
// Whether unzip writes the entry under exactly its name (without -L).
bool IsPlainEntryName(const std::string& name);
std::vector<std::string> UnzipDiskPaths(const std::string& name, bool junkPaths,
	bool lowercase);
