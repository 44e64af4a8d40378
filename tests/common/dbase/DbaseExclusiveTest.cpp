/*
 * Checks, within one process, that an open dBase table is held exclusively: a second open, a
 * recreate or a delete throws platform::FileInUse until the first handle closes. It also checks
 * that ExclusiveFile replaces a file's whole content and refuses reads after close. A missing file
 * must come out as a plain Error that names it, not as FileInUse. Each fixture builds a one-field
 * PROFT.DBF in a scratch folder.
 */
#include "DbaseTestSupport.h"
#include "common/Error.h"
#include "common/dbase/Table.h"
#include "common/platform/ExclusiveFile.h"

#include <gtest/gtest.h>

using namespace quelvane;
using namespace quelvane::dbase;
using namespace quelvane::dbase::testing;

namespace {

class DbaseExclusive : public ::testing::Test {
protected:
    DbaseExclusive() { createTable(file, {{"COD", FieldType::Character, 10, 0}}); }

    ScratchFolder folder;
    std::filesystem::path file = folder / "PROFT.DBF";
};

TEST_F(DbaseExclusive, SecondOpenInThisProcessIsRefusedWithTheTableName)
{
    Table first = Table::open(file);
    try {
        Table second = Table::open(file);
        FAIL() << "opened twice";
    } catch (const platform::FileInUse& error) {
        // The message names the table by its stem, PROFT, followed by its full path in
        // parentheses.
        EXPECT_EQ(std::string(error.what()), "La tabla PROFT (" + file.string() + ") está abierta por otro programa.");
    }
    EXPECT_THROW(createTable(file, {{"X", FieldType::Logical, 1, 0}}), platform::FileInUse);
    EXPECT_THROW(deleteTableFiles(folder.path(), "PROFT"), platform::FileInUse);
    // The refused recreate and delete must leave the table's file where it was.
    EXPECT_TRUE(std::filesystem::exists(file));

    // Only after this close may the table be opened again.
    first.close();
    Table again = Table::open(file);
    EXPECT_TRUE(again.isOpen());
}

TEST(ExclusiveFile, ReplacesTheWholeContentInPlace)
{
    ScratchFolder folder;
    const auto path = folder / "DATA.BIN";
    writeFile(path, std::string(5000, 'x'));
    platform::ExclusiveFile file(path);
    EXPECT_EQ(file.readAll(), std::string(5000, 'x'));
    // 5000 bytes are replaced by 5; reading back gives exactly "short", so the old tail is cut
    // off, not just overwritten at the start.
    file.replaceContent("short");
    EXPECT_EQ(file.readAll(), "short");
    file.close();
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(readFile(path), "short"); // once released: on Windows nobody else may read it before
    // Once closed, the object refuses to read and throws Error.
    EXPECT_THROW(file.readAll(), Error);
}

TEST(ExclusiveFile, MissingFileIsAnErrorNamingIt)
{
    ScratchFolder folder;
    try {
        platform::ExclusiveFile file(folder / "NONE.DBF");
        FAIL() << "opened";
    } catch (const platform::FileInUse&) {
        FAIL() << "reported as held";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("No existe el archivo"), std::string::npos);
        EXPECT_NE(std::string(error.what()).find("NONE.DBF"), std::string::npos);
    }
}

} // namespace
