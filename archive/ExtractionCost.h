#pragma once
// Whether a part of an archive is extracted faster by naming it to unzip or by letting unzip
// write all of it into a staging folder and keeping the part, and whether the disk has room
// for the whole archive. Measured with unzip 6.0 on a 100,000-entry archive of small files:
// unzip tries each pattern it is given against each entry (4.7 to 8.7 ns a time, as the
// machine is idle or busy), so what naming costs grows with entries times patterns, and a
// whole folder named by one "FOLDER/*" costs one pattern however many entries it holds; an
// entry written costs about twice one removed, and whole folders move at once.

#include <cstdint>

struct ExtractionPart {
	uint64_t entries = 0;       // of the archive
	uint64_t bytes = 0;         // of every entry, each rounded up to the disk's blocks
	uint64_t folders = 0;       // what unzip makes a folder for, listed or not
	uint64_t wanted = 0;        // entries of the part
	uint64_t wantedBytes = 0;   // their bytes, unrounded
	uint64_t patterns = 0;      // what naming the part gives unzip (see UnzipSelection)
};

// Seconds each way is expected to take.
double SecondsByNames(const ExtractionPart& part);
double SecondsStaged(const ExtractionPart& part);

struct FreeRoom {
	uint64_t bytes = 0;
	uint64_t inodes = 0;
	bool inodesCounted = true;  // false where the file system has no fixed number of them
};

// Whether the whole archive fits in the room with a margin: its bytes and an inode for every
// entry and folder, since staging holds all of it at once.
bool StagingFits(const ExtractionPart& part, const FreeRoom& room);
