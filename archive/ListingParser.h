#pragma once
// Reads the lines of `unzip -v -q ARCHIVE` into entries. Fed whole lines (see LineJoiner),
// on one thread; an entry is made of parts of its line, which must outlive it. The quiet listing has no "Archive:" line and no comment, so no line before
// the header can pose as an entry:
//
//  Length   Method    Size  Cmpr    Date    Time   CRC-32   Name
// --------  ------  ------- ---- ---------- ----- --------  ----
//     3000  Defl:N       20  99% 2026-12-22 03:16 da865b0d  z.bin
//        3  Defl:N        5 -67% 2026-12-22 03:16 ab77ffe3  grown.bin
// --------          -------  ---                            -------
//     3008               28  99%                            4 files
//
// The totals line after the second separator announces how many entries the archive has,
// so that a line that could not be read is never lost without a word.

#include <optional>
#include <string_view>

#include "kit/support/SupportDefs.h"

// The nine texts of one entry line, in listing order, as parts of the line.
struct ListingEntry {
	enum Field {
		kLength, kMethod, kSize, kRatio, kDate, kTime, kCrc, kBlanks, kName, kFieldCount
	};
	// Fields 0 to 7 are never longer than this.
	static constexpr size_t kMaxColumn = 24;
	std::string_view fields[kFieldCount];

	std::string_view Name() const { return fields[kName]; }
	bool IsStored() const { return fields[kMethod] == "Stored"; }
	bool IsDirectory() const { return !Name().empty() && Name().back() == '/'; }
};

class ListingParser final {
public:
	// Every listing starts outside the entry section.
	void Reset() { *this = ListingParser(); }
	// The entry of an entry line; nothing for the header, separators and totals.
	std::optional<ListingEntry> Feed(std::string_view line);
	bool InListing() const { return fInListing; }
	// Lines of the entry section that were no entry.
	int64 Unreadable() const { return fUnreadable; }
	// The count of the totals line ("4 files", "1 file"), or -1 before it came.
	int64 Announced() const { return fAnnounced; }

	// A line made only of dashes and blanks (at least one dash); a name holding "----"
	// is not one, since the rest of its line has digits.
	static bool IsSeparator(std::string_view line);
	// Splits an entry line the way " %[0-9] %[a-zA-Z0-9:] %[0-9] %[0-9%] %[-0-9] %[0-9:]
	// %[0-9a-z]%2[ ]%[^\n]" would, except that the method starts with a letter and the name
	// is never cut. Fields the line does not reach stay empty; false when it does not reach
	// the name.
	static bool ParseEntry(std::string_view line, ListingEntry* entry);
	// The count of a totals line, or -1 when the line is none.
	static int64 ParseTotals(std::string_view line);

private:
	bool fInListing = false;
	int fSeparators = 0;
	int64 fUnreadable = 0;
	int64 fAnnounced = -1;
};
