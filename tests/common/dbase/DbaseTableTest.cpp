/*
 * Exercises Table through a fixture that creates KINDS.DBF with one field of each kind and opens
 * it. The tests cover values read back after reopening, conversions between kinds on set, storing
 * edits on post or on a move, appendLikeLast, locate's first-match rule as rows are added and
 * edited, field handles, misuse errors, and tableFile with deleteTableFiles. reopen closes and
 * opens the file again, so checks see what was stored rather than the row in memory. messageOf
 * turns an Error into its text, so tests can look for parts of the Spanish messages.
 */
#include "DbaseTestSupport.h"
#include "common/Error.h"
#include "common/dbase/Table.h"

#include <gtest/gtest.h>

using namespace quelvane;
using namespace quelvane::dbase;
using namespace quelvane::dbase::testing;

namespace {

std::vector<FieldDef> everyKind()
{
    return {{"NAME", FieldType::Character, 8, 0},
            {"ACTIVE", FieldType::Logical, 1, 0},
            {"COUNT", FieldType::Integer, 4, 0},
            {"PRICE", FieldType::Double, 8, 0}};
}

// Reads the field's text over every live row from first to end, leaving the table at eof.
std::vector<std::string> column(Table& table, std::string_view field)
{
    std::vector<std::string> values;
    for (table.first(); !table.eof(); table.next())
        values.push_back(table.text(field));
    return values;
}

// Only Error is caught. A call that does not throw gives "(no error)", so a find of the expected
// words fails the test.
std::string messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Error& error) {
        return error.what();
    }
    return "(no error)";
}

class DbaseTable : public ::testing::Test {
protected:
    void appendRow(std::string_view name, bool active, std::int32_t count, double price)
    {
        table.append();
        table.setText("NAME", name);
        table.setLogical("ACTIVE", active);
        table.setInteger("COUNT", count);
        table.setDouble("PRICE", price);
        table.post();
    }

    void reopen()
    {
        // Closing first releases the file so that open can take it again.
        table.close();
        table = Table::open(file);
    }

    ScratchFolder folder;
    std::filesystem::path file = folder / "KINDS.DBF";
    // The comma operator creates the file before Table::open runs. This relies on file being
    // declared, and so initialised, before table.
    Table table = (createTable(file, everyKind()), Table::open(file));
};

TEST_F(DbaseTable, ReadsBackEveryKindAfterReopening)
{
    // The four rows are full, blank, at the edges of the Integer range, and with leading blanks.
    // reopen then makes every check read from the file.
    appendRow("Ana", true, 1, 9.0);
    table.append();
    table.post();
    appendRow("Zo\xEB", false, -2147483647, -74.5);
    appendRow("  lead", true, 2147483647, 2.5);
    reopen();

    EXPECT_EQ(table.name(), "KINDS");
    EXPECT_EQ(table.recordCount(), 4u);
    table.first();
    EXPECT_EQ(table.text("NAME"), "Ana");
    EXPECT_EQ(table.text("ACTIVE"), "T");
    EXPECT_TRUE(table.logical("ACTIVE"));
    EXPECT_EQ(table.text("COUNT"), "1");
    EXPECT_EQ(table.integer("COUNT"), 1);
    // A Double holding 9.0 reads as "9" with no decimals, and integer() of a Double gives 9.
    EXPECT_EQ(table.text("PRICE"), "9");
    EXPECT_EQ(table.number("PRICE"), 9.0);
    EXPECT_EQ(table.integer("PRICE"), 9);
    for (const char* field : {"NAME", "ACTIVE", "COUNT", "PRICE"})
        EXPECT_FALSE(table.isBlank(field)) << field;

    table.next(); // the row appended without values
    for (const char* field : {"NAME", "ACTIVE", "COUNT", "PRICE"}) {
        EXPECT_TRUE(table.isBlank(field)) << field;
        EXPECT_EQ(table.text(field), "") << field;
        // A blank field of any kind reads as empty text and as 0.
        EXPECT_EQ(table.number(field), 0) << field;
    }
    EXPECT_FALSE(table.logical("ACTIVE"));
    EXPECT_EQ(table.integer("COUNT"), 0);

    table.next();
    EXPECT_EQ(table.text("NAME"), "Zo\xEB");
    EXPECT_EQ(table.text("ACTIVE"), "F");
    EXPECT_FALSE(table.logical("ACTIVE"));
    EXPECT_EQ(table.integer("COUNT"), -2147483647);
    EXPECT_EQ(table.text("COUNT"), "-2147483647");
    EXPECT_EQ(table.text("PRICE"), "-74.5");
    EXPECT_EQ(table.integer("PRICE"), -74); // truncated toward zero

    table.next();
    EXPECT_EQ(table.text("NAME"), "  lead"); // only the filling blanks go
    EXPECT_EQ(table.text("COUNT"), "2147483647");
    EXPECT_EQ(table.text("PRICE"), "2.5");

    table.next();
    EXPECT_TRUE(table.eof());
    table.next(); // stays at the end
    EXPECT_TRUE(table.eof());
}

TEST_F(DbaseTable, EmptyTableIsAtItsEnd)
{
    EXPECT_TRUE(table.eof());
    EXPECT_EQ(table.recordCount(), 0u);
    table.first();
    EXPECT_TRUE(table.eof());
    // On an empty table, locate answers false rather than throwing.
    EXPECT_FALSE(table.locate("NAME", ""));
    // With no current row, a read is refused; the message contains "al final".
    EXPECT_NE(messageOf([&] { (void)table.text("NAME"); }).find("al final"), std::string::npos);
}

TEST_F(DbaseTable, TextIsCutToTheWidthSilently)
{
    table.append();
    table.setText("NAME", "Matem\xE1ticas avanzadas");
    table.post();
    reopen();
    // Width 8 keeps the first eight bytes, and \xE1 is one byte.
    EXPECT_EQ(table.text("NAME"), "Matem\xE1ti");
}

TEST_F(DbaseTable, ConvertsBetweenKindsOnSet)
{
    table.append();
    table.setText("COUNT", "42");
    // A comma is accepted as the decimal mark in a Double field, so "3,5" is stored as 3.5.
    table.setText("PRICE", "3,5");
    table.setText("ACTIVE", "T");
    // An integer set into a Character field is stored as its digits, and integer() reads those
    // digits back.
    table.setInteger("NAME", -12);
    table.post();
    EXPECT_EQ(table.integer("COUNT"), 42);
    EXPECT_EQ(table.number("PRICE"), 3.5);
    EXPECT_TRUE(table.logical("ACTIVE"));
    EXPECT_EQ(table.text("NAME"), "-12");
    EXPECT_EQ(table.integer("NAME"), -12);

    table.edit();
    table.setDouble("COUNT", 6.6); // rounded into an integer field
    table.setText("PRICE", "0.25");
    table.post();
    // setDouble into an Integer field rounds 6.6 up to 7, whereas integer() on a Double field
    // truncates, as with -74.5 above.
    EXPECT_EQ(table.integer("COUNT"), 7);
    EXPECT_EQ(table.text("PRICE"), "0.25");
}

TEST_F(DbaseTable, EditsAreStoredWhenPostedOnly)
{
    appendRow("Ana", true, 1, 1.0);
    appendRow("Bea", true, 2, 2.0);
    table.first();
    table.edit();
    table.setInteger("COUNT", 10);
    table.post();
    table.next();
    table.edit();
    table.setText("NAME", "Bego");
    table.next(); // moving stores the pending row, as the platform does
    EXPECT_TRUE(table.eof());
    table.append();
    table.setText("NAME", "Lost"); // never posted: dropped on close
    reopen();
    // "Bego" was stored by the move at next(), and "Lost" was never posted.
    EXPECT_EQ(column(table, "NAME"), (std::vector<std::string> {"Ana", "Bego"}));
    EXPECT_EQ(column(table, "COUNT"), (std::vector<std::string> {"10", "2"}));
}

// Rows appended like the last one carry its fields but those set anew; a move in between, or no
// row posted yet, gives a blank row as append() does.
TEST_F(DbaseTable, AppendLikeLastStartsFromTheRowJustPosted)
{
    table.appendLikeLast(); // nothing posted yet: blank
    table.setText("NAME", "Ana");
    table.post();
    appendRow("Bea", true, 2, 2.5);
    table.appendLikeLast();
    table.setText("NAME", "Ceci");
    table.post();
    table.appendLikeLast();
    table.setInteger("COUNT", 4);
    table.appendLikeLast(); // the pending row is posted first, and is the one copied
    table.setText("NAME", "Dora");
    table.post();
    ASSERT_TRUE(table.locate("NAME", "Ceci")); // a move: what follows starts blank
    table.appendLikeLast();
    table.setText("NAME", "Eva");
    table.post();
    table.appendLikeLast(); // found by a locate index made before it was appended
    table.setText("NAME", "Fe");
    table.post();
    ASSERT_TRUE(table.locate("NAME", "Fe"));
    EXPECT_EQ(table.text("ACTIVE"), "");
    reopen();
    // The fourth row is the pending copy of Ceci with COUNT 4, posted by the next appendLikeLast.
    // Dora copies that row, which is why she also has COUNT 4. Eva follows a locate and Fe follows
    // Eva, so both start blank.
    EXPECT_EQ(column(table, "NAME"), (std::vector<std::string> {"Ana", "Bea", "Ceci", "Ceci", "Dora", "Eva", "Fe"}));
    EXPECT_EQ(column(table, "ACTIVE"), (std::vector<std::string> {"", "T", "T", "T", "T", "", ""}));
    EXPECT_EQ(column(table, "COUNT"), (std::vector<std::string> {"", "2", "2", "4", "4", "", ""}));
    EXPECT_EQ(column(table, "PRICE"), (std::vector<std::string> {"", "2.5", "2.5", "2.5", "2.5", "", ""}));
}

TEST_F(DbaseTable, LocatesFirstExactMatchAfterAppendsAndEdits)
{
    // Each row's COUNT is its row number, so the found row can be identified. "55" appears in rows
    // 1 and 3.
    appendRow("55", true, 1, 0);
    appendRow("60", true, 2, 0);
    appendRow("55", true, 3, 0);
    appendRow("ab", true, 4, 0);

    ASSERT_TRUE(table.locate("NAME", "55"));
    EXPECT_EQ(table.integer("COUNT"), 1);
    // Matching is exact: letter case, a prefix and a trailing blank all keep a value from
    // matching.
    EXPECT_FALSE(table.locate("NAME", "AB")); // letter case counts
    EXPECT_EQ(table.integer("COUNT"), 1); // position unchanged
    EXPECT_FALSE(table.locate("NAME", "5"));
    EXPECT_FALSE(table.locate("NAME", "55 "));
    // The field name itself matches in any case, unlike the value.
    ASSERT_TRUE(table.locate("name", "ab"));
    EXPECT_EQ(table.integer("COUNT"), 4);

    appendRow("60", true, 5, 0); // a later duplicate does not win
    ASSERT_TRUE(table.locate("NAME", "60"));
    EXPECT_EQ(table.integer("COUNT"), 2);
    appendRow("new", true, 6, 0);
    ASSERT_TRUE(table.locate("NAME", "new"));
    EXPECT_EQ(table.integer("COUNT"), 6);

    ASSERT_TRUE(table.locate("NAME", "55"));
    table.edit(); // the first holder of 55 changes: the next one is found
    table.setText("NAME", "30");
    table.post();
    ASSERT_TRUE(table.locate("NAME", "55"));
    EXPECT_EQ(table.integer("COUNT"), 3);
    ASSERT_TRUE(table.locate("NAME", "30"));
    EXPECT_EQ(table.integer("COUNT"), 1);

    ASSERT_TRUE(table.locate("NAME", "55"));
    table.edit(); // the last holder goes
    table.setText("NAME", "ab");
    table.post();
    EXPECT_FALSE(table.locate("NAME", "55"));
    ASSERT_TRUE(table.locate("NAME", "ab")); // now row 3 precedes row 4
    EXPECT_EQ(table.integer("COUNT"), 3);

    ASSERT_TRUE(table.locate("COUNT", "5")); // any field, compared as its text
    EXPECT_EQ(table.text("NAME"), "60");
    // PRICE 0 reads as text "0", and row 1 is the first row holding it.
    ASSERT_TRUE(table.locate("PRICE", "0"));
    EXPECT_EQ(table.integer("COUNT"), 1);

    reopen();
    // After reopening, the locate answers are rebuilt from the file and still find row 3 first.
    ASSERT_TRUE(table.locate("NAME", "ab"));
    EXPECT_EQ(table.integer("COUNT"), 3);
}

// A walk over many rows finds its fields once: reading and locating by handle answer as by name,
// and a handle that is not this table's is refused rather than read at another field's place.
TEST_F(DbaseTable, FieldsFoundOnceReadAndLocateAsTheirNamesDo)
{
    appendRow("Ana", true, 1, 2.5);
    table.append();
    table.post();
    appendRow("Bego", false, -3, -1);
    // Handles are found under any letter case and then used on every row of the walk.
    const Table::Field name = table.field("name");
    const Table::Field active = table.field("Active");
    const Table::Field count = table.field("COUNT");
    const Table::Field price = table.field("PRICE");
    for (table.first(); !table.eof(); table.next()) {
        EXPECT_EQ(table.text(name), table.text("NAME"));
        EXPECT_EQ(table.isBlank(name), table.isBlank("NAME"));
        EXPECT_EQ(table.logical(active), table.logical("ACTIVE"));
        EXPECT_EQ(table.integer(count), table.integer("COUNT"));
        EXPECT_EQ(table.number(price), table.number("PRICE"));
    }
    ASSERT_TRUE(table.locate(count, "-3"));
    EXPECT_EQ(table.text(name), "Bego");
    EXPECT_FALSE(table.locate(name, "ana"));
    EXPECT_EQ(table.text(name), "Bego");
    // Row 2 was posted blank, so its NAME text "" matches, and its COUNT is blank.
    ASSERT_TRUE(table.locate(name, ""));
    EXPECT_TRUE(table.isBlank(count));

    const std::filesystem::path widerFile = folder / "WIDER.DBF";
    std::vector<FieldDef> widerFields = everyKind();
    widerFields.push_back({"NOTE", FieldType::Character, 4, 0});
    Table wider = Table::create(widerFile, widerFields);
    const Table::Field note = wider.field("NOTE");
    // A handle from another table and a default-constructed handle are both refused, for reading
    // and for locating. The messages point elsewhere and name KINDS.
    for (const Table::Field& foreign : {note, Table::Field()}) {
        EXPECT_NE(messageOf([&] { (void)table.text(foreign); }).find("se buscó en otra tabla"), std::string::npos);
        EXPECT_NE(messageOf([&] { (void)table.locate(foreign, "x"); }).find("KINDS"), std::string::npos);
    }
}

TEST_F(DbaseTable, MisuseGivesErrorsNamingTableAndField)
{
    appendRow("Ana", true, 1, 0);
    EXPECT_NE(messageOf([&] { (void)table.text("MISSING"); }).find("KINDS"), std::string::npos);
    EXPECT_NE(messageOf([&] { (void)table.text("MISSING"); }).find("MISSING"), std::string::npos);
    // A setter is refused while no row is being edited or appended.
    EXPECT_NE(messageOf([&] { table.setText("NAME", "x"); }).find("no está en edición"), std::string::npos);
    // post with nothing pending is also refused, and the message names the table.
    EXPECT_NE(messageOf([&] { table.post(); }).find("KINDS"), std::string::npos);
    table.edit();
    // The Integer field takes -2147483647 to 2147483647. INT32_MIN and 3e9 fall outside, "12a"
    // does not parse, and a logical value cannot go there.
    EXPECT_NE(messageOf([&] { table.setInteger("COUNT", INT32_MIN); }).find("-2147483648"), std::string::npos);
    EXPECT_NE(messageOf([&] { table.setDouble("COUNT", 3e9); }).find("COUNT"), std::string::npos);
    EXPECT_NE(messageOf([&] { table.setText("COUNT", "12a"); }).find("'12a' no es un valor entero válido"),
              std::string::npos);
    EXPECT_NE(messageOf([&] { table.setLogical("COUNT", true); }).find("COUNT"), std::string::npos);
    table.post();
    table.next();
    // At the end there is no row to edit.
    EXPECT_NE(messageOf([&] { table.edit(); }).find("al final"), std::string::npos);
    table.close();
    EXPECT_FALSE(table.isOpen());
    EXPECT_NE(messageOf([&] { table.first(); }).find("cerrada"), std::string::npos);
    // A missing file is refused with the table name shown without its extension.
    EXPECT_NE(messageOf([] { (void)Table::open("/nonexistent/folder/PROFT.DBF"); }).find("No existe la tabla PROFT"),
              std::string::npos);
}

TEST(DbaseFiles, TableFileAndDeleteTableFiles)
{
    ScratchFolder folder;
    // tableFile upper-cases the name and adds .DBF in the given folder.
    EXPECT_EQ(tableFile(folder.path(), "proft"), folder.path() / "PROFT.DBF");
    // With an IndexDef, the created table also gets a .MDX file beside it.
    createTable(tableFile(folder.path(), "COUNTSES"), {{"NSES", FieldType::Integer, 4, 0}}, IndexDef {"NSES", "NSES"});
    ASSERT_TRUE(std::filesystem::exists(folder / "COUNTSES.MDX"));
    deleteTableFiles(folder.path(), "COUNTSES");
    EXPECT_FALSE(std::filesystem::exists(folder / "COUNTSES.DBF"));
    EXPECT_FALSE(std::filesystem::exists(folder / "COUNTSES.MDX"));
    deleteTableFiles(folder.path(), "COUNTSES"); // nothing left to delete is fine
}

} // namespace
