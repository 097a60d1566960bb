/*
 * Checks the allocator that serves the rows: blocks of many sizes must not overlap, freed ones
 * must be reusable, and memory must go back once the rows are deleted. The first test works on raw
 * blocks and the second on real rows through new and delete. A block is freed with the size it was
 * allocated with, which is why the tests keep the size beside the pointer.
 */
#include "kit/columnlist/CLVRowMemory.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "kit/columnlist/CLVEasyItem.h"

namespace {

struct Block {
	unsigned char* bytes;
	size_t size;
};

} // namespace

TEST(CLVRowMemory, BlocksOfEverySizeKeepTheirBytesApart)
{
	std::vector<Block> blocks;
	for (int round = 0; round < 3; round++) {
		// The sizes run past kMaxPooled, so blocks above the pooled limit go through the same
		// checks.
		for (size_t size = 1; size <= kit::row_memory::kMaxPooled + 40; size += 3) {
			auto* bytes = static_cast<unsigned char*>(kit::row_memory::Allocate(size));
			// The pattern comes from the size, so a neighbour of another size writing into this
			// block shows up as a wrong byte. Blocks of equal size share a pattern; for those the
			// set of distinct addresses is the check.
			memset(bytes, int(size & 0xff), size);
			blocks.push_back({bytes, size});
		}
	}
	std::set<unsigned char*> distinct;
	for (const Block& block : blocks) {
		distinct.insert(block.bytes);
		for (size_t i = 0; i < block.size; i++)
			ASSERT_EQ(block.bytes[i], block.size & 0xff) << block.size;
	}
	EXPECT_EQ(distinct.size(), blocks.size());
	// Every other block back, then as many again: the freed ones serve again.
	for (size_t i = 0; i < blocks.size(); i += 2)
		kit::row_memory::Free(blocks[i].bytes, blocks[i].size);
	for (size_t i = 0; i < blocks.size(); i += 2) {
		blocks[i].bytes = static_cast<unsigned char*>(kit::row_memory::Allocate(blocks[i].size));
		memset(blocks[i].bytes, int(blocks[i].size & 0xff), blocks[i].size);
	}
	// Also covers the blocks that were not freed: reusing their neighbours must have left their
	// bytes alone.
	for (const Block& block : blocks) {
		for (size_t i = 0; i < block.size; i++)
			ASSERT_EQ(block.bytes[i], block.size & 0xff) << block.size;
		kit::row_memory::Free(block.bytes, block.size);
	}
}

TEST(CLVRowMemory, RowsAreAlignedAndEmptiedRegionsGoBack)
{
	size_t before = kit::row_memory::BytesInUse();
	std::vector<CLVEasyItem*> rows;
	for (int i = 0; i < 100000; i++) {
		rows.push_back(new CLVEasyItem(0, false, false, 20));
		rows.back()->SetColumnContent(2, "row");
		ASSERT_EQ(reinterpret_cast<uintptr_t>(rows.back()) % alignof(CLVEasyItem), 0u);
	}
	size_t full = kit::row_memory::BytesInUse();
	for (CLVEasyItem* row : rows)
		delete row;
	size_t after = kit::row_memory::BytesInUse();
	// The rows are already deleted at this point, so skipping leaves nothing behind.
	if (full == 0)
		GTEST_SKIP() << "row memory comes from malloc in this build";
	EXPECT_GT(full, before + 100000 * sizeof(CLVEasyItem));
	// At most one region of each size stays for the next rows.
	EXPECT_LT(after, before + 2 * 256 * 1024);
}
