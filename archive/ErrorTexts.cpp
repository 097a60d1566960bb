/*
 * Matches error output against fixed texts at its start or end, and keeps a short tail of it for
 * quoting. The matchers look at one text and change nothing. ErrorLines holds finished lines and
 * one unfinished text under a single mutex; finished lines are trimmed by Add, while the
 * unfinished one stays apart and comes last in Text.
 */
#include "archive/ErrorTexts.h"

const char* const kUnzipDiskFullQuestion = "write error (disk full?).  Continue? (y/n/^C) ";
const char* const kZipDuplicateNames
	= "zip error: Invalid command arguments (cannot repeat names in zip file)";

namespace {

bool StartsWith(const std::string& text, const char* prefix)
{
	return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool EndsWith(const std::string& text, const std::string& suffix)
{
	// The size is checked first, since the subtraction would wrap for a text shorter than the
	// suffix.
	return text.size() >= suffix.size()
		&& text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The question after the name: a colon, two blanks, and the question itself.
const std::string kDiskFullTail = std::string(":  ") + kUnzipDiskFullQuestion;

}

bool IsNotZipText(const std::string& text)
{
	return text == "  End-of-central-directory signature not found.  Either this file is not\n"
		|| StartsWith(text, "unzip:  cannot find zipfile directory in one of ")
		|| StartsWith(text, "unzip:  cannot find or open ");
}

bool IsDiskFullText(const std::string& text, const std::string& folder)
{
	// The added slash keeps "/dest" from matching "/dest2/a"; an empty folder would match every
	// absolute path.
	if (folder.empty() || !StartsWith(text, (folder + "/").c_str()))
		return false;
	return EndsWith(text, kDiskFullTail) || EndsWith(text, kDiskFullTail + "\n");
}

bool IsDuplicateNamesText(const std::string& text)
{
	return StartsWith(text, kZipDuplicateNames);
}

bool IsUnansweredPrompt(const std::string& line)
{
	std::string text = line;
	if (!text.empty() && text.back() == '\n')
		text.pop_back();
	if (text.size() < 3 || text.back() != ' ')
		return false;
	char mark = text[text.size() - 2];
	return mark == '?' || mark == ':' || mark == ')' || mark == ']';
}

void ErrorLines::Add(const std::string& line)
{
	std::string kept = line;
	while (!kept.empty() && (kept.back() == '\n' || kept.back() == '\r' || kept.back() == ' '))
		kept.pop_back();
	size_t start = kept.find_first_not_of(" \t");
	// A line of nothing but blanks takes no place among the kept ones.
	if (start == std::string::npos)
		return;
	kept.erase(0, start);
	if (kept.size() > kMaxLine)
		kept.resize(kMaxLine);
	std::lock_guard lock(fMutex);
	fLines.push_back(kept);
	if (fLines.size() > kKeep)
		fLines.pop_front();
}

void ErrorLines::AddErrorSoFar(const std::string& text)
{
	bool complete = !text.empty() && text.back() == '\n';
	{
		// This scope releases the mutex before Add locks it again; std::mutex is not recursive.
		std::lock_guard lock(fMutex);
		// The text holds the line from its start, so it replaces the earlier one.
		fPartial = complete ? std::string() : text.substr(0, kMaxLine);
	}
	if (complete)
		Add(text);
}

void ErrorLines::Clear()
{
	std::lock_guard lock(fMutex);
	fLines.clear();
	fPartial.clear();
}

std::string ErrorLines::Text() const
{
	std::lock_guard lock(fMutex);
	std::string out;
	for (const std::string& line : fLines)
		out += line + "\n";
	if (!fPartial.empty())
		out += fPartial + "\n";
	return out;
}
