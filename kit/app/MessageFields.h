#pragma once
// The fields of a message, all in one block: names and item records from the front, the table
// of fields from the back. A message of a few short fields costs one allocation, a copy costs
// one allocation of exactly what the fields hold, and a move costs none.
//
// Fields are reached by position, in the order they were added. Pointers to names and items
// stay valid until the fields change. Items of types other than strings start on an 8-byte
// boundary, so their bytes may be read in place as the values they hold.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kit/support/SupportDefs.h"

namespace kit {

class MessageFields {
public:
	MessageFields() = default;
	MessageFields(const MessageFields& other);
	MessageFields(MessageFields&& other) noexcept;
	MessageFields& operator=(const MessageFields& other);
	MessageFields& operator=(MessageFields&& other) noexcept;
	~MessageFields();

	int32 Count() const { return int32(fFieldCount); }
	// The position of the field of this name, or -1. A name never added is told at once
	// (mostly), and a reader that looks fields up in the order they were added finds each
	// at the first try.
	int32 IndexOf(const char* name) const;
	int32 IndexOf(const char* name, size_t length) const;
	const char* Name(int32 field) const { return fBlock + At(field).name; }
	type_code Type(int32 field) const { return At(field).type; }
	int32 CountItems(int32 field) const { return int32(At(field).count); }
	const char* Item(int32 field, int32 index, size_t* size) const
	{
		const Field& f = At(field);
		uint32 offset = f.count == 1 ? f.items : Load32(fBlock + f.items + 4 + 4 * size_t(index));
		*size = Load32(fBlock + offset);
		return fBlock + offset + 4;
	}

	// Each returns where the caller writes the item's size bytes, or nullptr when the block
	// cannot hold it. Whatever they are given must not point into this block: growing may
	// move it. ReplaceItem of an item by one of the same size writes over it in place.
	char* AddField(const char* name, size_t nameLength, type_code type, size_t size);
	char* AddItem(int32 field, size_t size);
	char* ReplaceItem(int32 field, int32 index, size_t size);
	// Removing a field's last item removes the field.
	void RemoveItem(int32 field, int32 index);
	void RemoveField(int32 field);
	void Clear();
	// Exchanges the fields and blocks of both.
	void Swap(MessageFields& other) noexcept;
	// Removes every field but keeps the block, for the next message to fill.
	void Empty()
	{
		fUsed = fFieldCount = fWasted = 0;
		fNameBits = 0;
	}

	// Gives back the room the block has beyond what the fields hold.
	void Trim();
	bool Contains(const void* pointer) const
	{
		auto at = uintptr_t(pointer);
		return at - uintptr_t(fBlock) < fCapacity;
	}
	// The bytes allocated, for measuring.
	size_t BlockSize() const { return fCapacity; }
	size_t UsedSize() const { return fUsed + TableSize(); }

private:
	struct Field {
		type_code type;
		uint32 count;
		uint32 name;   // offset of the name, NUL-terminated
		uint32 items;  // one item: offset of its record (u32 size, bytes); more: of the index
	};                 // (u32 capacity, u32 record offsets)

	Field& At(int32 field) const { return reinterpret_cast<Field*>(fBlock + fCapacity)[-1 - field]; }
	static uint32 Load32(const char* at)
	{
		uint32 value;
		memcpy(&value, at, sizeof(value));
		return value;
	}
	size_t TableSize() const { return size_t(fFieldCount) * sizeof(Field); }
	uint32 ItemOffset(const Field& field, int32 index) const;
	uint32 RecordSize(uint32 offset) const;
	bool Reserve(size_t bytes);
	bool MoveTo(size_t capacity);
	uint32 PlaceRecord(type_code type, size_t size);
	uint32 PlaceIndex(uint32 capacity);
	// A copy without the bytes nothing refers to, with room for extra bytes more.
	MessageFields Compacted(size_t extra) const;
	// One bit of 64 for a name, from its first two bytes.
	static uint64 NameBit(const char* name, size_t length);
	int32 Found(int32 field) const
	{
		fNext.store(field + 1, std::memory_order_relaxed);
		return field;
	}

	char* fBlock = nullptr;
	uint32 fCapacity = 0;
	uint32 fUsed = 0;        // bytes of names and records, from the front
	uint32 fFieldCount = 0;  // entries of the table, from the back
	uint32 fWasted = 0;      // bytes of the front that nothing refers to any more
	uint64 fNameBits = 0;    // the NameBit of every field's name
	// Where the last lookup found its field, plus one: where the next is looked for first.
	mutable std::atomic<int32> fNext{0};
};

}
