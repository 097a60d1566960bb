#include "archive/LineJoiner.h"

std::optional<std::string> LineJoiner::Add(const std::string& piece)
{
	bool complete = !piece.empty() && piece.back() == '\n';
	if (!fOverflow) {
		if (fPending.size() + piece.size() > kMaxLine) {
			fOverflow = true;
			fPending.clear();
		} else {
			fPending.append(piece, 0, complete ? piece.size() - 1 : piece.size());
		}
	}
	// A piece shorter than the reader's buffer without a newline is the stream's last line.
	if (!complete && piece.size() >= kPieceLength)
		return std::nullopt;
	return Take();
}

std::optional<std::string> LineJoiner::Flush()
{
	if (fPending.empty() && !fOverflow)
		return std::nullopt;
	return Take();
}

std::optional<std::string> LineJoiner::Take()
{
	bool dropped = fOverflow;
	std::string line;
	line.swap(fPending);
	fOverflow = false;
	if (dropped)
		return std::nullopt;
	return line;
}
