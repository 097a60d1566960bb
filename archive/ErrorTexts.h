#pragma once
// What the engine recognises in the error texts of zip and unzip, and what it keeps of them
// to quote when a run fails.

#include <deque>
#include <mutex>
#include <string>

// The phrases, each with where it comes from.
// unzip on standard error after a failed write, waiting for an answer (no newline).
extern const char* const kUnzipDiskFullQuestion;
// zip 3.0 on standard output, when two paths give one entry name.
extern const char* const kZipDuplicateNames;

// Error text of the listing: unzip names itself when the file is no zip archive.
bool IsNotZipText(const std::string& text);
// The error line so far holds unzip's disk-full question, complete.
bool IsDiskFullText(const std::string& text);
// A line of zip's output holds its duplicate-name error.
bool IsDuplicateNamesText(const std::string& text);

// The last few complete lines a child wrote as errors, to quote in a failure alert. Lines
// come from the reader threads; the operation thread reads them after the run.
class ErrorLines final {
public:
	static constexpr size_t kKeep = 4;
	static constexpr size_t kMaxLine = 300;

	void Add(const std::string& line);
	// The error text so far of unzip's byte-wise stream: kept when it ends a line.
	void AddErrorSoFar(const std::string& text);
	void Clear();
	// The kept lines, each on its own line.
	std::string Text() const;

private:
	mutable std::mutex fMutex;
	std::deque<std::string> fLines;
	std::string fPartial;
};
