#include "common/centre/CentreRoot.h"

#include "common/Error.h"
#include "common/platform/PathText.h"
#include "common/xml/Document.h"

#include <gtest/gtest.h>
#include <string>

namespace quelvane::centre {
namespace {

struct RootCase {
    std::string document;
    std::string afterPath; // what the message says after the file's path; empty when the root is accepted
};

class CentreRoot : public testing::TestWithParam<RootCase> { };

// Intake and delivery refuse another document with this one sentence.
TEST_P(CentreRoot, AcceptsCentroAndNamesAnyOtherRoot)
{
    const std::filesystem::path file = std::filesystem::path("docs") / "centro.xml";
    const xml::Document document = xml::Document::parse(GetParam().document, "centro.xml");
    std::string message;
    try {
        EXPECT_EQ(centreRoot(document, file).name(), "Centro");
    } catch (const Error& error) {
        message = error.what();
    }
    EXPECT_EQ(message,
              GetParam().afterPath.empty() ? "" : "El archivo " + platform::pathText(file) + GetParam().afterPath);
}

INSTANTIATE_TEST_SUITE_P(
    Centre, CentreRoot,
    testing::Values(RootCase {"<Centro Codigo=\"38001234\"><Materias/></Centro>", ""},
                    RootCase {"<Horario Codigo=\"38001234\"><Materias/></Horario>",
                              " no es un documento del centro: su elemento raíz es «Horario» en lugar de «Centro»."},
                    // Element names are case-sensitive in XML.
                    RootCase {"<centro/>",
                              " no es un documento del centro: su elemento raíz es «centro» en lugar de «Centro»."}));

} // namespace
} // namespace quelvane::centre
