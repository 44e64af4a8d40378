/*
 * Checks that SequentialTable gives the same values and the same error messages as Table for the
 * same files. Each file is read through Table into a flat list of text, integer and number
 * readings, then read twice through SequentialTable and compared. revisitByPosition then moves
 * back to every recorded position, last row first. manyPieces builds a 30000-row table with
 * deleted rows placed around the points where 256 KiB pieces meet. The refusal test compares
 * messages for malformed files, a file not yet created, a file held by the other class, an unknown
 * field and a read at the end.
 */
#include "DbaseTestSupport.h"
#include "common/Error.h"
#include "common/dbase/SequentialTable.h"
#include "common/dbase/Table.h"
#include "common/platform/ExclusiveFile.h"

#include <gtest/gtest.h>

using namespace quelvane;
using namespace quelvane::dbase;
using namespace quelvane::dbase::testing;

namespace {

// A reading as a text to compare: the value, or the error it raises.
template <typename Read> std::string reading(Read read)
{
    // Only Error is turned into text, so a reading that throws in Table must throw the same
    // message here for the lists to match. Text readings pass through as they are, and numeric
    // ones through std::to_string.
    try {
        if constexpr (std::is_same_v<decltype(read()), std::string>)
            return read();
        else
            return std::to_string(read());
    } catch (const Error& error) {
        return std::string("error: ") + error.what();
    }
}

// Every live row of the table through Table, field by field, as text, whole number and number.
std::vector<std::string> readWithTable(const std::filesystem::path& file)
{
    std::vector<std::string> values;
    Table table = Table::open(file);
    for (table.first(); !table.eof(); table.next()) {
        for (const FieldDef& field : table.fields()) {
            values.push_back(reading([&] { return table.text(field.name); }));
            values.push_back(reading([&] { return table.integer(field.name); }));
            values.push_back(reading([&] { return table.number(field.name); }));
        }
    }
    return values;
}

std::vector<std::string> readSequentially(SequentialTable& table)
{
    std::vector<std::string> values;
    std::string scratch;
    for (table.first(); !table.eof(); table.next()) {
        for (const FieldDef& def : table.fields()) {
            const SequentialTable::Field field = table.field(def.name);
            const std::string text = table.text(field);
            // The overload taking scratch must give the same text as the one returning a new
            // string, even though scratch is reused for every field of every row.
            EXPECT_EQ(table.text(field, scratch), text) << def.name;
            values.push_back(text);
            values.push_back(reading([&] { return table.integer(field); }));
            values.push_back(reading([&] { return table.number(field); }));
        }
    }
    return values;
}

// Each live row's values read again by going back to its position, last row first, and each
// row's stored bytes as row() hands them over; where a deleted row lies, moving to it lands on
// the next live row.
void revisitByPosition(SequentialTable& table)
{
    std::vector<std::size_t> positions;
    std::vector<std::vector<std::string>> rows;
    const auto rowValues = [&table] {
        std::vector<std::string> values;
        for (const FieldDef& def : table.fields()) {
            const SequentialTable::Field field = table.field(def.name);
            values.push_back(table.text(field));
            // field.in(row()) cuts the field's raw bytes out of the current row, so each revisit
            // is compared by its stored bytes as well as by its text.
            values.push_back(std::string(field.in(table.row())));
        }
        return values;
    };
    for (table.first(); !table.eof(); table.next()) {
        positions.push_back(table.position());
        rows.push_back(rowValues());
    }
    // After the walk the position rests at the end; it is kept to check that a move past it clamps
    // there.
    const std::size_t end = table.position();
    // i-- > 0 runs i from size-1 down to 0 without unsigned wrap, so every move goes against the
    // reading direction.
    for (std::size_t i = positions.size(); i-- > 0;) {
        table.moveTo(positions[i]);
        ASSERT_EQ(table.position(), positions[i]);
        EXPECT_EQ(rowValues(), rows[i]) << positions[i];
        // A gap between consecutive live positions means deleted rows lie between them. Moving to
        // the first of those must land on the next live row: with positions 7 and 9, moveTo(8)
        // ends at 9.
        if (i > 0 && positions[i - 1] + 1 < positions[i]) {
            table.moveTo(positions[i - 1] + 1);
            EXPECT_EQ(table.position(), positions[i]);
        }
    }
    table.moveTo(end + 5);
    EXPECT_TRUE(table.eof());
    EXPECT_EQ(table.position(), end);
}

// A table of many pieces, with deleted rows first, last, and on both sides of where pieces meet.
std::filesystem::path manyPieces(const ScratchFolder& folder)
{
    constexpr int rows = 30000;
    const std::filesystem::path file = folder / "SOLUC.DBF";
    {
        Table table = Table::create(file,
                                    {{"ASIG", FieldType::Character, 10, 0},
                                     {"DIA", FieldType::Integer, 4, 0},
                                     {"HORA", FieldType::Double, 8, 0},
                                     {"HECHA", FieldType::Logical, 1, 0}});
        // Three pieces of 256 KiB at 24 bytes a row, so that there are two places where pieces meet.
        for (int row = 0; row < rows; ++row) {
            table.append();
            table.setText("ASIG", "A" + std::to_string(row % 97));
            if (row % 5 != 0)
                table.setInteger("DIA", row % 7);
            table.setDouble("HORA", row % 3 == 0 ? 2.5 : row % 11);
            table.setLogical("HECHA", row % 2 == 0);
            table.post();
        }
    }
    std::string bytes = readFile(file);
    // The header and record lengths are read little-endian from offsets 8 and 10 of the written
    // file, so the marks fall on row starts whatever layout the writer chose.
    const std::size_t header = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
    const std::size_t record = static_cast<unsigned char>(bytes[10]) | static_cast<unsigned char>(bytes[11]) << 8;
    // 262144 / 24 gives 10922 rows per piece; 2 * 10922 + 1 = 21845 is below 30000, which the next
    // check asserts.
    const std::size_t perPiece = 256 * 1024 / record;
    EXPECT_GT(static_cast<std::size_t>(rows), 2 * perPiece + 1) << "every marked row inside the table";
    // A row's first byte is its deletion flag. Rows 0, 10921, 10922, 21842 to 21845 and 29999 are
    // marked, so deleted rows sit on both sides of each meeting point and at both ends.
    for (const std::size_t row : {std::size_t {0}, perPiece - 1, perPiece, 2 * perPiece - 2, 2 * perPiece - 1,
                                  2 * perPiece, 2 * perPiece + 1, std::size_t {rows - 1}})
        bytes.at(header + row * record) = '*';
    writeFile(file, bytes);
    return file;
}

TEST(DbaseSequential, ReadsEveryRowAsTableDoesTwiceOver)
{
    ScratchFolder folder;
    std::vector<std::filesystem::path> files
        = {manyPieces(folder), folder.copy("foxpro.dbf"), folder.copy("uncounted-row-after-records.dbf")};
    for (const char* foreign : {"dBaseIII_nomemo.dbf", "dBaseIV.dbf", "dBaseVII.dbf", "dBaseVII_double.dbf",
                                "dBaseVII_int.dbf", "dBaseVII_ts.dbf", "XB4.DBF"})
        files.push_back(folder.copy(std::string("foreign/") + foreign));

    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::vector<std::string> expected = readWithTable(file);
        SequentialTable table = SequentialTable::open(file);
        // The second read over the same open table shows that first() starts over after the end
        // has been reached.
        EXPECT_EQ(readSequentially(table), expected);
        EXPECT_EQ(readSequentially(table), expected);
        revisitByPosition(table);
    }
}

TEST(DbaseSequential, RefusesWhatTableRefusesWithItsMessage)
{
    ScratchFolder folder;
    const auto messageOf = [](auto action) {
        try {
            action();
        } catch (const Error& error) {
            return std::string(error.what());
        }
        return std::string("(no error)");
    };
    for (const char* malformed :
         {"empty.dbf", "truncated-header.dbf", "level7-truncated-header.dbf", "unknown-version.dbf",
          "header-length-too-big.dbf", "header-length-too-small.dbf", "no-terminator.dbf", "no-fields.dbf",
          "record-length-zero.dbf", "record-length-mismatch.dbf", "field-past-record.dbf", "width-zero.dbf",
          "integer-width-two.dbf", "more-records-than-file.dbf", "record-count-huge.dbf"}) {
        const std::filesystem::path file = folder.copy(std::string("malformed/") + malformed);
        // Table's message is the expectation, and it must be a real error, so both classes refuse
        // each malformed file in the same words.
        const std::string expected = messageOf([&] { Table::open(file); });
        EXPECT_NE(expected, "(no error)");
        EXPECT_EQ(messageOf([&] { SequentialTable::open(file); }), expected) << malformed;
    }

    // SOLUC.DBF is only created further down, so both classes are opening a file that does not
    // exist yet and must answer alike.
    EXPECT_EQ(messageOf([&] { SequentialTable::open(folder / "SOLUC.DBF"); }),
              messageOf([&] { Table::open(folder / "SOLUC.DBF"); }));

    const std::filesystem::path file = manyPieces(folder);
    {
        // While a Table holds the file, SequentialTable is refused with a message naming the table
        // and path. The reverse is checked just after: Table::open throws FileInUse.
        Table held = Table::open(file);
        EXPECT_EQ(messageOf([&] { SequentialTable::open(file); }),
                  "La tabla SOLUC (" + file.string() + ") está abierta por otro programa.");
    }
    SequentialTable table = SequentialTable::open(file);
    EXPECT_THROW(Table::open(file), platform::FileInUse);
    EXPECT_EQ(messageOf([&] { table.field("TAREA"); }),
              "La tabla SOLUC (" + file.string() + ") no tiene el campo TAREA.");
    // Field names match without regard to letter case.
    EXPECT_TRUE(table.hasField("asig"));
    // The walk is driven to the end so that text() has no current row to read.
    for (table.first(); !table.eof(); table.next()) { }
    EXPECT_EQ(messageOf([&] { table.text(table.field("ASIG")); }),
              "La tabla SOLUC (" + file.string() + ") está al final: no hay fila actual que leer.");
}

} // namespace
