/*
 * Keeps a table file's header and rows in one string and stores them back on commit. An opened
 * table holds every row from the start. A created table appends rows in memory, and
 * writeAheadIfDue moves each full piece to the file at its final offset. writtenRows_ counts the
 * rows that are on disk only. gather() reads them back before any stored row is read, and commit()
 * either replaces the whole file or writes the header and the held rows around the rows already on
 * disk.
 */
#include "common/dbase/RecordFile.h"

#include "common/Error.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace quelvane::dbase {

RecordFile::RecordFile(platform::ExclusiveFile&& file, std::string bytes, const TableLayout& layout, std::string label,
                       Origin origin)
    : file_(std::move(file))
    , label_(std::move(label))
    , headerLength_(layout.headerLength)
    , recordLength_(layout.recordLength)
    , bytes_(std::move(bytes))
    , rows_(layout.recordCount)
    , writesAhead_(origin == Origin::Created)
    , changed_(origin == Origin::Created)
{
    // The file's own buffer holds the rows: no second copy of a large table. What follows the
    // rows (the end mark) goes.
    bytes_.resize(headerLength_ + rows_ * recordLength_);
}

void RecordFile::overwrite(std::size_t row, std::string_view record)
{
    std::memcpy(bytes_.data() + headerLength_ + row * recordLength_, record.data(), recordLength_);
    changed_ = true;
}

void RecordFile::writeAhead()
{
    // Only the rows after the header go out, placed right after the rows already on disk. Every
    // row up to now is then on disk, hence writtenRows_ = rows_. Shrinking back to the header
    // keeps the string's capacity for the next piece.
    const std::string_view held = std::string_view(bytes_).substr(headerLength_);
    file_.writeAt(headerLength_ + writtenRows_ * recordLength_, held);
    writtenRows_ = rows_;
    bytes_.resize(headerLength_);
}

void RecordFile::reserve(std::size_t rows)
{
    // One byte more for the end mark that commit() adds. A file that writes ahead holds a piece
    // at most.
    std::size_t rowBytes = rows * recordLength_;
    if (writesAhead_)
        rowBytes = std::min(rowBytes, writeAheadPiece + recordLength_);
    bytes_.reserve(headerLength_ + rowBytes + 1);
}

void RecordFile::gather()
{
    writesAhead_ = false;
    if (writtenRows_ == 0)
        return;
    // The file as it now stands must hold at least the header plus every row written ahead. If it
    // holds fewer, rows would be lost, so this is an error.
    const std::string file = file_.readAll();
    const std::size_t written = writtenRows_ * recordLength_;
    if (file.size() < headerLength_ + written)
        throw Error("La tabla " + label_ + " no se pudo leer de nuevo: le faltan filas que ya se habían escrito.");
    // Rebuilt as the header from memory, then the written rows from disk, then the rows still
    // held, so row() offsets hold again.
    std::string whole;
    whole.reserve(bytes_.size() + written + 1);
    whole.append(bytes_, 0, headerLength_);
    whole.append(file, headerLength_, written);
    whole.append(bytes_, headerLength_);
    bytes_ = std::move(whole);
    writtenRows_ = 0;
}

void RecordFile::commit(Date date, platform::Flush flush)
{
    stampHeader(bytes_, static_cast<std::uint32_t>(rows_), date);
    // The end mark is added only for the write and removed on success and on failure alike, so
    // bytes_ keeps its layout without it.
    bytes_.push_back(endOfFile);
    try {
        if (writtenRows_ == 0) {
            file_.replaceContent(bytes_, flush);
        } else {
            const std::string_view held(bytes_);
            file_.writeAt(0, held.substr(0, headerLength_));
            file_.writeAt(headerLength_ + writtenRows_ * recordLength_, held.substr(headerLength_));
            // The final length counts the header, every row and the one end-mark byte.
            file_.finish(headerLength_ + rows_ * recordLength_ + 1, flush);
        }
    } catch (...) {
        bytes_.pop_back();
        throw;
    }
    bytes_.pop_back();
    changed_ = false;
}

void RecordFile::close()
{
    file_.close();
}

} // namespace quelvane::dbase
