/*
 * Keeps a message's fields in one heap block filled from both ends: names, item records and item
 * indexes grow from the front up to fUsed, while the table of fields grows down from the end.
 * Everything is found by its offset from the block's start, so the block can be moved with plain
 * copies. Adding and replacing reserve room first, then place a record and return where the caller
 * writes the bytes; that pointer holds only until the next change. Removing, or replacing with
 * another size, just counts the old bytes in fWasted, and compacting later copies the live ones
 * into a fresh block.
 */
#include "kit/app/MessageFields.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "kit/support/TypeConstants.h"

namespace kit {

namespace {

// Most messages are a few small fields: mouse moves, progress steps. A listing row of nine
// short strings outgrows this once; a posted message gives back what it did not use.
constexpr size_t kFirstBlock = 128;
// Offsets and sizes are uint32, so a block may not outgrow them. As a multiple of 8 the limit also
// survives round8 unchanged.
constexpr size_t kMaxBlock = UINT32_MAX & ~size_t(7);
// What a record may take beyond its bytes: its size word and the padding before it.
constexpr size_t kRecordOverhead = 4 + 7;

// Strings are not padded, so size words and indexes can start at any byte; memcpy reads them
// without needing alignment.
uint32 load32(const char* at)
{
	uint32 value;
	memcpy(&value, at, sizeof(value));
	return value;
}

void store32(char* at, uint32 value)
{
	memcpy(at, &value, sizeof(value));
}

size_t round8(size_t size)
{
	return (size + 7) & ~size_t(7);
}

}

MessageFields::MessageFields(const MessageFields& other)
{
	if (other.fFieldCount == 0)
		return;
	// A plain copy would carry the dead bytes along. Compacted sizes its block by an upper bound,
	// so Trim takes off the rest.
	if (other.fWasted > 0) {
		*this = other.Compacted(0);
		if (fBlock == nullptr)
			throw std::bad_alloc();
		Trim();
		return;
	}
	size_t table = other.TableSize();
	size_t capacity = round8(other.fUsed + table);
	fBlock = static_cast<char*>(malloc(capacity));
	if (fBlock == nullptr)
		throw std::bad_alloc();
	memcpy(fBlock, other.fBlock, other.fUsed);
	// The table lies against the block's end and has to land against the new end, which is usually
	// nearer.
	memcpy(fBlock + capacity - table, other.fBlock + other.fCapacity - table, table);
	fCapacity = uint32(capacity);
	fUsed = other.fUsed;
	fFieldCount = other.fFieldCount;
	fNameBits = other.fNameBits;
}

MessageFields::MessageFields(MessageFields&& other) noexcept
	: fBlock(std::exchange(other.fBlock, nullptr)),
	  fCapacity(std::exchange(other.fCapacity, 0)),
	  fUsed(std::exchange(other.fUsed, 0)),
	  fFieldCount(std::exchange(other.fFieldCount, 0)),
	  fWasted(std::exchange(other.fWasted, 0)),
	  fNameBits(std::exchange(other.fNameBits, 0))
{
}

MessageFields& MessageFields::operator=(const MessageFields& other)
{
	// The copy is finished before the old block is freed, so a failed allocation throws and leaves
	// this object as it was.
	if (this != &other)
		*this = MessageFields(other);
	return *this;
}

MessageFields& MessageFields::operator=(MessageFields&& other) noexcept
{
	if (this != &other) {
		free(fBlock);
		fBlock = std::exchange(other.fBlock, nullptr);
		fCapacity = std::exchange(other.fCapacity, 0);
		fUsed = std::exchange(other.fUsed, 0);
		fFieldCount = std::exchange(other.fFieldCount, 0);
		fWasted = std::exchange(other.fWasted, 0);
		fNameBits = std::exchange(other.fNameBits, 0);
		// The lookup hint is a position in the old table and means nothing in the new one.
		fNext.store(0, std::memory_order_relaxed);
	}
	return *this;
}

MessageFields::~MessageFields()
{
	free(fBlock);
}

void MessageFields::Swap(MessageFields& other) noexcept
{
	std::swap(fBlock, other.fBlock);
	std::swap(fCapacity, other.fCapacity);
	std::swap(fUsed, other.fUsed);
	std::swap(fFieldCount, other.fFieldCount);
	std::swap(fWasted, other.fWasted);
	std::swap(fNameBits, other.fNameBits);
	fNext.store(0, std::memory_order_relaxed);
	other.fNext.store(0, std::memory_order_relaxed);
}

// Picks one of 64 filter bits from the first two bytes: "ab" gives 97 * 31 + 98 = 3105, which is
// bit 33. A clear bit in fNameBits proves a name absent; a set one proves nothing, as names share
// bits.
uint64 MessageFields::NameBit(const char* name, size_t length)
{
	unsigned first = length > 0 ? uint8(name[0]) : 0;
	unsigned second = length > 1 ? uint8(name[1]) : 0;
	return uint64(1) << ((first * 31 + second) & 63);
}

int32 MessageFields::IndexOf(const char* name) const
{
	// NameBit looks at two bytes at most, so the length is counted only that far.
	size_t length = name[0] == '\0' ? 0 : name[1] == '\0' ? 1 : 2;
	if (!(fNameBits & NameBit(name, length)))
		return -1;
	// Only a hint: it is checked against the count and the name compared, so a stale one merely
	// leads to the walk below. It guards no other memory, so relaxed order is enough.
	int32 next = fNext.load(std::memory_order_relaxed);
	if (next < Count()) {
		const char* candidate = fBlock + At(next).name;
		if (candidate[0] == name[0] && strcmp(candidate, name) == 0)
			return Found(next);
	}
	// Names mostly differ in their first byte.
	for (int32 i = 0; i < Count(); i++) {
		const char* candidate = fBlock + At(i).name;
		if (candidate[0] == name[0] && strcmp(candidate, name) == 0)
			return Found(i);
	}
	return -1;
}

int32 MessageFields::IndexOf(const char* name, size_t length) const
{
	if (!(fNameBits & NameBit(name, length)))
		return -1;
	for (int32 i = 0; i < Count(); i++) {
		const char* candidate = fBlock + At(i).name;
		// The name need not end in a NUL here. Looking up "foo" with length 3 matches the start of
		// "foobar", and the byte at 3, 'b', then rejects it.
		if (candidate[0] == name[0] && strncmp(candidate, name, length) == 0
			&& candidate[length] == '\0')
			return Found(i);
	}
	return -1;
}

// A single item is reached straight from the field; with more, items leads to an index of offsets.
// The index is not range checked here.
uint32 MessageFields::ItemOffset(const Field& field, int32 index) const
{
	if (field.count == 1)
		return field.items;
	return load32(fBlock + field.items + 4 + 4 * size_t(index));
}

uint32 MessageFields::RecordSize(uint32 offset) const
{
	return load32(fBlock + offset);
}


// Makes room between the front and the table. Success may have replaced the block, so references
// from At and pointers into the block must be fetched again.
bool MessageFields::Reserve(size_t bytes)
{
	size_t table = TableSize();
	if (bytes <= fCapacity - fUsed - table)
		return true;
	// The first test keeps kMaxBlock - bytes from wrapping in the second.
	if (bytes > kMaxBlock || fUsed + table > kMaxBlock - bytes)
		return false;
	// Replacing and removing leave bytes behind; they go once they are half the front.
	if (fWasted > 0 && fWasted >= fUsed / 2) {
		// The extra room is the request plus about the live size again, so the next few additions
		// need no new block.
		MessageFields compacted = Compacted(bytes + (fUsed - fWasted));
		if (compacted.fBlock == nullptr)
			return false;
		*this = std::move(compacted);
		return true;
	}
	// With 128 bytes, 100 in use and 60 wanted, the need is 160 but the block doubles to 256, so
	// repeated additions copy seldom.
	size_t capacity = std::max({round8(fUsed + table + bytes),
		std::min(size_t(fCapacity) * 2, kMaxBlock), kFirstBlock});
	return MoveTo(capacity);
}

// The capacity must hold the front and the table and fit a uint32. On failure the old block stays
// in place.
bool MessageFields::MoveTo(size_t capacity)
{
	// Not realloc: it always takes the allocator's shared lock, which the looper freeing
	// posted messages holds often, while a fresh block of a size freed here before comes
	// from this thread's own cache.
	auto* block = static_cast<char*>(malloc(capacity));
	if (block == nullptr)
		return false;
	if (fBlock != nullptr) {
		size_t table = TableSize();
		memcpy(block, fBlock, fUsed);
		memcpy(block + capacity - table, fBlock + fCapacity - table, table);
		free(fBlock);
	}
	fBlock = block;
	fCapacity = uint32(capacity);
	return true;
}

// The caller must have reserved the room, padding included. Strings go in unpadded; other types
// get their bytes, not their size word, on a multiple of 8: from offset 2, padding 2 puts the size
// at 4 and the bytes at 8.
uint32 MessageFields::PlaceRecord(type_code type, size_t size)
{
	size_t offset = fUsed;
	if (type != B_STRING_TYPE) {
		size_t padding = (8 - (offset + 4) % 8) % 8;
		memset(fBlock + offset, 0, padding);
		offset += padding;
	}
	store32(fBlock + offset, uint32(size));
	fUsed = uint32(offset + 4 + size);
	return uint32(offset);
}

uint32 MessageFields::PlaceIndex(uint32 capacity)
{
	uint32 offset = fUsed;
	store32(fBlock + offset, capacity);
	memset(fBlock + offset + 4, 0, 4 * size_t(capacity));
	fUsed += 4 + 4 * capacity;
	return offset;
}

// All room is reserved at once, so no later step can fail and leave half a field. The name must
// not point into this block, which Reserve may free.
char* MessageFields::AddField(const char* name, size_t nameLength, type_code type, size_t size)
{
	if (nameLength > kMaxBlock || size > kMaxBlock
		|| !Reserve(sizeof(Field) + nameLength + 1 + kRecordOverhead + size))
		return nullptr;
	uint32 nameOffset = fUsed;
	memcpy(fBlock + fUsed, name, nameLength);
	fBlock[fUsed + nameLength] = '\0';
	fUsed += uint32(nameLength + 1);
	uint32 record = PlaceRecord(type, size);
	fFieldCount++;
	At(Count() - 1) = {type, 1, nameOffset, record};
	fNameBits |= NameBit(name, nameLength);
	return fBlock + record + 4;
}

char* MessageFields::AddItem(int32 field, size_t size)
{
	if (size > kMaxBlock)
		return nullptr;
	// Compacting rewrites the indexes, so what is needed is worked out again after it.
	for (;;) {
		// A second item needs a new index of 4 entries, 20 bytes; a full one of 4 needs its
		// successor of 8, 36 bytes. Compacting cuts an index to its count, so 3 items in 4 places
		// may suddenly need a larger index.
		const Field& f = At(field);
		size_t index = 0;
		if (f.count == 1)
			index = 4 + 4 * 4;
		else if (size_t capacity = load32(fBlock + f.items); f.count == capacity)
			index = 4 + 4 * 2 * capacity;
		size_t bytes = kRecordOverhead + size + index;
		if (bytes <= fCapacity - fUsed - TableSize())
			break;
		if (!Reserve(bytes))
			return nullptr;
	}
	// The block no longer moves from here on, so f stays valid while the record and index are
	// placed.
	uint32 record = PlaceRecord(At(field).type, size);
	Field& f = At(field);
	if (f.count == 1) {
		uint32 index = PlaceIndex(4);
		store32(fBlock + index + 4, f.items);
		f.items = index;
	} else if (uint32 capacity = load32(fBlock + f.items); f.count == capacity) {
		uint32 index = PlaceIndex(capacity * 2);
		memcpy(fBlock + index + 4, fBlock + f.items + 4, 4 * size_t(capacity));
		fWasted += 4 + 4 * capacity;
		f.items = index;
	}
	store32(fBlock + f.items + 4 + 4 * size_t(f.count), record);
	f.count++;
	return fBlock + record + 4;
}

char* MessageFields::ReplaceItem(int32 field, int32 index, size_t size)
{
	uint32 old = ItemOffset(At(field), index);
	// An item of the same size is overwritten where it lies, with no waste.
	if (RecordSize(old) == size)
		return fBlock + old + 4;
	if (size > kMaxBlock || !Reserve(kRecordOverhead + size))
		return nullptr;
	Field& f = At(field);
	// Reserve may have compacted the block, which moves the old record.
	old = ItemOffset(f, index);
	fWasted += 4 + RecordSize(old);
	uint32 record = PlaceRecord(f.type, size);
	if (f.count == 1)
		f.items = record;
	else
		store32(fBlock + f.items + 4 + 4 * size_t(index), record);
	return fBlock + record + 4;
}

void MessageFields::RemoveItem(int32 field, int32 index)
{
	Field& f = At(field);
	if (f.count == 1) {
		RemoveField(field);
		return;
	}
	fWasted += 4 + RecordSize(ItemOffset(f, index));
	char* offsets = fBlock + f.items + 4;
	memmove(offsets + 4 * size_t(index), offsets + 4 * size_t(index + 1),
		4 * size_t(f.count - uint32(index) - 1));
	f.count--;
	// One item left means no index: the field points at the record again, as the other methods
	// expect of a count of 1.
	if (f.count == 1) {
		fWasted += 4 + 4 * load32(fBlock + f.items);
		f.items = load32(offsets);
	}
}

void MessageFields::RemoveField(int32 field)
{
	const Field& f = At(field);
	size_t wasted = strlen(fBlock + f.name) + 1;
	for (int32 i = 0; i < int32(f.count); i++)
		wasted += 4 + RecordSize(ItemOffset(f, i));
	if (f.count > 1)
		wasted += 4 + 4 * load32(fBlock + f.items);
	fWasted += uint32(wasted);
	// The fields added after it move up a place in the table.
	Field* last = &At(Count() - 1);
	memmove(last + 1, last, size_t(Count() - 1 - field) * sizeof(Field));
	fFieldCount--;
	// Other names may share the removed name's bit, so the filter is rebuilt rather than the bit
	// cleared.
	fNameBits = 0;
	for (int32 i = 0; i < Count(); i++) {
		const char* name = fBlock + At(i).name;
		fNameBits |= NameBit(name, strnlen(name, 2));
	}
	if (fFieldCount == 0)
		Clear();
}

void MessageFields::Clear()
{
	free(fBlock);
	fBlock = nullptr;
	fCapacity = fUsed = fFieldCount = fWasted = 0;
	fNameBits = 0;
}

void MessageFields::Trim()
{
	if (fFieldCount == 0) {
		Clear();
		return;
	}
	if (fWasted > 0) {
		MessageFields compacted = Compacted(0);
		if (compacted.fBlock != nullptr)
			*this = std::move(compacted);
	}
	size_t capacity = round8(fUsed + TableSize());
	// Should the allocator refuse, the block stays as large as it was.
	if (capacity < fCapacity)
		MoveTo(capacity);
}

// Returns an object without a block when the result would be too large or memory runs out; callers
// test fBlock and this object is untouched.
MessageFields MessageFields::Compacted(size_t extra) const
{
	// Padding depends on where each record lands, so the worst case is counted for each and the
	// placing below needs no checks.
	size_t bound = 0;
	for (int32 i = 0; i < Count(); i++) {
		const Field& f = At(i);
		bound += sizeof(Field) + strlen(fBlock + f.name) + 1;
		if (f.count > 1)
			bound += 4 + 4 * size_t(f.count);
		for (int32 j = 0; j < int32(f.count); j++)
			bound += kRecordOverhead + RecordSize(ItemOffset(f, j));
	}
	MessageFields compacted;
	size_t capacity = round8(bound + extra);
	if (capacity > kMaxBlock)
		return compacted;
	compacted.fBlock = static_cast<char*>(malloc(capacity));
	if (compacted.fBlock == nullptr)
		return compacted;
	compacted.fCapacity = uint32(capacity);
	for (int32 i = 0; i < Count(); i++) {
		const Field& f = At(i);
		uint32 name = compacted.fUsed;
		size_t nameLength = strlen(fBlock + f.name) + 1;
		memcpy(compacted.fBlock + name, fBlock + f.name, nameLength);
		compacted.fUsed += uint32(nameLength);
		// The index gets exactly as many places as there are items, so the next item added has to
		// enlarge it.
		uint32 index = f.count > 1 ? compacted.PlaceIndex(f.count) : 0;
		uint32 items = index;
		for (int32 j = 0; j < int32(f.count); j++) {
			size_t size;
			const char* item = Item(i, j, &size);
			uint32 record = compacted.PlaceRecord(f.type, size);
			memcpy(compacted.fBlock + record + 4, item, size);
			if (f.count == 1)
				items = record;
			else
				store32(compacted.fBlock + index + 4 + 4 * size_t(j), record);
		}
		compacted.At(i) = {f.type, f.count, name, items};
		compacted.fFieldCount++;
	}
	compacted.fNameBits = fNameBits;
	return compacted;
}

}
