#include "kit/columnlist/CLVCellBlock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kit/columnlist/CLVRowMemory.h"

// A cell's tag is its kind in the low three bits and a small number in the high five. A text
// whose length is below kLong has it there; a longer one has kLong and its length follows as
// a base-128 number, low digits first. A bitmap whose offset is a whole number below kLong
// has it there; any other has kLong and the offset follows as a float. Then the payload: a
// text's bytes and NUL, or a bitmap's pointer.

namespace {

constexpr unsigned kKindBits = 3;
constexpr unsigned kLong = 31;

bool is_text(CLVCellBlock::Kind kind)
{
	return kind == CLVCellBlock::kText || kind == CLVCellBlock::kTruncatedText;
}

bool is_bitmap(CLVCellBlock::Kind kind)
{
	return kind == CLVCellBlock::kBitmap || kind == CLVCellBlock::kOwnedBitmap;
}

size_t varint_size(size_t value)
{
	size_t bytes = 1;
	while (value >= 0x80) {
		value >>= 7;
		bytes++;
	}
	return bytes;
}

bool small_offset(float offset)
{
	return offset >= 0 && offset < float(kLong) && offset == std::floor(offset);
}

// The cell as it will be stored: an odd kind, or a cell that lacks what its kind needs,
// is stored empty.
CLVCellBlock::Cell normalised(CLVCellBlock::Cell cell)
{
	if (is_text(cell.kind)) {
		if (!cell.text.empty())
			cell.text = cell.text.substr(0, strnlen(cell.text.data(), cell.text.size()));
		cell.bitmap = nullptr;
	} else if (!is_bitmap(cell.kind) || cell.bitmap == nullptr) {
		cell = CLVCellBlock::Cell{};
	}
	return cell;
}

size_t encoded_size(const CLVCellBlock::Cell& cell)
{
	if (is_text(cell.kind)) {
		size_t length = cell.text.size();
		return 1 + (length < kLong ? 0 : varint_size(length)) + length + 1;
	}
	if (is_bitmap(cell.kind))
		return 1 + (small_offset(cell.offset) ? 0 : sizeof(float)) + sizeof(const BBitmap*);
	return 1;
}

unsigned char* encode(const CLVCellBlock::Cell& cell, unsigned char* out)
{
	if (is_text(cell.kind)) {
		size_t length = cell.text.size();
		*out++ = uint8(cell.kind | (std::min<size_t>(length, kLong) << kKindBits));
		if (length >= kLong) {
			for (size_t rest = length; ; rest >>= 7) {
				if (rest < 0x80) {
					*out++ = uint8(rest);
					break;
				}
				*out++ = uint8(0x80 | (rest & 0x7f));
			}
		}
		if (length > 0)
			memcpy(out, cell.text.data(), length);
		out += length;
		*out++ = '\0';
		return out;
	}
	if (is_bitmap(cell.kind)) {
		bool small = small_offset(cell.offset);
		*out++ = uint8(cell.kind | ((small ? unsigned(cell.offset) : kLong) << kKindBits));
		if (!small) {
			memcpy(out, &cell.offset, sizeof(float));
			out += sizeof(float);
		}
		memcpy(out, &cell.bitmap, sizeof(const BBitmap*));
		return out + sizeof(const BBitmap*);
	}
	*out++ = CLVCellBlock::kEmpty;
	return out;
}

} // namespace

struct CLVCellBlock::Located {
	size_t start = 0;    // where the cell begins in the block
	size_t size = 0;     // its bytes, tag included
	Cell cell;           // its text or bitmap, read in place
	bool exists = false;
};

CLVCellBlock::~CLVCellBlock()
{
	kit::row_memory::Free(fBlock, HeapBytes());
}

int32 CLVCellBlock::CountCells() const
{
	return fBlock ? fBlock[0] : 0;
}

namespace {

// Reads the cell that starts at p; its bytes, tag included.
size_t decode(const unsigned char* p, CLVCellBlock::Cell* cell)
{
	auto kind = CLVCellBlock::Kind(p[0] & ((1u << kKindBits) - 1));
	unsigned small = p[0] >> kKindBits;
	size_t size = 1;
	*cell = CLVCellBlock::Cell{};
	cell->kind = kind;
	if (is_text(kind)) {
		size_t length = small;
		if (small == kLong) {
			length = 0;
			for (unsigned shift = 0;; shift += 7) {
				uint8 digit = p[size++];
				length |= size_t(digit & 0x7f) << shift;
				if (!(digit & 0x80))
					break;
			}
		}
		cell->text = std::string_view(reinterpret_cast<const char*>(p + size), length);
		size += length + 1;
	} else if (is_bitmap(kind)) {
		cell->offset = float(small);
		if (small == kLong) {
			memcpy(&cell->offset, p + size, sizeof(float));
			size += sizeof(float);
		}
		memcpy(&cell->bitmap, p + size, sizeof(const BBitmap*));
		size += sizeof(const BBitmap*);
	}
	return size;
}

}

CLVCellBlock::Located CLVCellBlock::Locate(int32 column) const
{
	Located found;
	int32 count = CountCells();
	size_t at = 1;
	for (int32 i = 0; i < count; i++) {
		Cell cell;
		size_t size = decode(fBlock + at, &cell);
		if (i == column) {
			found.start = at;
			found.size = size;
			found.cell = cell;
			found.exists = true;
			return found;
		}
		at += size;
	}
	// Past the last cell: where the next one would begin.
	found.start = at;
	return found;
}

bool CLVCellBlock::HoldsOwnedBitmap() const
{
	int32 count = CountCells();
	for (size_t at = 1, i = 0; i < size_t(count); i++) {
		Cell cell;
		at += decode(fBlock + at, &cell);
		if (cell.kind == kOwnedBitmap)
			return true;
	}
	return false;
}

CLVCellBlock::Kind CLVCellBlock::KindAt(int32 column) const
{
	if (column < 0 || column >= CountCells())
		return kEmpty;
	return Locate(column).cell.kind;
}

const char* CLVCellBlock::TextAt(int32 column) const
{
	if (column < 0 || column >= CountCells())
		return nullptr;
	Located located = Locate(column);
	return is_text(located.cell.kind) ? located.cell.text.data() : nullptr;
}

size_t CLVCellBlock::TextLengthAt(int32 column) const
{
	if (column < 0 || column >= CountCells())
		return 0;
	Located located = Locate(column);
	return is_text(located.cell.kind) ? located.cell.text.size() : 0;
}

std::string_view CLVCellBlock::TextViewAt(int32 column) const
{
	if (column < 0 || column >= CountCells())
		return {};
	Located located = Locate(column);
	return is_text(located.cell.kind) ? located.cell.text : std::string_view();
}

const BBitmap* CLVCellBlock::BitmapAt(int32 column, float* offset) const
{
	if (column < 0 || column >= CountCells())
		return nullptr;
	Located located = Locate(column);
	if (!is_bitmap(located.cell.kind))
		return nullptr;
	if (offset)
		*offset = located.cell.offset;
	return located.cell.bitmap;
}

void CLVCellBlock::SetText(int32 column, std::string_view text, bool truncate)
{
	Cell cell;
	cell.kind = truncate ? kTruncatedText : kText;
	cell.text = text;
	Replace(column, cell);
}

void CLVCellBlock::SetBitmap(int32 column, const BBitmap* bitmap, float offset, bool owned)
{
	if (bitmap == nullptr) {
		Clear(column);
		return;
	}
	Cell cell;
	cell.kind = owned ? kOwnedBitmap : kBitmap;
	cell.bitmap = bitmap;
	cell.offset = offset;
	Replace(column, cell);
}

void CLVCellBlock::Clear(int32 column)
{
	if (column >= 0 && column < CountCells())
		Replace(column, Cell{});
}

void CLVCellBlock::Replace(int32 column, const Cell& given)
{
	if (column < 0 || column >= kMaxCells)
		return;
	Cell cell = normalised(given);
	int32 oldCount = CountCells();
	int32 newCount = std::max(oldCount, column + 1);
	size_t oldSize = HeapBytes();
	Located old = Locate(column);
	size_t before = fBlock ? old.start - 1 : 0;  // the cells before, without the count
	size_t after = old.exists ? oldSize - old.start - old.size : 0;
	size_t gap = size_t(column - std::min(column, oldCount));  // empty cells to fill in
	size_t newSize = 1 + before + gap + encoded_size(cell) + after;

	// Built beside the old block, which the text may come from.
	auto* block = static_cast<unsigned char*>(kit::row_memory::Allocate(newSize));
	block[0] = uint8(newCount);
	unsigned char* out = block + 1;
	if (before)
		memcpy(out, fBlock + 1, before);
	out += before;
	memset(out, kEmpty, gap);
	out += gap;
	out = encode(cell, out);
	if (after)
		memcpy(out, fBlock + old.start + old.size, after);
	kit::row_memory::Free(fBlock, oldSize);
	fBlock = block;
}

void CLVCellBlock::Assign(const Cell* cells, int32 count)
{
	count = std::clamp(count, 0, kMaxCells);
	unsigned char* block = nullptr;
	size_t size = 0;
	if (count > 0) {
		// A row is a handful of cells: each is looked at once, on the stack when it fits.
		constexpr int32 kOnStack = 16;
		Cell onStack[kOnStack];
		std::vector<Cell> onHeap(count > kOnStack ? size_t(count) : 0);
		Cell* stored = count > kOnStack ? onHeap.data() : onStack;
		size = 1;
		for (int32 i = 0; i < count; i++) {
			stored[i] = normalised(cells[i]);
			size += encoded_size(stored[i]);
		}
		block = static_cast<unsigned char*>(kit::row_memory::Allocate(size));
		block[0] = uint8(count);
		unsigned char* out = block + 1;
		for (int32 i = 0; i < count; i++)
			out = encode(stored[i], out);
	}
	kit::row_memory::Free(fBlock, HeapBytes());
	fBlock = block;
}

size_t CLVCellBlock::HeapBytes() const
{
	if (fBlock == nullptr)
		return 0;
	return Locate(CountCells()).start;
}
