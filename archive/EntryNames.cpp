#include "archive/EntryNames.h"

#include <algorithm>
#include <cstdint>

#include "archive/SafeNames.h"

namespace {

const char kDelInUtf8Locale[] = "\xC1\xBF";

bool IsCaretLetter(char c)
{
	return (c >= '@' && c <= '_') || c == '?';
}

// Where the stored name that unzip showed as shown ends in text from at, or npos.
size_t WalkStored(const std::string& text, size_t at, const std::string& shown)
{
	for (size_t i = 0; i < shown.size(); at++) {
		if (at >= text.size())
			return std::string::npos;
		char stored = text[at];
		if (shown[i] == '^' && i + 1 < shown.size() && IsCaretLetter(shown[i + 1])) {
			char control = shown[i + 1] == '?' ? '\x7f' : char(shown[i + 1] - '@');
			if (stored == control) {
				i += 2;
				continue;
			}
		}
		if (shown.compare(i, 2, kDelInUtf8Locale) == 0 && stored == '\x7f') {
			i += 2;
			continue;
		}
		if (stored != shown[i])
			return std::string::npos;
		i++;
	}
	return at;
}

bool TakeLine(const std::string& text, size_t* at, const char* expected)
{
	std::string line = std::string(expected) + "\n";
	if (text.compare(*at, line.size(), line) != 0)
		return false;
	*at += line.size();
	return true;
}

}

bool MayHideStoredCharacters(std::string_view shown)
{
	// Asked of every name of a listing: byte by byte, nothing called.
	for (size_t i = 0; i + 1 < shown.size(); i++) {
		char c = shown[i];
		char next = shown[i + 1];
		if ((c == '^' && IsCaretLetter(next))
				|| (c == kDelInUtf8Locale[0] && next == kDelInUtf8Locale[1]))
			return true;
	}
	return false;
}

bool MayShowOtherwise(std::string_view shown)
{
	// A byte beyond ASCII, or a caret before a letter unzip writes for a control character;
	// the shown DEL is two bytes beyond ASCII, found by the first test.
	for (size_t i = 0; i < shown.size(); i++) {
		auto c = static_cast<unsigned char>(shown[i]);
		if (c >= 0x80 || (c == '^' && i + 1 < shown.size() && IsCaretLetter(shown[i + 1])))
			return true;
	}
	return false;
}

namespace {

size_t CountSlashes(std::string_view name)
{
	return size_t(std::count(name.begin(), name.end(), '/'));
}

// Names that stand for the same entry keep its folders: the same slashes, the same end.
bool SameShape(std::string_view a, std::string_view b)
{
	return CountSlashes(a) == CountSlashes(b) && (a.empty() || b.empty()
		|| (a.back() == '/') == (b.back() == '/'));
}

bool IsAscii(std::string_view name)
{
	return std::all_of(name.begin(), name.end(),
		[](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Whether unzip may show the stored name so: only what is beyond ASCII is converted, and a
// name shown in ASCII alone was converted byte for byte (cp437's box corners as "+").
bool MayDiffer(std::string_view stored, std::string_view shown)
{
	if (IsAscii(shown))
		return !IsAscii(stored) && stored.size() == shown.size();
	return true;
}

// The name of a notes block beginning at at (after "@ "), as the listing showed it: its end.
size_t NameEnd(const std::string& notes, size_t at, std::string_view shown)
{
	// Only a control character can put a newline in a name, and unzip shows it as "^J".
	if (MayHideStoredCharacters(shown)) {
		size_t end = WalkStored(notes, at, std::string(shown));
		if (end != std::string::npos && end < notes.size() && notes[end] == '\n')
			return end;
	}
	return notes.find('\n', at);
}

}

std::optional<std::vector<EntryForms>> EntryFormsFromNotes(const std::string& notes,
	const std::vector<std::string_view>& shown)
{
	std::vector<EntryForms> forms;
	forms.reserve(shown.size());
	size_t at = 0;
	for (std::string_view name : shown) {
		if (notes.compare(at, 2, "@ ") != 0)
			return std::nullopt;
		size_t end = NameEnd(notes, at + 2, name);
		if (end == std::string::npos)
			return std::nullopt;
		std::string noted = notes.substr(at + 2, end - at - 2);
		at = end + 1;
		while (at < notes.size() && !TakeLine(notes, &at, "@ (comment above this line)")) {
			if (notes[at] == '@')
				return std::nullopt;
			size_t newline = notes.find('\n', at);
			if (newline == std::string::npos)
				return std::nullopt;
			at = newline + 1;
		}
		EntryForms entry;
		// A name as shown is the stored one, its control characters in caret form.
		size_t walked = WalkStored(noted, 0, std::string(name));
		if (walked == noted.size()) {
			entry.stored = entry.unzip = noted;
		} else {
			std::string unescaped = ZipUnescapedName(noted);
			entry.stored = unescaped.empty() ? noted : unescaped;
			entry.unzip = unescaped == name ? unescaped : std::string(name);
			if (!MayDiffer(entry.stored, name) || !SameShape(entry.stored, entry.unzip))
				return std::nullopt;
		}
		forms.push_back(std::move(entry));
	}
	if (!TakeLine(notes, &at, "@ (zip file comment below this line)"))
		return std::nullopt;
	return forms;
}

bool IsValidUtf8(std::string_view text)
{
	for (size_t at = 0; at < text.size();) {
		uint32_t codePoint;
		size_t length = DecodeUtf8(text, at, &codePoint);
		if (length == 0)
			return false;
		at += length;
	}
	return true;
}

std::string DisplayName(std::string_view name)
{
	if (IsValidUtf8(name))
		return VisibleName(name);
	// Windows-1252 from 0x80 to 0x9F, where ISO 8859-1 has invisible controls.
	static const uint16_t kHigh[32] = {
		0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
		0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
		0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
		0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
	std::string utf8;
	utf8.reserve(name.size() * 2);
	for (char c : name) {
		unsigned char byte = static_cast<unsigned char>(c);
		uint32_t codePoint = byte < 0x80 ? byte : byte < 0xA0 ? kHigh[byte - 0x80] : byte;
		AppendUtf8(&utf8, codePoint);
	}
	return VisibleName(utf8);
}

bool HasInvisibleCharacters(std::string_view name)
{
	for (size_t i = 0; i < name.size(); i++) {
		unsigned char c = static_cast<unsigned char>(name[i]);
		if (c < 0x20 || c == 0x7f || (c == 0xE2 && i + 1 < name.size() && name[i + 1] == '\x90'))
			return true;
	}
	return false;
}

std::string VisibleName(std::string_view name)
{
	std::string out;
	out.reserve(name.size() + 8);
	for (size_t i = 0; i < name.size(); i++) {
		unsigned char c = static_cast<unsigned char>(name[i]);
		if (c < 0x20 || c == 0x7f) {
			unsigned picture = c == 0x7f ? 0x2421 : 0x2400 + c;
			out += char(0xE0 | (picture >> 12));
			out += char(0x80 | ((picture >> 6) & 0x3f));
			out += char(0x80 | (picture & 0x3f));
			continue;
		}
		// U+2400 to U+2426 are E2 90 80 to E2 90 A6.
		if (c == 0xE2 && i + 2 < name.size() && name[i + 1] == '\x90'
			&& static_cast<unsigned char>(name[i + 2]) >= 0x80
			&& static_cast<unsigned char>(name[i + 2]) <= 0xA6) {
			out += "\xE2\x90\xA6";
			out.append(name, i, 3);
			i += 2;
			continue;
		}
		out += char(c);
	}
	return out;
}

namespace {

std::vector<std::string> Parts(const std::string& path)
{
	std::vector<std::string> parts;
	size_t start = 0;
	while (start <= path.size()) {
		size_t slash = path.find('/', start);
		if (slash == std::string::npos)
			slash = path.size();
		std::string part = path.substr(start, slash - start);
		if (!part.empty() && part != "." && part != "..")
			parts.push_back(part);
		start = slash + 1;
	}
	return parts;
}

void AddForm(std::vector<std::string>* forms, std::string name, bool junkPaths, bool directory)
{
	std::vector<std::string> parts = Parts(name);
	if (parts.empty())
		return;
	if (junkPaths)
		parts.erase(parts.begin(), parts.end() - 1);
	std::string path;
	for (const std::string& part : parts)
		path += (path.empty() ? "" : "/") + part;
	if (directory)
		path += "/";
	if (std::find(forms->begin(), forms->end(), path) == forms->end())
		forms->push_back(path);
}

std::string WithoutControls(const std::string& name, const char* del)
{
	std::string out;
	for (char c : name) {
		unsigned char u = static_cast<unsigned char>(c);
		if (u == 0x7f)
			out += del;
		else if (u >= 0x20 && u != 0xff)
			out += c;
	}
	return out;
}

}

namespace {

// A name that unzip writes as it stands.
bool IsPlainPath(const std::string& name, bool lowercase)
{
	if (name.empty() || name[0] == '/')
		return false;
	char previous = '/';
	for (size_t i = 0; i < name.size(); i++) {
		unsigned char c = static_cast<unsigned char>(name[i]);
		if (c < 0x20 || c == 0x7f || c == 0xff || c == '\\' || (lowercase && c >= 'A' && c <= 'Z'))
			return false;
		// "//", and a part "." or ".." after a slash.
		if (previous == '/' && (c == '/' || (c == '.' && (i + 1 == name.size()
				|| name[i + 1] == '/' || (name[i + 1] == '.' && (i + 2 == name.size()
				|| name[i + 2] == '/'))))))
			return false;
		previous = char(c);
	}
	return true;
}

}

bool IsPlainEntryName(const std::string& name)
{
	return IsPlainPath(name, false);
}

std::vector<std::string> UnzipDiskPaths(const std::string& name, bool junkPaths,
	bool lowercase)
{
	if (!junkPaths && IsPlainPath(name, lowercase))
		return {name};
	bool directory = !name.empty() && name.back() == '/';
	std::vector<std::string> bases{WithoutControls(name, ""), WithoutControls(name, "\x7f"),
		WithoutControls(name, kDelInUtf8Locale)};
	std::vector<std::string> forms;
	for (const std::string& base : bases) {
		std::string slashed = base;
		std::replace(slashed.begin(), slashed.end(), '\\', '/');
		for (const std::string& form : {base, slashed}) {
			AddForm(&forms, form, junkPaths, directory);
			if (lowercase) {
				std::string lower = form;
				std::transform(lower.begin(), lower.end(), lower.begin(),
					[](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
				AddForm(&forms, lower, junkPaths, directory);
			}
		}
	}
	return forms;
}
