/*
 * Keeps a byte buffer in memory from xmlRealloc: extend() calls grow() when room runs short,
 * grow() chooses the new capacity and reserve() reallocates, and release() hands the
 * NUL-terminated block over to be freed with xmlFree.
 */
#include "common/xml/LibxmlBytes.h"

#include "common/Error.h"

#include <algorithm>
#include <cstring>
#include <libxml/globals.h>
#include <limits>

namespace quelvane::xml {

LibxmlBytes::~LibxmlBytes()
{
    xmlFree(data_);
}

void LibxmlBytes::reserve(std::size_t capacity)
{
    void* grown = xmlRealloc(data_, capacity);
    if (grown == nullptr)
        throw Error("No hay memoria suficiente para el documento XML.");
    data_ = static_cast<char*>(grown);
    capacity_ = capacity;
}

void LibxmlBytes::grow(std::size_t count)
{
    // Keeps size_ + count + 1 and the doubled capacity from overflowing; a request that large is
    // reported as running out of memory.
    if (count >= std::numeric_limits<std::size_t>::max() / 2 - size_)
        throw Error("No hay memoria suficiente para el documento XML.");
    // Example: an empty buffer asked for 100 bytes gets max(101, 0, 4096) = 4096.
    reserve(std::max({size_ + count + 1, capacity_ * 2, std::size_t {4096}}));
}

void LibxmlBytes::append(std::string_view bytes)
{
    if (!bytes.empty())
        std::memcpy(extend(bytes.size()), bytes.data(), bytes.size());
}

void LibxmlBytes::clear()
{
    xmlFree(data_);
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
}

unsigned char* LibxmlBytes::release()
{
    // extend(0) grows a buffer whose size equals its capacity, an empty one included, so
    // data_[size_] exists for the NUL.
    extend(0);
    data_[size_] = '\0';
    auto* bytes = reinterpret_cast<unsigned char*>(data_);
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
    return bytes;
}

} // namespace quelvane::xml
