/*
 * Drives the CargarSesiones loader on Sesion documents built in memory and checks what it writes
 * to the DIASHORAST slot table and the COUNTSES length table. It also checks what it leaves in
 * context.sessionLengths and what it notes in the summary's leftOut and the context's valueErrors.
 * Each test builds a SessionsRun from a list of sessions, calls CargarSesiones on its context,
 * then reads the tables back from the run's folder through rows or lengthCounts. Later tests cover
 * the table layouts, the index flags in the COUNTSES header, replacement by a second run, and the
 * helpers copyAt, slotEntry and dayNumber.
 */
#include "IntakeTestSupport.h"
#include "common/Error.h"
#include "common/dbase/Table.h"
#include "common/text/Text.h"
#include "common/xml/Document.h"
#include "intake/IntakeContext.h"
#include "intake/SessionRules.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace quelvane::intake {
namespace {

namespace fs = std::filesystem;

// A Sesion as written in the document; an attribute left out is not written at all.
struct Session {
    std::optional<std::string> dia;
    std::optional<std::string> start;
    std::optional<std::string> end;
};

// Each session becomes one self-closing Sesion element that always carries Orden="1" and carries
// Dia, HoraInicio and HoraFin only when set; values go in as given, with no escaping, and the
// whole text passes through testsupport::centre before it is returned.
std::string sessionsDocument(const std::vector<Session>& sessions)
{
    std::string xml = "<Sesiones>";
    for (const Session& session : sessions) {
        xml += "<Sesion";
        if (session.dia)
            xml += " Dia=\"" + *session.dia + "\"";
        if (session.start)
            xml += " HoraInicio=\"" + *session.start + "\"";
        if (session.end)
            xml += " HoraFin=\"" + *session.end + "\"";
        xml += " Orden=\"1\"/>";
    }
    return testsupport::centre(xml + "</Sesiones>");
}

// CargarSesiones on its own, in a staging folder of its own.
struct SessionsRun : testsupport::LoaderRun {
    // The run only builds the document for the base LoaderRun; each test calls CargarSesiones on
    // context itself.
    explicit SessionsRun(const std::vector<Session>& sessions)
        : LoaderRun(sessionsDocument(sessions))
    {
        // What an earlier run might have left: every run sets its own.
        context.sessionLengths = {7, 7, 7};
    }

    // Raw Windows-1252 text, so that the day names are checked byte for byte.
    std::vector<std::vector<std::string>> rows(std::string_view table, const std::vector<std::string>& fields) const
    {
        // The table is reopened from the run's folder, so the test sees what CargarSesiones wrote
        // to disk.
        dbase::Table opened = dbase::Table::open(dbase::tableFile(folder.path(), table));
        std::vector<std::vector<std::string>> result;
        // Records come back in file order, so the expected rows in each test are in the order the
        // loader wrote them.
        for (opened.first(); !opened.eof(); opened.next()) {
            std::vector<std::string> row;
            for (const std::string& field : fields)
                row.push_back(opened.text(field));
            result.push_back(std::move(row));
        }
        return result;
    }

    // Each COUNTSES record pairs a length as text (DURACION) with the number of slots of that
    // length (NSES); for example, four 55-minute slots give {"55", 4}.
    std::vector<std::pair<std::string, std::int64_t>> lengthCounts() const
    {
        dbase::Table opened = dbase::Table::open(dbase::tableFile(folder.path(), "COUNTSES"));
        std::vector<std::pair<std::string, std::int64_t>> result;
        for (opened.first(); !opened.eof(); opened.next())
            result.emplace_back(opened.text("DURACION"), opened.integer("NSES"));
        return result;
    }
};

using Rows = std::vector<std::vector<std::string>>;

// The sessions come in unsorted; the loader orders them by day and start, so the three Monday
// sessions take slots 1 to 3 and the Friday one takes slot 1. DIHO joins day number and slot,
// giving 11, 12, 13 and 51, and TEXTOHOR joins slot, start and end. All four last 55 minutes, so
// COUNTSES holds a single record, 55 with NSES 4.
TEST(SesionesLoader, WorkedExampleGivesSortedSlotsNumberedPerDay)
{
    SessionsRun run(
        {{"V", "08:00", "08:55"}, {"L", "09:50", "10:45"}, {"L", "08:00", "08:55"}, {"L", "08:55", "09:50"}});
    CargarSesiones(run.context);

    const Rows expected {
        {"11", "", "1", "Lunes", "1", "1-08:00-08:55", "08:00", "08:55", "55", "0", ""},
        {"12", "", "1", "Lunes", "2", "2-08:55-09:50", "08:55", "09:50", "55", "0", ""},
        {"13", "", "1", "Lunes", "3", "3-09:50-10:45", "09:50", "10:45", "55", "0", ""},
        {"51", "", "5", "Viernes", "1", "1-08:00-08:55", "08:00", "08:55", "55", "0", ""},
    };
    EXPECT_EQ(run.rows("DIASHORAST",
                       {"DIHO", "CODDIHO", "DIA", "TEXTODIA", "HORA", "TEXTOHOR", "HORADESDE", "HORAHASTA", "MINUTOS",
                        "MARCO", "MARCOXML"}),
              expected);
    EXPECT_EQ(run.lengthCounts(), (std::vector<std::pair<std::string, std::int64_t>> {{"55", 4}}));
    // There is only one distinct length, 55, so the other two entries become zero and overwrite
    // the 7s set by SessionsRun.
    EXPECT_EQ(run.context.sessionLengths, (std::array<std::int32_t, 3> {55, 0, 0}));
    EXPECT_TRUE(run.summary.leftOut.empty());
}

// One instance of the parameterised suite: name becomes the test name, and durations is the
// expected sessionLengths.
struct SlotsCase {
    std::string name;
    std::vector<Session> sessions;
    Rows slots; // DIHO, MINUTOS
    std::vector<std::pair<std::string, std::int64_t>> lengths; // COUNTSES in written order
    std::array<std::int32_t, 3> durations;
};

class SesionesSlots : public testing::TestWithParam<SlotsCase> { };

// Only DIHO and MINUTOS are compared here; the full record is checked in the worked example.
TEST_P(SesionesSlots, WritesSlotsLengthsAndDurations)
{
    const SlotsCase& c = GetParam();
    SessionsRun run(c.sessions);
    CargarSesiones(run.context);

    EXPECT_EQ(run.rows("DIASHORAST", {"DIHO", "MINUTOS"}), c.slots);
    EXPECT_EQ(run.lengthCounts(), c.lengths);
    EXPECT_EQ(run.context.sessionLengths, c.durations);
}

// Both no sessions and a single session alone load nothing. In LengthsInOrderOfFirstOccurrence the
// sessions sort by start to lengths 55, 60, 55, 30, 45, so COUNTSES lists 55 (NSES 2), 60, 30 and
// 45 in that order, and durations keeps the first three distinct lengths, 55, 60 and 30. A
// negative length is kept: 09:00 minus 10:00 gives -60. In FirstCharacterOfDayOnly, " J " still
// gives day 4, so the spaces around it do not count.
INSTANTIATE_TEST_SUITE_P(
    Cases, SesionesSlots,
    testing::Values(SlotsCase {"NoSessions", {}, {}, {}, {0, 0, 0}},
                    SlotsCase {"OneSessionLoadsNothing", {{"L", "08:00", "08:55"}}, {}, {}, {0, 0, 0}},
                    // Friday stays day 5 with no Monday, Thursday before it; slots restart on each day.
                    SlotsCase {"SortedByDayStartAndEnd",
                               {{"X", "09:00", "10:00"},
                                {"V", "08:00", "09:00"},
                                {"X", "08:00", "09:00"},
                                {"M", "08:00", "08:30"},
                                {"X", "08:00", "08:45"}},
                               {{"21", "30"}, {"31", "45"}, {"32", "60"}, {"33", "60"}, {"51", "60"}},
                               {{"30", 1}, {"45", 1}, {"60", 3}},
                               {30, 45, 60}},
                    SlotsCase {"EqualSessionsBothKept",
                               {{"M", "08:00", "09:00"}, {"L", "08:00", "08:55"}, {"L", "08:00", "08:55"}},
                               {{"11", "55"}, {"12", "55"}, {"21", "60"}},
                               {{"55", 2}, {"60", 1}},
                               {55, 60, 0}},
                    SlotsCase {"LengthsInOrderOfFirstOccurrence",
                               {{"L", "11:20", "12:05"},
                                {"L", "08:55", "09:55"},
                                {"L", "08:00", "08:55"},
                                {"L", "10:50", "11:20"},
                                {"L", "09:55", "10:50"}},
                               {{"11", "55"}, {"12", "60"}, {"13", "55"}, {"14", "30"}, {"15", "45"}},
                               {{"55", 2}, {"60", 1}, {"30", 1}, {"45", 1}},
                               {55, 60, 30}},
                    SlotsCase {"EndBeforeStartGivesNegativeLength",
                               {{"L", "10:00", "09:00"}, {"L", "11:00", "11:30"}},
                               {{"11", "-60"}, {"12", "30"}},
                               {{"-60", 1}, {"30", 1}},
                               {-60, 30, 0}},
                    // Only the first character names the day: Miércoles begins with M, hence Tuesday.
                    SlotsCase {
                        "FirstCharacterOfDayOnly",
                        {{"Miércoles", "08:00", "09:00"}, {"Lunes", "08:00", "09:00"}, {" J ", "08:00", "09:00"}},
                        {{"11", "60"}, {"21", "60"}, {"41", "60"}},
                        {{"60", 3}},
                        {60, 0, 0}}),
    [](const testing::TestParamInfo<SlotsCase>& info) { return info.param.name; });

TEST(SesionesLoader, TenthSlotOfADay)
{
    std::vector<Session> sessions;
    // Ten Monday sessions go from 17:00 down to 08:00, so the loader has to reverse them. Hours
    // below 10 get a leading zero because a one-digit hour is rejected (see OneDigitHour).
    for (int hour = 17; hour >= 8; --hour) {
        const std::string start = (hour < 10 ? "0" : "") + std::to_string(hour) + ":00";
        const std::string end = (hour < 10 ? "0" : "") + std::to_string(hour) + ":45";
        sessions.push_back({"L", start, end});
    }
    SessionsRun run(sessions);
    CargarSesiones(run.context);

    const Rows slots = run.rows("DIASHORAST", {"DIHO", "HORA", "TEXTOHOR"});
    ASSERT_EQ(slots.size(), 10U);
    EXPECT_EQ(slots[8], (std::vector<std::string> {"19", "9", "9-16:00-16:45"}));
    // The slot number is not padded: day 1 and slot 10 give DIHO 110, and TEXTOHOR starts with
    // both digits.
    EXPECT_EQ(slots[9], (std::vector<std::string> {"110", "10", "10-17:00-17:45"}));
}

TEST(SesionesLoader, DayNamesInWindows1252)
{
    SessionsRun run({{"D", "08:00", "09:00"},
                     {"S", "08:00", "09:00"},
                     {"V", "08:00", "09:00"},
                     {"J", "08:00", "09:00"},
                     {"X", "08:00", "09:00"},
                     {"M", "08:00", "09:00"},
                     {"L", "08:00", "09:00"}});
    CargarSesiones(run.context);

    // Sessions given from Sunday back to Monday come out Monday first, with the day names in
    // Windows-1252, where é is byte E9 and á is byte E1.
    const Rows expected {{"11", "1", "Lunes"},
                         {"21", "2", "Martes"},
                         {"31", "3", "Mi\xe9rcoles"},
                         {"41", "4", "Jueves"},
                         {"51", "5", "Viernes"},
                         {"61", "6",
                          "S\xe1"
                          "bado"},
                         {"71", "7", "Domingo"}};
    EXPECT_EQ(run.rows("DIASHORAST", {"DIHO", "DIA", "TEXTODIA"}), expected);
}

// The entry is read at fixed positions whatever the length of the times: an end time with
// seconds still gives a start, an end and a length, and shifts the TEXTOHOR tail.
TEST(SesionesLoader, TimesReadAtFixedPositions)
{
    // In the layout slotEntry shows, the first entry is "108:0008:55:00 08:00-08:55:00". Start and
    // end are read as five characters each after the one-digit slot, giving 08:00, 08:55 and 55
    // minutes. The TEXTOHOR tail, taken from its usual place, now begins inside the seconds and
    // reads "00 08:00-08".
    SessionsRun run({{"L", "08:00", "08:55:00"}, {"L", "09:00", "10:00"}});
    CargarSesiones(run.context);

    const Rows expected {{"11", "08:00", "08:55", "1-00 08:00-08", "55"},
                         {"12", "09:00", "10:00", "2-09:00-10:00", "60"}};
    EXPECT_EQ(run.rows("DIASHORAST", {"DIHO", "HORADESDE", "HORAHASTA", "TEXTOHOR", "MINUTOS"}), expected);
}

TEST(SesionesLoader, SessionsWithoutAKnownDayAreLeftOutAndListed)
{
    // Lower-case l, an empty Dia, a missing Dia, a digit and Ñ are all left out. Only the L
    // session is written, and it becomes slot 1 although it is third in the document.
    SessionsRun run({{"l", "08:00", "09:00"},
                     {"", "09:00", "10:00"},
                     {"L", "10:00", "11:00"},
                     {std::nullopt, "11:00", "12:00"},
                     {"7", "12:00", "13:00"},
                     {"Ñ", "13:00", "14:00"}});
    CargarSesiones(run.context);

    EXPECT_EQ(run.rows("DIASHORAST", {"DIHO", "HORADESDE"}), (Rows {{"11", "10:00"}}));
    ASSERT_EQ(run.summary.leftOut.size(), 5U);
    // A left-out session is coded as its day, a space and start-end; with an empty or missing day,
    // the code is start-end alone.
    const std::vector<std::string> codes {"l 08:00-09:00", "09:00-10:00", "11:00-12:00", "7 12:00-13:00",
                                          "Ñ 13:00-14:00"};
    for (std::size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(run.summary.leftOut[i].loader, "CargarSesiones");
        EXPECT_EQ(run.summary.leftOut[i].code, codes[i]);
        EXPECT_FALSE(run.summary.leftOut[i].reason.empty());
    }
    EXPECT_EQ(run.summary.leftOut[0].reason, "el día «l» no empieza por L, M, X, J, V, S ni D");
    EXPECT_EQ(run.summary.leftOut[1].reason, "la sesión no tiene día");
}

struct BadTimeCase {
    std::string name;
    Session session;
    std::vector<std::string> attributes; // noted, in this order
};

class SesionesBadTime : public testing::TestWithParam<BadTimeCase> { };

// A session whose times cannot be read is noted, attribute by attribute, and the loader goes on.
TEST_P(SesionesBadTime, NotesEachBadTimeAndGoesOn)
{
    // A valid Monday session comes first, so finding only slot 11 shows that the bad Tuesday
    // session wrote no row while the good one was still loaded.
    SessionsRun run({{"L", "09:00", "10:00"}, GetParam().session});
    CargarSesiones(run.context);
    std::vector<std::string> attributes;
    // Every ValueError must carry a line above zero and a where that names the session by its day,
    // here "sesión M".
    for (const ValueError& error : run.context.valueErrors) {
        attributes.push_back(error.attribute);
        EXPECT_GT(error.line, 0);
        EXPECT_NE(error.where.find("sesión M"), std::string::npos) << error.where;
    }
    EXPECT_EQ(attributes, GetParam().attributes);
    EXPECT_EQ(run.rows("DIASHORAST", {"DIHO"}), (Rows {{"11"}}));
}

// Each case breaks one or both times: a one-digit hour, seconds, empty text, a missing HoraFin, or
// letters in the minutes. When both times are bad, HoraInicio is noted before HoraFin.
INSTANTIATE_TEST_SUITE_P(Cases, SesionesBadTime,
                         testing::Values(BadTimeCase {"OneDigitHour", {"M", "8:00", "08:55"}, {"HoraInicio"}},
                                         BadTimeCase {
                                             "Seconds", {"M", "08:00:00", "08:55:00"}, {"HoraInicio", "HoraFin"}},
                                         BadTimeCase {"EmptyTimes", {"M", "", ""}, {"HoraInicio", "HoraFin"}},
                                         BadTimeCase {"MissingEnd", {"M", "08:00", std::nullopt}, {"HoraFin"}},
                                         BadTimeCase {"Letters", {"M", "08:00", "08:xx"}, {"HoraFin"}}),
                         [](const testing::TestParamInfo<BadTimeCase>& info) { return info.param.name; });

TEST(SesionesLoader, TableLayoutsAndTheLengthIndex)
{
    SessionsRun run({{"L", "08:00", "08:55"}, {"L", "08:55", "09:50"}});
    CargarSesiones(run.context);

    using dbase::FieldType;
    // Returns each field of a table in the run's folder as its name, type and width, in file
    // order.
    const auto layout = [&](std::string_view table) {
        std::vector<std::tuple<std::string, FieldType, int>> fields;
        const dbase::Table opened = dbase::Table::open(dbase::tableFile(run.folder.path(), table));
        for (const dbase::FieldDef& def : opened.fields())
            fields.emplace_back(def.name, def.type, def.width);
        return fields;
    };
    const std::vector<std::tuple<std::string, FieldType, int>> slotFields {
        {"DIHO", FieldType::Character, 10},     {"CODDIHO", FieldType::Character, 10},
        {"DIA", FieldType::Character, 20},      {"TEXTODIA", FieldType::Character, 20},
        {"HORA", FieldType::Character, 8},      {"TEXTOHOR", FieldType::Character, 15},
        {"HORADESDE", FieldType::Character, 8}, {"HORAHASTA", FieldType::Character, 8},
        {"MINUTOS", FieldType::Character, 8},   {"MARCO", FieldType::Character, 1},
        {"MARCOXML", FieldType::Character, 10}};
    EXPECT_EQ(layout("DIASHORAST"), slotFields);
    EXPECT_EQ(layout("COUNTSES"),
              (std::vector<std::tuple<std::string, FieldType, int>> {{"DURACION", FieldType::Character, 10},
                                                                     {"NSES", FieldType::Integer, 4}}));

    EXPECT_FALSE(fs::exists(run.folder.path() / "DIASHORAST.MDX"));
    ASSERT_TRUE(fs::exists(run.folder.path() / "COUNTSES.MDX"));
    // The host finds the index through the table's header: the production-index flag, and the
    // tag flag of NSES (the second 48-byte descriptor) but not of DURACION.
    std::ifstream header(run.folder.path() / "COUNTSES.DBF", std::ios::binary);
    // Reads the 68-byte header and the two 48-byte field descriptors after it, the dBASE level 7
    // layout, so the offsets below count from the start of the file.
    std::string bytes(68 + 2 * 48, '\0');
    header.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(header);
    EXPECT_EQ(bytes[28], '\x01');
    EXPECT_EQ(bytes[68 + 37], '\x00');
    EXPECT_EQ(bytes[68 + 48 + 37], '\x01');
}

// A later run starts from empty tables, whatever the earlier one left in the folder.
TEST(SesionesLoader, SecondRunReplacesTheTables)
{
    // The first run writes slots for three days and three lengths. The second, from two Friday
    // sessions, must leave only its own rows, 51 and 52, and one COUNTSES record, 60 with NSES 2.
    SessionsRun run({{"L", "08:00", "08:55"}, {"M", "08:00", "09:00"}, {"X", "08:00", "08:30"}});
    CargarSesiones(run.context);
    IntakeSummary summary;
    const xml::Document other
        = xml::Document::parse(sessionsDocument({{"V", "08:00", "09:00"}, {"V", "09:00", "10:00"}}), "otro.xml");
    IntakeContext second(other, run.folder.path(), summary);
    CargarSesiones(second);

    EXPECT_EQ(run.rows("DIASHORAST", {"DIHO"}), (Rows {{"51"}, {"52"}}));
    EXPECT_EQ(run.lengthCounts(), (std::vector<std::pair<std::string, std::int64_t>> {{"60", 2}}));
    EXPECT_EQ(second.sessionLengths, (std::array<std::int32_t, 3> {60, 0, 0}));
}

TEST(SessionRules, CopyAtCountsFromOneAndStopsAtTheEnd)
{
    // copyAt counts from 1: start 2 with length 5 gives 08:00, and a copy that runs past the end
    // stops there, so start 10 gives 55. A start past the end, or a start of 0, gives an empty
    // string.
    EXPECT_EQ(copyAt("108:0008:55", 2, 5), "08:00");
    EXPECT_EQ(copyAt("108:0008:55", 10, 5), "55");
    EXPECT_EQ(copyAt("108:0008:55", 12, 2), "");
    EXPECT_EQ(copyAt("abc", 0, 2), "");
}

TEST(SessionRules, SlotEntryLayout)
{
    // The entry is the slot number with start and end run together, then a space and start-end.
    // dayNumber accepts only capital letters, so d and empty text give no day.
    EXPECT_EQ(slotEntry(3, "10:00", "10:55"), "310:0010:55 10:00-10:55");
    EXPECT_EQ(dayNumber("D"), 7);
    EXPECT_EQ(dayNumber("d"), std::nullopt);
    EXPECT_EQ(dayNumber(""), std::nullopt);
}

} // namespace
} // namespace quelvane::intake
