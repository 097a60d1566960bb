#pragma once
// Reads the lines of `unzip -v -q ARCHIVE` into entries. Fed whole lines (see LineJoiner),
// on one thread. The quiet listing has no "Archive:" line and no comment, so no line before
// the header can pose as an entry:
//
//  Length   Method    Size  Cmpr    Date    Time   CRC-32   Name
// --------  ------  ------- ---- ---------- ----- --------  ----
//     3000  Defl:N       20  99% 2026-12-22 03:16 da865b0d  z.bin
// --------          -------  ---                            -------
//     3008               28  99%                            4 files

#include <optional>
#include <string>

// The nine texts of one entry line, in listing order.
struct ListingEntry {
	enum Field {
		kLength, kMethod, kSize, kRatio, kDate, kTime, kCrc, kBlanks, kName, kFieldCount
	};
	std::string fields[kFieldCount];

	const std::string& Name() const { return fields[kName]; }
	bool IsStored() const { return fields[kMethod] == "Stored"; }
	bool IsDirectory() const { return !Name().empty() && Name().back() == '/'; }
};

class ListingParser final {
public:
	// Every listing starts outside the entry section.
	void Reset() { fInListing = false; }
	// The entry of an entry line; nothing for the header, separators and totals.
	std::optional<ListingEntry> Feed(const std::string& line);
	bool InListing() const { return fInListing; }

	// A line made only of dashes and blanks (at least one dash); a name holding "----"
	// is not one, since the rest of its line has digits.
	static bool IsSeparator(const std::string& line);
	// Splits an entry line the way " %[0-9] %[a-zA-Z:] %[0-9] %[0-9%] %[-0-9] %[0-9:]
	// %[0-9a-z]%2[ ]%[^\n]" would, except that the name is never cut. Fields the line does
	// not reach stay empty; false when it does not reach the name.
	static bool ParseEntry(const std::string& line, ListingEntry* entry);

private:
	bool fInListing = false;
};
