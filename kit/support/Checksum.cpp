/*
 * Computes the checksum a byte at a time from a table that is built on the first call and then
 * shared.
 */
#include "kit/support/Checksum.h"

#include <array>

namespace kit {

namespace {

const std::array<uint32, 256>& crc_table()
{
	static const std::array<uint32, 256> table = [] {
		std::array<uint32, 256> values{};
		for (uint32 n = 0; n < 256; n++) {
			uint32 c = n;
			for (int k = 0; k < 8; k++)
				c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
			values[n] = c;
		}
		return values;
	}();
	return table;
}

}

uint32 crc32(uint32 crc, const void* data, size_t size)
{
	const std::array<uint32, 256>& table = crc_table();
	const unsigned char* bytes = static_cast<const unsigned char*>(data);
	// Undoes the inversion that ended the previous call, so data fed in pieces gives the same
	// result as data fed whole.
	crc = ~crc;
	for (size_t i = 0; i < size; i++)
		crc = table[(crc ^ bytes[i]) & 0xff] ^ (crc >> 8);
	return ~crc;
}

}
