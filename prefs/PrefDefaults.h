#pragma once
// The settings the store keeps: each key holds one item of its type. Seeding gives every key
// the store lacks its default, so that a key missing from storage keeps it and a key already
// loaded keeps its value.

#include "kit/storage/EntryRef.h"
#include "kit/support/SupportDefs.h"

class BMessage;

// Uncompressing.
inline constexpr const char* kPrefJunkPath = "junkpath";          // bool, false
inline constexpr const char* kPrefJunkFile = "junkfile";          // bool, false
inline constexpr const char* kPrefOpenFolder = "openfolder";      // bool, false
inline constexpr const char* kPrefUseSameFolder = "usesamefolder";  // bool, true
inline constexpr const char* kPrefExtrDir = "extrdir";            // entry_ref, the home folder
// Compressing.
inline constexpr const char* kPrefJunkPathComp = "junkpath_comp";  // bool, false
inline constexpr const char* kPrefMakeOld = "makeold";            // bool, true
inline constexpr const char* kPrefDelFiles = "delfiles";          // bool, false
inline constexpr const char* kPrefAddDirs = "adddirs";            // bool, false
inline constexpr const char* kPrefFreshen = "freshen";            // bool, false
// Beside the ten: store added files under their whole path, as zip would from "/".
inline constexpr const char* kPrefStoreFullPaths = "fullpaths";   // bool, false
// Beside the ten: the folder the last extraction went into, where the extraction panel opens
// unless "usesamefolder" says the archive's; absent until the first extraction.
inline constexpr const char* kPrefLastExtrDir = "lastextrdir";    // entry_ref, none
// The main window as it was left, kept when it quits; without them it opens as it always
// has. Not seeded: each holds one item per column (indices of creation) or per sort key.
inline constexpr const char* kPrefWindowFrame = "window_frame";     // BRect, on the screen
inline constexpr const char* kPrefColumnWidths = "column_widths";   // float per column
inline constexpr const char* kPrefColumnOrder = "column_order";     // int32, left to right
inline constexpr const char* kPrefColumnShown = "column_shown";     // bool per column
inline constexpr const char* kPrefSortColumns = "sort_columns";     // int32, first key first
inline constexpr const char* kPrefSortDescending = "sort_descending";  // bool per sort key

// Adds each key the store does not hold, with its default.
void SeedDefaults(BMessage* store);
// The type a key holds, or 0 when the name is no key of the settings.
type_code PrefKeyType(const char* name);
// The default of "extrdir": the user's home folder (the root when there is none).
entry_ref DefaultExtrDir();
