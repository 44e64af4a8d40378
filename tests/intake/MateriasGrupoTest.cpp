/*
 * Tests the loader that writes ASIGT with one row per subject of each group, and the two helpers
 * it uses. weeklySessions turns a "HH,MM" hours text and three slot lengths into a session count,
 * and sessionsPattern turns that count into the SESIONES text. GroupSubjectsRun wraps the given
 * <Grupo> elements in a centre document and sets the slot lengths in the context. Each loader test
 * then sets group or subject short codes if it needs them, calls CargarMateriasGrupo and reads
 * ASIGT back as text. The cases show that zero or one group writes no rows, that groups sharing a
 * code share their subjects, and that a bad Horas is recorded in context.valueErrors rather than
 * thrown.
 */
#include "IntakeTestSupport.h"
#include "common/Error.h"
#include "common/dbase/Table.h"
#include "common/xml/Document.h"
#include "intake/IntakeContext.h"
#include "intake/SessionRules.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace quelvane::intake {
namespace {

namespace fs = std::filesystem;

// CargarMateriasGrupo on its own, on a document of <Grupo> elements, with the slot lengths that
// CargarSesiones would have left.
struct GroupSubjectsRun : testsupport::LoaderRun {
    // The groups are wrapped as <Centro><Grupos>…</Grupos></Centro>, so the document has no other
    // collection and only CargarMateriasGrupo's own reading is exercised.
    GroupSubjectsRun(const std::string& groups, std::array<std::int32_t, 3> slotLengths)
        : LoaderRun(testsupport::centre("<Grupos>" + groups + "</Grupos>"))
    {
        // weeklySessions reads these three lengths only when the hours are fractional, so cases
        // with whole hours do not depend on them.
        context.sessionLengths = slotLengths;
    }

    // Reads the ASIGT that CargarMateriasGrupo wrote in the run's folder, one inner vector per row
    // in table order, with the requested fields as text in the order given.
    std::vector<std::vector<std::string>> rows(const std::vector<std::string>& fields) const
    {
        dbase::Table table = dbase::Table::open(dbase::tableFile(folder.path(), "ASIGT"));
        std::vector<std::vector<std::string>> result;
        for (table.first(); !table.eof(); table.next()) {
            std::vector<std::string> row;
            for (const std::string& field : fields)
                row.push_back(table.text(field));
            result.push_back(std::move(row));
        }
        return result;
    }
};

using Rows = std::vector<std::vector<std::string>>;

// The attributes go in verbatim, so a case can leave out Turno, Letra or any other one. An empty
// subjects string gives an empty <MateriasGrupo>.
std::string group(const std::string& attributes, const std::string& subjects)
{
    return "<Grupo " + attributes + "><MateriasGrupo>" + subjects + "</MateriasGrupo></Grupo>";
}

// Nothing is escaped, so test codes and hours must not contain quotes or markup characters.
std::string subject(const std::string& code, const std::string& hours)
{
    return "<MateriaGrupo Codigo=\"" + code + "\" Horas=\"" + hours + "\"/>";
}

// count is a float because weeklySessions returns the count as a float; the cases compare it
// exactly.
struct SessionsCase {
    std::string horas;
    std::array<std::int32_t, 3> slotLengths;
    float count;
};

class WeeklySessions : public testing::TestWithParam<SessionsCase> { };

TEST_P(WeeklySessions, FromHoursAndSlotLengths)
{
    EXPECT_EQ(weeklySessions(GetParam().horas, GetParam().slotLengths), GetParam().count);
}

// Traces with the first slot length that divides: "02,50" with {55,0,0} is 150 minutes, which 55
// does not divide, so 2.5 is rounded up to 3. "01,50" with {55,60,45} is 90 minutes, which 45
// divides, giving 2. "01,25" with {0,25,0} is 75 minutes over 25, giving 3, with zero lengths
// skipped. "00,00" counts as one session, "0,00" as zero, and "-01,50" over 45 gives -2.
INSTANTIATE_TEST_SUITE_P(
    Cases, WeeklySessions,
    testing::Values(
        // Whole hours: as many sessions as hours, whatever the slots.
        SessionsCase {"03,00", {55, 0, 0}, 3.0F}, SessionsCase {"02,00", {30, 0, 0}, 2.0F},
        SessionsCase {"00,00", {55, 0, 0}, 1.0F},
        // Fractional hours: the first slot length that divides the minutes, else whole hours rounded up.
        SessionsCase {"02,75", {55, 0, 0}, 3.0F}, SessionsCase {"02,50", {55, 0, 0}, 3.0F},
        SessionsCase {"01,50", {55, 60, 45}, 2.0F}, SessionsCase {"01,25", {0, 25, 0}, 3.0F},
        SessionsCase {"02,50", {0, 0, 0}, 3.0F}, SessionsCase {"01,33", {0, 0, 0}, 2.0F},
        // "2,00" has no "00" at characters 4 and 5, so it goes through the minutes.
        SessionsCase {"2,00", {30, 0, 0}, 4.0F}, SessionsCase {"0,00", {30, 0, 0}, 0.0F},
        // In 32 bits 1,05 h is 62.9999962 minutes, which 21 does not divide (2, where exact
        // arithmetic gives 3), and 4,10 h is exactly 246 minutes, which 41 does (6, not 5).
        SessionsCase {"01,05", {21, 0, 0}, 2.0F}, SessionsCase {"04,10", {41, 0, 0}, 6.0F},
        SessionsCase {"-01,50", {45, 0, 0}, -2.0F}));

// Only quelvane::Error is caught, so any other exception fails the test instead of turning into a
// message.
TEST(WeeklySessions, TextsThatAreNoHours)
{
    const auto message = [](std::string_view horas) {
        try {
            weeklySessions(horas, {55, 0, 0});
        } catch (const Error& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    // A point is not accepted as the decimal separator. The empty text and words fail the same
    // way, with the text quoted in the message.
    EXPECT_EQ(message("2.5"), "'2.5' no es un valor punto flotante válido");
    EXPECT_EQ(message(""), "'' no es un valor punto flotante válido");
    EXPECT_EQ(message("dos"), "'dos' no es un valor punto flotante válido");
    // Texts that parse but are too large get a different message from those that do not parse.
    // This holds for the whole-hours form "9999999999,00" too.
    const std::string huge(40, '9');
    EXPECT_EQ(message(huge + ",50"), "'" + huge + ",50' no es un número de horas semanales admisible");
    EXPECT_EQ(message("9999999999,00"), "'9999999999,00' no es un número de horas semanales admisible");
}

TEST(SessionsPattern, OnesUpToThirteenThenALeadingNumber)
{
    // Up to 14 sessions the pattern is that many "1"s. Above 14 it is the count less 13 followed
    // by thirteen "1"s, so 16 gives "3" and thirteen ones. Fractions round up, so 22.5 gives the
    // same as 23, which is "10" and thirteen ones. Zero or less gives the empty text.
    const std::vector<std::pair<float, std::string>> cases {
        {-1.0F, ""},
        {0.0F, ""},
        {0.5F, "1"},
        {1.0F, "1"},
        {3.0F, "111"},
        {13.0F, "1111111111111"},
        {14.0F, "11111111111111"},
        {15.0F, "21111111111111"},
        {16.0F, "31111111111111"},
        {22.5F, "101111111111111"},
        {23.0F, "101111111111111"},
    };
    for (const auto& [count, pattern] : cases)
        EXPECT_EQ(sessionsPattern(count), pattern) << count;
}

TEST(MateriasGrupoLoader, OneRowPerSubjectOfEachGroup)
{
    // Turno "Mañana" keeps only its first character, "M". The subject coded " " writes no row.
    // "00,00" still counts one session, and "02,75" is 165 minutes, which 55 divides into 3.
    GroupSubjectsRun run(
        group("Codigo=\"1ESOA\" Turno=\"Mañana\" CodigoEnsenanza=\"ESO\" Curso=\"1\" Letra=\"A\"",
              subject("MAT", "03,00") + subject("LEN", "02,75") + subject(" ", "01,00") + subject("TUT", "00,00"))
            + group("Codigo=\"1ESOB\" Turno=\"T\" CodigoEnsenanza=\"ESO\" Curso=\"1\" Letra=\"B\"",
                    subject("MAT", "16,00")),
        {55, 0, 0});
    CargarMateriasGrupo(run.context);

    // CPROF, CAULA and NCONEX stay empty, CTAREA is "CCM" in every row, and ASIG_GESTION repeats
    // the group code.
    const Rows expected {
        {"MAT", "", "1ESOA", "", "M", "ESO", "1", "A", "3", "111", "", "CCM", "1ESOA"},
        {"LEN", "", "1ESOA", "", "M", "ESO", "1", "A", "3", "111", "", "CCM", "1ESOA"},
        {"TUT", "", "1ESOA", "", "M", "ESO", "1", "A", "1", "1", "", "CCM", "1ESOA"},
        {"MAT", "", "1ESOB", "", "T", "ESO", "1", "B", "16", "31111111111111", "", "CCM", "1ESOB"},
    };
    EXPECT_EQ(run.rows({"CASIG", "CPROF", "CGRUP", "CAULA", "TURNO", "NIVEL", "CURSO", "GRUPO", "HORAS", "SESIONES",
                        "NCONEX", "CTAREA", "ASIG_GESTION"}),
              expected);
}

TEST(MateriasGrupoLoader, TableLayout)
{
    // Two groups with no subjects still create the table, so the layout is checked on an empty
    // ASIGT.
    GroupSubjectsRun run(group("Codigo=\"A\"", "") + group("Codigo=\"B\"", ""), {0, 0, 0});
    CargarMateriasGrupo(run.context);

    using dbase::FieldType;
    std::vector<std::tuple<std::string, FieldType, int>> fields;
    const dbase::Table table = dbase::Table::open(dbase::tableFile(run.folder.path(), "ASIGT"));
    for (const dbase::FieldDef& def : table.fields())
        fields.emplace_back(def.name, def.type, def.width);
    // Thirteen fields, all character fields except HORAS, which is a Double of width 8 even though
    // it is read back as text such as "3".
    const std::vector<std::tuple<std::string, FieldType, int>> expected {
        {"CASIG", FieldType::Character, 10},       {"CPROF", FieldType::Character, 10},
        {"CGRUP", FieldType::Character, 10},       {"CAULA", FieldType::Character, 10},
        {"TURNO", FieldType::Character, 1},        {"NIVEL", FieldType::Character, 5},
        {"CURSO", FieldType::Character, 3},        {"GRUPO", FieldType::Character, 2},
        {"HORAS", FieldType::Double, 8},           {"SESIONES", FieldType::Character, 20},
        {"NCONEX", FieldType::Character, 4},       {"CTAREA", FieldType::Character, 10},
        {"ASIG_GESTION", FieldType::Character, 10}};
    EXPECT_EQ(fields, expected);
    // The loader writes no index file beside ASIGT.
    EXPECT_FALSE(fs::exists(run.folder.path() / "ASIGT.MDX"));
}

struct GroupsCase {
    std::string name;
    std::string groups;
    std::vector<std::string> groupShortCodes;
    // rows lists CASIG, CGRUP, GRUPO and ASIG_GESTION, the fields RowsAndKeys reads.
    Rows rows; // CASIG, CGRUP, GRUPO, ASIG_GESTION
};

class MateriasGrupoGroups : public testing::TestWithParam<GroupsCase> { };

TEST_P(MateriasGrupoGroups, RowsAndKeys)
{
    GroupSubjectsRun run(GetParam().groups, {55, 0, 0});
    // The short codes are given in document order, one per group; when the list is empty, CGRUP
    // falls back to the group code cut to ten characters.
    run.context.groupShortCodes = GetParam().groupShortCodes;
    CargarMateriasGrupo(run.context);
    EXPECT_EQ(run.rows({"CASIG", "CGRUP", "GRUPO", "ASIG_GESTION"}), GetParam().rows);
}

// In TwoGroupsWithTheSameCode, "G1" and "g1" are different codes. Each of the two "G1" groups gets
// MAT and LEN with its own Letra and its own CGRUP, while ASIG_GESTION keeps the shared code. The
// long-code cases show that ASIG_GESTION is always the code cut to ten, whatever CGRUP is.
INSTANTIATE_TEST_SUITE_P(
    Cases, MateriasGrupoGroups,
    testing::Values(GroupsCase {"OneGroupLoadsNothing",
                                group("Codigo=\"1ESOA\" Letra=\"A\"",
                                      subject("MAT", "03,00") + subject("LEN", "02,00")),
                                {"1ESOA"},
                                {}},
                    GroupsCase {"NoGroups", "", {}, {}},
                    // Each group lists the subjects of both, with its own data and its own short code.
                    GroupsCase {"TwoGroupsWithTheSameCode",
                                group("Codigo=\"G1\" Letra=\"A\"", subject("MAT", "03,00"))
                                    + group("Codigo=\"G1\" Letra=\"B\"", subject("LEN", "02,00"))
                                    + group("Codigo=\"g1\" Letra=\"C\"", subject("ING", "02,00")),
                                {"G1", "G11", "g12"},
                                {{"MAT", "G1", "A", "G1"},
                                 {"LEN", "G1", "A", "G1"},
                                 {"MAT", "G11", "B", "G1"},
                                 {"LEN", "G11", "B", "G1"},
                                 {"ING", "g12", "C", "g1"}}},
                    GroupsCase {"LongGroupCodeTakesTheGroupsShortCode",
                                group("Codigo=\"GRUPOLARGO12\" Letra=\"A\"", subject("MAT", "03,00"))
                                    + group("Codigo=\"2ESOB\" Letra=\"B\"", subject("LEN", "02,00")),
                                {"GRUPOLAR12", "2ESOB"},
                                {{"MAT", "GRUPOLAR12", "A", "GRUPOLARGO"}, {"LEN", "2ESOB", "B", "2ESOB"}}},
                    GroupsCase {"WithoutShortCodesTheCodeCutToTen",
                                group("Codigo=\"GRUPOLARGO12\" Letra=\"A\"", subject("MAT", "03,00"))
                                    + group("Codigo=\"2ESOB\" Letra=\"B\"", subject("LEN", "02,00")),
                                {},
                                {{"MAT", "GRUPOLARGO", "A", "GRUPOLARGO"}, {"LEN", "2ESOB", "B", "2ESOB"}}}),
    [](const testing::TestParamInfo<GroupsCase>& info) { return info.param.name; });

TEST(MateriasGrupoLoader, SubjectKeysFromTheSubjectsLoader)
{
    // The empty second group is there because a document with a single group loads nothing.
    GroupSubjectsRun run(
        group("Codigo=\"1ESOA\"",
              subject("ABCDEFGHIJKL", "03,00") + subject("LENGUACASTELLANA", "03,00") + subject("MAT", "03,00"))
            + group("Codigo=\"1ESOB\"", ""),
        {55, 0, 0});
    // A code missing from subjectShortCodes, here LENGUACASTELLANA, is cut to its first ten
    // characters instead.
    run.context.subjectShortCodes = {{"ABCDEFGHIJKL", "ABCDEFGHKL"}, {"MAT", "MAT"}};
    CargarMateriasGrupo(run.context);
    EXPECT_EQ(run.rows({"CASIG"}), (Rows {{"ABCDEFGHKL"}, {"LENGUACAST"}, {"MAT"}}));
}

struct BadHoursCase {
    std::string name;
    std::string groups;
    std::string message;
};

class MateriasGrupoBadHours : public testing::TestWithParam<BadHoursCase> { };

TEST_P(MateriasGrupoBadHours, NamesSubjectGroupAndText)
{
    // The loader does not throw on a bad value. It records one ValueError, and the test checks its
    // attribute, a positive line, the value and a where text naming the subject and the group.
    GroupSubjectsRun run(GetParam().groups, {55, 0, 0});
    CargarMateriasGrupo(run.context);
    ASSERT_EQ(run.context.valueErrors.size(), 1u);
    const ValueError& error = run.context.valueErrors.front();
    EXPECT_EQ(error.attribute, "Horas");
    EXPECT_GT(error.line, 0);
    EXPECT_EQ("«" + error.value + "» (" + error.where + ")", GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MateriasGrupoBadHours,
    testing::Values(
        // Every subject's hours are converted, so a bad one under the last group is found too.
        BadHoursCase {"PointUnderTheLastGroup",
                      group("Codigo=\"1ESOA\"", subject("MAT", "03,00"))
                          + group("Codigo=\"1ESOB\"", subject("LEN", "03,00") + subject("MAT", "2.5")),
                      "«2.5» (materia MAT, grupo 1ESOB)"},
        BadHoursCase {"MissingHours",
                      group("Codigo=\"1ESOA\"", "<MateriaGrupo Codigo=\"MAT\"/>") + group("Codigo=\"1ESOB\"", ""),
                      "«» (materia MAT, grupo 1ESOA)"},
        // Hours are converted even where the subject has no code and would be skipped.
        BadHoursCase {"SubjectWithoutCode",
                      group("Codigo=\"1ESOA\"", subject("", "tres")) + group("Codigo=\"1ESOB\"", ""),
                      "«tres» (materia sin código, grupo 1ESOA)"}),
    [](const testing::TestParamInfo<BadHoursCase>& info) { return info.param.name; });

TEST(MateriasGrupoLoader, OneGroupConvertsNothing)
{
    // With one group the loader stops before converting any hours, so "2.5" raises nothing and
    // ASIGT stays empty.
    GroupSubjectsRun run(group("Codigo=\"1ESOA\"", subject("MAT", "2.5")), {55, 0, 0});
    EXPECT_NO_THROW(CargarMateriasGrupo(run.context));
    EXPECT_TRUE(run.rows({"CASIG"}).empty());
}

} // namespace
} // namespace quelvane::intake
