#pragma once
// The progress window's text for a progress line of zip or unzip, or nothing for any other
// line. Long names with folders are shown from their last "/" after three dots.
//
//   unzip: "  inflating: dir/file.txt  ", " extracting: dir/b.bin  ", and the words of its
//          other methods: "bunzipping", "exploding", "unshrinking"; "linking" for a link
//   zip:   "  adding: home/a.txt (deflated 40%)" or "updating: home/a.txt (stored 0%)"

#include <optional>
#include <string>

std::optional<std::string> ExtractProgressText(const std::string& line);

std::optional<std::string> AddProgressText(const std::string& line);
// Longer than 20 bytes and holding a "/": "..." and the text from its last "/".
std::string ShortenedProgressName(const std::string& text);
