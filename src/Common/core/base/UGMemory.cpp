#include "UGMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qm {

void KeepLargeBlocksOutOfTheHeap() {
#if defined(__GLIBC__)
    // Setting either value also stops the library from adjusting both by itself.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(LargeBlockBytes));
    // The free space at the top of the heap beyond this goes back at once.
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * LargeBlockBytes));
#endif
}

void GiveBackFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace qm
