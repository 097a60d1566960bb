#pragma once
// What the desktop shows as the titles of the program's windows, in its frames and window
// lists. Each window keeps its own name ("ExtDlg", "VeskAlert" ...), by which the program
// finds it; these are only what a user reads.

#include <string>

#include "kit/support/SupportDefs.h"

inline constexpr const char* kProgramTitle = "VeskZip";
inline constexpr const char* kAboutTitle = "About VeskZip";

// The progress window's, by the operation of "nwdl" ("Extracting – VeskZip", "Adding – ...",
// "Deleting – ..."); without one, by the type of its pictures.
std::string ProgressTitle(int32 operation, uint32 type);
// "Test results – VeskZip"
std::string TestResultsTitle();
