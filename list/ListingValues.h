#pragma once
// The values behind the texts of unzip's listing, so that its columns sort by what they say:
//
//     3000  Defl:N       20  99% 2026-12-22 03:16 da865b0d  z.bin
//
// Each reader takes the whole text of one cell and returns false for anything else (empty
// text, stray characters, a month 13). Numbers too large for 64 bits are kept at the largest.

#include <string_view>

#include "kit/support/SupportDefs.h"

namespace listing_values {

// "3000": a size in bytes.
bool ReadCount(std::string_view text, int64* count);
// "99%", "-3%", "99.5%": hundredths of a per cent (9900, -300, 9950); the sign is optional.
bool ReadRatio(std::string_view text, int64* hundredths);
// "2026-12-22" (as Debian's unzip prints it), "12-22-2026" or "12-22-26" (as others do; two
// digits below 80 are years of this century): days since 1970-01-01.
bool ReadDate(std::string_view text, int64* days);
// "03:16" or "03:16:59": seconds since midnight.
bool ReadTime(std::string_view text, int64* seconds);

}
