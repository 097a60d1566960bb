#pragma once
// Counts as the program writes them in its texts.

#include <string>

#include "kit/support/SupportDefs.h"

// 40000 -> "40,000"
std::string GroupedCount(int64 count);
// "1 entry", "40,000 entries"
std::string EntryCount(int64 count);
