#pragma once
// The progress window's text for a progress line of zip or unzip, or nothing for any other
// line. Long names with folders are shown from their last "/" after three dots.
//
//   unzip: "  inflating: dir/file.txt  ", " extracting: dir/b.bin  ", and the words of its
//          other methods: "bunzipping", "exploding", "unshrinking"; "linking" for a link
//   zip:   "  adding: home/a.txt (deflated 40%)" or "updating: home/a.txt (stored 0%)"

#include <optional>
#include <string>
#include <vector>

std::optional<std::string> ExtractProgressText(const std::string& line);
// unzip's output line cut into the texts of its entries. unzip ends the line of an entry it
// has something to say of (a failed check) on standard error, so that here the next entry's
// text follows on the same line:
//   " extracting: /out/bad.txt              extracting: /out/good.txt            \n"
// Every piece but the last is of such an entry, and the last too when it has no newline.
std::vector<std::string> SplitExtractLine(const std::string& line);
// The name in an entry's text, without the padding: "/out/bad.txt".
std::string ExtractedName(const std::string& piece);

std::optional<std::string> AddProgressText(const std::string& line);
// Longer than 20 bytes and holding a "/": "..." and the text from its last "/".
std::string ShortenedProgressName(const std::string& text);
