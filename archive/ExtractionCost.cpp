#include "archive/ExtractionCost.h"

#include <algorithm>

namespace {

constexpr double kMatchSeconds = 8e-9;    // one entry against one pattern
constexpr double kEntrySeconds = 40e-6;   // one entry written
constexpr double kByteSeconds = 2e-9;     // one byte written
constexpr double kRemoveSeconds = 20e-6;  // one staged entry removed
constexpr double kMoveSeconds = 5e-6;     // one staged entry put in place and checked

// What is kept free beyond the archive, for everybody else on the disk.
constexpr uint64_t kMarginBytes = uint64_t(64) << 20;
constexpr uint64_t kMarginInodes = 1000;

}

double SecondsByNames(const ExtractionPart& part)
{
	return double(part.entries) * double(part.patterns) * kMatchSeconds
		+ double(part.wanted) * kEntrySeconds + double(part.wantedBytes) * kByteSeconds;
}

double SecondsStaged(const ExtractionPart& part)
{
	uint64_t unwanted = part.entries - std::min(part.wanted, part.entries);
	return double(part.entries) * kEntrySeconds + double(part.bytes) * kByteSeconds
		+ double(unwanted) * kRemoveSeconds + double(part.wanted) * kMoveSeconds;
}

bool StagingFits(const ExtractionPart& part, const FreeRoom& room)
{
	// A tenth more, for what the estimate cannot know (folders' own blocks, the disk's
	// bookkeeping).
	uint64_t bytes = part.bytes + part.bytes / 10 + kMarginBytes;
	if (room.bytes < bytes)
		return false;
	uint64_t inodes = part.entries + part.folders;
	return !room.inodesCounted || room.inodes >= inodes + inodes / 10 + kMarginInodes;
}
