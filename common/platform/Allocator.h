#pragma once

#include <cstdint>
#include <filesystem>

// How the program's memory allocator is set up: at the start of main(), and before a run reads a
// large input.
namespace quelvane::platform {

// A large centre document's tree is hundreds of thousands of small blocks. glibc keeps such
// blocks unmerged in its "fast bins" when they are freed, and the next large allocation then
// merges them all at once: some 30 ms after the tree of a large centre is freed, more than
// freeing it took. Without fast bins each block is merged as it is freed, for less in all.
// Call before the program starts any thread; elsewhere than glibc it does nothing.
void mergeFreedBlocksPromptly();

// Inputs of this size and more are large enough for large pages.
inline constexpr std::uintmax_t largePagesFrom = std::uintmax_t {1} << 20;

// The tree of a centre document of some megabytes takes tens of thousands of pages of memory,
// and the system pays for the first touch of each (on a virtual machine, microseconds each): in
// a large centre's intake that cost more than the parse itself. For an input file of
// largePagesFrom bytes or more, the heap is asked to grow in large pages (2 MB) from here on, which
// takes the same memory in a few hundred touches. Smaller inputs touch few pages, and a large
// page they used only in part would just add to their memory: for them nothing changes. Only
// on Linux with glibc, for the heap of the program's first thread (the one that runs intake and
// delivery; glibc gives other threads heaps of their own); the system may decline, and then
// nothing changes either, as for a file whose size cannot be had.
void useLargePagesFor(const std::filesystem::path& input);

} // namespace quelvane::platform
