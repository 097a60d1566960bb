#pragma once
// What the filter field asks of an entry's name: that it holds the typed text somewhere,
// letter case aside (Unicode's simple lower case, so "É" finds "é"). In the typed text "*"
// stands for any run of characters, "/" included, and "?" for any one character. Names
// that are not valid UTF-8 are compared byte for byte where they are not. A filter is read
// by many threads at once once made.

#include <string>
#include <string_view>
#include <vector>

#include "kit/support/SupportDefs.h"

class NameFilter final {
public:
	NameFilter() = default;
	explicit NameFilter(std::string_view typed);

	// Empty typed text: every name passes.
	bool IsEmpty() const { return fSegments.empty(); }
	const std::string& Text() const { return fText; }
	bool Matches(std::string_view name) const;

	// Whether every name this filter passes also passed before (so only those before need
	// asking), or the other way round. Both hold for equal filters.
	bool IsNarrowerThan(const NameFilter& before) const;
	bool IsWiderThan(const NameFilter& before) const { return before.IsNarrowerThan(*this); }

private:
	// The text between stars, each character folded, "?" as a token no character is.
	using Segment = std::vector<uint32>;

	bool MatchesBytes(std::string_view name) const;
	bool MatchesCharacters(std::string_view name) const;

	std::string fText;
	// The folded text, stars kept, for comparing filters.
	std::vector<uint32> fFolded;
	std::vector<Segment> fSegments;
	// Every character of the segments is ASCII: names are walked byte by byte.
	bool fAscii = true;
};
