#pragma once

#include <cstddef>
#include <string>

namespace quelvane::platform {

// `length` small letters and digits from the system's random source: the part of a name that keeps
// two runs, or two processes, from choosing the same folder or file. Letters of one case only, so
// that a system that ignores case sees as many names as one that does not.
std::string randomSuffix(std::size_t length);

} // namespace quelvane::platform
