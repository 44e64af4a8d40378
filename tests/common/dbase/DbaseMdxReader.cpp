/*
 * Reads one tag of a production index file into an MdxTag so tests can check what the engine
 * wrote. readMdxTag checks the file header and scans the tag slots for the requested name. It then
 * reads that tag's header and hands the root page to a Walker, which descends the B-tree depth
 * first, appending leaf items in tree order while counting nodes and fixing the depth. Every
 * multi-byte read goes through u16, so a malformed offset ends in std::runtime_error instead of a
 * read outside the view. numericKeyValue separately turns a stored numeric key back into a double.
 */
#include "DbaseMdxReader.h"

#include <charconv>
#include <set>
#include <stdexcept>

namespace quelvane::dbase::testing {

namespace {

// Little-endian: bytes 0x34 then 0x12 give 0x1234. Every integer read of the file passes through
// this check.
std::uint32_t u16(std::string_view bytes, std::size_t at)
{
    if (at + 2 > bytes.size())
        throw std::runtime_error("read past the end at " + std::to_string(at));
    return static_cast<std::uint8_t>(bytes[at]) | (static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

std::uint32_t u32(std::string_view bytes, std::size_t at)
{
    // Both halves go through u16, so a value whose second half runs past the view throws even when
    // its first half fits.
    return u16(bytes, at) | (u16(bytes, at + 2) << 16);
}

// One Walker serves one tag, so its visited set spans the whole recursion and catches a page
// shared between two parents as well as a cycle.
class Walker {
public:
    Walker(std::string_view file, std::size_t blockSize, std::size_t itemLength, std::size_t keyLength, MdxTag& tag)
        : file_(file)
        , blockSize_(blockSize)
        , itemLength_(itemLength)
        , keyLength_(keyLength)
        , tag_(tag)
    {
    }

    // Returns the subtree's last key, which the parent's item must carry.
    std::string walk(std::uint32_t page, int level)
    {
        // The visited set already bounds the walk by the file's size; this cap also bounds the
        // recursion depth.
        if (level > 32)
            throw std::runtime_error("tree deeper than 32 levels");
        if (!visited_.insert(page).second)
            throw std::runtime_error("page " + std::to_string(page) + " reached twice");
        // Page numbers count 512-byte units while a node spans blockSize bytes; page 0 is where
        // readMdxTag reads the file header, so it is never a node.
        const std::size_t at = std::size_t {page} * 512;
        if (page == 0 || at + blockSize_ > file_.size())
            throw std::runtime_error("node page " + std::to_string(page) + " outside the file");
        const std::string_view node = file_.substr(at, blockSize_);
        ++tag_.nodes;
        const std::uint32_t keys = u32(node, 0);
        // An 8-byte node header comes first, then the items, then a 4-byte pointer. With blockSize
        // 512 and itemLength 12, 41 keys need 504 bytes and pass, while 42 keys need 516 and
        // throw.
        if (8 + std::size_t {keys} * itemLength_ + 4 > blockSize_)
            throw std::runtime_error("node at page " + std::to_string(page) + " claims " + std::to_string(keys)
                                     + " keys");
        const std::uint32_t after = u32(node, 8 + keys * itemLength_);
        // In a leaf, each item's first four bytes are the record number, followed by keyLength key
        // bytes.
        if (after == 0) { // a leaf
            // The first leaf reached fixes the depth, and every later leaf must agree with it.
            if (tag_.depth == 0)
                tag_.depth = level;
            else if (tag_.depth != level)
                throw std::runtime_error("leaves at different depths");
            std::string last;
            for (std::uint32_t i = 0; i < keys; ++i) {
                const std::size_t item = 8 + i * itemLength_;
                last = std::string(node.substr(item + 4, keyLength_));
                tag_.items.push_back(MdxItem {last, u32(node, item)});
            }
            // An empty leaf returns an empty string, which never equals a parent key of keyLength
            // bytes, since keyLength is at least 1.
            return last;
        }
        if (keys == 0)
            throw std::runtime_error("interior node at page " + std::to_string(page) + " without keys");
        // Each interior item points to a child whose last key must equal the item's own key bytes,
        // compared exactly.
        for (std::uint32_t i = 0; i < keys; ++i) {
            const std::size_t item = 8 + i * itemLength_;
            if (walk(u32(node, item), level + 1) != node.substr(item + 4, keyLength_))
                throw std::runtime_error("interior node at page " + std::to_string(page) + ": key " + std::to_string(i)
                                         + " is not its child's highest");
        }
        // The trailing pointer names the rightmost child, so that child's last key is this
        // subtree's last key.
        return walk(after, level + 1);
    }

private:
    std::string_view file_;
    std::size_t blockSize_;
    std::size_t itemLength_;
    std::size_t keyLength_;
    MdxTag& tag_;
    std::set<std::uint32_t> visited_;
};

} // namespace

MdxTag readMdxTag(std::string_view file, std::string_view tagName)
{
    // The 2048-byte minimum covers the whole slot table: 47 slots of 32 bytes from offset 544 end
    // exactly at 2048.
    if (file.size() < 2048 || file[0] != 0x02)
        throw std::runtime_error("not an index file");
    const std::size_t blockSize = u16(file, 22);
    const std::uint32_t tags = u16(file, 28);
    if (blockSize < 512 || blockSize % 512 != 0 || tags > 47)
        throw std::runtime_error("implausible file header");
    // Each slot starts with the page of the tag header, followed by the name in 11 bytes padded
    // with NULs. The match is exact and case-sensitive.
    for (std::uint32_t slot = 0; slot < tags; ++slot) {
        const std::size_t at = 544 + slot * 32;
        const std::string_view stored = file.substr(at + 4, 11);
        if (stored.substr(0, stored.find('\0')) != tagName)
            continue;
        // Checking a whole block here also covers the fixed reads below, which reach offset 245,
        // because blockSize is at least 512.
        const std::size_t header = std::size_t {u32(file, at)} * 512;
        if (header + blockSize > file.size())
            throw std::runtime_error("tag header outside the file");
        MdxTag tag;
        tag.keyType = file[header + 9];
        tag.keyLength = u16(file, header + 12);
        const std::size_t itemLength = u16(file, header + 18);
        // An item holds a 4-byte pointer before its key, hence the +4.
        if (tag.keyLength == 0 || itemLength < tag.keyLength + 4)
            throw std::runtime_error("implausible key or item length");
        const std::string_view expression = file.substr(header + 24, 221);
        tag.expression = std::string(expression.substr(0, expression.find('\0')));
        (void)Walker(file, blockSize, itemLength, tag.keyLength, tag).walk(u32(file, header), 1);
        return tag;
    }
    throw std::runtime_error("no tag named " + std::string(tagName));
}

double numericKeyValue(std::string_view key)
{
    if (key.size() < 12)
        throw std::runtime_error("numeric key shorter than 12 bytes");
    // Byte 0 less 0x34 is the decimal exponent. Byte 1 holds the sign in its top bit and the digit
    // count in bits 2 to 6. Packed digits follow, two per byte, high nibble first. Example: bytes
    // 0x35, 0x08, 0x25 give exponent 1 and digits 2 and 5, so the text is "0.25e1" and the value
    // is 2.5.
    const int exponent = static_cast<std::uint8_t>(key[0]) - 0x34;
    const auto lengthByte = static_cast<std::uint8_t>(key[1]);
    const bool negative = (lengthByte & 0x80) != 0;
    const int digits = (lengthByte >> 2) & 0x1F;
    // 0.d1d2d3... times ten to the exponent
    std::string text = negative ? "-0." : "0.";
    // The ten bytes after the two header bytes hold at most 20 digits, so the cap keeps reads
    // within the 12 bytes checked above.
    for (int i = 0; i < digits && i < 20; ++i) {
        const auto pair = static_cast<std::uint8_t>(key[2 + i / 2]);
        text += static_cast<char>('0' + (i % 2 == 0 ? pair >> 4 : pair & 0x0F));
    }
    if (digits == 0)
        text += '0';
    text += "e" + std::to_string(exponent);
    double value = 0;
    // If parsing fails, value keeps its 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace quelvane::dbase::testing
