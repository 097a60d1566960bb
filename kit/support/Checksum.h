#pragma once
// The CRC-32 of zip archives (the polynomial 0xEDB88320 of ISO 3309), which unzip's listing
// shows for every entry: a file whose bytes give the same checksum as its entry still holds
// what the entry holds.

#include <cstddef>

#include "kit/support/SupportDefs.h"

namespace kit {

// Continues crc over the bytes; start with 0.
uint32 crc32(uint32 crc, const void* data, size_t size);

}
