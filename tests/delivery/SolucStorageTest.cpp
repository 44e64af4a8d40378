#include "DeliveryTestSupport.h"
#include "common/Error.h"
#include "delivery/Delivery.h"

#include <gtest/gtest.h>

namespace quelvane::deliverytest {
namespace {

namespace fs = std::filesystem;

const fs::path dataFolder = fs::path(QUELVANE_TEST_DATA) / "delivery";

// The host decides how SOLUC stores its numbers; the slot key must come out the same from
// every storage: "3" from 3, 3.0 or "  3.0", never "03" or "3.0".
class SolucStorageTest : public ::testing::TestWithParam<SolucStorage> { };

TEST_P(SolucStorageTest, GivesTheSameElements)
{
    TempFolder folder;
    writeLookupTables(folder.path(), weekTables());
    writeSoluc(folder.path(),
               {lesson("MAT", 1, 3, "1ESOA", "P1", "A1"), lesson("MAT", 1, 12, "1ESOA", "P2", "LAB"),
                lesson("MAT", std::nullopt, std::nullopt, "1ESOA"), task("GUA", 5, 1, "", "P2", "")},
               GetParam());
    const auto document = writeCentreDocument(folder.path());

    const delivery::DeliverySummary summary
        = delivery::runDelivery(store::Store::ofUser(), document, folder.path(), someMoment);

    EXPECT_EQ(horarioContent(readFile(summary.outputFile)),
              serialized({{"CCM", "P1", "1ESOA", "MAT", "AULA-101", "L", "09:50", "10:45"},
                          {"CCM", "P2", "1ESOA", "MAT", "LAB-FÍSICA", "L", "15:00", "15:55"},
                          {"GUA", "P2", "", "", "", "V", "08:00", "08:55"}}));
    EXPECT_EQ(summary.passedOver[0].rows, 1);
}

INSTANTIATE_TEST_SUITE_P(Delivery, SolucStorageTest,
                         ::testing::Values(SolucStorage::Level7IntegerDia_DoubleHora, SolucStorage::Level7Integers,
                                           SolucStorage::Dbase3Numeric, SolucStorage::Dbase3Float,
                                           SolucStorage::FoxProInteger, SolucStorage::FoxProDouble,
                                           SolucStorage::FoxProCurrency, SolucStorage::Dbase3LittleInteger,
                                           SolucStorage::Dbase3SortableInteger, SolucStorage::Dbase3Double),
                         [](const auto& info) { return std::string(storageName(info.param)); });

// The message of a run that must fail, or a test failure when it does not.
std::string failureOf(const fs::path& document, const fs::path& folder)
{
    try {
        delivery::runDelivery(store::Store::ofUser(), document, folder, someMoment);
    } catch (const Error& error) {
        return error.what();
    }
    ADD_FAILURE() << "the run did not fail";
    return {};
}

// A fraction stored as decimal text must not pass for a whole slot number; with no other row,
// nothing is left to write, and the school's timetable document stays as it was.
TEST(SolucStorage, FractionalHoraInDecimalTextFindsNoSlot)
{
    TempFolder folder;
    writeLookupTables(folder.path(), weekTables());
    writeSoluc(folder.path(), {lesson("MAT", 1, 2.5, "1ESOA")}, SolucStorage::Dbase3Numeric);
    const auto document = writeCentreDocument(folder.path());
    writeFile(delivery::outputPathFor(document), "<anterior/>");

    const std::string message = failureOf(document, folder.path());

    EXPECT_NE(message.find("tramo no encontrado: 1 (MAT/1ESOA/1/2.5)"), std::string::npos) << message;
    EXPECT_EQ(readFile(delivery::outputPathFor(document)), "<anterior/>");
}

// Placed rows of which none becomes an actividad: a failure that gives the first reasons, never
// an empty timetable reported as done. Rows the host left unplaced alone still give one.
TEST(SolucStorage, PlacedRowsOfWhichNoneTranslatesStopTheRun)
{
    TempFolder folder;
    writeLookupTables(folder.path(), weekTables());
    writeSoluc(folder.path(),
               {lesson("MAT", 1, 1, "9ESOZ"), lesson("XXX", 1, 2, "1ESOA"),
                lesson("MAT", std::nullopt, std::nullopt, "1ESOA")});
    const auto document = writeCentreDocument(folder.path());

    const std::string message = failureOf(document, folder.path());

    EXPECT_NE(message.find("Ninguna de las 2 filas colocadas de SOLUC"), std::string::npos) << message;
    EXPECT_NE(message.find("grupo no encontrado: 1 (MAT/9ESOZ/1/1)"), std::string::npos) << message;
    EXPECT_NE(message.find("materia no encontrada: 1 (XXX/1ESOA/1/2)"), std::string::npos) << message;
    EXPECT_EQ(message.find("no colocada"), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(delivery::outputPathFor(document)));

    writeSoluc(folder.path(), {lesson("MAT", std::nullopt, std::nullopt, "1ESOA")});
    const delivery::DeliverySummary summary
        = delivery::runDelivery(store::Store::ofUser(), document, folder.path(), someMoment);
    EXPECT_EQ(horarioContent(readFile(summary.outputFile)), "");
}

// The writer that stores "I" at dBase IV as level 7 does, read as it wrote it.
TEST(SolucStorage, SortableIntegersOfAnotherWriterAtLevel4)
{
    TempFolder folder;
    writeLookupTables(folder.path(), weekTables());
    fs::copy_file(dataFolder / "soluc-level4-integers-sortable.dbf", folder.path() / "SOLUC.DBF");
    const auto document = writeCentreDocument(folder.path());

    const delivery::DeliverySummary summary
        = delivery::runDelivery(store::Store::ofUser(), document, folder.path(), someMoment);

    EXPECT_EQ(horarioContent(readFile(summary.outputFile)),
              serialized({{"CCM", "P1", "1ESOA", "MAT", "AULA-101", "L", "09:50", "10:45"},
                          {"CCM", "P2", "1ESOA", "MAT", "LAB-FÍSICA", "L", "15:00", "15:55"},
                          {"GUA", "P2", "", "", "", "V", "08:00", "08:55"}}));
    EXPECT_EQ(summary.passedOver[0].rows, 1);
}

// "I" fields whose rows point to both byte orders: no reading of them can be trusted.
TEST(SolucStorage, IntegersOfNoTellableByteOrderStopTheRun)
{
    TempFolder folder;
    writeLookupTables(folder.path(), weekTables());
    writeSoluc(folder.path(), {lesson("MAT", 1, 1, "1ESOA"), lesson("MAT", 1, 2, "1ESOA")},
               SolucStorage::Dbase3LittleInteger);
    // The second row's DIA and HORA as level 7 stores 1 and 2.
    std::string bytes = readFile(folder.path() / "SOLUC.DBF");
    const std::size_t secondRow = 32 + 32 * 7 + 1 + (1 + 10 + 10 + 4 + 4 + 30);
    bytes.replace(secondRow + 21, 8, std::string("\x80\0\0\x01\x80\0\0\x02", 8));
    writeFile(folder.path() / "SOLUC.DBF", bytes);
    const auto document = writeCentreDocument(folder.path());
    writeFile(delivery::outputPathFor(document), "<anterior/>");

    const std::string message = failureOf(document, folder.path());

    EXPECT_NE(message.find("sus campos DIA y HORA son de tipo I"), std::string::npos) << message;
    EXPECT_EQ(readFile(delivery::outputPathFor(document)), "<anterior/>");
}

// Whatever bytes a row holds, the summary names it in printable text.
TEST(SolucStorage, RowKeysAreShownPrintable)
{
    TempFolder folder;
    writeLookupTables(folder.path(), weekTables());
    writeSoluc(folder.path(), {lesson("MAT", 1, 1, "1ESOA"), lesson("M\x01T\x81", 1, 2, "1E\x7FSO")},
               SolucStorage::Dbase3Numeric);
    const auto document = writeCentreDocument(folder.path());

    const delivery::DeliverySummary summary
        = delivery::runDelivery(store::Store::ofUser(), document, folder.path(), someMoment);

    EXPECT_EQ(summary.passedOver[1].firstKeys, std::vector<std::string>({"M\\x01T\\x81/1E\\x7FSO/1/2"}));
}

} // namespace
} // namespace quelvane::deliverytest
