#pragma once
// Reads the entry lines of `unzip -Z -s ARCHIVE` (zipinfo's short form) for what the verbose
// listing does not show: whether an entry is encrypted, told by the case of its type letter
// (T or B: an encrypted text or binary entry; t or b: a plain one). Its lines are:
//
// Archive:  mixed.zip
// Zip file size: 338 bytes, number of entries: 2
// -rw-r--r--  3.0 unx        6 TX stor 26-Dec-26 00:10 a.txt
// -rw-r--r--  3.0 unx        6 bx defN 26-Dec-26 00:10 dir/b.bin
// 2 files, 12 bytes uncompressed, 12 bytes compressed:  0.0%
//
// The entries come in the order of unzip's verbose listing, each name in the same shown form.

#include <optional>
#include <string_view>

struct ZipinfoEntry {
	bool encrypted = false;
	std::string_view name;
};

// The entry of an entry line (newline excluded or not); nothing for any other line.
std::optional<ZipinfoEntry> ParseZipinfoLine(std::string_view line);
