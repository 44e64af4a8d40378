/*
 * Reads dBase tables written by other programs and checks their record counts, field texts,
 * numeric conversions and field definitions. It also checks that these tables refuse changes. Each
 * ForeignRow names a fixture, its count of live rows and a position among them. The parametrised
 * test walks to that position with first and next and compares each listed field's text. Separate
 * tests cover locate, integer, number, logical and isBlank on one table and field metadata on
 * another. A last test checks that append and edit throw Error and leave the file's bytes
 * unchanged.
 */
#include "DbaseTestSupport.h"
#include "common/Error.h"
#include "common/dbase/Table.h"

#include <gtest/gtest.h>

using namespace quelvane;
using namespace quelvane::dbase;
using namespace quelvane::dbase::testing;

namespace {

// One live row of a table others wrote, and what each named field reads as text.
struct ForeignRow {
    std::string file; // under tests/data/dbase
    // Expected recordCount(); the fixtures with deleted rows show that it counts only the rows
    // that are not deleted.
    std::size_t liveRows;
    std::size_t row; // 0-based among the live rows
    // Pairs of field name and expected text; an empty text is what a blank field or a memo whose
    // memo file is absent reads as.
    std::vector<std::pair<std::string, std::string>> texts;
};

void PrintTo(const ForeignRow& row, std::ostream* out)
{
    *out << row.file << " row " << row.row;
}

class DbaseForeign : public ::testing::TestWithParam<ForeignRow> { };

TEST_P(DbaseForeign, ReadsWhatTheWriterStored)
{
    ScratchFolder folder;
    // copy puts the fixture into the scratch folder, so each test opens its own copy rather than
    // the file under tests/data.
    Table table = Table::open(folder.copy(GetParam().file));
    EXPECT_EQ(table.recordCount(), GetParam().liveRows);
    // first and next skip deleted rows. In dBaseVII_ts.dbf, where the first six stored rows are
    // deleted, row 0 is therefore the seventh stored record.
    table.first();
    for (std::size_t i = 0; i < GetParam().row; ++i)
        table.next();
    // A position past the live rows would leave the table at eof, where the field reads below
    // would mean nothing.
    ASSERT_FALSE(table.eof());
    for (const auto& [field, text] : GetParam().texts)
        EXPECT_EQ(table.text(field), text) << field;
}

// One dBaseVII_double row asks for "double" in lower case and the others for "DOUBLE", so field
// lookups here must ignore letter case.
INSTANTIATE_TEST_SUITE_P(
    Dbase, DbaseForeign,
    ::testing::Values(
        // dBase III, 32-byte descriptors
        ForeignRow {"foreign/dBaseIII_nomemo.dbf",
                    10,
                    0,
                    {{"REGN", "1"}, {"NUM_SC", "10605"}, {"VR", "223717"}, {"VITG", "223717"}, {"DT", "20190801"}}},
        ForeignRow {"foreign/dBaseIII_nomemo.dbf", 10, 6, {{"ORA", "6006110792"}, {"OITGA", "6006110792"}}},
        // dBase IV with memo fields (the memo file is not there: memos read empty)
        ForeignRow {"foreign/dBaseIV.dbf",
                    3,
                    0,
                    {{"NAME", "Groot"},
                     {"BIRTHDAY", "19601101"},
                     {"IS_MAN", "F"},
                     {"BIO", ""},
                     {"MONEY", "12.1235"},
                     {"RATE", "1.2"}}},
        ForeignRow {"foreign/dBaseIV.dbf", 3, 1, {{"NAME", "Rocket Raccoon"}, {"MONEY", "325.32"}, {"RATE", "1.23"}}},
        ForeignRow {"foreign/dBaseIV.dbf",
                    3,
                    2,
                    {{"NAME", "Star-Lord"}, {"IS_MAN", "T"}, {"MONEY", "0"}, {"RATE", "15.16"}, {"IMAGE", ""}}},
        // level 7 with memo, written by dBase itself
        ForeignRow {"foreign/dBaseVII.dbf",
                    3,
                    0,
                    {{"NAME", "Groot"},
                     {"INTEGER", "1"},
                     {"AUTO_INC", "0"},
                     {"MONEY", "12.1235"},
                     {"LARGE_INT", "4"},
                     {"DATETIME", "1800-01-01 01:01:01"},
                     {"BIO", ""},
                     {"BLOB", ""},
                     {"DBASE_OLE", ""}}},
        ForeignRow {
            "foreign/dBaseVII.dbf", 3, 1, {{"INTEGER", "2"}, {"AUTO_INC", "1"}, {"DATETIME", "1970-01-01 00:00:00"}}},
        ForeignRow {
            "foreign/dBaseVII.dbf", 3, 2, {{"INTEGER", "3"}, {"AUTO_INC", "2"}, {"DATETIME", "2020-02-20 20:20:20"}}},
        ForeignRow {"foreign/dBaseVII_int.dbf", 6, 0, {{"INT", "1"}}},
        ForeignRow {"foreign/dBaseVII_int.dbf", 6, 1, {{"INT", "-1"}}},
        ForeignRow {"foreign/dBaseVII_int.dbf", 6, 2, {{"INT", "5000000"}}},
        ForeignRow {"foreign/dBaseVII_int.dbf", 6, 3, {{"INT", "-5000000"}}},
        ForeignRow {"foreign/dBaseVII_int.dbf", 6, 4, {{"INT", "2147483647"}}},
        ForeignRow {"foreign/dBaseVII_int.dbf", 6, 5, {{"INT", "-2147483647"}}},
        ForeignRow {"foreign/dBaseVII_double.dbf", 5, 0, {{"double", "-199.99"}}},
        ForeignRow {"foreign/dBaseVII_double.dbf", 5, 1, {{"DOUBLE", "-74.62"}}},
        ForeignRow {"foreign/dBaseVII_double.dbf", 5, 2, {{"DOUBLE", "43.65"}}},
        ForeignRow {"foreign/dBaseVII_double.dbf", 5, 3, {{"DOUBLE", "150.48"}}},
        ForeignRow {"foreign/dBaseVII_double.dbf", 5, 4, {{"DOUBLE", "0"}}},
        // the first six rows are deleted
        ForeignRow {"foreign/dBaseVII_ts.dbf", 9, 0, {{"TS", "1900-01-01 00:00:00"}}},
        ForeignRow {"foreign/dBaseVII_ts.dbf", 9, 1, {{"TS", "1900-01-02 00:00:00"}}},
        // another library's dBase IV table; its ninth row is deleted
        ForeignRow {"foreign/XB4.DBF",
                    8,
                    0,
                    {{"NAME", "Carmen"},
                     {"QTY", "42"},
                     {"PRICE", "19.99"},
                     {"RATE", "1.5"},
                     {"ACTIVE", "T"},
                     {"BORN", "19800105"}}},
        ForeignRow {"foreign/XB4.DBF", 8, 1, {{"QTY", "-7"}, {"PRICE", "0.05"}, {"RATE", "-2.25"}, {"ACTIVE", "F"}}},
        ForeignRow {"foreign/XB4.DBF", 8, 3, {{"QTY", "1000000"}, {"PRICE", "-3.5"}, {"RATE", "12345.6789"}}},
        ForeignRow {"foreign/XB4.DBF", 8, 5, {{"QTY", "2147483647"}, {"RATE", "10000000000"}}},
        ForeignRow {"foreign/XB4.DBF", 8, 6, {{"NAME", "Ana"}, {"QTY", "-2147483647"}, {"PRICE", "0"}}},
        ForeignRow {"foreign/XB4.DBF",
                    8,
                    7,
                    {{"NAME", "Blanko"}, {"QTY", ""}, {"PRICE", ""}, {"RATE", ""}, {"ACTIVE", ""}, {"BORN", ""}}},
        // FoxPro family: little-endian I and B, the 263-byte block after the descriptors
        ForeignRow {"foxpro.dbf", 3, 0, {{"NAME", "Ana"}, {"COUNT", "1"}, {"PRICE", "2.5"}, {"FLAG", "T"}}},
        ForeignRow {"foxpro.dbf", 3, 1, {{"NAME", "Bob"}, {"COUNT", "-5"}, {"PRICE", "-0.125"}, {"FLAG", "F"}}},
        ForeignRow {
            "foxpro.dbf", 3, 2, {{"NAME", "Se\xF1or"}, {"COUNT", "2147483647"}, {"PRICE", "1000000"}, {"FLAG", ""}}}));

TEST(DbaseForeign, NumbersOfBlankAndFilledNumericFields)
{
    ScratchFolder folder;
    Table table = Table::open(folder.copy("foreign/XB4.DBF"));
    // locate moves to a live row whose field matches; Diego's row holds QTY 1000000, PRICE -3.5
    // and RATE 12345.6789.
    ASSERT_TRUE(table.locate("NAME", "Diego"));
    EXPECT_EQ(table.integer("QTY"), 1000000);
    EXPECT_EQ(table.number("PRICE"), -3.5);
    // integer on a decimal value drops the fraction toward zero: -3.5 gives -3, not -4.
    EXPECT_EQ(table.integer("PRICE"), -3);
    EXPECT_EQ(table.number("RATE"), 12345.6789);
    EXPECT_FALSE(table.logical("ACTIVE"));
    ASSERT_TRUE(table.locate("NAME", "Blanko"));
    // Every field in Blanko's row is blank: blank numerics read as 0 and a blank logical reads as
    // false.
    EXPECT_TRUE(table.isBlank("QTY"));
    EXPECT_EQ(table.integer("QTY"), 0);
    EXPECT_EQ(table.number("RATE"), 0);
    EXPECT_FALSE(table.logical("ACTIVE"));
    // The row named Deleted is still stored in the file, but it is marked deleted, so locate
    // passes over it.
    EXPECT_FALSE(table.locate("NAME", "Deleted")); // deleted rows are not there
    // Beatriz's row stores QTY 0, and Blanko's blank QTY also reads as 0 through integer; the
    // match found is Beatriz's row.
    EXPECT_TRUE(table.locate("QTY", "0"));
    EXPECT_EQ(table.text("NAME"), "Beatriz");
}

TEST(DbaseForeign, ReportsFieldsAsStored)
{
    ScratchFolder folder;
    Table table = Table::open(folder.copy("foreign/dBaseIV.dbf"));
    std::vector<std::string> names;
    for (const FieldDef& field : table.fields())
        names.push_back(field.name);
    EXPECT_EQ(names, (std::vector<std::string> {"NAME", "BIRTHDAY", "IS_MAN", "BIO", "MONEY", "IMAGE", "RATE"}));
    // Field 4 is MONEY, a numeric field of width 20 with 4 decimals, which is why it reads back as
    // 12.1235.
    EXPECT_EQ(table.fields()[4].type, FieldType::Numeric);
    EXPECT_EQ(table.fields()[4].width, 20);
    EXPECT_EQ(table.fields()[4].decimals, 4);
    // hasField ignores letter case but needs the whole name, so the prefix MONE is not found.
    EXPECT_TRUE(table.hasField("money"));
    EXPECT_FALSE(table.hasField("MONE"));
}

TEST(DbaseForeign, TablesOfOtherFormatsAreNotChangedButStayReadable)
{
    // Each of these formats must open for reading yet refuse both append and edit.
    for (const char* file : {"foreign/dBaseIV.dbf", "foreign/dBaseVII.dbf", "foxpro.dbf"}) {
        ScratchFolder folder;
        const auto copy = folder.copy(file);
        const std::string before = readFile(copy);
        {
            Table table = Table::open(copy);
            EXPECT_THROW(table.append(), Error) << file;
            table.first();
            EXPECT_THROW(table.edit(), Error) << file;
            table.close();
        }
        // Comparing the whole file shows that the refused calls and the close wrote nothing at
        // all, not even to the header.
        EXPECT_EQ(readFile(copy), before) << file;
    }
}

} // namespace
