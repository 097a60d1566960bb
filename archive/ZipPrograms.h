#pragma once
// Where zip and unzip are: $VESKZIP_ZIP / $VESKZIP_UNZIP when set, else the first executable
// "zip" / "unzip" on $PATH; resolved once, to an absolute path, at the first use. zipnote,
// which comes with zip, tells the stored form of names that unzip shows escaped:
// $VESKZIP_ZIPNOTE, else the one beside zip, else the one on $PATH.

#include <string>

struct ZipPrograms {
	std::string zip;    // "" when not found
	std::string unzip;  // "" when not found
	std::string zipnote;  // "" when not found

	static const ZipPrograms& Get();
	// Resolves afresh from the environment (tests change it).
	static ZipPrograms Resolve();
	// The user's text for a program that is missing.
	static std::string MissingText(const char* program, const char* variable);
};

// An absolute path for a program name: itself when it holds a "/" (made absolute against the
// working folder), else the first executable regular file of that name on $PATH; "" if none.
std::string FindProgram(const std::string& name);
