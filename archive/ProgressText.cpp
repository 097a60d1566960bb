#include "archive/ProgressText.h"

namespace {

bool StartsWith(const std::string& text, const char* prefix)
{
	return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

}

std::string ShortenedProgressName(const std::string& line)
{
	// unzip pads its names with blanks; neither they nor the newline are shown.
	std::string text = line;
	while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r'))
		text.pop_back();
	size_t slash = text.rfind('/');
	if (text.size() <= 20 || slash == std::string::npos)
		return text;
	return "..." + text.substr(slash);
}

std::optional<std::string> ExtractProgressText(const std::string& line)
{
	// One word per method unzip extracts (and one for links), right-aligned to 11 places.
	static const char* const kWords[] = {"  inflating: ", " extracting: ", " bunzipping: ",
		"  exploding: ", "unshrinking: ", "    linking: "};
	for (const char* word : kWords) {
		if (!StartsWith(line, word))
			continue;
		std::string name = line.substr(13);
		// "    linking: out/link               -> target "
		if (word[4] == 'l') {
			size_t arrow = name.rfind(" -> ");
			if (arrow != std::string::npos)
				name.resize(arrow);
		}
		return ShortenedProgressName(name);
	}
	return std::nullopt;
}

std::vector<std::string> SplitExtractLine(const std::string& line)
{
	// Each entry's action stands right-aligned in 11 columns, after the blank that ends the
	// name before it.
	static const char* const kActions[] = {"  inflating: ", " extracting: ", "   creating: ",
		"  exploding: ", "   linking: ", " unshrinking: ", "  unreducing: "};
	std::vector<std::string> pieces;
	size_t start = 0;
	for (size_t at = 1; at < line.size(); at++) {
		if (line[at - 1] != ' ')
			continue;
		for (const char* action : kActions) {
			if (line.compare(at, std::char_traits<char>::length(action), action) == 0) {
				pieces.push_back(line.substr(start, at - start));
				start = at;
				break;
			}
		}
	}
	pieces.push_back(line.substr(start));
	return pieces;
}

std::string ExtractedName(const std::string& piece)
{
	std::string name = piece.size() > 13 ? piece.substr(13) : "";
	while (!name.empty() && (name.back() == ' ' || name.back() == '\n' || name.back() == '\r'))
		name.pop_back();
	return name;
}

std::optional<std::string> AddProgressText(const std::string& line)
{
	if (!StartsWith(line, "updating: ") && !StartsWith(line, "  adding: "))
		return std::nullopt;
	return ShortenedProgressName(line.substr(10));
}
