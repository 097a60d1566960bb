/*
 * Gathers pieces in one reused buffer until a newline or a short piece ends the line, then lends
 * that buffer out until the next call.
 */
#include "archive/LineJoiner.h"

const std::string* LineJoiner::Add(std::string_view piece)
{
	if (!fPending)
		fLine.clear();
	fPending = true;
	bool complete = !piece.empty() && piece.back() == '\n';
	if (!fOverflow) {
		// After 64 full pieces (262080 bytes) a 65th overflows; fOverflow then skips the rest
		// until the line ends.
		if (fLine.size() + piece.size() > kMaxLine) {
			fOverflow = true;
			fLine.clear();
		} else {
			fLine.append(piece.substr(0, complete ? piece.size() - 1 : piece.size()));
		}
	}
	// A piece shorter than the reader's buffer without a newline is the stream's last line.
	if (!complete && piece.size() >= kPieceLength)
		return nullptr;
	return Take();
}

const std::string* LineJoiner::Flush()
{
	if (!fPending || (fLine.empty() && !fOverflow))
		return nullptr;
	return Take();
}

const std::string* LineJoiner::Take()
{
	bool dropped = fOverflow;
	fPending = false;
	fOverflow = false;
	if (dropped) {
		fLine.clear();
		return nullptr;
	}
	return &fLine;
}
