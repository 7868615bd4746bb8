#pragma once

#include <cstddef>

namespace qm {

// Blocks at least this large get pages of their own from the system, which go back to it the
// moment they are freed.
constexpr size_t LargeBlockBytes = 512 * 1024;

// Keeps large blocks (texture storage, pages of pictures, staging copies) out of the C
// library's heap. By default the library raises its threshold for such blocks to the size of
// the largest one freed so far, so after a screen change the next pictures and textures of
// several megabytes come from the heap, and the holes they leave stay in the process. Called
// once, first thing, by a program that loads screens of pictures.
void KeepLargeBlocksOutOfTheHeap();

// Hands the free pages of the heap back to the system (the heap otherwise keeps them for later
// allocations): after a screen's resources changed, many blocks were freed among ones that stay.
void GiveBackFreedMemory();

} // namespace qm
