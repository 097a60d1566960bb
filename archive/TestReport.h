#pragma once
// What `unzip -t ARCHIVE` says of an archive, fed one line of its standard output at a time:
//
//   Archive:  damaged.zip
//      skipping: c.txt                   unsupported compression method 99
//       testing: a.txt
//     error:  invalid compressed data to inflate
//       testing: b.bin                    bad CRC ab9dcaff  (should be de25a572)
//       testing: d.txt                    OK
//   At least one error was detected in damaged.zip.
//
// An entry's words follow its name on its line or on the lines after it; what unzip says
// before any entry is of the archive as a whole ("error [a.zip]:  missing 1000 bytes in
// zipfile", the not-a-zip text). unzip pads a name with blanks, and a name may hold blanks
// itself, so the name is the longest part of the line the archive lists as an entry.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/support/SupportDefs.h"

class TestReport final {
public:
	// isEntry tells whether the archive lists an entry of that name; without it a name ends
	// where two blanks follow it.
	explicit TestReport(std::function<bool(std::string_view)> isEntry = nullptr);

	// The name of the entry the line begins to test or skip, for the progress window.
	std::optional<std::string> AddLine(std::string_view line);
	// After the last line: the entry being read is complete.
	void Finish();
	// An entry that was not tested, with why.
	void AddUntested(const std::string& name, const std::string& why);

	struct Failure {
		std::string name;
		std::string words;  // unzip's, lines joined by a blank
	};
	// Entries tested or skipped.
	int32 Entries() const { return fEntries; }
	int32 Sound() const { return fEntries - int32(fFailures.size()); }
	const std::vector<Failure>& Failures() const { return fFailures; }
	// What unzip said of the whole archive, its lines joined by newlines.
	const std::string& ArchiveWords() const { return fArchiveWords; }

private:
	void EndEntry();

	std::function<bool(std::string_view)> fIsEntry;
	int32 fEntries = 0;
	std::vector<Failure> fFailures;
	std::string fArchiveWords;
	// The entry whose words are still being read.
	bool fOpen = false;
	std::string fName;
	std::string fWords;
	bool fSummary = false;
};
