/*
 * Converts names between their plain form and the spellings that zip and unzip read. The pattern
 * functions escape byte by byte, while the "#U" and "#L" conversions go through code points with
 * DecodeUtf8() and AppendUtf8(). ZipDeletePatterns() combines both: it escapes the plain name and,
 * where there is one, its "#U" spelling.
 */
#include "archive/SafeNames.h"

#include <cstdio>
#include <cstring>

namespace {

bool IsPatternChar(char c)
{
	// strchr() also finds the terminating NUL, so that character is excluded first.
	return c != '\0' && std::strchr("\\[]*?", c) != nullptr;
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

// at must lie inside text. *codePoint is written only on success.
size_t DecodeUtf8(std::string_view text, size_t at, uint32_t* codePoint)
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
	// The minimum rejects overlong forms: the bytes c0 af give 0x2f, below the 0x80 that two bytes
	// must reach.
	if (value < minimum || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
		return 0;
	*codePoint = value;
	return length;
}

void AppendUtf8(std::string* text, uint32_t codePoint)
{
	if (codePoint < 0x80) {
		*text += char(codePoint);
	} else if (codePoint < 0x800) {
		*text += char(0xc0 | (codePoint >> 6));
		*text += char(0x80 | (codePoint & 0x3f));
	} else if (codePoint < 0x10000) {
		*text += char(0xe0 | (codePoint >> 12));
		*text += char(0x80 | ((codePoint >> 6) & 0x3f));
		*text += char(0x80 | (codePoint & 0x3f));
	} else {
		*text += char(0xf0 | (codePoint >> 18));
		*text += char(0x80 | ((codePoint >> 12) & 0x3f));
		*text += char(0x80 | ((codePoint >> 6) & 0x3f));
		*text += char(0x80 | (codePoint & 0x3f));
	}
}

// "a#U00e9" becomes "a" and the bytes c3 a9. A "#" without enough hex digits, or whose value is
// ASCII, a surrogate or above 0x10ffff, is copied as it stands and the scan goes on with the next
// character.
std::string ZipUnescapedName(const std::string& text)
{
	auto hex = [&text](size_t at, size_t digits, uint32_t* value) {
		if (at + digits > text.size())
			return false;
		*value = 0;
		for (size_t i = at; i < at + digits; i++) {
			char c = text[i];
			int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
				: c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
			if (digit < 0)
				return false;
			*value = *value * 16 + uint32_t(digit);
		}
		return true;
	};
	std::string out;
	bool escaped = false;
	for (size_t at = 0; at < text.size();) {
		uint32_t codePoint;
		if (text[at] == '#' && at + 1 < text.size()) {
			size_t digits = text[at + 1] == 'U' ? 4 : text[at + 1] == 'L' ? 6 : 0;
			if (digits != 0 && hex(at + 2, digits, &codePoint) && codePoint >= 0x80
				&& codePoint <= 0x10ffff && !(codePoint >= 0xd800 && codePoint <= 0xdfff)) {
				AppendUtf8(&out, codePoint);
				at += 2 + digits;
				escaped = true;
				continue;
			}
		}
		out += text[at++];
	}
	// Empty tells the caller that nothing was converted, even when the text itself is not empty.
	return escaped ? out : "";
}

std::string UnzipEntryPattern(const std::string& name)
{
	std::string out;
	out.reserve(name.size() + 8);
	for (size_t i = 0; i < name.size(); i++) {
		// A "-" matters only in front, where it would start an option; "-a-b*" becomes "\-a-b\*".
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
		// One invalid sequence gives up the whole name, not just that character.
		if (length == 0)
			return "";
		if (codePoint < 0x80) {
			out += char(codePoint);
		} else {
			char buffer[16];
			// Four digits hold code points up to 0xffff; larger ones take the six-digit form, so
			// 0x1f600 becomes "#L01f600".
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
	// If another entry bears the escaped name literally, this pattern would delete that one too.
	// An empty isEntry counts as no such entry.
	if (!escaped.empty() && !(isEntry && isEntry(escaped)))
		patterns.push_back(ZipPattern(escaped));
	return patterns;
}

std::string UnzipArchivePath(const std::string& path)
{
	size_t slash = path.rfind('/');
	size_t leafStart = slash == std::string::npos ? 0 : slash + 1;
	std::string leaf = path.substr(leafStart);
	// A backslash alone changes nothing, but is doubled once a wildcard is present. Folders are
	// left as they are: "/d[1]/a[b.zip" becomes "/d[1]/a[[]b.zip".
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
