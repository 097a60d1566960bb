#include "archive/SafeNames.h"

#include <cstdio>
#include <cstring>

namespace {

bool IsPatternChar(char c)
{
	return c != '\0' && std::strchr("\\[]*?", c) != nullptr;
}

// Decodes one UTF-8 sequence at text[at]; 0 when it is not valid (overlong, surrogate, cut).
size_t DecodeUtf8(const std::string& text, size_t at, uint32_t* codePoint)
{
	unsigned char lead = static_cast<unsigned char>(text[at]);
	size_t length;
	uint32_t value, minimum;
	if (lead < 0x80)
		return *codePoint = lead, 1;
	if ((lead & 0xe0) == 0xc0)
		length = 2, value = lead & 0x1f, minimum = 0x80;
	else if ((lead & 0xf0) == 0xe0)
		length = 3, value = lead & 0x0f, minimum = 0x800;
	else if ((lead & 0xf8) == 0xf0)
		length = 4, value = lead & 0x07, minimum = 0x10000;
	else
		return 0;
	if (at + length > text.size())
		return 0;
	for (size_t i = 1; i < length; i++) {
		unsigned char next = static_cast<unsigned char>(text[at + i]);
		if ((next & 0xc0) != 0x80)
			return 0;
		value = (value << 6) | (next & 0x3f);
	}
	if (value < minimum || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
		return 0;
	*codePoint = value;
	return length;
}

std::string ZipPattern(const std::string& name)
{
	std::string out;
	out.reserve(name.size() + 8);
	for (size_t i = 0; i < name.size(); i++) {
		if (i == 0 || IsPatternChar(name[i]))
			out += '\\';
		out += name[i];
	}
	return out;
}

}

std::string UnzipEntryPattern(const std::string& name)
{
	std::string out;
	out.reserve(name.size() + 8);
	for (size_t i = 0; i < name.size(); i++) {
		if (IsPatternChar(name[i]) || (i == 0 && name[i] == '-'))
			out += '\\';
		out += name[i];
	}
	return out;
}

std::string ZipEscapedUnicodeName(const std::string& name)
{
	std::string out;
	bool wide = false;
	for (size_t at = 0; at < name.size();) {
		uint32_t codePoint;
		size_t length = DecodeUtf8(name, at, &codePoint);
		if (length == 0)
			return "";
		if (codePoint < 0x80) {
			out += char(codePoint);
		} else {
			char buffer[16];
			if (codePoint < 0x10000)
				std::snprintf(buffer, sizeof buffer, "#U%04x", unsigned(codePoint));
			else
				std::snprintf(buffer, sizeof buffer, "#L%06x", unsigned(codePoint));
			out += buffer;
			wide = true;
		}
		at += length;
	}
	return wide ? out : "";
}

std::vector<std::string> ZipDeletePatterns(const std::string& name,
	const std::function<bool(const std::string&)>& isEntry)
{
	std::vector<std::string> patterns{ZipPattern(name)};
	std::string escaped = ZipEscapedUnicodeName(name);
	if (!escaped.empty() && !(isEntry && isEntry(escaped)))
		patterns.push_back(ZipPattern(escaped));
	return patterns;
}

std::string UnzipArchivePath(const std::string& path)
{
	size_t slash = path.rfind('/');
	size_t leafStart = slash == std::string::npos ? 0 : slash + 1;
	std::string leaf = path.substr(leafStart);
	if (leaf.find_first_of("[*?") == std::string::npos)
		return path;
	std::string out = path.substr(0, leafStart);
	for (char c : leaf) {
		switch (c) {
			case '[': out += "[[]"; break;
			case '*': out += "[*]"; break;
			case '?': out += "[?]"; break;
			case '\\': out += "\\\\"; break;
			default: out += c;
		}
	}
	return out;
}
