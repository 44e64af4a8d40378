/*
 * Checks the document a delivery run writes beside the centre document. Its XML declaration and
 * the nodes before the root are kept in order, and the Centro root is rebuilt with a fresh
 * FechaExportacion and only an empty horario under it. The centre document itself is never
 * modified. The output path puts ResultadoVortimo before the whole file name in the same folder,
 * and a second run overwrites the first output instead of leaving an extra file behind.
 */
#include "DeliveryTestSupport.h"
#include "TestXml.h"
#include "common/platform/RegionalTime.h"
#include "delivery/Delivery.h"

#include <gtest/gtest.h>

namespace quelvane::deliverytest {
namespace {

namespace fs = std::filesystem;

const fs::path dataFolder = fs::path(QUELVANE_TEST_DATA) / "delivery";

// One fixture file with what its output must hold; the declaration is compared byte for byte
// against the start of the output, so quotes and case must match exactly.
struct HeaderCase {
    const char* name;
    const char* fixture;
    std::string declaration;
    // The expected root, in the document's own encoding, with @DATE@ for FechaExportacion.
    std::string root;
    // Document-level nodes before the root that must survive, in order.
    std::vector<std::string> prolog;
};

// Lets gtest print a failing case by its name rather than dumping the struct's bytes.
void PrintTo(const HeaderCase& c, std::ostream* out)
{
    *out << c.name;
}

class CentreHeader : public ::testing::TestWithParam<HeaderCase> { };

TEST_P(CentreHeader, IsCopiedIntoANewRootWithOnlyHorarioUnderIt)
{
    const HeaderCase& c = GetParam();
    TempFolder folder;
    writeLookupTables(folder.path(), weekTables());
    // An empty SOLUC keeps the timetable empty, so the expected root holds only <horario/> and the
    // test exercises the header alone.
    writeSoluc(folder.path(), {});
    const fs::path document = folder.path() / c.fixture;
    fs::copy_file(dataFolder / c.fixture, document);
    const std::string input = readFile(document);

    const delivery::DeliverySummary summary
        = delivery::runDelivery(store::Store::ofUser(), document, folder.path(), someMoment);

    const std::string output = readFile(summary.outputFile);
    EXPECT_EQ(output.substr(0, c.declaration.size()), c.declaration);
    std::string root = c.root;
    // The placeholder is six characters long; the regional text of the fixed someMoment is escaped
    // as an attribute value because that is how the run writes it inside FechaExportacion.
    root.replace(root.find("@DATE@"), 6, testsupport::escapedAttribute(platform::regionalDateTime(someMoment)));
    const std::size_t rootStart = output.find("<Centro");
    ASSERT_NE(rootStart, std::string::npos) << output;
    // Trailing CR and LF are dropped so the comparison holds whether the writer ends the file with
    // a line break or not.
    std::string fromRoot = output.substr(rootStart);
    while (!fromRoot.empty() && (fromRoot.back() == '\n' || fromRoot.back() == '\r'))
        fromRoot.pop_back();
    EXPECT_EQ(fromRoot, root);
    // The search resumes where the previous node was found, so prolog nodes must appear in the
    // listed order; a node not found gives npos, which fails the less-than check against
    // rootStart.
    std::size_t position = 0;
    for (const std::string& node : c.prolog) {
        position = output.find(node, position);
        EXPECT_LT(position, rootStart) << node << " is not kept before the root";
    }
    EXPECT_EQ(readFile(document), input) << "the centre document itself must not change";
}

INSTANTIATE_TEST_SUITE_P(
    Delivery, CentreHeader,
    ::testing::Values(HeaderCase {"Utf8WithFurtherAttributesAndCollections",
                                  "header-utf8-with-extras.xml",
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                                  // Trimmed, Ō passes through Windows-1252 as intake would keep it, Otro and the
                                  // old FechaExportacion dropped, every collection gone.
                                  "<Centro Codigo=\"38001234\" Nombre=\"IES Ñandú ?kubo\" CursoEscolar=\"2024-2025\" "
                                  "FechaExportacion=\"@DATE@\" Version=\"3.1\"><horario/></Centro>",
                                  {"<!-- Exportado por Pincel-eKade -->", "<?procesado por=\"prueba\"?>"}},
                      HeaderCase {
                          "Latin1WithAMissingAttribute",
                          "header-latin1-no-curso.xml",
                          "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>",
                          "<Centro Codigo=\"38001234\" Nombre=\"IES \xD1"
                          "and\xFA\" CursoEscolar=\"\" FechaExportacion=\"@DATE@\" Version=\"2.0\"><horario/></Centro>",
                          {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OutputPath, IsResultadoVortimoBeforeTheFileNameInTheSameFolder)
{
    // The prefix goes before the whole file name, not its stem: case, inner dots, a missing
    // extension and a relative path all pass through unchanged.
    const std::vector<std::pair<fs::path, fs::path>> cases = {
        {"/datos/centro.xml", "/datos/ResultadoVortimocentro.xml"},
        {"/datos/curso 2024/Centro.XML", "/datos/curso 2024/ResultadoVortimoCentro.XML"},
        {"/datos/centro", "/datos/ResultadoVortimocentro"},
        {"/datos/centro.v2.xml", "/datos/ResultadoVortimocentro.v2.xml"},
        {"centro.xml", "ResultadoVortimocentro.xml"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(delivery::outputPathFor(input), expected) << input;
}

TEST(OutputPath, ASecondRunReplacesTheFirstOutput)
{
    TempFolder folder;
    writeLookupTables(folder.path(), weekTables());
    const fs::path document = writeCentreDocument(folder.path());
    writeSoluc(folder.path(), {lesson("MAT", 1, 1, "1ESOA"), lesson("MAT", 1, 2, "1ESOA")});
    const fs::path first
        = delivery::runDelivery(store::Store::ofUser(), document, folder.path(), someMoment).outputFile;
    EXPECT_EQ(first, folder.path() / "ResultadoVortimocentro.xml");

    // A single lesson on day 2 replaces the two day-1 lessons, so the output shows only the M row
    // and nothing from the first run.
    writeSoluc(folder.path(), {lesson("MAT", 2, 1, "1ESOA")});
    const fs::path second
        = delivery::runDelivery(store::Store::ofUser(), document, folder.path(), someMoment).outputFile;

    EXPECT_EQ(second, first);
    EXPECT_EQ(horarioContent(readFile(second)),
              serialized({{"CCM", "P1", "1ESOA", "MAT", "AULA-101", "M", "08:00", "08:55"}}));
    // A count of ten entries fails if either run left a backup, temporary or second output file in
    // the folder.
    EXPECT_EQ(namesIn(folder.path()).size(), 10u)
        << "seven tables, the two documents and the folder's lock file, nothing left aside";
}

} // namespace
} // namespace quelvane::deliverytest
