#include "list/NameFilter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <locale.h>
#include <wctype.h>

namespace {

// A byte that is not part of valid UTF-8 stands for itself, apart from every character.
constexpr uint32 kLoneByte = 0x110000;
constexpr uint32 kStar = 0xfffffffe;
constexpr uint32 kAnyOne = 0xffffffff;

const std::array<uint8, 256>& ascii_lower()
{
	static const std::array<uint8, 256> table = [] {
		std::array<uint8, 256> lower{};
		for (int c = 0; c < 256; c++)
			lower[size_t(c)] = uint8(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
		return lower;
	}();
	return table;
}

uint32 fold(uint32 c)
{
	if (c < 0x80)
		return ascii_lower()[c];
	if (c >= kLoneByte)
		return c;
	// The C library's lower case of the UTF-8 locale, whatever locale the program runs in.
	static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
	return utf8 != locale_t(0) ? uint32(towlower_l(wint_t(c), utf8)) : c;
}

// The character at text[i] and its length in bytes.
uint32 decode(std::string_view text, size_t i, size_t* length)
{
	uint8 lead = uint8(text[i]);
	*length = 1;
	if (lead < 0x80)
		return lead;
	size_t need = lead >= 0xc2 && lead < 0xe0 ? 1 : lead >= 0xe0 && lead < 0xf0 ? 2
		: lead >= 0xf0 && lead < 0xf5 ? 3 : 0;
	if (need == 0 || i + need >= text.size())
		return kLoneByte + lead;
	uint32 c = lead & (0x3f >> need);
	for (size_t k = 1; k <= need; k++) {
		uint8 next = uint8(text[i + k]);
		if ((next & 0xc0) != 0x80)
			return kLoneByte + lead;
		c = (c << 6) | (next & 0x3f);
	}
	// Overlong forms and surrogates are no characters.
	if ((need == 2 && c < 0x800) || (need == 3 && (c < 0x10000 || c > 0x10ffff))
		|| (c >= 0xd800 && c < 0xe000))
		return kLoneByte + lead;
	*length = need + 1;
	return c;
}

template <class Unit, class Equal, class Advance>
bool match_segments(const std::vector<std::vector<uint32>>& segments, const Unit* text,
	size_t size, const Equal& equal, const Advance& advance)
{
	// Each segment at its leftmost place after the one before: with a star between every
	// two, any later place would leave less room for the rest.
	size_t from = 0;
	for (const std::vector<uint32>& segment : segments) {
		bool found = false;
		for (size_t start = from; start < size && !found; start += advance(text, size, start)) {
			size_t at = start;
			size_t k = 0;
			for (; k < segment.size() && at < size; k++) {
				if (segment[k] == kAnyOne)
					at += advance(text, size, at);
				else if (equal(text[at], segment[k]))
					at++;
				else
					break;
			}
			if (k == segment.size()) {
				found = true;
				from = at;
			}
		}
		if (!found)
			return false;
	}
	return true;
}

}

NameFilter::NameFilter(std::string_view typed)
	:
	fText(typed)
{
	Segment segment;
	for (size_t i = 0; i < typed.size();) {
		size_t length = 1;
		uint32 c = decode(typed, i, &length);
		i += length;
		if (c == '*') {
			if (fFolded.empty() || fFolded.back() != kStar)
				fFolded.push_back(kStar);
			if (!segment.empty())
				fSegments.push_back(std::move(segment));
			segment.clear();
			continue;
		}
		c = c == '?' ? kAnyOne : fold(c);
		fFolded.push_back(c);
		segment.push_back(c);
		if (c != kAnyOne && c >= 0x80)
			fAscii = false;
	}
	if (!segment.empty())
		fSegments.push_back(std::move(segment));
}

bool NameFilter::Matches(std::string_view name) const
{
	if (fSegments.empty())
		return true;
	return fAscii ? MatchesBytes(name) : MatchesCharacters(name);
}

bool NameFilter::MatchesBytes(std::string_view name) const
{
	const std::array<uint8, 256>& lower = ascii_lower();
	// The common filter, plain text: the places its first letter holds, in either case,
	// found by memchr, which takes many bytes a step.
	if (fSegments.size() == 1 && fSegments[0][0] != kAnyOne) {
		const Segment& segment = fSegments[0];
		if (segment.size() > name.size())
			return false;
		char first = char(segment[0]);
		char other = first >= 'a' && first <= 'z' ? char(first - ('a' - 'A')) : first;
		const char* text = name.data();
		const char* last = text + name.size() - segment.size();
		const char* a = static_cast<const char*>(memchr(text, first, size_t(last - text) + 1));
		const char* b = other == first ? nullptr
			: static_cast<const char*>(memchr(text, other, size_t(last - text) + 1));
		while (a != nullptr || b != nullptr) {
			const char* at = a == nullptr ? b : b == nullptr ? a : std::min(a, b);
			size_t k = 1;
			for (; k < segment.size(); k++) {
				uint32 c = segment[k];
				if (c == kAnyOne || lower[uint8(at[k])] != c)
					break;
			}
			if (k == segment.size())
				return true;
			// A "?" past the first letter: the general walk below decides.
			if (segment[k] == kAnyOne)
				break;
			if (at == a)
				a = at < last ? static_cast<const char*>(memchr(at + 1, first, size_t(last - at)))
					: nullptr;
			else
				b = at < last ? static_cast<const char*>(memchr(at + 1, other, size_t(last - at)))
					: nullptr;
		}
		if (a == nullptr && b == nullptr)
			return false;
	}
	auto equal = [&lower](char byte, uint32 c) { return lower[uint8(byte)] == c; };
	// "?" takes a whole character: its lead byte and what follows it.
	auto advance = [](const char* text, size_t size, size_t at) {
		size_t next = at + 1;
		if (uint8(text[at]) >= 0xc0) {
			while (next < size && next - at < 4 && (uint8(text[next]) & 0xc0) == 0x80)
				next++;
		}
		return next - at;
	};
	return match_segments(fSegments, name.data(), name.size(), equal, advance);
}

bool NameFilter::MatchesCharacters(std::string_view name) const
{
	thread_local std::vector<uint32> folded;
	folded.clear();
	for (size_t i = 0; i < name.size();) {
		size_t length = 1;
		folded.push_back(fold(decode(name, i, &length)));
		i += length;
	}
	auto equal = [](uint32 a, uint32 b) { return a == b; };
	auto advance = [](const uint32*, size_t, size_t) { return size_t(1); };
	return match_segments(fSegments, folded.data(), folded.size(), equal, advance);
}

bool NameFilter::IsNarrowerThan(const NameFilter& before) const
{
	// A name holding a match of this text holds a match of any part of it.
	if (before.IsEmpty())
		return true;
	if (IsEmpty())
		return false;
	return std::search(fFolded.begin(), fFolded.end(), before.fFolded.begin(),
		before.fFolded.end()) != fFolded.end();
}
