#pragma once

#include <cstddef>

// Blocks of memory for the big tables.
namespace platform {

// A block of at least bytes (nullptr when there is no memory); granted is its size, to be given
// back with it. On Linux a block of a huge page or more is a mapping of its own on whole huge
// pages: a big month's table is some 60 MB of fresh memory, and the first touch of each 4 KiB
// page of it can cost as much as decoding the page (on a virtual machine above all); taken from
// the heap, such a block may share its huge pages with memory used before, whose small pages
// keep the huge ones out. Elsewhere every block comes from the heap.
void* AllocateBlock(size_t bytes, size_t& granted);
void ReleaseBlock(void* block, size_t granted);

}  // namespace platform
