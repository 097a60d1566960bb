/*
 * Turns the lines of an unzip test run into a count of entries and a list of failures. A testing
 * or skipping line opens an entry, and later lines add to its words until another entry, an
 * archive line, a summary, AddUntested or Finish closes it. Only then is it judged, so Finish must
 * follow the last line.
 */
#include "archive/TestReport.h"

namespace {

// "    testing: NAME   WORDS", "   skipping: NAME   WORDS"
constexpr std::string_view kTesting = "    testing: ";
constexpr std::string_view kSkipping = "   skipping: ";
constexpr std::string_view kArchive = "Archive:  ";

std::string_view trimmed(std::string_view text)
{
	while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
		text.remove_prefix(1);
	while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n'
			|| text.back() == '\r'))
		text.remove_suffix(1);
	return text;
}

bool starts_with(std::string_view text, std::string_view prefix)
{
	return text.substr(0, prefix.size()) == prefix;
}

// unzip's closing lines: "No errors detected in compressed data of a.zip.", "At least one
// error was detected in a.zip.", "1 file skipped because of unsupported compression or
// encoding.", "Caution:  zero files tested in a.zip."
bool is_summary(std::string_view line)
{
	if (starts_with(line, "No errors detected") || starts_with(line, "At least one ")
		|| starts_with(line, "Caution:"))
		return true;
	// A line that starts with a number is a summary only when it also holds the skipping phrase;
	// other such lines stay words of the entry or the archive.
	size_t digits = 0;
	while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9')
		digits++;
	return digits > 0 && line.find(" skipped because ") != std::string_view::npos;
}

}

TestReport::TestReport(std::function<bool(std::string_view)> isEntry)
	:
	fIsEntry(std::move(isEntry))
{
}

std::optional<std::string> TestReport::AddLine(std::string_view line)
{
	while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
		line.remove_suffix(1);
	// Each run begins with it; the entries' lines are indented.
	if (starts_with(line, kArchive)) {
		EndEntry();
		fSummary = false;
		return std::nullopt;
	}
	bool testing = starts_with(line, kTesting);
	if (testing || starts_with(line, kSkipping)) {
		EndEntry();
		// Both prefixes are 13 characters long, so one length serves for either.
		std::string_view rest = line.substr(kTesting.size());
		size_t end = std::string_view::npos;
		if (fIsEntry) {
			// Cuts are tried from the end, at the whole line and then at each blank, so the
			// longest listed name wins. For "a b.txt   OK" the cuts at 12, 9 and 8 fail and 7
			// gives "a b.txt", even if an entry "a" exists too.
			for (size_t p = rest.size(); p > 0 && end == std::string_view::npos; p--) {
				if ((p == rest.size() || rest[p] == ' ') && fIsEntry(rest.substr(0, p)))
					end = p;
			}
		}
		if (end == std::string_view::npos) {
			end = rest.find("  ");
			if (end == std::string_view::npos)
				end = rest.size();
		}
		fEntries++;
		fOpen = true;
		fName = std::string(trimmed(rest.substr(0, end)));
		fWords = std::string(trimmed(rest.substr(end)));
		return fName;
	}
	if (is_summary(line)) {
		EndEntry();
		fSummary = true;
		return std::nullopt;
	}
	std::string_view words = trimmed(line);
	if (words.empty())
		return std::nullopt;
	// With no entry open, words are about the archive, unless a summary has been read: what
	// follows that is dropped.
	if (fOpen) {
		fWords += (fWords.empty() ? "" : " ") + std::string(words);
	} else if (!fSummary) {
		fArchiveWords += (fArchiveWords.empty() ? "" : "\n") + std::string(words);
	}
	return std::nullopt;
}

void TestReport::Finish()
{
	EndEntry();
}

void TestReport::AddUntested(const std::string& name, const std::string& why)
{
	EndEntry();
	// Counted as an entry and as a failure, so Sound() does not change.
	fEntries++;
	fFailures.push_back({name, why});
}

void TestReport::EndEntry()
{
	if (!fOpen)
		return;
	fOpen = false;
	// The match is exact: a skipped entry's reason, or an error line after "OK", makes a failure.
	if (fWords != "OK")
		fFailures.push_back({fName, fWords.empty() ? "no result" : fWords});
	fName.clear();
	fWords.clear();
}
