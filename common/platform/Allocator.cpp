#include "common/platform/Allocator.h"

// Any header of the C or C++ library defines __GLIBC__ on glibc; without one before the test
// below, the test never sees it and the setting is silently left out.
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace quelvane::platform {

void mergeFreedBlocksPromptly()
{
#ifdef __GLIBC__
    mallopt(M_MXFAST, 0);
#endif
}

void useLargePagesFor(const std::filesystem::path& input)
{
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    std::error_code error;
    const std::uintmax_t inputBytes = std::filesystem::file_size(input, error);
    if (error || inputBytes < largePagesFrom)
        return;
    constexpr std::size_t reserve = std::size_t {256} << 20;
    constexpr std::uintptr_t largePage = std::uintptr_t {2} << 20;
    // The heap grows by the reserve at once (address space only: the system gives memory to the
    // pages as they are first touched), and keeps it when blocks are freed.
    mallopt(M_TOP_PAD, static_cast<int>(reserve));
    // Blocks of up to 32 MB come from the heap too, and so from its large pages (glibc raises its
    // threshold that far anyway as large blocks are freed); it also keeps the block below within
    // the heap.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * reserve));
    // A block larger than what is free at the top of the heap makes it grow now. Where it did not
    // (a heap that is not one piece, an allocator of a sanitizer, an earlier call), nothing is
    // asked.
    const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
    void* block = std::malloc(mallinfo2().keepcost + 4096);
    const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
    std::free(block);
    if (block == nullptr || after < before + reserve / 2)
        return;
    const std::uintptr_t start = (before + largePage - 1) & ~(largePage - 1);
    const std::uintptr_t end = after & ~(largePage - 1);
    // Advice only: where the system has no large pages to give, the heap stays as it was.
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)input;
#endif
}

} // namespace quelvane::platform
