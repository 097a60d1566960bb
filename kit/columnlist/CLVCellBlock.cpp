#include "kit/columnlist/CLVCellBlock.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

const size_t kCountBytes = sizeof(uint16);
// The block keeps at most this many cells; a list never has that many columns.
const int32 kMaxCells = 0xffff;

uint16 count_of(const unsigned char* block)
{
	uint16 count = 0;
	if (block)
		memcpy(&count, block, sizeof(count));
	return count;
}

uint32 end_offset(const unsigned char* block, uint16 count, int32 column)
{
	uint32 end;
	memcpy(&end, block + kCountBytes + count + size_t(column) * sizeof(uint32), sizeof(end));
	return end;
}

size_t header_size(uint16 count)
{
	return kCountBytes + count + size_t(count) * sizeof(uint32);
}

struct BitmapCell {
	const BBitmap* bitmap;
	float offset;
};

} // namespace

CLVCellBlock::~CLVCellBlock()
{
	free(fBlock);
}

int32 CLVCellBlock::CountCells() const
{
	return count_of(fBlock);
}

CLVCellBlock::Kind CLVCellBlock::KindAt(int32 column) const
{
	if (column < 0 || column >= CountCells())
		return kEmpty;
	return Kind(fBlock[kCountBytes + size_t(column)]);
}

const unsigned char* CLVCellBlock::CellBytes(int32 column, size_t* length) const
{
	uint16 count = count_of(fBlock);
	uint32 start = column == 0 ? 0 : end_offset(fBlock, count, column - 1);
	uint32 end = end_offset(fBlock, count, column);
	*length = end - start;
	return fBlock + header_size(count) + start;
}

const char* CLVCellBlock::TextAt(int32 column) const
{
	Kind kind = KindAt(column);
	if (kind != kText && kind != kTruncatedText)
		return nullptr;
	size_t length;
	return reinterpret_cast<const char*>(CellBytes(column, &length));
}

size_t CLVCellBlock::TextLengthAt(int32 column) const
{
	Kind kind = KindAt(column);
	if (kind != kText && kind != kTruncatedText)
		return 0;
	size_t length;
	CellBytes(column, &length);
	return length - 1;
}

const BBitmap* CLVCellBlock::BitmapAt(int32 column, float* offset) const
{
	if (KindAt(column) != kBitmap && KindAt(column) != kOwnedBitmap)
		return nullptr;
	size_t length;
	BitmapCell cell;
	memcpy(&cell, CellBytes(column, &length), sizeof(cell));
	if (offset)
		*offset = cell.offset;
	return cell.bitmap;
}

void CLVCellBlock::SetText(int32 column, std::string_view text, bool truncate)
{
	// A text stops at its first NUL, as the C strings it comes from do.
	text = text.substr(0, std::min(text.size(), strnlen(text.data(), text.size())));
	Replace(column, truncate ? kTruncatedText : kText, text.data(), text.size());
}

void CLVCellBlock::SetBitmap(int32 column, const BBitmap* bitmap, float offset, bool owned)
{
	if (bitmap == nullptr) {
		Clear(column);
		return;
	}
	BitmapCell cell{bitmap, offset};
	Replace(column, owned ? kOwnedBitmap : kBitmap, &cell, sizeof(cell));
}

void CLVCellBlock::Clear(int32 column)
{
	if (column < CountCells())
		Replace(column, kEmpty, nullptr, 0);
}

void CLVCellBlock::Replace(int32 column, Kind kind, const void* bytes, size_t length)
{
	if (column < 0 || column >= kMaxCells)
		return;
	uint16 oldCount = count_of(fBlock);
	uint16 newCount = uint16(std::max<int32>(oldCount, column + 1));
	// A text keeps its terminating NUL in the block, so that TextAt is a C string.
	size_t cellLength = kind == kText || kind == kTruncatedText ? length + 1 : length;
	size_t oldHeader = oldCount ? header_size(oldCount) : 0;
	size_t newHeader = header_size(newCount);
	size_t oldData = oldCount ? end_offset(fBlock, oldCount, oldCount - 1) : 0;
	size_t cellStart = oldData, oldCell = 0;
	if (column < oldCount) {
		cellStart = column == 0 ? 0 : end_offset(fBlock, oldCount, column - 1);
		oldCell = end_offset(fBlock, oldCount, column) - cellStart;
	}
	size_t newData = oldData - oldCell + cellLength;

	// The new header, worked out before the old one is overwritten; on the stack for the
	// usual handful of columns.
	const size_t kOnStack = 32;
	uint8 kindsOnStack[kOnStack];
	uint32 endsOnStack[kOnStack];
	std::vector<uint8> kindsOnHeap;
	std::vector<uint32> endsOnHeap;
	uint8* kinds = kindsOnStack;
	uint32* ends = endsOnStack;
	if (newCount > kOnStack) {
		kindsOnHeap.resize(newCount);
		endsOnHeap.resize(newCount);
		kinds = kindsOnHeap.data();
		ends = endsOnHeap.data();
	}
	for (int32 i = 0; i < newCount; i++) {
		kinds[size_t(i)] = i < oldCount ? fBlock[kCountBytes + size_t(i)] : uint8(kEmpty);
		uint32 oldEnd = i < oldCount ? end_offset(fBlock, oldCount, i) : uint32(oldData);
		if (i < column)
			ends[size_t(i)] = oldEnd;
		else
			ends[size_t(i)] = uint32(oldEnd - oldCell + cellLength);
	}
	kinds[size_t(column)] = kind;
	// The new bytes may come from this very block, which is about to move.
	std::string copy;
	const unsigned char* source = static_cast<const unsigned char*>(bytes);
	if (fBlock && source >= fBlock && source < fBlock + oldHeader + oldData) {
		copy.assign(reinterpret_cast<const char*>(source), length);
		source = reinterpret_cast<const unsigned char*>(copy.data());
	}

	size_t oldTotal = oldHeader + oldData;
	size_t newTotal = newHeader + newData;
	// Rows are built a cell at a time, and the block just made is usually the last on the
	// heap, so growing it in place is the common, cheap case.
	if (newTotal > oldTotal) {
		void* grown = realloc(fBlock, newTotal);
		if (grown == nullptr)
			throw std::bad_alloc();
		fBlock = static_cast<unsigned char*>(grown);
	}
	// The part after the cell first: its new place never covers the part before it.
	size_t after = oldData - cellStart - oldCell;
	if (after)
		memmove(fBlock + newHeader + cellStart + cellLength,
			fBlock + oldHeader + cellStart + oldCell, after);
	if (cellStart && newHeader != oldHeader)
		memmove(fBlock + newHeader, fBlock + oldHeader, cellStart);
	if (length)
		memcpy(fBlock + newHeader + cellStart, source, length);
	if (cellLength > length)
		fBlock[newHeader + cellStart + length] = '\0';
	memcpy(fBlock, &newCount, sizeof(newCount));
	memcpy(fBlock + kCountBytes, kinds, newCount);
	memcpy(fBlock + kCountBytes + newCount, ends, size_t(newCount) * sizeof(uint32));
	if (newTotal < oldTotal) {
		if (void* shrunk = realloc(fBlock, newTotal))
			fBlock = static_cast<unsigned char*>(shrunk);
	}
}

size_t CLVCellBlock::HeapBytes() const
{
	uint16 count = count_of(fBlock);
	if (count == 0)
		return 0;
	return header_size(count) + end_offset(fBlock, count, count - 1);
}
