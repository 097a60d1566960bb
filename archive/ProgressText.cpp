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
	if (!StartsWith(line, "  inflating: ") && !StartsWith(line, " extracting: "))
		return std::nullopt;
	return ShortenedProgressName(line.substr(13));
}

std::optional<std::string> AddProgressText(const std::string& line)
{
	if (!StartsWith(line, "updating: ") && !StartsWith(line, "  adding: "))
		return std::nullopt;
	return ShortenedProgressName(line.substr(10));
}
