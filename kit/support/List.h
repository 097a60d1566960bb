#pragma once
// An ordered list of untyped pointers; the list never owns what they point to.

#include <vector>

#include "kit/support/SupportDefs.h"

class BList {
public:
	explicit BList(int32 blockSize = 20);
	BList(const BList&) = default;
	BList& operator=(const BList&) = default;
	virtual ~BList() = default;

	bool AddItem(void* item);
	bool AddItem(void* item, int32 index);
	bool AddList(const BList* list);
	bool RemoveItem(void* item);
	void* RemoveItem(int32 index);
	bool RemoveItems(int32 index, int32 count);
	bool ReplaceItem(int32 index, void* item);
	bool SwapItems(int32 indexA, int32 indexB);
	bool MoveItem(int32 from, int32 to);
	void MakeEmpty();

	void* ItemAt(int32 index) const;
	void* ItemAtFast(int32 index) const { return fItems[size_t(index)]; }
	void* FirstItem() const { return ItemAt(0); }
	void* LastItem() const { return ItemAt(CountItems() - 1); }
	void* const* Items() const { return fItems.data(); }
	bool HasItem(const void* item) const { return IndexOf(item) >= 0; }
	int32 IndexOf(const void* item) const;
	int32 CountItems() const { return int32(fItems.size()); }
	bool IsEmpty() const { return fItems.empty(); }

	// Sorts with a comparison that receives pointers to two slots, as qsort does.
	void SortItems(int (*compare)(const void*, const void*));
	void DoForEach(bool (*func)(void* item));

protected:
	void ReleaseStorage();

private:
	std::vector<void*> fItems;
	int32 fBlockSize;
};
