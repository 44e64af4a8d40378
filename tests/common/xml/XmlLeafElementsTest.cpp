/*
 * Checks that LeafElements, which gathers rows of attribute values for one element name and
 * appends them to a parent in one call, yields the same serialized bytes as building each element
 * with createElement, setAttribute and appendChild. Each source document is parsed twice, its root
 * is replaced by Centro/horario, one copy is filled each way, and the results are compared. The
 * suite runs over fixtures in several encodings and over texts with and without a declaration. A
 * last test checks the refusals and that a refused add leaves nothing behind.
 */
#include "XmlTestSupport.h"
#include "common/xml/Document.h"
#include "common/xml/LeafElements.h"

#include <array>
#include <gtest/gtest.h>
#include <span>

using namespace quelvane::xml;
using namespace quelvane::xml::testing;

namespace {

// The order of attributes for every element. Each row gives its values in this order, and
// LeafElements takes the same list.
const std::vector<std::string_view> attributeNames = {"tipo", "codigoProfesor", "dia", "HoraInicio"};

// Values that exercise every escape of an attribute value, characters that Latin-1 and
// Windows-1252 lack (written as character references there) and one outside the BMP.
const std::vector<std::array<std::string_view, 4>> rows = {
    {"CCM", "P1", "L", "08:00"},
    {"", "Física", "X", ""},
    {"a&b<c>d\"e'f", "Euro € y 𝄞", "J", "tab\there"},
    {"línea\nnueva", "cr\rx", "  espacios  ", "Ñandú"},
};

// The timetable document's shape: the centre document's root replaced by Centro/horario.
Element emptyHorario(Document& doc)
{
    // The old root is removed first because appendDocumentElement refuses a second root. The empty
    // horario is returned for the caller to fill.
    doc.removeDocumentElement();
    Element centro = doc.createElement("Centro");
    centro.setAttribute("Codigo", "35000001");
    doc.appendDocumentElement(centro);
    Element horario = doc.createElement("horario");
    centro.appendChild(horario);
    return horario;
}

void appendAsNodes(Document& doc, Element parent, std::size_t from, std::size_t to)
{
    // Rows with index from up to but not including to, each built as one element attribute by
    // attribute in the order of attributeNames.
    for (std::size_t r = from; r < to; ++r) {
        Element element = doc.createElement("actividad");
        for (std::size_t i = 0; i < attributeNames.size(); ++i)
            element.setAttribute(attributeNames[i], rows[r][i]);
        parent.appendChild(element);
    }
}

void appendAsLeaves(Element parent, std::size_t from, std::size_t to)
{
    // A new collection for each call. size counts the added rows until appendTo moves them under
    // the parent and leaves the collection empty.
    LeafElements leaves("actividad", attributeNames);
    for (std::size_t r = from; r < to; ++r)
        leaves.add(rows[r]);
    EXPECT_EQ(leaves.size(), to - from);
    leaves.appendTo(parent);
    EXPECT_EQ(leaves.size(), 0u);
}

struct SourceCase {
    const char* what;
    std::string bytes;
};

// Four fixtures read as raw bytes, plus two inline texts that name no encoding, so each test runs
// once per way the document can be written back.
std::vector<SourceCase> sources()
{
    std::vector<SourceCase> cases;
    for (const char* fixture : {"declared-utf8-with-comments.xml", "declared-iso-8859-1.xml",
                                "declared-windows-1252.xml", "declared-utf16-le-bom.xml"})
        cases.push_back({fixture, readFile(xmlFixture(fixture))});
    cases.push_back({"no declaration", "<Centro/>"});
    cases.push_back({"declaration without encoding", "<?xml version=\"1.0\"?><Centro/>"});
    return cases;
}

class XmlLeafElementsTest : public ::testing::TestWithParam<SourceCase> { };

// The point of the class: the saved bytes cannot tell leaves from nodes, whatever the encoding,
// also when leaves and nodes alternate under one parent.
TEST_P(XmlLeafElementsTest, SavesTheBytesOfTheSameElementsMadeAsNodes)
{
    // Parsing the same bytes twice gives two independent documents whose serialized text can be
    // compared.
    Document asNodes = parseText(GetParam().bytes);
    Document asLeaves = parseText(GetParam().bytes);
    Element nodesParent = emptyHorario(asNodes);
    Element leavesParent = emptyHorario(asLeaves);

    appendAsNodes(asNodes, nodesParent, 0, rows.size());
    // Leaves for rows 0 and 1, a node for row 2, then leaves for row 3, so one parent also holds a
    // mix of both kinds.
    appendAsLeaves(leavesParent, 0, 2);
    appendAsNodes(asLeaves, leavesParent, 2, 3);
    appendAsLeaves(leavesParent, 3, rows.size());

    const std::string saved = asLeaves.serialize();
    EXPECT_EQ(saved, asNodes.serialize());
    // Reparsing the saved text and reading every attribute checks that each escape gives back the
    // original value, not only that both ways agree.
    const Document reloaded = Document::parse(saved, "recargado.xml");
    const std::vector<Element> loaded = reloaded.selectNodes("/Centro/horario/actividad");
    ASSERT_EQ(loaded.size(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t i = 0; i < attributeNames.size(); ++i)
            EXPECT_EQ(loaded[r].attribute(attributeNames[i]), rows[r][i]) << r << " " << attributeNames[i];
}

// Values prepared once, alone or a few attributes together, give the bytes of the values
// given each time.
TEST_P(XmlLeafElementsTest, PreparedValuesSaveTheSameBytes)
{
    Document asPrepared = parseText(GetParam().bytes);
    Element preparedParent = emptyHorario(asPrepared);
    LeafElements leaves("actividad", attributeNames);
    for (const auto& row : rows) {
        // Each row is added twice. First come two prepared values: attribute 0 alone, and
        // attributes 1 to 3 together from subspan(1). Then come four values prepared one by one.
        // The reference below therefore holds every row twice, built as nodes.
        const LeafElements::Value tipo = leaves.prepare(0, row[0]);
        const LeafElements::Value rest = leaves.prepare(1, std::span<const std::string_view>(row).subspan(1));
        leaves.add(std::array<const LeafElements::Value*, 2> {&tipo, &rest});
        const LeafElements::Value profesor = leaves.prepare(1, row[1]);
        const LeafElements::Value dia = leaves.prepare(2, row[2]);
        const LeafElements::Value hora = leaves.prepare(3, row[3]);
        leaves.add(std::array<const LeafElements::Value*, 4> {&tipo, &profesor, &dia, &hora});
    }
    leaves.appendTo(preparedParent);

    // Each row twice, made as nodes.
    Document twiceAsNodes = parseText(GetParam().bytes);
    Element twiceParent = emptyHorario(twiceAsNodes);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        appendAsNodes(twiceAsNodes, twiceParent, r, r + 1);
        appendAsNodes(twiceAsNodes, twiceParent, r, r + 1);
    }
    EXPECT_EQ(asPrepared.serialize(), twiceAsNodes.serialize());
}

TEST_P(XmlLeafElementsTest, NothingAddedLeavesTheParentEmpty)
{
    Document doc = parseText(GetParam().bytes);
    Document reference = parseText(GetParam().bytes);
    Element horario = emptyHorario(doc);
    emptyHorario(reference);

    // A temporary collection with no rows must leave horario without children, so it serializes
    // like the reference.
    LeafElements("actividad", attributeNames).appendTo(horario);

    EXPECT_EQ(doc.serialize(), reference.serialize());
}

INSTANTIATE_TEST_SUITE_P(Encodings, XmlLeafElementsTest, ::testing::ValuesIn(sources()),
                         [](const ::testing::TestParamInfo<SourceCase>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.what))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(XmlLeafElementsErrors, RefusesWhatWouldMakeTheDocumentUnreadable)
{
    // Names are checked when the collection is built. An element name starting with a digit, an
    // attribute name with a blank, and an attribute named twice are each refused with their own
    // sentence.
    EXPECT_EQ(errorOf([] { LeafElements("1actividad", {"tipo"}); }),
              "\"1actividad\" no es un nombre de elemento XML válido.");
    EXPECT_EQ(errorOf([] {
                  LeafElements("actividad", {"tipo", "dia tipo"});
              }),
              "\"dia tipo\" no es un nombre de atributo XML válido.");
    EXPECT_EQ(errorOf([] {
                  LeafElements("actividad", {"tipo", "dia", "tipo"});
              }),
              "El atributo tipo aparece dos veces en el elemento actividad.");

    Document doc = parseText("<Centro/>");
    Document reference = parseText("<Centro/>");
    LeafElements leaves("actividad", {"tipo", "dia"});
    // One good row is added before the refusals. size must still be 1 near the end, which shows
    // that no refused add left a partial element behind.
    leaves.add(std::array<std::string_view, 2> {"CCM", "L"});
    // The same sentence as Element::setAttribute gives, and the element is not half written.
    EXPECT_EQ(errorOf([&] {
                  leaves.add(std::array<std::string_view, 2> {"CCM", "L\x01"});
              }),
              "El valor del atributo dia del elemento actividad contiene el carácter U+0001, "
              "que un documento XML no admite.");
    EXPECT_EQ(errorOf([&] {
                  leaves.add(std::array<std::string_view, 2> {"\xC3", "L"});
              }),
              "El valor del atributo tipo del elemento actividad no es texto UTF-8 válido.");
    // The number of values must equal the number of names, and here 1 is given against 2.
    EXPECT_EQ(errorOf([&] { leaves.add(std::array<std::string_view, 1> {"CCM"}); }),
              "El elemento actividad lleva 2 atributos y se dieron 1 valores.");

    // Prepared values: a value that cannot be written says so only when an element would carry
    // it, with the sentence above; values out of their place are refused.
    const LeafElements::Value tipo = leaves.prepare(0, "CCM");
    const LeafElements::Value dia = leaves.prepare(1, "L");
    // prepare accepts a value that cannot be written. Only the add that would carry it refuses it.
    const LeafElements::Value badDia = leaves.prepare(1, "L\x01");
    const LeafElements::Value both = leaves.prepare(0, std::array<std::string_view, 2> {"\xC3", "L"});
    EXPECT_EQ(errorOf([&] {
                  leaves.add(std::array<const LeafElements::Value*, 2> {&tipo, &badDia});
              }),
              "El valor del atributo dia del elemento actividad contiene el carácter U+0001, "
              "que un documento XML no admite.");
    EXPECT_EQ(errorOf([&] { leaves.add(std::array<const LeafElements::Value*, 1> {&both}); }),
              "El valor del atributo tipo del elemento actividad no es texto UTF-8 válido.");
    EXPECT_EQ(errorOf([&] {
                  // Values must arrive in the order of the attributes they were prepared for: dia,
                  // prepared for index 1, cannot take the first place.
                  leaves.add(std::array<const LeafElements::Value*, 2> {&dia, &tipo});
              }),
              "Los valores dados no se prepararon para los atributos del elemento actividad.");
    EXPECT_EQ(errorOf([&] { leaves.add(std::array<const LeafElements::Value*, 1> {&tipo}); }),
              "El elemento actividad lleva 2 atributos y se dieron 1 valores.");
    // A default-constructed Value was prepared for no attribute and is refused like one out of
    // place.
    const LeafElements::Value none;
    EXPECT_EQ(errorOf([&] {
                  leaves.add(std::array<const LeafElements::Value*, 2> {&tipo, &none});
              }),
              "Los valores dados no se prepararon para los atributos del elemento actividad.");
    EXPECT_EQ(errorOf([&] {
                  // Two values starting at index 1 would reach index 2, past the two attributes,
                  // so prepare refuses at once.
                  leaves.prepare(1, std::array<std::string_view, 2> {"L", "X"});
              }),
              "El elemento actividad no tiene 2 atributos a partir del número 2.");
    EXPECT_EQ(leaves.size(), 1u);
    leaves.appendTo(doc.documentElement());

    Element element = reference.createElement("actividad");
    element.setAttribute("tipo", "CCM");
    element.setAttribute("dia", "L");
    reference.documentElement().appendChild(element);
    EXPECT_EQ(doc.serialize(), reference.serialize());
    // appendTo on a null Element throws, and the message names the operation.
    EXPECT_EQ(errorOf([&] { leaves.appendTo(Element()); }), "Operación XML sobre un elemento nulo: appendTo.");
}

} // namespace
