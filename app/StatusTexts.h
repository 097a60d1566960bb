#pragma once
// What the status line says after a listing and after an operation. Counts are grouped
// ("1,204"); sizes are in binary units as the file panels show them, while the list itself
// keeps exact bytes.

#include <string>

#include "kit/support/SupportDefs.h"

namespace status_texts {

// "1 entry", "1,204 entries".
std::string Entries(int64 count);
// "1,204 entries, 3.4 MiB (1.1 MiB packed)".
std::string ListingSummary(int64 entries, int64 bytes, int64 packed);
// What follows the summary when entries are encrypted: ", 3 encrypted", ", 3 encrypted (1 with
// AES, which unzip cannot read)"; nothing when none is.
std::string Locked(int64 encrypted, int64 aes);
// While the rows come in.
std::string Listing();
// The result of an operation, from the fields of "opdn" (runner/MessageCodes.h):
// "Extracted 1,204 entries to ~/out", "Added 3 entries", "Deleted 1 entry", "Stopped",
// "Failed: see the alert".
std::string Outcome(int32 operation, int32 outcome, int64 entries, const std::string& folder);
// An operation abandoned after a failure of its program.
std::string Failed();
// The path with the user's home folder as "~": "~/out"; other paths as they are.
std::string ShortPath(const std::string& path);

}
