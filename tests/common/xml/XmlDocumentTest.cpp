#include "TestFiles.h"
#include "XmlTestSupport.h"
#include "common/Error.h"
#include "common/platform/FaultInjection.h"
#include "common/xml/Document.h"

#include <gtest/gtest.h>

using namespace quelvane;
using namespace quelvane::xml;
using namespace quelvane::xml::testing;

namespace {

// What the timetable document does to the centre document: the old root goes, a new one is
// built and appended, and everything else at document level stays where it was, also when the
// document was loaded only for reading, as delivery loads it.
TEST(XmlDocumentTest, ReplacingTheRootKeepsDocumentLevelNodesAndAppendsTheNewRootLast)
{
    const std::filesystem::path file = xmlFixture("declared-utf8-with-comments.xml");
    for (const bool forReading : {false, true}) {
        SCOPED_TRACE(forReading ? "loadForReading" : "load");
        Document doc = forReading ? Document::loadForReading(file) : Document::load(file);
        const Element old = doc.selectSingleNode("/Centro");
        const std::string code = old.attribute("Codigo");

        doc.removeDocumentElement();
        EXPECT_TRUE(doc.documentElement().isNull());
        EXPECT_TRUE(doc.selectNodes("/Centro/Materias/Materia").empty());

        Element centro = doc.createElement("Centro");
        centro.setAttribute("Codigo", code);
        centro.setAttribute("Nombre", "IES Las Palmas");
        centro.setAttribute("CursoEscolar", "");
        centro.setAttribute("FechaExportacion", "11/12/2026 10:00:00");
        centro.setAttribute("Version", "3");
        centro.appendChild(doc.createElement("horario"));
        doc.appendDocumentElement(centro);
        Element horario = doc.selectSingleNode("/Centro/horario");
        ASSERT_FALSE(horario.isNull());
        Element actividad = doc.createElement("actividad");
        actividad.setAttribute("dia", "L");
        horario.appendChild(actividad);

        EXPECT_EQ(doc.serialize(),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<!--Exportación de prueba-->\n"
                  "<?generador versión=\"2.1\"?>\n"
                  "<!--fin-->\n"
                  "<Centro Codigo=\"35000001\" Nombre=\"IES Las Palmas\" CursoEscolar=\"\" "
                  "FechaExportacion=\"11/12/2026 10:00:00\" Version=\"3\">"
                  "<horario><actividad dia=\"L\"/></horario></Centro>\n");
        EXPECT_EQ(doc.documentElement().name(), "Centro");
    }
}

TEST(XmlDocumentTest, EmptyDocumentHasNoDeclarationAndTakesARoot)
{
    Document doc;
    EXPECT_TRUE(doc.documentElement().isNull());
    EXPECT_TRUE(doc.selectNodes("/Centro").empty());
    EXPECT_EQ(doc.declaredEncoding(), "");

    doc.appendDocumentElement(doc.createElement("Centro"));

    EXPECT_EQ(doc.serialize(), "<Centro/>\n");
}

TEST(XmlDocumentTest, SetAttributeAppendsInCallOrderAndReplacesInPlace)
{
    Document doc;
    Element element = doc.createElement("actividad");
    element.setAttribute("b", "1");
    element.setAttribute("a", "2");
    element.setAttribute("b", "x & \"y\" <z>");
    element.setAttribute("c", "");
    doc.appendDocumentElement(element);

    EXPECT_EQ(doc.serialize(), "<actividad b=\"x &amp; &quot;y&quot; &lt;z&gt;\" a=\"2\" c=\"\"/>\n");
    EXPECT_EQ(element.attribute("b"), "x & \"y\" <z>");
    EXPECT_TRUE(element.hasAttribute("c"));
}

TEST(XmlDocumentTest, ElementsNeverAppendedHaveNoParentAndAreNotInTheTree)
{
    Document doc = parseText("<Centro/>");
    Element loose = doc.createElement("horario");
    doc.createElement("unused");

    EXPECT_TRUE(loose.parent().isNull());
    EXPECT_TRUE(doc.selectNodes("/Centro/horario").empty());
    EXPECT_EQ(doc.serialize(), "<Centro/>\n");
}

TEST(XmlDocumentTest, MovedDocumentKeepsItsTree)
{
    Document first = parseText("<Centro Codigo=\"1\"/>");
    Element created = first.createElement("horario");
    Document second = std::move(first);
    second.documentElement().appendChild(created);

    EXPECT_EQ(second.serialize(), "<Centro Codigo=\"1\"><horario/></Centro>\n");
}

// Mistakes in the calling code that would otherwise produce a file that does not load again.
TEST(XmlDocumentTest, RefusesEditsThatWouldWriteABrokenDocument)
{
    Document doc = parseText("<Centro/>");
    Element root = doc.documentElement();
    Document other;

    EXPECT_THROW(doc.createElement("dos palabras"), Error);
    EXPECT_THROW(doc.createElement(""), Error);
    EXPECT_THROW(root.setAttribute("1codigo", "x"), Error);
    EXPECT_THROW(root.setAttribute("Nombre", "control \x01 char"), Error);
    EXPECT_THROW(root.setAttribute("Nombre", "bad \xFF utf-8"), Error);
    EXPECT_THROW(root.setAttribute("Nombre", "cut \xC3"), Error);
    EXPECT_THROW(doc.appendDocumentElement(doc.createElement("Centro")), Error);
    EXPECT_THROW(root.appendChild(other.createElement("horario")), Error);
    EXPECT_THROW(root.appendChild(root), Error);
    EXPECT_THROW(Element().setAttribute("a", "b"), Error);
    EXPECT_EQ(doc.serialize(), "<Centro/>\n");

    EXPECT_EQ(errorOf([&] { root.setAttribute("Nombre", "control \x01 char"); }),
              "El valor del atributo Nombre del elemento Centro contiene el carácter U+0001, "
              "que un documento XML no admite.");
}

// Intake reads the centre document once, parsing it as it comes in pieces and hashing the same
// pieces: every byte is seen once and in order, every element and attribute is there, and a
// failure to read is reported as such rather than as a malformed document.
TEST(XmlDocumentTest, LoadForReadingSeesEveryByteAndKeepsElementsAndAttributes)
{
    quelvane::testsupport::TempFolder folder;
    const std::filesystem::path file = folder.path() / "centro.xml";
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Centro>\n  <Materias>\n";
    for (int i = 0; i < 3000; ++i)
        text += "    <Materia Codigo=\"M" + std::to_string(i) + "\" Denominacion=\"  Lengua  \"/>\n";
    text += "  </Materias>\n</Centro>\n";
    writeFile(file, text);
    ASSERT_GT(text.size(), 150'000u);

    std::string seen;
    const Document doc = Document::loadForReading(file, [&seen](std::string_view piece) { seen += piece; });
    EXPECT_EQ(seen, text);
    const std::vector<Element> subjects = doc.selectNodes("/Centro/Materias/Materia");
    ASSERT_EQ(subjects.size(), 3000u);
    EXPECT_EQ(subjects.back().attribute("Codigo"), "M2999");
    EXPECT_EQ(subjects.front().attribute("Denominacion"), "  Lengua  ");

    platform::FaultInjection failingRead(2); // open, then the first read
    EXPECT_EQ(errorOf([&] { Document::loadForReading(file); }), "No se pudo leer el archivo " + file.string() + ".");
}

// Delivery reads a few collections of a large centre document: only those become nodes, and
// the rest is still parsed, so that a document broken anywhere is refused as before.
TEST(XmlDocumentTest, LoadForReadingOnlyPathsKeepsTheirElementsAndChecksTheRest)
{
    const std::string_view onlyPaths[] = {"/Centro/Materias/Materia", "/Centro/Grupos/Grupo"};
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!--antes-->\n<?gen v=\"1\"?>\n";
    const std::string body
        = "<Centro Codigo=\"35000001\">texto<!--dentro-->\n"
          "  <Departamentos><Departamento Codigo=\"D1\"><![CDATA[x]]></Departamento></Departamentos>\n"
          "  <Materias><Materia Codigo=\"M&amp;1\"><Nota/></Materia><Materia Codigo=\"M2\"/></Materias>\n"
          "  <Grupos><Grupo Codigo=\"1A\"><MateriasGrupo><MateriaGrupo Materia=\"M2\"/>"
          "</MateriasGrupo></Grupo></Grupos>\n"
          "</Centro>\n<!--después-->\n";
    const quelvane::testsupport::TempFolder folder;
    const std::filesystem::path file = folder.path() / "centro.xml";
    writeFile(file, head + body);

    Document doc = Document::loadForReading(file, {}, onlyPaths);
    EXPECT_EQ(doc.documentElement().attribute("Codigo"), "35000001");
    const std::vector<Element> subjects = doc.selectNodes("/Centro/Materias/Materia");
    ASSERT_EQ(subjects.size(), 2u);
    EXPECT_EQ(subjects[0].attribute("Codigo"), "M&1");
    EXPECT_EQ(subjects[1].line(), 6);
    EXPECT_EQ(doc.selectSingleNode("/Centro/Grupos/Grupo").attribute("Codigo"), "1A");
    for (const std::string_view leftOut :
         {"/Centro/Departamentos", "/Centro/Materias/Materia/Nota", "/Centro/Grupos/Grupo/MateriasGrupo"})
        EXPECT_TRUE(doc.selectNodes(leftOut).empty()) << leftOut;
    // What lies outside the root stays for the document that replaces it, as after a whole load.
    Document whole = Document::loadForReading(file);
    for (Document* replaced : {&doc, &whole}) {
        replaced->removeDocumentElement();
        replaced->appendDocumentElement(replaced->createElement("Centro"));
    }
    EXPECT_EQ(doc.serialize(), whole.serialize());
    EXPECT_EQ(doc.serialize(), head + "<!--después-->\n<Centro/>\n");

    // Another root is still there to be named; a fault inside a part left out is still found.
    writeFile(file, "<Otro><Materias/></Otro>");
    EXPECT_EQ(Document::loadForReading(file, {}, onlyPaths).documentElement().name(), "Otro");
    writeFile(file, "<Centro><Departamentos><Departamento></Departamentos></Centro>");
    const std::string refusal = errorOf([&] { Document::loadForReading(file); });
    EXPECT_NE(refusal, "");
    EXPECT_EQ(errorOf([&] { Document::loadForReading(file, {}, onlyPaths); }), refusal);
}

// Messages name an element's line; libxml2 alone stops counting at 65535.
TEST(XmlDocumentTest, ElementsKnowTheirLineAlsoPastSixteenBits)
{
    std::string text = "<?xml version=\"1.0\"?>\n<Centro>\n<A/>\n";
    text += std::string(70000, '\n') + "<B x=\"1\"/>\n</Centro>\n";
    const quelvane::testsupport::TempFolder folder;
    quelvane::testsupport::writeFile(folder.path() / "largo.xml", text);
    for (const Document& document :
         {Document::parse(text, "largo.xml"), Document::loadForReading(folder.path() / "largo.xml")}) {
        EXPECT_EQ(document.documentElement().line(), 2);
        EXPECT_EQ(document.selectSingleNode("/Centro/A").line(), 3);
        EXPECT_EQ(document.selectSingleNode("/Centro/B").line(), 70004);
    }
    Document made;
    EXPECT_EQ(made.createElement("C").line(), 0);
    EXPECT_EQ(Element().line(), 0);
}

} // namespace
