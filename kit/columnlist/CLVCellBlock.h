#pragma once
// The cells of one row packed into a single block of row memory, so that a row of short texts
// costs its texts plus about two bytes a cell: a cell count, then each cell in column order,
// led by one byte that holds its kind and, when small, its length (a text's) or its offset
// (a bitmap's). A text keeps its NUL, so that it reads as a C string; a bitmap cell holds its
// pointer. Finding a cell walks the cells before it, which for a row's handful of columns
// costs less than an index would. Not shared between threads.

#include <cstddef>
#include <string_view>

#include "kit/support/SupportDefs.h"

class BBitmap;

class CLVCellBlock {
public:
	enum Kind : uint8 { kEmpty = 0, kText = 1, kTruncatedText = 2, kBitmap = 3, kOwnedBitmap = 4 };

	// One cell, for building a whole row at once.
	struct Cell {
		Kind kind = kEmpty;
		std::string_view text;
		const BBitmap* bitmap = nullptr;
		float offset = 0;
	};

	// A row keeps at most this many cells; cells past it are ignored.
	static constexpr int32 kMaxCells = 255;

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
	// Both at once; empty (and null) unless the cell holds a text.
	std::string_view TextViewAt(int32 column) const;
	// nullptr unless the cell holds a bitmap, owned or not.
	const BBitmap* BitmapAt(int32 column, float* offset = nullptr) const;

	// A negative column is ignored. Cells between the last one and column become empty.
	// A text stops at its first NUL.
	void SetText(int32 column, std::string_view text, bool truncate);
	// With owned the bitmap is the row's: its owner deletes it (see CLVEasyItem).
	void SetBitmap(int32 column, const BBitmap* bitmap, float offset, bool owned = false);
	void Clear(int32 column);
	// Replaces every cell: one block built once, the cheap way to make a new row. A bitmap
	// cell without a bitmap, or a text cell of kind other than a text's, becomes empty.
	void Assign(const Cell* cells, int32 count);
	// Bytes the block takes, for tests and the benchmarks' memory figures.
	size_t HeapBytes() const;
	void Prefetch() const { __builtin_prefetch(fBlock); }

private:
	struct Located;
	Located Locate(int32 column) const;
	void Replace(int32 column, const Cell& cell);

	// [uint8 count][cell]... where a cell is [tag][extension][payload]; see the .cpp.
	unsigned char* fBlock = nullptr;
};
