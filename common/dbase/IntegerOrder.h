#pragma once

#include "common/dbase/FieldCodec.h"

#include <optional>
#include <string_view>

// Which byte order the "I" fields of a dBase III or IV table are written in. Those levels never
// defined the letter, and their writers disagree: some store a little-endian integer, others the
// big-endian, sign-flipped integer of level 7. Small counts such as day and slot numbers tell the
// two apart: 1 is 01 00 00 00 one way and 80 00 00 01 the other, and neither pattern is small
// when read the other way.
namespace quelvane::dbase {

class IntegerOrderVote {
public:
    // One stored value, the field's four bytes.
    void count(std::string_view raw);

    // The storage that every counted value reads as a small count in (or that reads them all
    // alike); nothing when the values point both ways or none of them tells.
    std::optional<Storage> decided() const;

private:
    int littleOnly_ = 0; // values small only when read little-endian
    int sortableOnly_ = 0; // values small only when read as level 7 stores them
    bool readingsDiffer_ = false; // some value reads differently the two ways
};

} // namespace quelvane::dbase
