#pragma once
// Cuts the bytes of a child's standard output into the pieces its reader hands on, as a
// reader of one line at a time into a 4096-byte buffer would: each line with its newline, a
// longer line as pieces of 4095 bytes and then the rest, and at the end of the stream what is
// left without a newline. The bytes are read in large blocks, so that many lines cost one
// system call. A piece's text ends at its first NUL, as a C string does. One thread.

#include <cstddef>
#include <memory>

class LineCutter final {
public:
	static constexpr size_t kPieceLength = 4095;
	static constexpr size_t kDefaultBlock = 64 * 1024;

	explicit LineCutter(size_t blockSize = kDefaultBlock);

	// Where the next read puts its bytes; *room tells how many fit (never fewer than a piece).
	char* Space(size_t* room);
	// count bytes were put at Space().
	void Filled(size_t count) { fEnd += count; }

	// The next whole piece, terminated in place; valid until the next call. Null when the
	// piece is not complete yet.
	const char* Next();
	// At the end of the stream: what is left, or null when nothing is.
	const char* Rest();

private:
	// Terminates the piece of length bytes at the start and moves past it.
	const char* Take(size_t length);
	void RestoreTerminated();

	size_t fBlockSize;
	std::unique_ptr<char[]> fBlock;
	size_t fStart = 0;
	size_t fEnd = 0;
	// The byte a terminator replaced, so that the next piece reads it again.
	size_t fTerminatedAt = 0;
	char fTerminated = 0;
	bool fHasTerminated = false;
};
