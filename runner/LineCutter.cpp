#include "runner/LineCutter.h"

#include <algorithm>
#include <cstring>

LineCutter::LineCutter(size_t blockSize)
	: fBlockSize(std::max(blockSize, 2 * kPieceLength)),
	  // One byte more, for the terminator of a piece that ends where the block does.
	  fBlock(new char[fBlockSize + 1]())
{
}

char* LineCutter::Space(size_t* room)
{
	RestoreTerminated();
	// What is left is shorter than a piece, else it would have been taken.
	if (fStart == fEnd) {
		fStart = fEnd = 0;
	} else if (fBlockSize - fEnd < kPieceLength) {
		std::memmove(fBlock.get(), fBlock.get() + fStart, fEnd - fStart);
		fEnd -= fStart;
		fStart = 0;
	}
	*room = fBlockSize - fEnd;
	return fBlock.get() + fEnd;
}

const char* LineCutter::Next()
{
	RestoreTerminated();
	size_t have = fEnd - fStart;
	const char* start = fBlock.get() + fStart;
	const void* newline = std::memchr(start, '\n', std::min(have, kPieceLength));
	if (newline != nullptr)
		return Take(size_t(static_cast<const char*>(newline) - start) + 1);
	if (have >= kPieceLength)
		return Take(kPieceLength);
	return nullptr;
}

const char* LineCutter::Rest()
{
	RestoreTerminated();
	if (fStart == fEnd)
		return nullptr;
	return Take(std::min(fEnd - fStart, kPieceLength));
}

const char* LineCutter::Take(size_t length)
{
	char* piece = fBlock.get() + fStart;
	fTerminatedAt = fStart + length;
	fTerminated = fBlock[fTerminatedAt];
	fHasTerminated = true;
	fBlock[fTerminatedAt] = '\0';
	fStart += length;
	return piece;
}

void LineCutter::RestoreTerminated()
{
	if (fHasTerminated) {
		fBlock[fTerminatedAt] = fTerminated;
		fHasTerminated = false;
	}
}
