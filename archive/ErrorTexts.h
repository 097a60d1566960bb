#pragma once
// What the engine recognises in the error texts of zip and unzip, and what it keeps of them
// to quote when a run fails.

#include <deque>
#include <mutex>
#include <string>

// Each text is recognised by its fixed parts where they stand in the line, never by words
// found anywhere: unzip quotes paths in its messages, and a path can hold any word.

// unzip on standard error after a failed write, asking (no newline; with its input at end
// of file it goes on with a newline):
//   /dest/big.bin:  write error (disk full?).  Continue? (y/n/^C) 
extern const char* const kUnzipDiskFullQuestion;
// zip 3.0 on standard output, at the start of a line, when two paths give one entry name.
extern const char* const kZipDuplicateNames;

// The error line so far of a listing is one of unzip's texts for a file that is no zip
// archive (or none at all):
//   "  End-of-central-directory signature not found.  Either this file is not\n"
//   "unzip:  cannot find zipfile directory in one of a.zip or"
//   "unzip:  cannot find or open a.zip, a.zip.zip or a.zip.ZIP."
bool IsNotZipText(const std::string& text);
// The error line so far is unzip's disk-full question about a file it writes below folder
// (the destination it was given, without a trailing slash), complete up to its last blank.
bool IsDiskFullText(const std::string& text, const std::string& folder);
// A line of zip's output is its duplicate-name error.
bool IsDuplicateNamesText(const std::string& text);
// The error line (so far, or complete) ends right after a question's blank ("? ", ": ",
// ") ", "] "): what zip or unzip prints when it asks and waits for an answer, as
//   "replace a.txt? [y]es, [n]o, [A]ll, [N]one, [r]ename: "
//   "/dest/big.bin:  write error (disk full?).  Continue? (y/n/^C) "
// A line counts once it ended there: by its newline, or by the end of the stream.
bool IsUnansweredPrompt(const std::string& line);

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
