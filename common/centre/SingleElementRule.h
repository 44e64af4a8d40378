#pragma once

#include <cstddef>

namespace quelvane::centre {

// The single-element rule: a collection of one element loads nothing, and a lookup collection of
// one element matches nothing. The host's users know their tables as built this way, so the rule
// is kept although a school with one department or one teaching loses its names to it.
inline bool holdsData(std::size_t elementCount)
{
    return elementCount > 1;
}

} // namespace quelvane::centre
