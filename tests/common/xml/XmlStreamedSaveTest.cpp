/*
 * Checks that StreamedSave writes, byte for byte, the file that Document::save writes for the same
 * "actividad" elements built as nodes, for each source encoding in sources(). The save is built
 * from a document, an emptied "horario" element inside it and a target path. It then takes
 * LeafElements batches through append, and each append leaves the batch empty. The file appears at
 * the path only on commit. A save dropped before commit leaves an earlier file untouched and no
 * other file beside it, and an element outside the document or a null Element is refused at
 * construction.
 */
#include "XmlTestSupport.h"
#include "common/xml/Document.h"
#include "common/xml/LeafElements.h"
#include "common/xml/StreamedSave.h"

#include <array>
#include <gtest/gtest.h>

using namespace quelvane::xml;
using namespace quelvane::xml::testing;

namespace {

// The order of these names matches the columns of each rows entry. savedWhole and the streamed
// test both index rows by the same running count, so the two files hold the same elements.
const std::vector<std::string_view> attributeNames = {"tipo", "codigoProfesor", "dia", "HoraInicio"};

// Every escape of an attribute value, characters that Latin-1 and Windows-1252 lack (character
// references there), one outside the BMP, and text that a shifting encoding writes in another
// character set.
const std::vector<std::array<std::string_view, 4>> rows = {
    {"CCM", "P1", "L", "08:00"},
    {"a&b<c>d\"e'f", "Euro € y 𝄞", "J", "tab\there"},
    {"línea\nnueva", "cr\rx", "  espacios  ", "Ñandú"},
    {"日本", "語", "", "x"},
};

// Batches as delivery hands them over: one element, none, a few, and more than a megabyte.
const std::vector<std::size_t> batches = {1, 0, 3, 20000};

// This replaces the parsed root with a fresh Centro that holds one empty horario, so the cases
// differ only in what the parse left outside the root element, such as its declared encoding.
Element emptyHorario(Document& doc)
{
    doc.removeDocumentElement();
    Element centro = doc.createElement("Centro");
    centro.setAttribute("Codigo", "35000001");
    centro.setAttribute("Nombre", "IES Pérez Galdós");
    doc.appendDocumentElement(centro);
    Element horario = doc.createElement("horario");
    centro.appendChild(horario);
    return horario;
}

// The reference: the same elements made as nodes, saved whole.
std::string savedWhole(const std::string& source, std::size_t elements, const std::filesystem::path& file)
{
    Document doc = parseText(source);
    Element horario = emptyHorario(doc);
    for (std::size_t e = 0; e < elements; ++e) {
        Element element = doc.createElement("actividad");
        for (std::size_t i = 0; i < attributeNames.size(); ++i)
            element.setAttribute(attributeNames[i], rows[e % rows.size()][i]);
        horario.appendChild(element);
    }
    doc.save(file);
    return readFile(file);
}

struct SourceCase {
    const char* what;
    // This is a std::string rather than a C string, so the UTF-16 fixtures keep their zero bytes.
    std::string bytes;
};

std::vector<SourceCase> sources()
{
    std::vector<SourceCase> cases;
    for (const char* fixture : {"declared-utf8-with-comments.xml", "declared-iso-8859-1.xml",
                                "declared-windows-1252.xml", "declared-utf16-le-bom.xml", "declared-utf16-be-bom.xml"})
        cases.push_back({fixture, readFile(xmlFixture(fixture))});
    cases.push_back({"no declaration", "<Centro/>"});
    cases.push_back({"declaration without encoding", "<?xml version=\"1.0\" standalone=\"yes\"?><Centro/>"});
    // An encoding that shifts between character sets keeps a state from one character to the
    // next: such a document is saved whole at the end, with the same bytes.
    cases.push_back({"stateful ISO-2022-JP", "<?xml version=\"1.0\" encoding=\"ISO-2022-JP\"?><Centro/>"});
    return cases;
}

class XmlStreamedSaveTest : public ::testing::TestWithParam<SourceCase> {
protected:
    // Only the ISO-2022-JP case is skipped, and only when it fails to parse. Any other encoding
    // that fails still fails its tests.
    void SetUp() override
    {
        // Encodings beyond UTF-8/16, ASCII, ISO-8859-x and windows-1252 come from iconv, which the
        // Windows build's libxml2 has not.
        if (std::string_view(GetParam().what).find("ISO-2022-JP") != std::string_view::npos
            && errorOf([&] { parseText(GetParam().bytes); }) != "(no error)")
            GTEST_SKIP() << "this build's libxml2 reads no ISO-2022-JP (no iconv)";
    }
};

TEST_P(XmlStreamedSaveTest, SavesTheBytesOfTheDocumentSavedWhole)
{
    TempFolder folder;
    std::size_t total = 0;
    Document doc = parseText(GetParam().bytes);
    Element horario = emptyHorario(doc);
    StreamedSave save(doc, horario, folder.path() / "streamed.xml");
    for (const std::size_t batch : batches) {
        LeafElements leaves("actividad", attributeNames);
        for (std::size_t e = 0; e < batch; ++e)
            leaves.add(rows[(total + e) % rows.size()]);
        save.append(leaves);
        // After append, the batch is empty and can be reused or dropped.
        EXPECT_EQ(leaves.size(), 0u);
        total += batch;
    }
    // Nothing is in place before the end.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "streamed.xml"));
    save.commit();

    const std::string streamed = readFile(folder.path() / "streamed.xml");
    EXPECT_EQ(streamed, savedWhole(GetParam().bytes, total, folder.path() / "whole.xml"));
    // 1 << 20 is 1048576 bytes, so this confirms the file actually grew past a megabyte.
    EXPECT_GT(streamed.size(), std::size_t {1} << 20);
}

TEST_P(XmlStreamedSaveTest, NothingAppendedSavesTheEmptyElement)
{
    TempFolder folder;
    Document doc = parseText(GetParam().bytes);
    Element horario = emptyHorario(doc);
    StreamedSave save(doc, horario, folder.path() / "streamed.xml");
    LeafElements none("actividad", attributeNames);
    // Appending an empty batch and then committing must give the same bytes as saving the document
    // with no elements.
    save.append(none);
    save.commit();

    EXPECT_EQ(readFile(folder.path() / "streamed.xml"), savedWhole(GetParam().bytes, 0, folder.path() / "whole.xml"));
}

INSTANTIATE_TEST_SUITE_P(Encodings, XmlStreamedSaveTest, ::testing::ValuesIn(sources()),
                         [](const ::testing::TestParamInfo<SourceCase>& info) {
                             std::string name;
                             for (const char c : std::string(info.param.what))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(XmlStreamedSave, ASaveDroppedBeforeCommitLeavesTheEarlierFileAlone)
{
    TempFolder folder;
    const std::filesystem::path file = folder.path() / "horario.xml";
    writeFile(file, "anterior");
    {
        Document doc = parseText("<Centro/>");
        Element horario = emptyHorario(doc);
        StreamedSave save(doc, horario, file);
        LeafElements leaves("actividad", attributeNames);
        for (std::size_t e = 0; e < 30000; ++e)
            leaves.add(rows[e % rows.size()]);
        save.append(leaves);
    }
    EXPECT_EQ(readFile(file), "anterior");
    // One name in the folder means no temporary file was left beside horario.xml.
    EXPECT_EQ(namesIn(folder.path()).size(), 1u);
}

TEST(XmlStreamedSave, RefusesAnElementOutsideTheDocument)
{
    TempFolder folder;
    Document doc = parseText("<Centro/>");
    // createElement gives an element not yet attached to the document, which is a different
    // refusal from the null Element below.
    Element loose = doc.createElement("horario");
    EXPECT_EQ(errorOf([&] { StreamedSave(doc, loose, folder.path() / "horario.xml"); }),
              "El elemento que recibe los elementos del documento XML no está en el documento.");
    EXPECT_EQ(errorOf([&] { StreamedSave(doc, Element(), folder.path() / "horario.xml"); }),
              "Operación XML sobre un elemento nulo o de otro documento: StreamedSave.");
}

} // namespace
