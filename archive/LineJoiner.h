#pragma once
// Joins the pieces of one line of a child's standard output: the runner cuts lines longer
// than 4095 bytes into pieces of 4095 bytes without a newline, then a last shorter one.

#include <string>
#include <string_view>

class LineJoiner final {
public:
	static constexpr size_t kPieceLength = 4095;
	// Lines longer than this are dropped whole: no zip entry name is longer than 65535 bytes.
	static constexpr size_t kMaxLine = 256 * 1024;

	// The whole line (without its newline) once its last piece has arrived, else null. It
	// stays as it is until the next call; its storage is reused, so a line costs no
	// allocation once the joiner has held one as long.
	const std::string* Add(std::string_view piece);
	// A line whose last piece had exactly 4095 bytes and then the stream ended.
	const std::string* Flush();
	void Reset() { fLine.clear(); fPending = false; fOverflow = false; }

private:
	// The pending line, unless it grew past kMaxLine; either way the joiner starts afresh.
	const std::string* Take();

	std::string fLine;
	// fLine is a line begun, not the last one handed out.
	bool fPending = false;
	bool fOverflow = false;
};
