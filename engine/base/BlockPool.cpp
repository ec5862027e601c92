/*
 * Serves small requests from free lists threaded through the free blocks themselves, all under one
 * mutex. allocate() pops a block, taking a new chunk when its list is empty, and deallocate()
 * pushes the block back. Blocks carry no header, so the size given on return alone decides which
 * list receives them.
 */
#include "engine/base/BlockPool.h"

#include <array>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ENGINE_POOL_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ENGINE_POOL_BLOCKS 0
#endif
#endif
#ifndef ENGINE_POOL_BLOCKS
#define ENGINE_POOL_BLOCKS 1
#endif

namespace engine::BlockPool {

namespace {

constexpr size_t Step = 16;
// 256 / 16 gives 16 classes: index 0 serves up to 16 bytes, index 15 serves 241 to 256.
constexpr size_t ClassCount = MaxBlock / Step;
constexpr size_t BlocksPerChunk = 64;

// Written into the block's own memory while it is free, so returning a block overwrites its first
// bytes.
struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    FreeBlock* free = nullptr;
    size_t freeCount = 0;
};

struct Pool {
    std::mutex mutex;
    std::array<SizeClass, ClassCount> classes;
    size_t chunks = 0;
};

Pool& pool()
{
    static Pool* p = new Pool; // never destroyed: blocks may be dropped while statics go
    return *p;
}

size_t classOf(size_t size)
{
    // Rounds up to a multiple of 16: size 16 gives 0, 17 gives 1, 256 gives 15. Zero is handled
    // apart because size - 1 would wrap.
    return size == 0 ? 0 : (size - 1) / Step;
}

// With the pool's lock held.
bool grow(Pool& p, size_t index, size_t count)
{
    const size_t blockSize = (index + 1) * Step;
    // Failure is reported as false: allocate() turns it into bad_alloc, while reserve() carries
    // on. For index 1 and 64 blocks this asks for 32 * 64 = 2048 bytes.
    auto* chunk = static_cast<unsigned char*>(::operator new(blockSize* count, std::nothrow));
    if (chunk == nullptr) {
        return false;
    }
    SizeClass& sizeClass = p.classes[index];
    for (size_t i = 0; i < count; ++i) {
        auto* block = reinterpret_cast<FreeBlock*>(chunk + i * blockSize);
        block->next = sizeClass.free;
        sizeClass.free = block;
    }
    sizeClass.freeCount += count;
    ++p.chunks;
    return true;
}

} // namespace

void* allocate(size_t size)
{
    if (!ENGINE_POOL_BLOCKS || size > MaxBlock) {
        return ::operator new(size);
    }
    Pool& p = pool();
    const size_t index = classOf(size);
    std::lock_guard lock(p.mutex);
    SizeClass& sizeClass = p.classes[index];
    if (sizeClass.free == nullptr && !grow(p, index, BlocksPerChunk)) {
        throw std::bad_alloc();
    }
    FreeBlock* block = sizeClass.free;
    sizeClass.free = block->next;
    --sizeClass.freeCount;
    return block;
}

void deallocate(void* p, size_t size) noexcept
{
    if (p == nullptr) {
        return;
    }
    if (!ENGINE_POOL_BLOCKS || size > MaxBlock) {
        ::operator delete(p);
        return;
    }
    Pool& pl = pool();
    std::lock_guard lock(pl.mutex);
    SizeClass& sizeClass = pl.classes[classOf(size)];
    auto* block = static_cast<FreeBlock*>(p);
    block->next = sizeClass.free;
    sizeClass.free = block;
    ++sizeClass.freeCount;
}

void reserve(size_t count)
{
    if (!ENGINE_POOL_BLOCKS) {
        return;
    }
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    for (size_t index = 0; index < ClassCount; ++index) {
        if (p.classes[index].freeCount < count) {
            // Takes only the shortfall, as one chunk: with 10 free and a count of 64, it holds 54
            // blocks.
            grow(p, index, count - p.classes[index].freeCount);
        }
    }
}

bool isPooling()
{
    return ENGINE_POOL_BLOCKS != 0;
}

size_t chunkCount()
{
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    return p.chunks;
}

} // namespace engine::BlockPool
