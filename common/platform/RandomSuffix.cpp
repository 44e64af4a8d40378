/*
 * Builds `length` characters, each drawn uniformly from 36 lowercase letters and digits by a new
 * random_device per call; a length of zero gives an empty string.
 */
#include "common/platform/RandomSuffix.h"

#include <random>
#include <string_view>

namespace quelvane::platform {

std::string randomSuffix(std::size_t length)
{
    static constexpr std::string_view characters = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device device;
    std::uniform_int_distribution<std::size_t> pick(0, characters.size() - 1);
    std::string suffix;
    suffix.reserve(length);
    for (std::size_t i = 0; i < length; ++i)
        suffix += characters[pick(device)];
    return suffix;
}

} // namespace quelvane::platform
