#pragma once

#include "common/dbase/DbfHeader.h"
#include "common/platform/ExclusiveFile.h"

#include <cstddef>
#include <string>
#include <string_view>

// The stored bytes of a held table file: its header and its rows, each row the same number of
// bytes, its first byte the deletion flag. Rows are bytes here and nothing more: what their
// fields hold is the table's business. Changes stay in memory until commit(), which stores the
// file whole; a new table writes its rows ahead in pieces instead, so that a large one is never
// whole in memory.
namespace quelvane::dbase {

class RecordFile {
public:
    static constexpr char deletedFlag = '*';
    static constexpr char endOfFile = 0x1A; // follows the last row

    // Opened: `bytes` is the file as read, laid out as `layout` says. Created: `bytes` is the
    // header of a new table whose file is still empty, to be stored on commit, rows or not.
    enum class Origin { Opened, Created };
    RecordFile(platform::ExclusiveFile&& file, std::string bytes, const TableLayout& layout, std::string label,
               Origin origin);

    bool isOpen() const { return file_.isOpen(); }
    std::size_t rows() const { return rows_; } // deleted ones included
    std::size_t recordLength() const { return recordLength_; }

    // A stored row. Rows written ahead are on disk only: gather() brings them back before any
    // stored row is read.
    std::string_view row(std::size_t row) const
    {
        return std::string_view(bytes_).substr(headerLength_ + row * recordLength_, recordLength_);
    }
    bool isLive(std::size_t row) const { return bytes_[headerLength_ + row * recordLength_] != deletedFlag; }

    // A row added at the end, or one stored row replaced: in memory, until writeAheadIfDue() or commit().
    // Inline with the check of writeAheadIfDue, as a loader appends hundreds of thousands of rows.
    void append(std::string_view record)
    {
        bytes_ += record;
        ++rows_;
        changed_ = true;
    }
    void overwrite(std::size_t row, std::string_view record);
    // For a table that writes ahead, the rows held in memory go to the file once they fill a piece.
    void writeAheadIfDue()
    {
        if (writesAhead_ && bytes_.size() - headerLength_ >= writeAheadPiece)
            writeAhead();
    }
    // Room for `rows` rows in all, so that appending up to that many moves nothing already stored.
    void reserve(std::size_t rows);
    // The rows written ahead back in memory, and no more writing ahead: the file is whole in
    // memory from now on.
    void gather();

    // Whether commit() has anything to store.
    bool changed() const { return changed_; }
    // Stores the header, with this record count and date, and every row, then the end mark;
    // flushed to disk now or by the caller.
    void commit(Date date, platform::Flush flush);
    // Releases the file; what was not committed is lost.
    void close();

private:
    // Pieces of a quarter of a megabyte: few writes, and the same few pages of memory reused.
    static constexpr std::size_t writeAheadPiece = 256 * 1024;

    void writeAhead();

    platform::ExclusiveFile file_;
    std::string label_;
    std::size_t headerLength_ = 0;
    std::size_t recordLength_ = 0;
    // The file as commit() writes it, without the end mark: the header, then every row. Kept in
    // one piece so that a large table is neither moved at open nor copied at commit. While the
    // rows are written ahead, rows before writtenRows_ are in the file only, at their places, and
    // `bytes_` holds the header and the rows after them.
    std::string bytes_;
    std::size_t rows_ = 0;
    bool writesAhead_ = false;
    std::size_t writtenRows_ = 0;
    bool changed_ = false;
};

} // namespace quelvane::dbase
