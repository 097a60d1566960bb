#include "kit/columnlist/CLVRowMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define VZ_ROW_MEMORY_FROM_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VZ_ROW_MEMORY_FROM_MALLOC 1
#endif
#endif

namespace kit::row_memory {

namespace {

void* allocate_from_malloc(size_t size)
{
	void* block = malloc(size);
	if (block == nullptr)
		throw std::bad_alloc();
	return block;
}

#ifndef VZ_ROW_MEMORY_FROM_MALLOC

// Sizes go up in steps of four bytes: a row's cell block is read with memcpy and needs no
// more alignment, and objects, whose sizes are multiples of eight, land on multiples of
// eight since regions and their first slot are aligned.
constexpr size_t kStep = 4;
constexpr size_t kMinSlot = sizeof(void*);  // a free slot holds the next free one
constexpr size_t kClasses = kMaxPooled / kStep + 1;
constexpr size_t kRegionSize = 256 * 1024;
constexpr size_t kPage = 4096;

struct Region {
	Region* previous;  // among the regions of its size that have room
	Region* next;
	void* freeSlots;   // slots given back, each holding the next
	uint32_t slotSize;
	uint32_t capacity;
	uint32_t bumped;     // slots handed out from the untouched end so far
	uint32_t live;
	size_t touched;    // bytes from the start of the region that have been written
	bool hasRoom;
};

constexpr size_t kFirstSlot = (sizeof(Region) + 15) / 16 * 16;

struct SizeClass {
	Region* withRoom = nullptr;
	int32_t regions = 0;
};

std::mutex gMutex;
SizeClass gClasses[kClasses];
size_t gTouched = 0;

Region* region_of(void* slot)
{
	return reinterpret_cast<Region*>(reinterpret_cast<uintptr_t>(slot) & ~(kRegionSize - 1));
}

void unlink(SizeClass& sizeClass, Region* region)
{
	if (region->previous)
		region->previous->next = region->next;
	else
		sizeClass.withRoom = region->next;
	if (region->next)
		region->next->previous = region->previous;
	region->previous = region->next = nullptr;
	region->hasRoom = false;
}

void link(SizeClass& sizeClass, Region* region)
{
	region->previous = nullptr;
	region->next = sizeClass.withRoom;
	if (sizeClass.withRoom)
		sizeClass.withRoom->previous = region;
	sizeClass.withRoom = region;
	region->hasRoom = true;
}

Region* map_region(size_t slotSize)
{
	// Twice the size, then the ends cut off, so that the region starts on a multiple of its
	// size and a slot finds its region by masking its address.
	void* mapped = mmap(nullptr, 2 * kRegionSize, PROT_READ | PROT_WRITE,
		MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
	if (mapped == MAP_FAILED)
		throw std::bad_alloc();
	uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
	uintptr_t aligned = (start + kRegionSize - 1) & ~(kRegionSize - 1);
	if (aligned > start)
		munmap(mapped, aligned - start);
	if (uintptr_t end = start + 2 * kRegionSize; end > aligned + kRegionSize)
		munmap(reinterpret_cast<void*>(aligned + kRegionSize), end - aligned - kRegionSize);
	auto* region = reinterpret_cast<Region*>(aligned);
	*region = Region{};
	region->slotSize = uint32_t(slotSize);
	region->capacity = uint32_t((kRegionSize - kFirstSlot) / slotSize);
	region->touched = kPage;
	gTouched += kPage;
	return region;
}

void unmap_region(Region* region)
{
	gTouched -= region->touched;
	munmap(region, kRegionSize);
}

size_t class_of(size_t size)
{
	return (std::max(size, kMinSlot) + kStep - 1) / kStep;
}

#endif

} // namespace

void* Allocate(size_t size)
{
#ifdef VZ_ROW_MEMORY_FROM_MALLOC
	return allocate_from_malloc(size);
#else
	if (size > kMaxPooled)
		return allocate_from_malloc(size);
	size_t index = class_of(size);
	std::lock_guard lock(gMutex);
	SizeClass& sizeClass = gClasses[index];
	Region* region = sizeClass.withRoom;
	if (region == nullptr) {
		region = map_region(index * kStep);
		sizeClass.regions++;
		link(sizeClass, region);
	}
	void* slot;
	if (region->freeSlots != nullptr) {
		slot = region->freeSlots;
		memcpy(&region->freeSlots, slot, sizeof(void*));
	} else {
		size_t offset = kFirstSlot + size_t(region->bumped) * region->slotSize;
		slot = reinterpret_cast<char*>(region) + offset;
		region->bumped++;
		size_t end = (offset + region->slotSize + kPage - 1) / kPage * kPage;
		if (end > region->touched) {
			gTouched += end - region->touched;
			region->touched = end;
		}
	}
	region->live++;
	if (region->freeSlots == nullptr && region->bumped == region->capacity)
		unlink(sizeClass, region);
	return slot;
#endif
}

void Free(void* block, size_t size)
{
	if (block == nullptr)
		return;
#ifdef VZ_ROW_MEMORY_FROM_MALLOC
	(void)size;
	free(block);
#else
	if (size > kMaxPooled) {
		free(block);
		return;
	}
	SizeClass& sizeClass = gClasses[class_of(size)];
	std::lock_guard lock(gMutex);
	Region* region = region_of(block);
	memcpy(block, &region->freeSlots, sizeof(void*));
	region->freeSlots = block;
	region->live--;
	if (!region->hasRoom)
		link(sizeClass, region);
	// An empty region goes back unless it is the last of its size, which stays for the next
	// rows so that a list emptied and filled again does not map and unmap each time.
	if (region->live == 0 && sizeClass.regions > 1) {
		unlink(sizeClass, region);
		sizeClass.regions--;
		unmap_region(region);
	}
#endif
}

size_t BytesInUse()
{
#ifdef VZ_ROW_MEMORY_FROM_MALLOC
	return 0;
#else
	std::lock_guard lock(gMutex);
	return gTouched;
#endif
}

}
