#include "common/platform/Allocator.h"

// Any header of the C or C++ library defines __GLIBC__ on glibc; without one before the test
// below, the test never sees it and the setting is silently left out.
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace quelvane::platform {

void mergeFreedBlocksPromptly()
{
#ifdef __GLIBC__
    mallopt(M_MXFAST, 0);
#endif
}

} // namespace quelvane::platform
