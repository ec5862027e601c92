// GCC 12's LeakSanitizer takes a loaded library's thread-local block that
// starts 16 bytes into a page for glibc 2.19's, reads a size and start from
// the 16 bytes before it (the allocator's own chunk header) and its exit-time
// check crashes on them. Which block lands there depends on everything
// allocated before (Mesa's LLVM met it under CTest); here it is put there on
// purpose. The test passes in its body: the crash, if any, comes at exit, and
// CTest reports it as an aborted test. The asan preset turns the
// interception off (ASAN_OPTIONS intercept_tls_get_addr=0).
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cstdint>
#include <cstdlib>

namespace {

// Kept in a global so that LeakSanitizer finds them reachable.
std::array<void*, 4096> heldChunks{};

std::uintptr_t pageOffset(const void* address)
{
    return reinterpret_cast<std::uintptr_t>(address) % 4096;
}

TEST(LeakCheckAtExit, SurvivesALoadedLibrarysThreadLocalBlockAtAPageStart)
{
    void* library = dlopen(KESTOMAR_TLS_BLOCK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto* blockAddress = reinterpret_cast<char* (*)()>(dlsym(library, "tlsBlockAddress"));
    ASSERT_NE(blockAddress, nullptr) << dlerror();

    // Chunks of the block's size come one after another from this thread's
    // cache: take them until the next one begins a page (its user memory
    // then sits just past the 16-byte header).
    constexpr std::size_t blockSize = 20;
    heldChunks[0] = std::malloc(blockSize);
    heldChunks[1] = std::malloc(blockSize);
    const auto stride =
        reinterpret_cast<std::uintptr_t>(heldChunks[1]) - reinterpret_cast<std::uintptr_t>(heldChunks[0]);
    std::size_t held = 2;
    while (held < heldChunks.size() && pageOffset(static_cast<char*>(heldChunks[held - 1]) + stride) != 16) {
        heldChunks[held++] = std::malloc(blockSize);
    }
    ASSERT_LT(held, heldChunks.size()) << "no chunk of " << blockSize << " bytes began a page";

    const char* block = blockAddress();
    EXPECT_EQ(pageOffset(block), 16u) << "the thread-local block did not land where the crash needs it";
}

} // namespace
