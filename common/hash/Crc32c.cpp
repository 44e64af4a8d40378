/*
 * Computes CRC-32C in two ways that give the same values: one step per byte through a table built
 * at compile time, or the processor's CRC instructions, chosen once for each checksum object.
 * update moves the running state forward, and value() inverts it at the end.
 */
#include "common/hash/Crc32c.h"

#include <array>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <immintrin.h>
#define QUELVANE_CRC_X86 1
#endif

namespace quelvane::hash {

namespace {

// The reflected Castagnoli polynomial.
constexpr std::uint32_t polynomial = 0x82F63B78u;

// Each entry is its byte's index shifted through eight reflected steps, so that the loop below
// handles a whole byte with one lookup.
constexpr std::array<std::uint32_t, 256> byteTable()
{
    std::array<std::uint32_t, 256> table {};
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
        std::uint32_t value = byte;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1u) != 0 ? (value >> 1) ^ polynomial : value >> 1;
        table[byte] = value;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> table = byteTable();

std::uint32_t updatePortably(std::uint32_t state, const unsigned char* data, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
        state = table[(state ^ data[i]) & 0xFFu] ^ (state >> 8);
    return state;
}

#ifdef QUELVANE_CRC_X86

bool processorHasCrc32()
{
    // The processor is asked once per run; later calls read the cached answer.
    static const bool has = [] {
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        return __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & (1u << 20)) != 0; // SSE 4.2
    }();
    return has;
}

__attribute__((target("sse4.2"))) std::uint32_t updateWithProcessor(std::uint32_t state, const unsigned char* data,
                                                                    std::size_t length)
{
    std::uint64_t wide = state;
    // Eight bytes go through each 64-bit instruction; memcpy reads the word even when the data is
    // not aligned.
    for (; length >= 8; length -= 8, data += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, data, 8);
        wide = _mm_crc32_u64(wide, word);
    }
    // The 64-bit instruction leaves the checksum in the low 32 bits, so cutting it off loses
    // nothing. The remaining bytes, up to seven, go one at a time.
    auto narrow = static_cast<std::uint32_t>(wide);
    for (; length > 0; --length, ++data)
        narrow = _mm_crc32_u8(narrow, *data);
    return narrow;
}

#else

bool processorHasCrc32()
{
    return false;
}

std::uint32_t updateWithProcessor(std::uint32_t state, const unsigned char* data, std::size_t length)
{
    return updatePortably(state, data, length);
}

#endif

} // namespace

// The default constructor uses the instruction exactly when the processor check found it.
Crc32c::Crc32c()
    : Crc32c(processorHasCrc32())
{
}

Crc32c::Crc32c(bool useProcessor)
    : useProcessor_(useProcessor)
{
}

Crc32c Crc32c::portable()
{
    return Crc32c(false);
}

void Crc32c::update(std::string_view bytes)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    state_
        = useProcessor_ ? updateWithProcessor(state_, data, bytes.size()) : updatePortably(state_, data, bytes.size());
}

} // namespace quelvane::hash
