#pragma once

#include <cstdint>
#include <string_view>

// CRC-32C (Castagnoli), the checksum that tells whether a file a run wrote is still as it left
// it a moment later: several times cheaper than SHA-256 where the processor computes it (SSE 4.2,
// every 64-bit x86 processor of the last fifteen years), and as sure of catching an accidental
// change. What lasts (backups, kept copies) carries a SHA-256; a swap record, which lives only
// until its swap ends, checks the tables it brings in with this.
namespace quelvane::hash {

class Crc32c {
public:
    // Uses the processor's CRC instruction where it has it.
    Crc32c();
    // Never uses it: for the tests that hold both ways to the same values.
    static Crc32c portable();

    void update(std::string_view bytes);
    std::uint32_t value() const { return ~state_; }

private:
    explicit Crc32c(bool useProcessor);

    bool useProcessor_;
    std::uint32_t state_ = 0xFFFFFFFFu;
};

} // namespace quelvane::hash
