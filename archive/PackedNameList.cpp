/*
 * Keeps sorted names in front-and-back coded blocks that can only be read from their start.
 * Lookups pick a block by binary search on first names, then decode it name by name. Appending in
 * ascending order only writes to the last block, while a change elsewhere decodes one block, edits
 * the entries and has Store() encode them again. fLast caches the name that the next append is
 * coded against, and edits mark it unknown until LastName() decodes it anew.
 */
#include "archive/PackedNameList.h"

#include <algorithm>

namespace {

// Seven bits a byte, the high bit set on all but the last: 300 becomes 0xac 0x02.
void PutNumber(std::string* bytes, uint64 value)
{
	while (value >= 0x80) {
		bytes->push_back(char(0x80 | (value & 0x7f)));
		value >>= 7;
	}
	bytes->push_back(char(value));
}

// Reads without a bounds check, so *at must stand at the start of a number that PutNumber() wrote;
// it is left just past it.
uint64 GetNumber(const std::string& bytes, size_t* at)
{
	uint64 value = 0;
	for (unsigned shift = 0;; shift += 7) {
		unsigned char digit = static_cast<unsigned char>(bytes[(*at)++]);
		value |= uint64(digit & 0x7f) << shift;
		if (digit < 0x80)
			return value;
	}
}

size_t SharedStart(std::string_view a, std::string_view b)
{
	size_t length = std::min(a.size(), b.size());
	return size_t(std::mismatch(a.begin(), a.begin() + long(length), b.begin()).first - a.begin());
}

size_t SharedEnd(std::string_view a, std::string_view b)
{
	size_t length = std::min(a.size(), b.size());
	return size_t(std::mismatch(a.rbegin(), a.rbegin() + long(length), b.rbegin()).first
		- a.rbegin());
}

}

std::string_view PackedNameList::Block::FirstName() const
{
	// A block's first name is added after an empty one, so both shared lengths are 0 and the part
	// between is the whole name. The view points into bytes and lasts only until the block
	// changes.
	size_t at = 0;
	GetNumber(bytes, &at);
	GetNumber(bytes, &at);
	size_t length = size_t(GetNumber(bytes, &at));
	return std::string_view(bytes).substr(at, length);
}

void PackedNameList::Block::Next(size_t* at, std::string* name, uint64* size) const
{
	size_t start = size_t(GetNumber(bytes, at));
	size_t end = size_t(GetNumber(bytes, at));
	size_t middle = size_t(GetNumber(bytes, at));
	// Only the differing middle is exchanged: "a/x1.txt" with start 3, end 4 and part "2" becomes
	// "a/x2.txt". With start and end 0, whatever name held before is replaced whole.
	name->replace(start, name->size() - start - end, bytes, *at, middle);
	*at += middle;
	*size = GetNumber(bytes, at);
}

std::vector<PackedNameList::Entry> PackedNameList::Block::Decode() const
{
	std::vector<Entry> entries(static_cast<size_t>(count));
	size_t at = 0;
	std::string name;
	for (Entry& entry : entries) {
		Next(&at, &name, &entry.size);
		entry.name = name;
	}
	return entries;
}

void PackedNameList::Block::Add(std::string_view previous, std::string_view name, uint64 size)
{
	size_t start = SharedStart(previous, name);
	// The end is compared only in what follows the shared start, so the two never overlap. For
	// "aaa" after "aa", start is 2 and end 0; comparing whole names would give end 2 and a
	// negative middle length.
	size_t end = SharedEnd(previous.substr(start), name.substr(start));
	PutNumber(&bytes, start);
	PutNumber(&bytes, end);
	PutNumber(&bytes, name.size() - start - end);
	bytes.append(name.substr(start, name.size() - start - end));
	PutNumber(&bytes, size);
	count++;
}

size_t PackedNameList::BlockFor(std::string_view name) const
{
	size_t lo = 0, hi = fBlocks.size();
	// Blocks below lo start at or before the name, those from hi on start after it. A name before
	// every block yields block 0.
	while (lo < hi) {
		size_t mid = (lo + hi) / 2;
		if (fBlocks[mid].FirstName() <= name)
			lo = mid + 1;
		else
			hi = mid;
	}
	return lo == 0 ? 0 : lo - 1;
}

bool PackedNameList::HasItem(std::string_view name) const
{
	if (fBlocks.empty())
		return false;
	const Block& block = fBlocks[BlockFor(name)];
	std::string current;
	size_t at = 0;
	for (int32 i = 0; i < block.count; i++) {
		uint64 size;
		block.Next(&at, &current, &size);
		int order = std::string_view(current).compare(name);
		// Names ascend, so the first one not below the name settles the answer.
		if (order >= 0)
			return order == 0;
	}
	return false;
}

void PackedNameList::Inserta(std::string_view name)
{
	// A name already present keeps its size, so only a real insertion makes the sizes incomplete.
	if (Insert(name, 0))
		fSizesKnown = false;
}

void PackedNameList::Append(std::string_view name, uint64 size)
{
	// LastName() also refreshes fLast, which Add() below codes against. An equal name is not
	// greater and goes to Insert(), which refuses it.
	if (fBlocks.empty() || name > LastName()) {
		if (fBlocks.empty() || fBlocks.back().IsFull()) {
			if (!fBlocks.empty())
				fBlocks.back().bytes.shrink_to_fit();
			fBlocks.emplace_back();
			// With no previous name, the new block's first name is written whole and can be read
			// on its own.
			fLast.clear();
		}
		fBlocks.back().Add(fLast, name, size);
		fLast.assign(name);
		fLastKnown = true;
		fCount++;
		return;
	}
	Insert(name, size);
}

bool PackedNameList::Insert(std::string_view name, uint64 size)
{
	if (fBlocks.empty()) {
		// Append() does not call back here, since an empty list takes its first branch.
		Append(name, size);
		return true;
	}
	size_t at = BlockFor(name);
	// The name after the new one is coded against its predecessor, so the block is rebuilt rather
	// than patched.
	std::vector<Entry> entries = fBlocks[at].Decode();
	auto place = std::lower_bound(entries.begin(), entries.end(), name,
		[](const Entry& entry, std::string_view n) { return entry.name < n; });
	if (place != entries.end() && place->name == name)
		return false;
	entries.insert(place, Entry{std::string(name), size});
	Store(at, entries);
	fCount++;
	fLastKnown = false;
	return true;
}

void PackedNameList::Borra(std::string_view name)
{
	if (fBlocks.empty())
		return;
	size_t at = BlockFor(name);
	std::vector<Entry> entries = fBlocks[at].Decode();
	auto place = std::lower_bound(entries.begin(), entries.end(), name,
		[](const Entry& entry, std::string_view n) { return entry.name < n; });
	if (place == entries.end() || place->name != name)
		return;
	entries.erase(place);
	Store(at, entries);
	fCount--;
	fLastKnown = false;
}

void PackedNameList::Store(size_t at, const std::vector<Entry>& entries)
{
	if (entries.empty()) {
		// No empty block may stay, since FirstName() needs an entry to read.
		fBlocks.erase(fBlocks.begin() + long(at));
		return;
	}
	size_t bytes = 0;
	for (const Entry& entry : entries)
		bytes += entry.name.size() + 3;
	// Enough pieces for both limits, rounded up: 65 short names give 2 pieces, of 32 and 33. The
	// byte count uses unpacked names, so it tends to overestimate.
	size_t pieces = std::max((entries.size() + kBlockNames - 1) / kBlockNames,
		(bytes + kBlockBytes - 1) / kBlockBytes);
	// No piece may be empty: a single name of 9000 bytes would ask for 3 pieces, but gets 1.
	pieces = std::min(pieces, entries.size());
	// Cut evenly, so that the next name inserted nearby does not cut again at once.
	std::vector<Block> blocks(pieces);
	for (size_t piece = 0; piece < pieces; piece++) {
		size_t from = entries.size() * piece / pieces, to = entries.size() * (piece + 1) / pieces;
		for (size_t i = from; i < to; i++)
			blocks[piece].Add(i == from ? std::string_view() : entries[i - 1].name,
				entries[i].name, entries[i].size);
		blocks[piece].bytes.shrink_to_fit();
	}
	fBlocks[at] = std::move(blocks[0]);
	fBlocks.insert(fBlocks.begin() + long(at) + 1, std::make_move_iterator(blocks.begin() + 1),
		std::make_move_iterator(blocks.end()));
}

const std::string& PackedNameList::LastName()
{
	if (!fLastKnown) {
		fLast.clear();
		if (!fBlocks.empty()) {
			const Block& last = fBlocks.back();
			size_t at = 0;
			// Each name builds on the one before, so the last is reached only through the whole
			// block.
			for (int32 i = 0; i < last.count; i++) {
				uint64 size;
				last.Next(&at, &fLast, &size);
			}
		}
		fLastKnown = true;
	}
	return fLast;
}

void PackedNameList::LimpiaLista()
{
	fBlocks.clear();
	fBlocks.shrink_to_fit();
	fCount = 0;
	fSizesKnown = true;
	fLast.clear();
	fLast.shrink_to_fit();
	fLastKnown = true;
}

void PackedNameList::ShrinkToFit()
{
	if (!fBlocks.empty())
		fBlocks.back().bytes.shrink_to_fit();
	fBlocks.shrink_to_fit();
}

std::vector<std::string> PackedNameList::Names() const
{
	std::vector<std::string> names;
	names.reserve(size_t(fCount));
	ForEach([&names](std::string_view name, uint64) { names.emplace_back(name); });
	return names;
}

size_t PackedNameList::HeapBytes() const
{
	size_t bytes = fBlocks.capacity() * sizeof(Block) + fLast.capacity();
	for (const Block& block : fBlocks)
		bytes += block.bytes.capacity();
	return bytes;
}
