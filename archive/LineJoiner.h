#pragma once
// Joins the pieces of one line of a child's standard output: the runner cuts lines longer
// than 4095 bytes into pieces of 4095 bytes without a newline, then a last shorter one.

#include <optional>
#include <string>

class LineJoiner final {
public:
	static constexpr size_t kPieceLength = 4095;
	// Lines longer than this are dropped whole: no zip entry name is longer than 65535 bytes.
	static constexpr size_t kMaxLine = 256 * 1024;

	// The whole line (without its newline) once its last piece has arrived.
	std::optional<std::string> Add(const std::string& piece);
	// A line whose last piece had exactly 4095 bytes and then the stream ended.
	std::optional<std::string> Flush();
	void Reset() { fPending.clear(); fOverflow = false; }

private:
	// The pending line, unless it grew past kMaxLine; either way the joiner starts afresh.
	std::optional<std::string> Take();

	std::string fPending;
	bool fOverflow = false;
};
