#pragma once
// The names of an archive's entries, each with its uncompressed size, in ascending byte order
// without duplicates: the operations of StrList, at a few bytes a name. An archive of a million
// entries shows a million rows, which hold the names already; the handler's own copy is packed
// in blocks of up to kBlockNames names, each written as what it shares with the name before it
// in its block at its start and at its end, and the part between, so that
// "d0042/entry-0000123.txt" after "d0042/entry-0000122.txt" costs five bytes with its size.
// Not locked: one thread at a time.

#include <string>
#include <string_view>
#include <vector>

#include "kit/support/SupportDefs.h"

class PackedNameList final {
public:
	static constexpr int32 kBlockNames = 64;
	// A block of long names is cut sooner, so that changing one stays cheap.
	static constexpr size_t kBlockBytes = 4096;

	int32 CountItems() const { return fCount; }
	bool IsEmpty() const { return fCount == 0; }
	bool HasItem(std::string_view name) const;
	// Inserts the name at its place, its size unknown; nothing when it is there.
	void Inserta(std::string_view name);
	// Removes the name if it is there.
	void Borra(std::string_view name);
	// Removes every name and releases the storage.
	void LimpiaLista();
	// Puts the name at its place with its size. Names given in ascending order go to the end
	// at once; a name that is there already keeps its first size.
	void Append(std::string_view name, uint64 size);
	// Gives back the room kept for more names, once a list is filled.
	void ShrinkToFit();

	// Every name in order, with its size (0 when unknown): visit(std::string_view, uint64).
	template <class Visit>
	void ForEach(Visit visit) const;
	std::vector<std::string> Names() const;
	// Whether every name came with its size (none was inserted since the list was filled).
	bool SizesKnown() const { return fSizesKnown; }
	// Bytes the list takes, for the benchmarks.
	size_t HeapBytes() const;

private:
	struct Entry {
		std::string name;
		uint64 size;
	};
	// [length of the start shared with the name before][of the end shared with the rest of
	// it][length of the part between][the part][size], each length and the size a base-128
	// number, low digits first; the first name of a block shares nothing.
	struct Block {
		std::string bytes;
		int32 count = 0;

		std::string_view FirstName() const;
		std::vector<Entry> Decode() const;
		// Appends name after previous, the block's last name ("" for none).
		void Add(std::string_view previous, std::string_view name, uint64 size);
		// Decodes the entry at *at into name (which holds the one before), moving *at on.
		void Next(size_t* at, std::string* name, uint64* size) const;
		bool IsFull() const { return count >= kBlockNames || bytes.size() >= kBlockBytes; }
	};

	// The block a name belongs in: the last whose first name is not above it (0 when none is).
	size_t BlockFor(std::string_view name) const;
	// Puts the entries back into block at, cut into as many blocks as they need.
	void Store(size_t at, const std::vector<Entry>& entries);
	// Inserts the name at its place; false when it is there.
	bool Insert(std::string_view name, uint64 size);
	const std::string& LastName();

	std::vector<Block> fBlocks;
	int32 fCount = 0;
	bool fSizesKnown = true;
	// The last name of the list, while it is known without decoding.
	std::string fLast;
	bool fLastKnown = true;
};

template <class Visit>
void PackedNameList::ForEach(Visit visit) const
{
	std::string name;
	for (const Block& block : fBlocks) {
		size_t at = 0;
		for (int32 i = 0; i < block.count; i++) {
			uint64 size;
			block.Next(&at, &name, &size);
			visit(std::string_view(name), size);
		}
	}
}
