#include "archive/ListingParser.h"

#include <cctype>

namespace {

// Each numeric column is bounded: unzip prints at most 20 digits for a 64-bit size.
constexpr size_t kMaxColumn = 24;

bool IsBlank(char c)
{
	return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

template <class Accept>
bool TakeRun(const std::string& line, size_t* at, std::string* out, Accept accept, bool skipBlanks)
{
	if (skipBlanks)
		while (*at < line.size() && IsBlank(line[*at]))
			(*at)++;
	size_t start = *at;
	while (*at < line.size() && *at - start < kMaxColumn && accept(line[*at]))
		(*at)++;
	if (*at == start)
		return false;
	out->assign(line, start, *at - start);
	return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}

bool ListingParser::IsSeparator(const std::string& line)
{
	bool dash = false;
	for (char c : line) {
		if (c == '-')
			dash = true;
		else if (!IsBlank(c) && c != '\n')
			return false;
	}
	return dash;
}

bool ListingParser::ParseEntry(const std::string& line, ListingEntry* entry)
{
	using E = ListingEntry;
	size_t at = 0;
	std::string* f = entry->fields;
	if (!TakeRun(line, &at, &f[E::kLength], IsDigit, true)
		|| !TakeRun(line, &at, &f[E::kMethod], [](char c) { return IsLetter(c) || c == ':'; }, true)
		|| !TakeRun(line, &at, &f[E::kSize], IsDigit, true)
		// An entry that compression made larger has a negative ratio, "-200%".
		|| !TakeRun(line, &at, &f[E::kRatio],
			[](char c) { return IsDigit(c) || c == '%' || c == '-'; }, true)
		|| !TakeRun(line, &at, &f[E::kDate], [](char c) { return IsDigit(c) || c == '-'; }, true)
		|| !TakeRun(line, &at, &f[E::kTime], [](char c) { return IsDigit(c) || c == ':'; }, true)
		|| !TakeRun(line, &at, &f[E::kCrc],
			[](char c) { return IsDigit(c) || (c >= 'a' && c <= 'z'); }, true))
		return false;
	size_t blanks = 0;
	while (blanks < 2 && at + blanks < line.size() && line[at + blanks] == ' ')
		blanks++;
	if (blanks == 0)
		return false;
	f[E::kBlanks].assign(blanks, ' ');
	at += blanks;
	size_t end = line.size();
	if (end > at && line[end - 1] == '\n')
		end--;
	if (end == at)
		return false;
	f[E::kName].assign(line, at, end - at);
	return true;
}

int64 ListingParser::ParseTotals(const std::string& line)
{
	// "    3008               28  99%                            4 files"
	size_t end = line.size();
	while (end > 0 && (IsBlank(line[end - 1]) || line[end - 1] == '\n'))
		end--;
	std::string text = line.substr(0, end);
	size_t word;
	if (text.size() > 6 && text.compare(text.size() - 6, 6, " files") == 0)
		word = text.size() - 6;
	else if (text.size() > 5 && text.compare(text.size() - 5, 5, " file") == 0)
		word = text.size() - 5;
	else
		return -1;
	size_t start = word;
	while (start > 0 && IsDigit(text[start - 1]))
		start--;
	if (start == word || word - start > 18 || (start > 0 && !IsBlank(text[start - 1])))
		return -1;
	return std::stoll(text.substr(start, word - start));
}

std::optional<ListingEntry> ListingParser::Feed(const std::string& line)
{
	if (IsSeparator(line)) {
		fInListing = !fInListing;
		fSeparators++;
		return std::nullopt;
	}
	if (!fInListing) {
		if (fSeparators == 2 && fAnnounced < 0)
			fAnnounced = ParseTotals(line);
		return std::nullopt;
	}
	ListingEntry entry;
	// A line inside the section that is no entry is counted rather than shown as a
	// half-empty row; the handler tells the user.
	if (!ParseEntry(line, &entry)) {
		fUnreadable++;
		return std::nullopt;
	}
	return entry;
}
