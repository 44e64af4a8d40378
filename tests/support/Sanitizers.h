#pragma once

// Whether the tests run under AddressSanitizer, whose allocator and reserved address space change
// what a test may expect of memory. GCC says so with a macro of its own, Clang through
// __has_feature.
namespace quelvane::testsupport {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool underAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool underAddressSanitizer = true;
#else
inline constexpr bool underAddressSanitizer = false;
#endif
#else
inline constexpr bool underAddressSanitizer = false;
#endif

} // namespace quelvane::testsupport
