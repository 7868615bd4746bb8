#include "UGMemory.h"

#include <cstdlib>
#include <gtest/gtest.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qm {
namespace {

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
// Called through a pointer the compiler cannot see through, so that no allocation is left out.
void* (*volatile Allocate)(size_t) = std::malloc;
void (*volatile Free)(void*) = std::free;

size_t MappedBytes() {
    return mallinfo2().hblkhd;
}

// Whether a block of `size` bytes, allocated after one of `freedFirst` bytes was freed, gets pages
// of its own that go back to the system when it is freed.
bool GetsPagesOfItsOwn(size_t freedFirst, size_t size) {
    Free(Allocate(freedFirst));
    const size_t before = MappedBytes();
    void* block = Allocate(size);
    const bool mapped = block && MappedBytes() >= before + size;
    Free(block);
    return mapped && MappedBytes() == before;
}

// The C library's own rule would take blocks up to the size of the largest one freed so far
// from its heap; a texture of 2 MB after one of 8 MB must still leave with its pages. Checked in
// a process of its own, whose heap holds no free blocks of earlier tests that could serve it.
TEST(Memory, ALargeBlockGetsPagesOfItsOwnEvenAfterALargerOneWasFreed) {
    constexpr size_t Megabyte = 1024 * 1024;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            KeepLargeBlocksOutOfTheHeap();
            std::exit(GetsPagesOfItsOwn(8 * Megabyte, 2 * Megabyte) ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
#endif

} // namespace
} // namespace qm
