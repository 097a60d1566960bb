#pragma once
// How an attribute's type rides in its extended attribute "user.NAME". A typed value is
// stored as the 4 bytes "\0VZA", the type code (most significant byte first) and the
// data. Raw data (B_RAW_TYPE) is stored bare, so values that other programs wrote
// ("user.mime_type" = "application/zip") read back as raw data, and our rewrite of
// such a value leaves its bytes as they were. Raw data that itself begins with the
// marker is stored with the header, so every value round-trips.

#include <string>
#include <string_view>

#include "kit/support/SupportDefs.h"

constexpr size_t kAttributeHeaderSize = 8;

std::string encode_attribute(type_code type, std::string_view data);
// The type of a stored value and the offset of its data within it.
void decode_attribute(std::string_view stored, type_code* type, size_t* dataOffset);
