#include "archive/ErrorTexts.h"

const char* const kUnzipDiskFullQuestion = "write error (disk full?).  Continue? (y/n/^C) ";
const char* const kZipDuplicateNames
	= "zip error: Invalid command arguments (cannot repeat names in zip file)";

bool IsNotZipText(const std::string& text)
{
	return text.find("unzip") != std::string::npos;
}

bool IsDiskFullText(const std::string& text)
{
	// "error:  write error (disk full?).  Continue? (y/n/^C) ": the question follows the
	// last colon and two blanks, and its trailing blank is its last byte.
	size_t colon = text.rfind(":  ");
	std::string rest = colon == std::string::npos ? text.substr(text.size() < 2 ? text.size() : 2)
		: text.substr(colon + 3);
	return rest.compare(0, std::char_traits<char>::length(kUnzipDiskFullQuestion),
		kUnzipDiskFullQuestion) == 0;
}

bool IsDuplicateNamesText(const std::string& text)
{
	return text.find(kZipDuplicateNames) != std::string::npos;
}

void ErrorLines::Add(const std::string& line)
{
	std::string kept = line;
	while (!kept.empty() && (kept.back() == '\n' || kept.back() == '\r' || kept.back() == ' '))
		kept.pop_back();
	size_t start = kept.find_first_not_of(" \t");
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
		std::lock_guard lock(fMutex);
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
