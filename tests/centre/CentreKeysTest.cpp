#include "common/centre/CentreKeys.h"

#include "common/centre/CentreNames.h"
#include "common/text/Text.h"
#include "common/xml/Document.h"
#include "delivery/CodeBook.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quelvane::centre {
namespace {

// Keys in document order, UTF-8; nothing for an element left out.
using Keys = std::vector<std::optional<std::string>>;
const std::nullopt_t out = std::nullopt;

std::string elements(std::string_view list, std::string_view element, const std::vector<std::string>& codes)
{
    std::string xml = "<" + std::string(list) + ">";
    for (const std::string& code : codes)
        xml += "<" + std::string(element) + " Codigo=\"" + code + "\" Denominacion=\"" + code + "\"/>";
    return xml + "</" + std::string(list) + ">";
}

std::string materias(const std::vector<std::string>& codes)
{
    return elements("Materias", "Materia", codes);
}

std::string tipos(const std::vector<std::string>& codes)
{
    return elements("TiposActividad", "TipoActividad", codes);
}

std::string profesores(const std::vector<std::string>& codes)
{
    return elements("Profesores", "Profesor", codes);
}

std::string grupos(const std::vector<std::string>& codes)
{
    return elements("Grupos", "Grupo", codes);
}

struct Room {
    std::string code;
    std::string name;
};

std::string aulas(const std::vector<Room>& rooms)
{
    std::string xml = "<Aulas>";
    for (const Room& room : rooms)
        xml += "<Aula Codigo=\"" + room.code + "\" Denominacion=\"" + room.name + "\"/>";
    return xml + "</Aulas>";
}

xml::Document parsed(const std::string& body)
{
    return xml::Document::parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Centro>" + body + "</Centro>\n",
                                "centro.xml");
}

Keys keysOf(const std::vector<KeyedElement>& keyed)
{
    Keys keys;
    for (const KeyedElement& element : keyed)
        keys.push_back(element.loaded ? std::optional<std::string>(text::toUtf8(element.key)) : std::nullopt);
    return keys;
}

struct CollectionPath {
    Collection collection;
    std::string_view path;
    const char* name;
};

constexpr CollectionPath collections[] = {
    {Collection::Subjects, path::subjects, "subjects"}, {Collection::ActivityTypes, path::activityTypes, "types"},
    {Collection::Teachers, path::teachers, "teachers"}, {Collection::Rooms, path::rooms, "rooms"},
    {Collection::Groups, path::groups, "groups"},
};

// What delivery writes for a key, given what the tables hold beside it: ABREV_GESTION is the code
// cut to the field's width (10 in ASIGNOMT, 20 in AULAT).
std::string codeFor(const delivery::CodeBook& book, Collection collection, const std::string& key,
                    const std::string& realCode)
{
    const std::string stored = text::toCp1252(realCode);
    switch (collection) {
    case Collection::Subjects:
    case Collection::ActivityTypes:
        return book.subjectCode(key, std::string(text::first(stored, 10)));
    case Collection::Teachers:
        return book.teacherCode(key);
    case Collection::Rooms:
        return book.roomCode(key, std::string(text::first(stored, 20)));
    case Collection::Groups:
        break;
    }
    return book.groupCode(key);
}

struct KeysCase {
    const char* title;
    std::string body; // inside <Centro>, UTF-8
    std::vector<std::pair<Collection, Keys>> keys; // a collection not named here gets no keys

    friend void PrintTo(const KeysCase& keysCase, std::ostream* os) { *os << keysCase.title; }
};

class CentreKeysTable : public testing::TestWithParam<KeysCase> { };

// Every element gets the key its loader stores, and delivery reads each key back into the code
// the document writes: the code of the first element under that key, which is the row the
// table's lookup finds.
TEST_P(CentreKeysTable, KeysInDocumentOrderAndBackToTheirCodes)
{
    const xml::Document document = parsed(GetParam().body);
    const CentreKeys keys = assignKeys(document);
    const delivery::CodeBook book(keys);
    // Delivery reads the keys without the names: the same keys and holders, and no name read but
    // that of a room without a code, which is its key's source.
    const CentreKeys keysOnly = assignKeys(document, Names::KeysOnly);
    for (const CollectionPath& collection : collections) {
        const std::vector<KeyedElement>& withNames = keys.of(collection.collection);
        const std::vector<KeyedElement>& without = keysOnly.of(collection.collection);
        EXPECT_EQ(keysOf(without), keysOf(withNames)) << collection.name;
        for (std::size_t i = 0; i < std::min(without.size(), withNames.size()); ++i) {
            EXPECT_EQ(without[i].holder, withNames[i].holder) << collection.name << " " << i;
            const bool named = collection.collection == Collection::Rooms && without[i].code.empty();
            EXPECT_EQ(without[i].name, named ? withNames[i].name : std::string()) << collection.name << " " << i;
        }
    }

    std::map<Collection, std::set<std::string>> keysMet; // ASIGNOMT's for subjects and types alike
    for (const CollectionPath& collection : collections) {
        Keys expected;
        for (const auto& [named, namedKeys] : GetParam().keys) {
            if (named == collection.collection)
                expected = namedKeys;
        }
        EXPECT_EQ(keysOf(keys.of(collection.collection)), expected) << collection.name;

        const std::vector<xml::Element> written = document.selectNodes(collection.path);
        std::set<std::string>& met
            = keysMet[collection.collection == Collection::ActivityTypes ? Collection::Subjects
                                                                         : collection.collection];
        for (std::size_t i = 0; i < expected.size() && i < written.size(); ++i) {
            if (!expected[i])
                continue;
            const std::string stored(text::first(text::toCp1252(*expected[i]), keyWidth));
            if (!met.insert(stored).second)
                continue;
            const std::string realCode(text::trimControls(written[i].attribute(attribute::Codigo)));
            EXPECT_EQ(codeFor(book, collection.collection, stored, realCode), realCode)
                << collection.name << " key " << *expected[i];
        }
    }
}

using enum Collection;

INSTANTIATE_TEST_SUITE_P(
    AssignKeys, CentreKeysTable,
    testing::Values(
        // Numbering variant. Teachers keep long keys whole in their list; the table cuts them to ten.
        KeysCase {"teachers_case_ignored", profesores({"P1", "p1"}), {{Teachers, {"P1", "p11"}}}},
        KeysCase {"teachers_same_code_thrice", profesores({"7", "7", "7"}), {{Teachers, {"7", "71", "72"}}}},
        KeysCase {"teachers_long_code_twice",
                  profesores({"ABCDEFGHIJKL", "ABCDEFGHIJKL"}),
                  {{Teachers, {"ABCDEFGHIJKL", "ABCDEFGHIJ1"}}}},
        KeysCase {"teachers_long_code_cut", profesores({"ABCDEFGHIJKL", "B"}), {{Teachers, {"ABCDEFGHIJKL", "B"}}}},
        KeysCase {"stem_is_trimmed",
                  profesores({"ABCDEFGHI JKL", "ABCDEFGHI JKL"}),
                  {{Teachers, {"ABCDEFGHI JKL", "ABCDEFGHI1"}}}},
        // A key given out after the search for its stem must still be skipped by the next search.
        KeysCase {
            "later_key_in_the_numbering", profesores({"X", "X", "x2", "X"}), {{Teachers, {"X", "X1", "x2", "X3"}}}},
        KeysCase {"accented_capitals_fold",
                  profesores({"AULAÑ", "aulañ", "Aulañ"}),
                  {{Teachers, {"AULAÑ", "aulañ1", "Aulañ2"}}}},
        KeysCase {
            "rooms_same_code_thrice", aulas({{"A1", "x"}, {"A1", "y"}, {"A1", "z"}}), {{Rooms, {"A1", "A11", "A12"}}}},
        KeysCase {"ten_characters_twice",
                  aulas({{"AULA-GRAND", "x"}, {"AULA-GRAND", "y"}}),
                  {{Rooms, {"AULA-GRAND", "AULA-GRAD1"}}}},
        KeysCase {"long_group_code", grupos({"GRUPOLARGO12", "2ESOB"}), {{Groups, {"GRUPOLAR12", "2ESOB"}}}},
        // The list holds the shortened key, so the long code is never found taken again.
        KeysCase {"long_code_twice_shortened",
                  grupos({"ABCDEFGHIJKL", "ABCDEFGHIJKL"}),
                  {{Groups, {"ABCDEFGHKL", "ABCDEFGHKL"}}}},
        // A room without a code is keyed by the first ten characters of its name, as they stand.
        KeysCase {"room_names_as_source",
                  aulas({{"", "Laboratorio de Física"}, {"", "Laboratorio de Química"}}),
                  {{Rooms, {"Laboratori", "Laboratoi1"}}}},
        KeysCase {"room_name_blanks_before_tenth_place",
                  aulas({{"", "Aula de   1"}, {"Aula de", "x"}, {"", "Aula de   2"}}),
                  {{Rooms, {"Aula de   ", "Aula de", "Aula de1"}}}},
        KeysCase {"room_code_of_25_characters",
                  aulas({{std::string(25, 'C'), "x"}, {"B", "y"}}),
                  {{Rooms, {"CCCCCCCCCC", "B"}}}},
        // Groups fall back on nothing: an empty code is the source.
        KeysCase {"empty_sources", grupos({"", "", ""}), {{Groups, {"", "1", "2"}}}},
        KeysCase {
            "numbered_candidate_taken", aulas({{"A", "x"}, {"A1", "y"}, {"A", "z"}}), {{Rooms, {"A", "A1", "A2"}}}},
        KeysCase {"numbered_key_taken_again", grupos({"A", "A", "A1"}), {{Groups, {"A", "A1", "A11"}}}},

        // Subject variant, over subjects and then activity types.
        KeysCase {"subjects_then_tasks",
                  materias({"MAT", "LEN"}) + tipos({"GUA", "REC"}),
                  {{Subjects, {"MAT", "LEN"}}, {ActivityTypes, {"GUA", "REC"}}}},
        KeysCase {"same_subject_twice", materias({"MAT", "MAT", "LEN"}), {{Subjects, {"MAT", out, "LEN"}}}},
        KeysCase {"task_with_a_subject_code",
                  materias({"MAT", "LEN"}) + tipos({"MAT", "GUA"}),
                  {{Subjects, {"MAT", "LEN"}}, {ActivityTypes, {out, "GUA"}}}},
        KeysCase {"letter_case_counts", materias({"MAT", "mat"}), {{Subjects, {"MAT", "mat"}}}},
        KeysCase {"long_code", materias({"ABCDEFGHIJKL", "MAT"}), {{Subjects, {"ABCDEFGHKL", "MAT"}}}},
        KeysCase {"long_subjects_sharing_ten",
                  materias({"ABCDEFGHIJ-1", "ABCDEFGHIJ-2"}),
                  {{Subjects, {"ABCDEFGH-1", "ABCDEFGH-2"}}}},
        // Tasks remember only the first ten characters, so the second is keyed by them.
        KeysCase {"long_tasks_sharing_ten",
                  tipos({"ABCDEFGHIJ-1", "ABCDEFGHIJ-2"}),
                  {{ActivityTypes, {"ABCDEFGH-1", "ABCDEFGHIJ"}}}},
        KeysCase {"long_subject_thrice",
                  materias({"ABCDEFGHIJKL", "ABCDEFGHIJKL", "ABCDEFGHIJKL"}),
                  {{Subjects, {"ABCDEFGHKL", "ABCDEFGHIJ", out}}}},
        KeysCase {
            "prefix_already_a_short_code", materias({"ABCDEFGHIJ", "ABCDEFGHIJKL"}), {{Subjects, {"ABCDEFGHIJ", out}}}},
        KeysCase {"computed_code_taken", materias({"ABCDEFGHKL", "ABCDEFGHIJKL"}), {{Subjects, {"ABCDEFGHKL", out}}}},
        KeysCase {"empty_codes", materias({"", ""}), {{Subjects, {"", out}}}},

        // Every kind: codes are trimmed; a collection of one element loads nothing.
        KeysCase {"codes_trimmed",
                  materias({" MAT ", "LEN"}) + profesores({"P1&#10;", "P2"}),
                  {{Subjects, {"MAT", "LEN"}}, {Teachers, {"P1", "P2"}}}},
        KeysCase {"single_element_rule",
                  materias({"MAT"}) + tipos({"GUA", "REC"}) + profesores({"P1"}) + aulas({{"A1", "x"}})
                      + grupos({"1ESOA"}),
                  {{ActivityTypes, {"GUA", "REC"}}}},
        // A character that Windows-1252 lacks is "?" in the key, and the code comes back whole.
        KeysCase {"codes_outside_windows_1252",
                  materias({"LENŐ", "MAT"}) + profesores({"PŐ", "P1"}) + aulas({{"AŐ", "x"}, {"A1", "y"}})
                      + grupos({"1ESŐA", "1ESŰA", "1ESOA"}),
                  {{Subjects, {"LEN?", "MAT"}},
                   {Teachers, {"P?", "P1"}},
                   {Rooms, {"A?", "A1"}},
                   {Groups, {"1ES?A", "1ES?A1", "1ESOA"}}}}),
    [](const testing::TestParamInfo<KeysCase>& info) { return std::string(info.param.title); });

// The summary names the element that took the key another asked for, as it was when that one
// asked: a key given out later does not count.
TEST(CentreKeys, HolderIsTheElementThatHadTheKeyFirst)
{
    const xml::Document document
        = parsed(materias({"MAT", "MAT", "ABCDEFGHIJKL", "ABCDEFGHIJKL"})
                 + tipos({"MAT", "KLMNOPQRST-1", "KLMNOPQRST-2", "KLMNOPQR-2"}) + profesores({"P1", "p1", "P2"})
                 + aulas({{"A1", "x"}, {"a1", "y"}}) + grupos({"G", "G", "G"}));
    const CentreKeys keys = assignKeys(document);
    using Holders = std::vector<std::optional<Place>>;
    const auto holders = [](const std::vector<KeyedElement>& keyed) {
        Holders found;
        for (const KeyedElement& element : keyed)
            found.push_back(element.holder);
        return found;
    };
    EXPECT_EQ(holders(keys.subjects), (Holders {std::nullopt, Place {Subjects, 0}, std::nullopt, Place {Subjects, 2}}));
    EXPECT_EQ(keysOf(keys.activityTypes), (Keys {out, "KLMNOPQR-1", "KLMNOPQRST", "KLMNOPQR-2"}));
    EXPECT_EQ(holders(keys.activityTypes), (Holders {Place {Subjects, 0}, std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(holders(keys.teachers), (Holders {std::nullopt, Place {Teachers, 0}, std::nullopt}));
    EXPECT_EQ(holders(keys.rooms), (Holders {std::nullopt, Place {Rooms, 0}}));
    EXPECT_EQ(holders(keys.groups), (Holders {std::nullopt, Place {Groups, 0}, Place {Groups, 0}}));
    EXPECT_EQ(text::toUtf8(keys.at(Place {Subjects, 2}).key), "ABCDEFGHKL");
}

TEST(CentreKeys, ElementsCarryTheirCodeNameAndLine)
{
    const xml::Document document
        = xml::Document::parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Centro>\n<Profesores>\n"
                               "<Profesor Codigo=\" P1 \" Nombre=\"Ana\" Apellido1=\"Ruiz\" Apellido2=\"Gil\"/>\n"
                               "<Profesor Codigo=\"PŐ\" Nombre=\"Luis\" Apellido1=\"Díaz\"/>\n"
                               "</Profesores>\n"
                               "<Grupos><Grupo Codigo=\"1ESŐA\" Denominacion=\" 1º ESO A\"/><Grupo/></Grupos>\n"
                               "</Centro>\n",
                               "centro.xml");
    const CentreKeys keys = assignKeys(document);
    ASSERT_EQ(keys.teachers.size(), 2u);
    ASSERT_EQ(keys.groups.size(), 2u);
    const KeyedElement& ana = keys.teachers[0];
    EXPECT_EQ(ana.code, "P1");
    EXPECT_EQ(ana.realCode, "P1");
    EXPECT_EQ(ana.name, "Ana, Ruiz Gil");
    EXPECT_EQ(ana.line, 4);
    EXPECT_EQ(ana.element.attribute("Nombre"), "Ana");
    const KeyedElement& luis = keys.teachers[1];
    EXPECT_EQ(luis.code, "P?");
    EXPECT_EQ(luis.realCode, "PŐ");
    EXPECT_EQ(luis.name, text::toCp1252("Luis, Díaz "));
    EXPECT_EQ(luis.line, 5);
    const KeyedElement& group = keys.groups[0];
    EXPECT_EQ(group.key, "1ES?A");
    EXPECT_EQ(group.storedKey(), "1ES?A");
    EXPECT_EQ(group.realCode, "1ESŐA");
    EXPECT_EQ(group.name, text::toCp1252("1º ESO A"));
    EXPECT_EQ(keys.groups[1].realCode, "");
}

// Tables from another document: a key this one does not give, or gives for another code, comes
// back as the tables hold it, in UTF-8.
TEST(CodeBook, KeysTheDocumentDoesNotGiveStayAsTheTablesHoldThem)
{
    const xml::Document document = parsed(materias({"MAT", "LEN"}) + profesores({"P1", "P2"})
                                          + aulas({{"A1", "x"}, {"A2", "y"}}) + grupos({"G1", "G2"}));
    const delivery::CodeBook book = delivery::CodeBook::fromCentreDocument(document);
    EXPECT_EQ(book.teacherCode(text::toCp1252("PÑ")), "PÑ");
    EXPECT_EQ(book.groupCode("G9"), "G9");
    EXPECT_EQ(book.subjectCode("OTRA", "OTRA"), "OTRA");
    EXPECT_EQ(book.subjectCode("MAT", "MATES"), "MATES");
    EXPECT_EQ(book.roomCode("A1", text::toCp1252("AÑ")), "AÑ");
    EXPECT_EQ(book.roomCode("A1", "A1"), "A1");
}

} // namespace
} // namespace quelvane::centre
