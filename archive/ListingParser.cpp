#include "archive/ListingParser.h"

namespace {

bool IsBlank(char c)
{
	return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// A run of accepted characters after blanks, at most kMaxColumn long (unzip prints at most
// 20 digits for a 64-bit size).
template <class Accept>
bool TakeRun(std::string_view line, size_t* at, std::string_view* out, Accept accept)
{
	while (*at < line.size() && IsBlank(line[*at]))
		(*at)++;
	size_t start = *at;
	while (*at < line.size() && *at - start < ListingEntry::kMaxColumn && accept(line[*at]))
		(*at)++;
	if (*at == start)
		return false;
	*out = line.substr(start, *at - start);
	return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool TakeMethod(std::string_view line, size_t* at, std::string_view* out)
{
	return TakeRun(line, at, out, [](char c) { return IsLetter(c) || IsDigit(c) || c == ':'; })
		&& IsLetter(out->front());
}

bool EndsWith(std::string_view text, std::string_view end)
{
	return text.size() > end.size() && text.substr(text.size() - end.size()) == end;
}

}

bool ListingParser::IsSeparator(std::string_view line)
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

bool ListingParser::ParseEntry(std::string_view line, ListingEntry* entry)
{
	using E = ListingEntry;
	size_t at = 0;
	std::string_view* f = entry->fields;
	if (!TakeRun(line, &at, &f[E::kLength], IsDigit)
		// "Stored", "Defl:N", "Def64F", "BZip2", "Reduce3", "Unk:011" ("Unk:099" is AES),
		// "Unk03E8": a letter, then letters, digits and ":".
		|| !TakeMethod(line, &at, &f[E::kMethod])
		|| !TakeRun(line, &at, &f[E::kSize], IsDigit)
		// An entry that compression made larger has a negative ratio, "-200%".
		|| !TakeRun(line, &at, &f[E::kRatio],
			[](char c) { return IsDigit(c) || c == '%' || c == '-'; })
		|| !TakeRun(line, &at, &f[E::kDate], [](char c) { return IsDigit(c) || c == '-'; })
		|| !TakeRun(line, &at, &f[E::kTime], [](char c) { return IsDigit(c) || c == ':'; })
		|| !TakeRun(line, &at, &f[E::kCrc],
			[](char c) { return IsDigit(c) || (c >= 'a' && c <= 'z'); }))
		return false;
	size_t blanks = 0;
	while (blanks < 2 && at + blanks < line.size() && line[at + blanks] == ' ')
		blanks++;
	if (blanks == 0)
		return false;
	f[E::kBlanks] = line.substr(at, blanks);
	at += blanks;
	size_t end = line.size();
	if (end > at && line[end - 1] == '\n')
		end--;
	if (end == at)
		return false;
	f[E::kName] = line.substr(at, end - at);
	return true;
}

int64 ListingParser::ParseTotals(std::string_view line)
{
	// "    3008               28  99%                            4 files"
	size_t end = line.size();
	while (end > 0 && (IsBlank(line[end - 1]) || line[end - 1] == '\n'))
		end--;
	std::string_view text = line.substr(0, end);
	size_t word;
	if (EndsWith(text, " files"))
		word = text.size() - 6;
	else if (EndsWith(text, " file"))
		word = text.size() - 5;
	else
		return -1;
	size_t start = word;
	while (start > 0 && IsDigit(text[start - 1]))
		start--;
	if (start == word || word - start > 18 || (start > 0 && !IsBlank(text[start - 1])))
		return -1;
	int64 count = 0;
	for (size_t i = start; i < word; i++)
		count = count * 10 + (text[i] - '0');
	return count;
}

std::optional<ListingEntry> ListingParser::Feed(std::string_view line)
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
