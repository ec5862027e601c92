#include "engine/base/BlockPool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using engine::BlockPool::MaxBlock;

// Sizes at the edges of the classes, and past the largest.
constexpr size_t Sizes[] = {1, 16, 17, 100, MaxBlock - 1, MaxBlock, MaxBlock + 1, 4096};

// Every size takes memory it may fill, and gives it back.
TEST(BlockPool, EverySizeTakesUsableMemory)
{
    for (size_t size : Sizes) {
        void* a = engine::BlockPool::allocate(size);
        void* b = engine::BlockPool::allocate(size);
        ASSERT_NE(a, nullptr) << size;
        ASSERT_NE(a, b) << size;
        std::memset(a, 0xAB, size);
        std::memset(b, 0xCD, size);
        EXPECT_EQ(static_cast<unsigned char*>(a)[size - 1], 0xAB) << size;
        engine::BlockPool::deallocate(a, size);
        engine::BlockPool::deallocate(b, size);
    }
    engine::BlockPool::deallocate(nullptr, 16);
}

// Once reserved, blocks go round: as many as were reserved of each size,
// taken and dropped again and again, take no chunk from the heap.
TEST(BlockPool, ReservedBlocksGoRoundWithoutNewChunks)
{
    if (!engine::BlockPool::isPooling()) {
        GTEST_SKIP() << "no pool under a sanitizer";
    }
    constexpr size_t Count = 40;
    engine::BlockPool::reserve(Count);
    const size_t chunks = engine::BlockPool::chunkCount();
    std::vector<void*> blocks;
    for (int round = 0; round < 3; ++round) {
        for (size_t size = 8; size <= MaxBlock; size += 8) {
            for (size_t i = 0; i < Count / 2; ++i) {
                blocks.push_back(engine::BlockPool::allocate(size));
            }
        }
        size_t size = 8;
        for (size_t i = 0; i < blocks.size(); ++i) {
            engine::BlockPool::deallocate(blocks[i], size);
            if ((i + 1) % (Count / 2) == 0) {
                size += 8;
            }
        }
        blocks.clear();
    }
    EXPECT_EQ(engine::BlockPool::chunkCount(), chunks);
    // The block dropped last is the next one of its size.
    void* a = engine::BlockPool::allocate(48);
    engine::BlockPool::deallocate(a, 48);
    EXPECT_EQ(engine::BlockPool::allocate(48), a);
    engine::BlockPool::deallocate(a, 48);
}

} // namespace
