#include "common/hash/Crc32c.h"

#include <gtest/gtest.h>
#include <string>

namespace quelvane::hash {
namespace {

std::string bytesFrom(int first, int step)
{
    std::string bytes;
    for (int i = 0; i < 32; ++i)
        bytes.push_back(static_cast<char>(first + step * i));
    return bytes;
}

// The check value of the algorithm and the iSCSI vectors, through the processor's instruction
// (where the machine has it) and the portable table alike, whole and in uneven pieces that leave
// the eight-byte steps misaligned.
TEST(Crc32c, PublishedValuesEitherWayAndInPieces)
{
    const struct {
        const char* title;
        std::string bytes;
        std::uint32_t value;
    } vectors[] = {
        {"empty", "", 0x00000000u},
        {"check", "123456789", 0xE3069283u},
        {"32 zeros", std::string(32, '\0'), 0x8A9136AAu},
        {"32 ones", std::string(32, '\xFF'), 0x62A8AB43u},
        {"ascending", bytesFrom(0, 1), 0x46DD794Eu},
        {"descending", bytesFrom(31, -1), 0x113FDB5Cu},
    };
    for (const auto& vector : vectors) {
        SCOPED_TRACE(vector.title);
        for (Crc32c crc : {Crc32c(), Crc32c::portable()}) {
            Crc32c pieces = crc;
            crc.update(vector.bytes);
            EXPECT_EQ(crc.value(), vector.value);
            for (std::size_t at = 0, piece = 1; at < vector.bytes.size(); at += piece, piece = piece % 11 + 2)
                pieces.update(std::string_view(vector.bytes).substr(at, piece));
            EXPECT_EQ(pieces.value(), vector.value);
        }
    }
}

// A megabyte of varied bytes: both ways agree, and one changed bit anywhere changes the value.
TEST(Crc32c, BothWaysAgreeAndOneBitChangesTheValue)
{
    std::string bytes(1 << 20, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    Crc32c fast;
    Crc32c portable = Crc32c::portable();
    fast.update(bytes);
    portable.update(bytes);
    ASSERT_EQ(fast.value(), portable.value());
    for (std::size_t at : {std::size_t {0}, std::size_t {4097}, bytes.size() - 1}) {
        std::string changed = bytes;
        changed[at] = static_cast<char>(changed[at] ^ 0x10);
        Crc32c crc;
        crc.update(changed);
        EXPECT_NE(crc.value(), fast.value()) << at;
    }
}

} // namespace
} // namespace quelvane::hash
