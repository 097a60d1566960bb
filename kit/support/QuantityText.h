#pragma once
// Counts and sizes as the desktop's windows show them to a user, in one place so that the
// file panels, the status line and every other window say them alike.

#include <string>

#include "kit/support/SupportDefs.h"

namespace kit {

// "7", "1,204", "1,000,000": thousands grouped by commas; a negative count keeps its sign.
std::string count_text(int64 count);
// "12 bytes", "3.4 KiB", "1.2 MiB", "5.0 GiB" ...: under 1024 in bytes, else in the largest
// binary unit that keeps the number from 1 to 1023.9, with one decimal.
std::string size_text(int64 bytes);

}
