/*
 * Compares the text made from counts and byte sizes with tables that include the limits of int64.
 */
#include "kit/support/QuantityText.h"

#include <gtest/gtest.h>

TEST(QuantityText, GroupsThousandsOfACount)
{
	// INT64_MIN is in the table because its magnitude is one more than INT64_MAX and cannot be had
	// by negating it in int64.
	const std::pair<int64, const char*> cases[] = {
		{0, "0"}, {7, "7"}, {999, "999"}, {1000, "1,000"}, {1204, "1,204"},
		{999999, "999,999"}, {1000000, "1,000,000"}, {-1204, "-1,204"},
		{INT64_MAX, "9,223,372,036,854,775,807"}, {INT64_MIN, "-9,223,372,036,854,775,808"},
	};
	for (auto [count, text] : cases)
		EXPECT_EQ(kit::count_text(count), text) << count;
}

TEST(QuantityText, SaysSizesInBinaryUnitsWithOneDecimal)
{
	// For example, 3482 / 1024 is 3.40, shown as "3.4 KiB".
	const std::pair<int64, const char*> cases[] = {
		{0, "0 bytes"}, {12, "12 bytes"}, {1023, "1023 bytes"}, {1024, "1.0 KiB"},
		{3482, "3.4 KiB"}, {1258291, "1.2 MiB"}, {int64(5) << 30, "5.0 GiB"},
		// Just under the next unit rounds up into it, never to "1024.0".
		{1048575, "1.0 MiB"}, {(int64(1) << 30) - 1, "1.0 GiB"},
		{INT64_MAX, "8.0 EiB"},
	};
	for (auto [bytes, text] : cases)
		EXPECT_EQ(kit::size_text(bytes), text) << bytes;
}
