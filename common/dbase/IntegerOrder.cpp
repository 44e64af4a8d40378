#include "common/dbase/IntegerOrder.h"

namespace quelvane::dbase {

namespace {

// Day numbers, slot numbers and the like.
bool isSmallCount(std::int64_t value)
{
    return value >= 0 && value <= 9999;
}

} // namespace

void IntegerOrderVote::count(std::string_view raw)
{
    const std::int64_t little = integerValue(Storage::LittleInteger, raw);
    const std::int64_t sortable = integerValue(Storage::SortableInteger, raw);
    if (little == sortable)
        return; // four zero bytes: 0 one way, blank the other
    readingsDiffer_ = true;
    const bool littleSmall = isSmallCount(little);
    const bool sortableSmall = isSmallCount(sortable);
    // 80 00 00 00 is 128 one way and 0 the other: small both ways, so it tells nothing.
    if (littleSmall && !sortableSmall)
        ++littleOnly_;
    else if (sortableSmall && !littleSmall)
        ++sortableOnly_;
}

std::optional<Storage> IntegerOrderVote::decided() const
{
    if (!readingsDiffer_)
        return Storage::LittleInteger;
    if (littleOnly_ > 0 && sortableOnly_ == 0)
        return Storage::LittleInteger;
    if (sortableOnly_ > 0 && littleOnly_ == 0)
        return Storage::SortableInteger;
    return std::nullopt;
}

} // namespace quelvane::dbase
