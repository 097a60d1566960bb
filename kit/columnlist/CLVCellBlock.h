#pragma once
// The cells of one row packed into a single heap block, so that a row of short texts costs
// its texts plus a few bytes: a cell count, one kind byte and one end offset per cell,
// then the cells' bytes (a text with its NUL, or a bitmap pointer and its left offset).
// Not shared between threads.

#include <cstddef>
#include <string_view>

#include "kit/support/SupportDefs.h"

class BBitmap;

class CLVCellBlock {
public:
	enum Kind : uint8 { kEmpty = 0, kText = 1, kTruncatedText = 2, kBitmap = 3, kOwnedBitmap = 4 };

	CLVCellBlock() = default;
	~CLVCellBlock();
	CLVCellBlock(const CLVCellBlock&) = delete;
	CLVCellBlock& operator=(const CLVCellBlock&) = delete;

	int32 CountCells() const;
	Kind KindAt(int32 column) const;
	// nullptr unless the cell holds a text.
	const char* TextAt(int32 column) const;
	// The text's length in bytes; 0 unless the cell holds a text.
	size_t TextLengthAt(int32 column) const;
	// nullptr unless the cell holds a bitmap, owned or not.
	const BBitmap* BitmapAt(int32 column, float* offset = nullptr) const;

	// A negative column is ignored. Cells between the last one and column become empty.
	void SetText(int32 column, std::string_view text, bool truncate);
	// With owned the bitmap is the row's: its owner deletes it (see CLVEasyItem).
	void SetBitmap(int32 column, const BBitmap* bitmap, float offset, bool owned = false);
	void Clear(int32 column);
	// Bytes held on the heap, for the benchmark's memory figure.
	size_t HeapBytes() const;

private:
	void Replace(int32 column, Kind kind, const void* bytes, size_t length);
	const unsigned char* CellBytes(int32 column, size_t* length) const;

	// [uint16 count][count kinds][count uint32 end offsets][cell bytes]
	unsigned char* fBlock = nullptr;
};
