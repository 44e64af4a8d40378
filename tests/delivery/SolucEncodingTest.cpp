#include "DeliveryTestSupport.h"
#include "common/Error.h"
#include "delivery/Delivery.h"

#include <gtest/gtest.h>

namespace quelvane::deliverytest {
namespace {

namespace fs = std::filesystem;

// SOLUC's text as its language driver says it is written: the same letters come back whatever
// the code page, both in the keys looked up (MÚS, a subject whose key intake wrote in 1252) and
// in the text a task's group carries back as it stands.
struct DriverCase {
    const char* name;
    SolucStorage storage;
    unsigned char id;
    const char* driverName;
    std::string mus; // MÚS in the table's code page
    std::string bano; // Baño in the table's code page
    const char* codePageFile = nullptr; // SOLUC.cpg's text; none when null
};

class SolucLanguageDriver : public ::testing::TestWithParam<DriverCase> { };

TEST_P(SolucLanguageDriver, TextComesBackAsTheSameLetters)
{
    const DriverCase& c = GetParam();
    TempFolder folder;
    writeLookupTables(folder.path(), weekTables());
    writeSoluc(folder.path(), {lesson(c.mus, 1, 1, "1ESOA"), task("GUA", 2, 1, c.bano)}, c.storage);
    setSolucLanguageDriver(folder.path(), c.id, c.driverName);
    if (c.codePageFile != nullptr)
        writeSolucCodePageFile(folder.path(), c.codePageFile);
    const fs::path document = writeCentreDocument(folder.path());

    const delivery::DeliverySummary summary
        = delivery::runDelivery(store::Store::ofUser(), document, folder.path(), someMoment);

    EXPECT_EQ(horarioContent(readFile(summary.outputFile)),
              serialized({{"CCM", "P1", "1ESOA", "MÚS-ESO", "AULA-101", "L", "08:00", "08:55"},
                          {"GUA", "P1", "Baño", "", "", "M", "08:00", "08:55"}}));
}

const std::string musDos = "M\xE9S"; // Ú is 0xE9 in 850
const std::string musWindows = "M\xDAS";
const std::string musUtf8 = "M\xC3\x9AS";

INSTANTIATE_TEST_SUITE_P(
    Delivery, SolucLanguageDriver,
    ::testing::Values(
        // No driver, or one that says Windows ANSI, or an id no writer defines: 1252 as written.
        DriverCase {"NoDriver", SolucStorage::Dbase3Numeric, 0x00, "", musWindows, "Ba\xF1o"},
        DriverCase {"WindowsSpanish", SolucStorage::Dbase3Numeric, 0x59, "", musWindows, "Ba\xF1o"},
        DriverCase {"UnknownId", SolucStorage::Dbase3Numeric, 0xEE, "", musWindows, "Ba\xF1o"},
        DriverCase {"Utf8Id", SolucStorage::Dbase3Numeric, 0xF0, "", musUtf8, "Ba\xC3\xB1o"},
        // Where the header names no code page, the file beside it may, in its writers' names.
        DriverCase {"FileUtf8", SolucStorage::Dbase3Numeric, 0x00, "", musUtf8, "Ba\xC3\xB1o", "UTF-8\n"},
        DriverCase {"FileCp850", SolucStorage::Dbase3Numeric, 0x00, "", musDos, "Ba\xA4o", "CP850"},
        DriverCase {"FileOem850", SolucStorage::Dbase3Numeric, 0x00, "", musDos, "Ba\xA4o", "OEM 850\r\n"},
        DriverCase {"FileAnsi1252", SolucStorage::Dbase3Numeric, 0x00, "", musWindows, "Ba\xF1o", "ANSI 1252"},
        DriverCase {"FileLatin1", SolucStorage::Dbase3Numeric, 0x00, "", musWindows, "Ba\xF1o", "ISO-8859-1"},
        DriverCase {"DriverBeforeFile", SolucStorage::Dbase3Numeric, 0x02, "", musDos, "Ba\xA4o", "UTF-8"},
        DriverCase {"Level7Windows", SolucStorage::Level7Integers, 0x00, "DBWINES0", musWindows, "Ba\xF1o"},
        // DOS code pages: ñ is 0xA4 in both; 437 has no Ú, so its lesson is a plain key.
        DriverCase {"Dos850", SolucStorage::Dbase3Numeric, 0x02, "", musDos, "Ba\xA4o"},
        DriverCase {"Dos850Spanish", SolucStorage::Dbase3Numeric, 0x14, "", musDos, "Ba\xA4o"},
        DriverCase {"Level7Dos850", SolucStorage::Level7Integers, 0x00, "DB850ES0", musDos, "Ba\xA4o"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SolucLanguageDriver, Dos437IsReadAsWritten)
{
    for (const auto& [id, name] : {std::pair<unsigned char, const char*> {0x01, ""}, {0x1B, ""}, {0x00, "DB437US0"}}) {
        SCOPED_TRACE(id);
        TempFolder folder;
        writeLookupTables(folder.path(), weekTables());
        writeSoluc(folder.path(),
                   {task("GUA", 2, 1,
                         "\xA8"
                         "Ba\xA4o?")},
                   *name ? SolucStorage::Level7Integers : SolucStorage::Dbase3Numeric);
        setSolucLanguageDriver(folder.path(), id, name);
        const fs::path document = writeCentreDocument(folder.path());

        const delivery::DeliverySummary summary
            = delivery::runDelivery(store::Store::ofUser(), document, folder.path(), someMoment);

        EXPECT_EQ(horarioContent(readFile(summary.outputFile)),
                  serialized({{"GUA", "P1", "¿Baño?", "", "", "M", "08:00", "08:55"}}));
    }
}

// A code page with no conversion here, or text that is not what its code page says: plain keys
// still read, a letter beyond ASCII stops the run naming the field, the row and the code page,
// rather than come out as another letter.
struct UnreadableCase {
    unsigned char id;
    const char* codePageFile; // none when null
    const char* said;
};

TEST(SolucLanguageDriver, TextThatCannotBeReadIsRefusedWhereItMatters)
{
    for (const UnreadableCase& c :
         {UnreadableCase {0xC9, nullptr, "página de códigos 1251 (el controlador de idioma 0xC9)"},
          UnreadableCase {0x00, "KOI8-R", "página de códigos «KOI8-R» (el archivo SOLUC.cpg)"},
          UnreadableCase {0xF0, nullptr, "dice estar escrita en UTF-8 (el controlador de idioma 0xF0)"}}) {
        SCOPED_TRACE(c.said);
        TempFolder folder;
        writeLookupTables(folder.path(), weekTables());
        const auto write = [&](const std::string& grupo) {
            writeSoluc(folder.path(), {lesson("MAT", 1, 1, "1ESOA"), task("GUA", 2, 1, grupo)},
                       SolucStorage::Dbase3Numeric);
            setSolucLanguageDriver(folder.path(), c.id);
            if (c.codePageFile != nullptr)
                writeSolucCodePageFile(folder.path(), c.codePageFile);
        };
        write("Patio");
        const fs::path document = writeCentreDocument(folder.path());
        EXPECT_EQ(delivery::runDelivery(store::Store::ofUser(), document, folder.path(), someMoment).lessons + 0, 1);

        write("\xC1\xE0\xED\xFF");
        const std::string before = readFile(delivery::outputPathFor(document));
        try {
            delivery::runDelivery(store::Store::ofUser(), document, folder.path(), someMoment);
            ADD_FAILURE() << "the run did not fail";
        } catch (const Error& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(c.said), std::string::npos) << message;
            EXPECT_NE(message.find("el campo CODGRUPO de la fila 2"), std::string::npos) << message;
        }
        EXPECT_EQ(readFile(delivery::outputPathFor(document)), before);
    }
}

// Fields of a kind that cannot hold a key or a number: read as they are, every row would pass for
// not placed (or not found) and the run would end with an empty timetable as if all were well.
struct RetypedCase {
    const char* field;
    char type;
    int width;
    const char* said;
};

class SolucFieldType : public ::testing::TestWithParam<RetypedCase> { };

TEST_P(SolucFieldType, ThatCannotHoldItsValueStopsTheRunNamingIt)
{
    const RetypedCase& c = GetParam();
    TempFolder folder;
    writeLookupTables(folder.path(), weekTables());
    writeSolucRetyped(folder.path(), {lesson("MAT", 1, 1, "1ESOA")}, c.field, c.type, c.width);
    const fs::path document = writeCentreDocument(folder.path());
    const fs::path output = delivery::outputPathFor(document);
    writeFile(output, "<anterior/>");

    try {
        delivery::runDelivery(store::Store::ofUser(), document, folder.path(), someMoment);
        ADD_FAILURE() << "the run did not fail";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find(c.said), std::string::npos) << error.what();
    }
    EXPECT_EQ(readFile(output), "<anterior/>");
}

INSTANTIATE_TEST_SUITE_P(Delivery, SolucFieldType,
                         ::testing::Values(RetypedCase {"DIA", 'B', 10, "su campo DIA es de tipo B (memo"},
                                           RetypedCase {"HORA", 'M', 10, "su campo HORA es de tipo M (memo"},
                                           RetypedCase {"ASIG", 'L', 1, "su campo ASIG es de tipo L (lógico"},
                                           RetypedCase {"CODGRUPO", 'D', 8, "su campo CODGRUPO es de tipo D (fecha"},
                                           RetypedCase {"AULA", 'G', 10, "su campo AULA es de tipo G (memo"},
                                           RetypedCase {"HORA", 'T', 8, "su campo HORA es de tipo T (fecha y hora"},
                                           RetypedCase {"DIA", 'Z', 4,
                                                        "su campo DIA es de tipo Z, un tipo de campo que"},
                                           // Text where a number belongs.
                                           RetypedCase {"DIA", 'C', 2, "su DIA o su HORA no es un número ('no'"}),
                         [](const auto& info) { return std::string(info.param.field) + "_" + info.param.type; });

} // namespace
} // namespace quelvane::deliverytest
