#include "archive/ZipinfoLine.h"

namespace {

// The words before the name: permissions, version, system, size, type, method, date, time.
constexpr int kWordsBeforeName = 8;
constexpr int kTypeWord = 4;

bool IsTypeWord(std::string_view word)
{
	if (word.size() != 2)
		return false;
	// t/b: text or binary, upper case when encrypted; the second letter tells of an
	// extended local header (l), an extra field (x) or both (X), or neither (-).
	std::string_view kinds = "tTbB", extras = "-lxX";
	return kinds.find(word[0]) != std::string_view::npos
		&& extras.find(word[1]) != std::string_view::npos;
}

}

std::optional<ZipinfoEntry> ParseZipinfoLine(std::string_view line)
{
	if (!line.empty() && line.back() == '\n')
		line.remove_suffix(1);
	size_t at = 0;
	std::string_view type;
	for (int word = 0; word < kWordsBeforeName; word++) {
		while (at < line.size() && line[at] == ' ')
			at++;
		size_t start = at;
		while (at < line.size() && line[at] != ' ')
			at++;
		if (at == start || at == line.size())
			return std::nullopt;
		if (word == kTypeWord)
			type = line.substr(start, at - start);
	}
	if (!IsTypeWord(type) || at + 1 >= line.size())
		return std::nullopt;
	// One blank between the time and the name, which keeps any blanks of its own.
	ZipinfoEntry entry;
	entry.encrypted = type[0] == 'T' || type[0] == 'B';
	entry.name = line.substr(at + 1);
	return entry;
}
