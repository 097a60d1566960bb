#pragma once
// The compression methods as unzip 6.0 names them in its listing, one form per method
// number: "Stored" (0), "Shrunk" (1), "Reduce1" to "Reduce4" (2-5), "Implode" (6), "Token"
// (7), "Defl:N", "Defl:X", "Defl:F", "Defl:S" (8, by its flag bits 1 and 2), "Def64N" ...
// (9, likewise), "ImplDCL" (10), "BZip2" (12), "LZMA" (14), "Terse" (18), "IBMLZ77" (19),
// "WavPack" (97), "PPMd" (98), and for any other number N "Unk:NNN" in decimal below 1000,
// "UnkXXXX" in hexadecimal from 1000 on. Which of them an unzip extracts depends in part on
// how it was built; it says so in the options `unzip -v` prints without an archive.

#include <string>
#include <string_view>

enum class MethodSupport {
	kAlways,    // every unzip 6.0 extracts it
	kIfBuilt,   // when the build option of MethodOption is on (or, for "!NAME", off)
	kNever,     // unzip 6.0 has no code for it
};

MethodSupport SupportOf(std::string_view method);
// The option of `unzip -v` that decides a kIfBuilt method: "USE_BZIP2"; "!COPYRIGHT_CLEAN"
// when the option takes the method away. "" for the others.
const char* MethodOption(std::string_view method);

// What an unzip extracts, from what `unzip -v` printed with no archive.
class UnzipAbilities {
public:
	explicit UnzipAbilities(std::string_view versionText);
	bool Extracts(std::string_view method) const;

private:
	bool HasOption(std::string_view option) const;
	std::string fText;
};
