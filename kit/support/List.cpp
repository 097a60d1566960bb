/*
 * Keeps the pointers in a vector behind checked int32 indices: one out of range makes the call
 * return false or null and leaves the list unchanged. MakeEmpty keeps the allocated room for
 * reuse, while ReleaseStorage gives it back.
 */
#include "kit/support/List.h"

#include <algorithm>

BList::BList(int32 blockSize)
	: fBlockSize(blockSize > 0 ? blockSize : 20)
{
}

bool BList::AddItem(void* item)
{
	// Asks for at least a block more and at least double the size, so appends stay cheap on
	// average: a block of 20 gives room for 20, 40, then 80.
	if (fItems.size() == fItems.capacity())
		fItems.reserve(fItems.size() + std::max<size_t>(size_t(fBlockSize), fItems.size()));
	fItems.push_back(item);
	return true;
}

bool BList::AddItem(void* item, int32 index)
{
	if (index < 0 || index > CountItems())
		return false;
	fItems.insert(fItems.begin() + index, item);
	return true;
}

bool BList::AddList(const BList* list)
{
	if (list == nullptr)
		return false;
	fItems.insert(fItems.end(), list->fItems.begin(), list->fItems.end());
	return true;
}

// Removes the first match only; a pointer added twice keeps its later place.
bool BList::RemoveItem(void* item)
{
	int32 index = IndexOf(item);
	if (index < 0)
		return false;
	fItems.erase(fItems.begin() + index);
	return true;
}

void* BList::RemoveItem(int32 index)
{
	if (index < 0 || index >= CountItems())
		return nullptr;
	void* item = fItems[size_t(index)];
	fItems.erase(fItems.begin() + index);
	return item;
}

bool BList::RemoveItems(int32 index, int32 count)
{
	if (index < 0 || index >= CountItems() || count < 0)
		return false;
	// Cut to what is left before it is added to index: index 3 and count 10 in a list of 5 remove
	// 2.
	count = std::min(count, CountItems() - index);
	fItems.erase(fItems.begin() + index, fItems.begin() + index + count);
	return true;
}

bool BList::ReplaceItem(int32 index, void* item)
{
	if (index < 0 || index >= CountItems())
		return false;
	fItems[size_t(index)] = item;
	return true;
}

bool BList::SwapItems(int32 a, int32 b)
{
	if (a < 0 || b < 0 || a >= CountItems() || b >= CountItems())
		return false;
	std::swap(fItems[size_t(a)], fItems[size_t(b)]);
	return true;
}

bool BList::MoveItem(int32 from, int32 to)
{
	if (from < 0 || to < 0 || from >= CountItems() || to >= CountItems())
		return false;
	void* item = fItems[size_t(from)];
	fItems.erase(fItems.begin() + from);
	// Counted after the removal, so to is the item's final index: moving 0 to 2 in A B C D gives B
	// C A D.
	fItems.insert(fItems.begin() + to, item);
	return true;
}

void BList::MakeEmpty()
{
	fItems.clear();
}

void BList::ReleaseStorage()
{
	std::vector<void*>().swap(fItems);
}

void* BList::ItemAt(int32 index) const
{
	if (index < 0 || index >= CountItems())
		return nullptr;
	return fItems[size_t(index)];
}

int32 BList::IndexOf(const void* item) const
{
	auto it = std::find(fItems.begin(), fItems.end(), item);
	return it == fItems.end() ? -1 : int32(it - fItems.begin());
}

void BList::SortItems(int (*compare)(const void*, const void*))
{
	// A stable sort keeps equal items in their order, which a list of rows relies on.
	std::stable_sort(fItems.begin(), fItems.end(),
		[compare](void* const& a, void* const& b) { return compare(&a, &b) < 0; });
}

void BList::DoForEach(bool (*func)(void* item))
{
	// Stops at the first item for which func returns true. func must not add or remove items, as
	// the loop holds iterators into the vector.
	for (void* item : fItems) {
		if (func(item))
			break;
	}
}
