#include "kit/support/Checksum.h"

#include <gtest/gtest.h>
#include <string>

TEST(Checksum, GivesZipsCrc32AlsoWhenContinued)
{
	EXPECT_EQ(kit::crc32(0, "", 0), 0u);
	// The check value of CRC-32/ISO-HDLC, and "a" as unzip lists a file holding it.
	EXPECT_EQ(kit::crc32(0, "123456789", 9), 0xcbf43926u);
	EXPECT_EQ(kit::crc32(0, "a", 1), 0xe8b7be43u);
	std::string text(100000, 'x');
	uint32 whole = kit::crc32(0, text.data(), text.size());
	uint32 parts = kit::crc32(kit::crc32(0, text.data(), 30000), text.data() + 30000, 70000);
	EXPECT_EQ(parts, whole);
}
