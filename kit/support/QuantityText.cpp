/*
 * Turns a count into comma-grouped digits and a byte size into a short number with its unit.
 */
#include "kit/support/QuantityText.h"

#include <cstdio>

namespace kit {

std::string count_text(int64 count)
{
	// The magnitude as unsigned, so that the smallest int64 has one too.
	uint64 magnitude = count < 0 ? uint64(0) - uint64(count) : uint64(count);
	std::string digits = std::to_string(magnitude);
	std::string text;
	for (size_t i = 0; i < digits.size(); i++) {
		// A comma goes where the digits still to come are a multiple of three: in 1204 only before
		// the 2.
		if (i > 0 && (digits.size() - i) % 3 == 0)
			text += ',';
		text += digits[i];
	}
	return count < 0 ? "-" + text : text;
}

std::string size_text(int64 bytes)
{
	char text[32];
	if (bytes < 1024) {
		snprintf(text, sizeof(text), "%lld bytes", static_cast<long long>(bytes));
		return text;
	}
	const char* units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
	// Starts in KiB, so 1048576 bytes give 1024 here, are divided once more and print as 1.0 MiB.
	double value = double(bytes) / 1024;
	size_t unit = 0;
	// 1023.95 and above would print as "1024.0".
	while (value >= 1023.95 && unit + 1 < sizeof(units) / sizeof(units[0])) {
		value /= 1024;
		unit++;
	}
	snprintf(text, sizeof(text), "%.1f %s", value, units[unit]);
	return text;
}

}
