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
// Whether the name unzip shows may differ from the stored one, or from the one unzip itself
// matches and writes: a control character in caret form, or any byte over 0x7F. unzip
// converts names of DOS, OS/2 and Windows hosts from their code page (cp437 and the like) to
// ISO 8859-1 before it shows, matches and writes them, and takes the name of an entry with a
// Unicode Path extra field from that field; zip matches the stored bytes.
bool MayShowOtherwise(std::string_view shown);

// The two names of an entry: as stored (for zip, which zipnote prints, with the characters of
// a UTF-8 name as "#Uxxxx") and as unzip matches and writes it (converted, or taken from the
// Unicode Path field; control characters as they are).
struct EntryForms {
	std::string stored;
	std::string unzip;
	bool operator==(const EntryForms&) const = default;
};
// Both forms of every entry, in listing order, from zipnote's output and the names unzip's
// listing showed; nothing when the two do not agree.
std::optional<std::vector<EntryForms>> EntryFormsFromNotes(const std::string& notes,
	const std::vector<std::string_view>& shown);

// The name in the desktop's encoding, UTF-8, for the user's eyes: as it is when it is valid
// UTF-8, else every byte read as Windows-1252 (unzip shows converted names in ISO 8859-1, and
// a name of an old Unix zip is mostly Latin-1), then in its VisibleName form.
std::string DisplayName(std::string_view name);
bool IsValidUtf8(std::string_view text);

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
