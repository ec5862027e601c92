#pragma once

#include <cstddef>

namespace engine {

// Small blocks for objects that are made and dropped all through play
// (actions): a free list per size, 16 bytes apart up to MaxBlock, fed by
// chunks taken from the heap and never given back. Once the working set has
// been reserved, making and dropping such objects touches the heap no more.
// Larger requests go to the heap directly. Under a sanitizer every request
// goes to the heap, so that it sees each block's own life.
//
// One pool for the process; thread-safe.
namespace BlockPool {

constexpr size_t MaxBlock = 256;

void* allocate(size_t size);
// `size` as given to allocate().
void deallocate(void* p, size_t size) noexcept;
// Makes sure `count` blocks of every size are free.
void reserve(size_t count);
// Chunks taken from the heap so far, for tests.
size_t chunkCount();
// False under a sanitizer, where every request goes to the heap.
bool isPooling();

} // namespace BlockPool

} // namespace engine
