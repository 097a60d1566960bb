// The fixtures the tests make, checked against the real unzip.

#include <gtest/gtest.h>

#include "tests/archive/RealZip.h"

TEST(RealZip, AnArchiveOfEmptyFilesIsSoundToUnzipAtEitherSize)
{
	ScratchFolder folder;
	// 3 entries fit the plain end record, while 70000 is past 0xffff and brings in the zip64
	// records.
	for (int count : {3, 70000}) {
		std::vector<std::string> names;
		for (int i = 0; i < count; i++)
			names.push_back("d" + std::to_string(i % 7) + "/e" + std::to_string(i) + ".txt");
		std::string archive = folder / ("empty-" + std::to_string(count) + ".zip");
		MakeArchiveOfEmptyFiles(archive, names);
		// Sorted only after the archive is written, to match the order EntriesOf returns; the
		// archive itself keeps the unsorted order.
		std::sort(names.begin(), names.end());
		EXPECT_EQ(EntriesOf(archive), names) << count;
		std::string output;
		EXPECT_EQ(RunProgram({"unzip", "-tq", archive}, "/", &output), 0) << output;
	}
}
