/*
 * Checks the numeric key encoding used in MDX indexes and the index files that Table writes next
 * to a table. Keys built from text, double and int64 input must give the same bytes, compared as
 * hex with the zero padding trimmed, and must decode back to their value with numericKeyValue.
 * readMdxTag supplies a tag's key type, expression, depth and (key, record) items. Using it, the
 * tests read an independent fixture and compare the index Table writes after appends and edits
 * with entries rebuilt from the rows. They also check that a reopened table left unchanged keeps
 * its index bytes, and that the tree grows deeper as rows are added.
 */
#include "DbaseMdxReader.h"
#include "DbaseTestSupport.h"
#include "common/dbase/NumericKey.h"
#include "common/dbase/Table.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

using namespace quelvane;
using namespace quelvane::dbase;
using namespace quelvane::dbase::testing;

namespace {

std::string hex(std::string_view bytes)
{
    // Masking after the shift keeps bytes above 0x7F right where char is signed: 0xA9 prints as
    // A9, not as a sign-extended digit.
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        if (!out.empty())
            out += ' ';
        out += digits[(c >> 4) & 0x0F];
        out += digits[c & 0x0F];
    }
    return out;
}

std::string keyHex(const NumericKey& key)
{
    // Trailing zero bytes are dropped but at least two bytes are kept, matching how the expected
    // keys in the cases are written.
    std::size_t used = key.size();
    while (used > 2 && key[used - 1] == 0)
        --used; // the zero padding after the digits
    // NumericKey holds unsigned bytes, so its data is viewed as chars to feed hex.
    return hex(std::string_view(reinterpret_cast<const char*>(key.data()), used));
}

struct KeyCase {
    std::string decimal;
    // Space-separated upper-case hex bytes, as produced by hex.
    std::string key; // without the zero padding
};

void PrintTo(const KeyCase& keyCase, std::ostream* out)
{
    *out << keyCase.decimal;
}

class DbaseNumericKey : public ::testing::TestWithParam<KeyCase> { };

TEST_P(DbaseNumericKey, EncodesAsTheFormatSaysAndReadsBack)
{
    // Text input may not be a number, so this overload returns an optional; the double and int64
    // overloads below return a key directly.
    const auto key = numericKey(GetParam().decimal);
    ASSERT_TRUE(key);
    EXPECT_EQ(keyHex(*key), GetParam().key);
    const double value = std::stod(GetParam().decimal);
    EXPECT_EQ(keyHex(numericKey(value)), GetParam().key);
    // Only whole values such as -7 or 2147483647 also go through the int64 overload; 19.99 or -3.5
    // skip it.
    if (value == static_cast<std::int64_t>(value)) {
        EXPECT_EQ(keyHex(numericKey(static_cast<std::int64_t>(value))), GetParam().key);
    }
    // DOUBLE_EQ allows for the last-bit rounding that decoding values such as 19.99 or 12345.6789
    // can leave.
    EXPECT_DOUBLE_EQ(numericKeyValue(std::string_view(reinterpret_cast<const char*>(key->data()), key->size())), value);
}

INSTANTIATE_TEST_SUITE_P(
    Dbase, DbaseNumericKey,
    ::testing::Values(KeyCase {"0", "34 01"}, KeyCase {"5", "35 05 50"}, KeyCase {"-7", "35 85 70"},
                      KeyCase {"42", "36 09 42"}, KeyCase {"100", "37 05 10"}, KeyCase {"19.99", "36 11 19 99"},
                      KeyCase {"2147483647", "3E 29 21 47 48 36 47"}, KeyCase {"-2147483647", "3E A9 21 47 48 36 47"},
                      KeyCase {"1000000", "3B 05 10"}, KeyCase {"-3.5", "35 89 35"}, KeyCase {"0.05", "33 05 50"},
                      KeyCase {"-0.5", "34 85 50"}, KeyCase {"12345.6789", "39 25 12 34 56 78 90"}));

TEST(DbaseNumericKey, RefusesWhatIsNotANumber)
{
    // Empty text, exponent notation and a bare sign all yield no key.
    EXPECT_FALSE(numericKey(std::string_view("")));
    EXPECT_FALSE(numericKey(std::string_view("1e5")));
    EXPECT_FALSE(numericKey(std::string_view("-")));
}

TEST(DbaseMdxReader, ReadsTheIndependentFixture)
{
    // The index file comes from the foreign fixture set, not from an index that Table wrote.
    const std::string file = readFile(dataFolder() / "foreign/XB4.MDX");

    const MdxTag quantity = readMdxTag(file, "QTY");
    EXPECT_EQ(quantity.keyType, 'N');
    EXPECT_EQ(quantity.expression, "QTY");
    std::vector<std::uint32_t> records;
    std::vector<double> values;
    for (const MdxItem& item : quantity.items) {
        records.push_back(item.record);
        values.push_back(numericKeyValue(item.key));
    }
    // Items are in key order, and the two equal zeros are in record order, 3 then 8. Record
    // numbers count every stored row, so deleted record 9 still has its entry, and Blanko's blank
    // QTY, record 8, is indexed as 0.
    EXPECT_EQ(records, (std::vector<std::uint32_t> {7, 2, 3, 8, 9, 5, 1, 4, 6}));
    EXPECT_EQ(values, (std::vector<double> {-2147483647, -7, 0, 0, 3, 5, 42, 1000000, 2147483647}));

    const MdxTag name = readMdxTag(file, "NAME");
    EXPECT_EQ(name.keyType, 'C');
    std::vector<std::pair<std::uint32_t, std::string>> names;
    for (const MdxItem& item : name.items)
        names.emplace_back(item.record, item.key.substr(0, item.key.find(' ')));
    EXPECT_EQ(names,
              (std::vector<std::pair<std::uint32_t, std::string>> {{2, "Alvaro"},
                                                                   {7, "Ana"},
                                                                   {3, "Beatriz"},
                                                                   {8, "Blanko"},
                                                                   {1, "Carmen"},
                                                                   {9, "Deleted"},
                                                                   {4, "Diego"},
                                                                   {5, "Elena"},
                                                                   {6, "Zoe"}}));

    // The fixture's descending tag on PRICE starts with 100.00, stored in the other convention
    // for trailing zeros (37 0D 10).
    const MdxTag price = readMdxTag(file, "PRICED");
    ASSERT_FALSE(price.items.empty());
    EXPECT_EQ(hex(price.items.front().key.substr(0, 3)), "37 0D 10");
    // Even in that other byte form, numericKeyValue must still yield 100.
    EXPECT_EQ(numericKeyValue(price.items.front().key), 100);
}

// The (value, record) pairs a correct index holds for the table's live rows: ascending by value,
// equal values by record number.
std::vector<std::pair<double, std::uint32_t>> expectedEntries(Table& table, std::string_view field)
{
    // Records are numbered from 1 in walk order. That equals the stored record number only because
    // these tests never delete a row.
    std::vector<std::pair<double, std::uint32_t>> entries;
    std::uint32_t record = 0;
    for (table.first(); !table.eof(); table.next())
        entries.emplace_back(table.number(field), ++record);
    // Sorting pairs orders them by value and then by record, which is the order the index must
    // keep.
    std::sort(entries.begin(), entries.end());
    return entries;
}

std::vector<std::pair<double, std::uint32_t>> indexedEntries(const MdxTag& tag)
{
    std::vector<std::pair<double, std::uint32_t>> entries;
    for (const MdxItem& item : tag.items)
        entries.emplace_back(numericKeyValue(item.key), item.record);
    return entries;
}

class DbaseIndex : public ::testing::Test {
protected:
    void create()
    {
        // IndexDef asks for a tag NSES on the field NSES, which index() reads back from
        // COUNTSES.MDX.
        createTable(dbf, {{"DURACION", FieldType::Character, 10, 0}, {"NSES", FieldType::Integer, 4, 0}},
                    IndexDef {"NSES", "NSES"});
    }

    MdxTag index() const { return readMdxTag(readFile(folder / "COUNTSES.MDX"), "NSES"); }

    ScratchFolder folder;
    std::filesystem::path dbf = folder / "COUNTSES.DBF";
};

TEST_F(DbaseIndex, HoldsEveryRowInKeyOrderAfterAppendsAndEdits)
{
    create();
    // The values include duplicates, a blank (nullopt), zero and both ±2147483647, so ordering and
    // blank handling are both exercised.
    const std::vector<std::optional<int>> values {4, -3, 4, 0, 12, -3, 7, std::nullopt, 4, -2147483647, 2147483647};
    {
        Table table = Table::open(dbf);
        for (std::size_t i = 0; i < values.size(); ++i) {
            table.append();
            table.setText("DURACION", std::to_string(i));
            // For nullopt, NSES is left unset, yet the row must still have an index entry; number
            // reads a blank as 0.
            if (values[i])
                table.setInteger("NSES", *values[i]);
            table.post();
        }
        // These edits move row 1's key from -3 to 9 and row 4's from 12 to -100, so the index must
        // drop the old keys, not only add the new ones.
        ASSERT_TRUE(table.locate("DURACION", "1"));
        table.edit();
        table.setInteger("NSES", 9);
        table.post();
        ASSERT_TRUE(table.locate("DURACION", "4"));
        table.edit();
        table.setInteger("NSES", -100);
        table.post();
        table.close();
    }
    const MdxTag tag = index();
    EXPECT_EQ(tag.keyType, 'N');
    EXPECT_EQ(tag.expression, "NSES");
    // Eleven keys fit in a single leaf, so the tree has one level.
    EXPECT_EQ(tag.depth, 1);
    Table table = Table::open(dbf);
    EXPECT_EQ(indexedEntries(tag), expectedEntries(table, "NSES"));
    // Row 10, counted from 1, holds -2147483647, the smallest value, so its entry comes first.
    EXPECT_EQ(indexedEntries(tag).front(), (std::pair<double, std::uint32_t> {-2147483647, 10}));
}

TEST_F(DbaseIndex, IsRewrittenWhenAReopenedTableChangesOnly)
{
    create();
    {
        Table table = Table::open(dbf);
        table.append();
        table.setInteger("NSES", 5);
        table.post();
    }
    ASSERT_EQ(index().items.size(), 1u);

    // Marked so that a rewrite would show.
    std::string marked = readFile(folder / "COUNTSES.MDX");
    marked[30] = 'M';
    writeFile(folder / "COUNTSES.MDX", marked);
    {
        Table table = Table::open(dbf);
        // Reading every row and locating a value are not changes, so the marked index must survive
        // them byte for byte.
        for (table.first(); !table.eof(); table.next())
            (void)table.text("NSES");
        ASSERT_TRUE(table.locate("NSES", "5"));
    }
    EXPECT_EQ(readFile(folder / "COUNTSES.MDX"), marked);

    {
        Table table = Table::open(dbf);
        table.append();
        table.setInteger("NSES", 1);
        table.post();
    }
    const MdxTag tag = index();
    Table table = Table::open(dbf);
    // Appending 1 after 5 places record 2 ahead of record 1 in key order; this write also replaces
    // the marked file.
    EXPECT_EQ(indexedEntries(tag), (std::vector<std::pair<double, std::uint32_t>> {{1, 2}, {5, 1}}));
}

class DbaseLargeIndex : public DbaseIndex, public ::testing::WithParamInterface<std::pair<int, int>> { };

TEST_P(DbaseLargeIndex, BuildsInteriorLevelsAsNeeded)
{
    const auto [rows, depth] = GetParam();
    create();
    {
        Table table = Table::open(dbf);
        // Seeding with the row count makes each case's values the same on every run.
        std::mt19937 random(static_cast<unsigned>(rows));
        std::uniform_int_distribution<int> value(-50, 200); // many duplicates, some negative
        for (int i = 0; i < rows; ++i) {
            table.append();
            table.setInteger("NSES", value(random));
            table.post();
        }
    }
    const MdxTag tag = index();
    // Depth counts levels including the leaves: 63 rows give 1, 64 give 2, and 4033 give 3.
    EXPECT_EQ(tag.depth, depth);
    EXPECT_EQ(tag.items.size(), static_cast<std::size_t>(rows));
    Table table = Table::open(dbf);
    EXPECT_EQ(indexedEntries(tag), expectedEntries(table, "NSES"));
}

// 63 keys fill a leaf, and a node has at most 64 children: 4032 keys fit under one interior level.
INSTANTIATE_TEST_SUITE_P(Dbase, DbaseLargeIndex,
                         ::testing::Values(std::pair {63, 1}, std::pair {64, 2}, std::pair {1000, 2},
                                           std::pair {4032, 2}, std::pair {4033, 3}, std::pair {10000, 3}));

} // namespace
