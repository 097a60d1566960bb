/*
 * Packs a type code and data into one stored value and takes them apart again, the marker telling
 * typed values from bare ones.
 */
#include "kit/storage/AttributeCodec.h"

#include "kit/support/TypeConstants.h"

namespace {

// A leading NUL keeps the marker clear of any text value another program might store.
constexpr std::string_view kMarker("\0VZA", 4);

} // namespace

std::string encode_attribute(type_code type, std::string_view data)
{
	if (type == B_RAW_TYPE && !data.starts_with(kMarker))
		return std::string(data);
	std::string stored(kMarker);
	// Type 0x41424344 adds the bytes 41, 42, 43, 44 on any machine.
	for (int shift = 24; shift >= 0; shift -= 8)
		stored += char((type >> shift) & 0xff);
	stored += data;
	return stored;
}

void decode_attribute(std::string_view stored, type_code* type, size_t* dataOffset)
{
	// A marker without a full type code after it is raw data too.
	if (stored.size() < kAttributeHeaderSize || !stored.starts_with(kMarker)) {
		*type = B_RAW_TYPE;
		*dataOffset = 0;
		return;
	}
	type_code code = 0;
	for (size_t i = kMarker.size(); i < kAttributeHeaderSize; i++)
		code = (code << 8) | uint8(stored[i]);
	*type = code;
	*dataOffset = kAttributeHeaderSize;
}
