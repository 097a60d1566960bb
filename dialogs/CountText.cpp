/*
 * Formats signed counts as text with thousands separators.
 */
#include "dialogs/CountText.h"

std::string GroupedCount(int64 count)
{
	std::string digits = std::to_string(count < 0 ? -count : count);
	std::string grouped = count < 0 ? "-" : "";
	for (size_t i = 0; i < digits.size(); i++) {
		// A comma goes where the digits left are a multiple of three: 40000 gets one at i = 2.
		if (i > 0 && (digits.size() - i) % 3 == 0)
			grouped += ',';
		grouped += digits[i];
	}
	return grouped;
}

std::string EntryCount(int64 count)
{
	return GroupedCount(count) + (count == 1 ? " entry" : " entries");
}
