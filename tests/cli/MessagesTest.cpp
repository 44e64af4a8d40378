/*
 * Pins the exact words and exit codes of quelvane-cli for usage errors, missing inputs, bad
 * working folders and malformed XML, both as plain standard error and as one JSON object under
 * --json. Parameterized suites hold the cases as tables; each fixture writes its sample documents
 * into fresh temporary folders and fills the {docs} and {work} marks with their paths before
 * comparing. Another suite runs intake and its dry run check on the same broken documents and
 * compares snapshots of the working folder taken before and after. The last tests check only exit
 * codes of many command lines and what help and version print.
 */
#include "CliSafetySupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

// What the command line says when something is wrong: the exit code and the whole message, for
// each kind of mistake a school's staff or a script makes.
namespace quelvane::cli {
namespace {

using namespace testsupport;
namespace fs = std::filesystem;

// A small valid document shared by Messages and JsonShape.
const std::string centreDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<Centro Codigo="1" Nombre="IES Prueba">
  <Materias><Materia Codigo="MAT" Denominacion="Matemáticas"/><Materia Codigo="LEN" Denominacion="Lengua"/></Materias>
</Centro>
)";

// Opens Centro and then depth <a> tags that are never closed, all on one line of 8 + 3 × depth
// characters.
std::string nested(int depth)
{
    std::string text = "<Centro>";
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    return text;
}

struct MessageCase {
    const char* name;
    // The arguments, with {docs} and {work} standing for the documents' folder and the working
    // folder.
    std::string arguments;
    int exitCode;
    std::string message; // the whole standard error, with the same stand-ins
};

// Each case starts from fresh folders holding the sample documents; a run gets only the backup
// store through the environment.
class Messages : public testing::TestWithParam<MessageCase> {
protected:
    void SetUp() override
    {
        writeFile(documents.path() / "centro.xml", centreDocument);
        writeFile(documents.path() / "latin1.xml", "<?xml version=\"1.0\"?>\n<Centro Nombre=\"Le\xf3n\"/>\n");
        writeFile(documents.path() / "tag.xml", "<?xml version=\"1.0\"?>\n<Centro Codigo=\"1\"\n");
        writeFile(documents.path() / "empty.xml", "");
        // 300 levels, over the limit of 256 that TooDeep names: its column 777 is where the 257th
        // <a> begins, since <Centro> takes 8 columns and 256 tags take 768.
        writeFile(documents.path() / "deep.xml", nested(300));
        // The & is at column 19, and the blank after it, column 20, is where BareAmpersand expects
        // the missing name.
        writeFile(documents.path() / "amp.xml", "<Centro Nombre=\"A & B\"/>");
        // An ordinary file, given as a working folder in WorkingFolderIsAFile.
        writeFile(documents.path() / "a-file", "");
        // {work} is filled with this subfolder, which has to exist; cases that need a missing
        // folder add /no to it.
        fs::create_directory(work.path() / "vtemp");
    }

    std::string filled(const std::string& text) const
    {
        // Paths are written as standard error shows them, with no JSON escaping.
        return filledPaths(text, {{"{docs}", documents.path()}, {"{work}", work.path() / "vtemp"}}, false);
    }

    TempFolder documents;
    TempFolder work;
    // The backup store, passed to every run through QUELVANE_BACKUP_DIR.
    TempFolder store;
};

TEST_P(Messages, ExitCodeAndMessage)
{
    const MessageCase& c = GetParam();
    const Outcome outcome = runCli(filled(c.arguments), "QUELVANE_BACKUP_DIR=" + quoted(store.path().string()));
    EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.err;
    // The whole of standard error must match, with exactly one newline at its end.
    EXPECT_EQ(outcome.err, filled(c.message) + "\n");
    EXPECT_EQ(outcome.out, "");
}

// Every usage message ends with this text, with no period after --help.
const std::string useHelp = ". Use quelvane-cli --help";
// Ends every working-folder message, after that message's own final period.
const std::string chooseAnother = " Para usar otra carpeta de trabajo, indíquela con la opción --workdir CARPETA de "
                                  "quelvane-cli o con la variable de entorno QUELVANE_WORKDIR.";

// Usage errors exit with 2, missing inputs with 3 and the host's fixed text first, working-folder
// problems with 1 (or 3 when deliver cannot look for SOLUC) and XML errors with 1. Where Windows
// answers differently, the expected text is chosen by fs::path::preferred_separator, which is '/'
// everywhere but Windows. The name lambda makes each case's name its test name, so names must stay
// unique and be valid gtest names.
INSTANTIATE_TEST_SUITE_P(
    Cli, Messages,
    testing::Values(
        // Usage: one line, what is wrong and where to look.
        MessageCase {"NoCommand", "", 2,
                     "quelvane-cli: falta la orden (intake, check, deliver, backups, restore, timetables, "
                     "restore-timetable o help)"
                         + useHelp},
        MessageCase {"UnknownCommand", "importar x.xml", 2, "quelvane-cli: orden desconocida: «importar»" + useHelp},
        MessageCase {"UnknownOption", "intake x.xml --force", 2, "quelvane-cli: opción desconocida: --force" + useHelp},
        MessageCase {"NoDocument", "check", 2,
                     "quelvane-cli: la orden check necesita el documento del centro (CENTRO.xml)" + useHelp},
        MessageCase {"TwoDocuments", "deliver a.xml b.xml", 2,
                     "quelvane-cli: la orden deliver admite un solo documento del centro y se han dado 2" + useHelp},
        MessageCase {"WorkdirWithoutFolder", "backups --workdir", 2,
                     "quelvane-cli: falta la carpeta tras --workdir" + useHelp},

        // The host's fixed text first, then which file and why.
        MessageCase {"DocumentMissing", "intake {docs}/no-esta.xml --workdir {work}", 3,
                     "No existe archivo. No existe el documento del centro «{docs}/no-esta.xml»."},
        MessageCase {"DocumentInMissingFolder", "check {docs}/otra/centro.xml --workdir {work}", 3,
                     "No existe archivo. No existe la carpeta «{docs}/otra», donde se buscó el documento del centro "
                     "«centro.xml»."},
        MessageCase {"DocumentIsAFolder", "intake {docs} --workdir {work}", 3,
                     "No existe archivo. «{docs}» es una carpeta y no un archivo; elija el documento del centro "
                     "dentro de ella."},
        MessageCase {"DocumentIsAUrl", "intake file://{docs}/centro.xml --workdir {work}", 3,
                     "No existe archivo. «file://{docs}/centro.xml» es una dirección (URL) y no la ruta de un "
                     "archivo; indique el documento del centro por su ruta, sin «file://»."},
        // A Windows path: on Windows a path like any other; elsewhere one that cannot exist.
        MessageCase {"DocumentOnADrive", "intake 'C:\\Datos\\centro.xml' --workdir {work}", 3,
                     fs::path::preferred_separator == '/'
                         ? "No existe archivo. «C:\\Datos\\centro.xml» es una ruta de Windows, que en este sistema "
                           "no existe; indique el documento del centro por su ruta aquí (la unidad C: de Wine es la "
                           "carpeta drive_c de su prefijo, por omisión ~/.wine)."
                         : "No existe archivo. No existe la carpeta «C:\\Datos», donde se buscó el documento del "
                           "centro «centro.xml»."},
        MessageCase {"DeliveryDocumentMissing", "deliver {docs}/no-esta.xml --workdir {work}", 3,
                     "No existe archivo XML o Solución. No existe el documento del centro «{docs}/no-esta.xml»."},
        MessageCase {"DeliverySolucMissing", "deliver {docs}/centro.xml --workdir {work}", 3,
                     "No existe archivo XML o Solución. No existe la solución SOLUC.DBF en la carpeta de trabajo "
                     "«{work}»: Vortimo la escribe al calcular el horario; calcule el horario en Vortimo antes de "
                     "pasarlo."},

        // The working folder: what is wrong and how to choose another.
        MessageCase {"WorkingFolderMissing", "intake {docs}/centro.xml --workdir {work}/no", 1,
                     "No existe la carpeta de trabajo «{work}/no»." + chooseAnother},
        MessageCase {"WorkingFolderIsAFile", "check {docs}/centro.xml --workdir {docs}/a-file", 1,
                     "La carpeta de trabajo «{docs}/a-file» es un archivo y no una carpeta." + chooseAnother},
        MessageCase {"WorkingFolderNameTooLong", "intake {docs}/centro.xml --workdir {work}/" + std::string(300, 'x'),
                     1,
                     // Windows does not say that a name is too long when asked about it: it is not found.
                     fs::path::preferred_separator == '/'
                         ? "No se puede abrir la carpeta de trabajo «{work}/" + std::string(300, 'x')
                             + "»: el nombre o la ruta es demasiado largo; use una carpeta con una ruta más corta."
                             + chooseAnother
                         : "No existe la carpeta de trabajo «{work}/" + std::string(300, 'x') + "»." + chooseAnother},
        MessageCase {"DeliveryWithoutWorkingFolder", "deliver {docs}/centro.xml --workdir {work}/no", 3,
                     "No existe archivo XML o Solución. No se puede buscar la solución SOLUC.DBF. No existe la "
                     "carpeta de trabajo «{work}/no»."
                         + chooseAnother},

        // The XML parser's errors, in our words, with line and column.
        MessageCase {"NotUtf8", "intake {docs}/latin1.xml --workdir {work}", 1,
                     "El archivo {docs}/latin1.xml no es un documento XML válido: línea 2, columna 19: el texto no "
                     "está en la codificación que declara el documento (o en UTF-8 si no declara ninguna); guárdelo "
                     "en UTF-8 o indique su codificación en la primera línea, por ejemplo <?xml version=\"1.0\" "
                     "encoding=\"ISO-8859-1\"?>."},
        MessageCase {"UnfinishedStartTag", "check {docs}/tag.xml --workdir {work}", 1,
                     "El archivo {docs}/tag.xml no es un documento XML válido: línea 3, columna 1: una etiqueta de "
                     "apertura no está cerrada con «>» o «/>»."},
        MessageCase {"EmptyFile", "intake {docs}/empty.xml --workdir {work}", 1,
                     "El archivo {docs}/empty.xml no es un documento XML válido: línea 1, columna 1: está vacío o no "
                     "contiene ningún "
                     "elemento."},
        MessageCase {"TooDeep", "intake {docs}/deep.xml --workdir {work}", 1,
                     "El archivo {docs}/deep.xml no es un documento XML válido: línea 1, columna 777: los elementos "
                     "están anidados a demasiada profundidad (más de 256 niveles)."},
        MessageCase {"BareAmpersand", "intake {docs}/amp.xml --workdir {work}", 1,
                     "El archivo {docs}/amp.xml no es un documento XML válido: línea 1, columna 20: falta el nombre de "
                     "un elemento o atributo (¿un «<» o «&» que sobra?)."}),
    [](const testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// With --json every outcome is one JSON object on standard output, of the same shape for every
// command: success, a missing input, an engine error and a usage error alike.
struct JsonCase {
    const char* name;
    std::string arguments;
    int exitCode;
    std::string begins; // the envelope up to "summary", with the stand-ins
    std::string contains; // a part of the rest
};

// The same folders as Messages, but expected text is filled with JSON escaping, so on Windows each
// backslash in a path is doubled.
class JsonShape : public testing::TestWithParam<JsonCase> {
protected:
    void SetUp() override
    {
        writeFile(documents.path() / "centro.xml", centreDocument);
        fs::create_directory(work.path() / "vtemp");
    }

    std::string filled(const std::string& text) const
    {
        return filledPaths(text, {{"{docs}", documents.path()}, {"{work}", work.path() / "vtemp"}}, true);
    }

    TempFolder documents;
    TempFolder work;
    TempFolder store;
};

TEST_P(JsonShape, EveryOutcome)
{
    const JsonCase& c = GetParam();
    // Run from another folder, so that a relative document comes out absolute.
    const Outcome outcome = runCli(
        filledPaths(c.arguments, {{"{docs}", documents.path()}, {"{work}", work.path() / "vtemp"}}, false),
        "cd " + quoted(documents.path().string()) + " && QUELVANE_BACKUP_DIR=" + quoted(store.path().string()));
    EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.out;
    // Even failures are reported on standard output as JSON, leaving standard error empty.
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(isJson(outcome.out)) << outcome.out;
    // Only the envelope up to summary is compared exactly; the rest is just searched for the
    // case's contains text.
    EXPECT_EQ(outcome.out.substr(0, filled(c.begins).size()), filled(c.begins)) << outcome.out;
    EXPECT_NE(outcome.out.find(filled(c.contains)), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.out.back(), '\n');
    EXPECT_EQ(outcome.out.find(":\"\""), std::string::npos) << "an empty string instead of null: " << outcome.out;
}

// The envelope keys come in one order in every case: command, document, workdir, ok, exitCode,
// summary, warnings, error. A failure has a null summary and an error with a code (missingInput,
// failed or usage). UsageError puts --json before the command and gets a null document and
// workdir; DeliverMissingSoluc's contains text, a quote and two braces before the newline, needs
// the message to end the object.
INSTANTIATE_TEST_SUITE_P(
    Cli, JsonShape,
    testing::Values(
        JsonCase {"Intake", "intake centro.xml --workdir {work} --json", 0,
                  R"({"command":"intake","document":"{docs}/centro.xml","workdir":"{work}","ok":true,"exitCode":0,)"
                  R"("summary":{"tables":[)",
                  R"(,"warnings":[],"error":null})"},
        JsonCase {"Check", "check centro.xml --workdir {work} --json", 0,
                  R"({"command":"check","document":"{docs}/centro.xml","workdir":"{work}","ok":true,"exitCode":0,)"
                  R"("summary":{"summary":{"tables":[)",
                  R"("error":null})"},
        JsonCase {"DeliverMissingSoluc", "deliver centro.xml --workdir {work} --json", 3,
                  R"({"command":"deliver","document":"{docs}/centro.xml","workdir":"{work}","ok":false,"exitCode":3,)"
                  R"("summary":null,"warnings":[],"error":{"code":"missingInput","message":"No existe archivo XML o )"
                  R"(Solución. No existe la solución SOLUC.DBF)",
                  "\"}}\n"},
        JsonCase {"Backups", "backups --workdir {work} --json", 0,
                  R"({"command":"backups","document":null,"workdir":"{work}","ok":true,"exitCode":0,"summary":{)",
                  R"("backups":[]},"warnings":[],"error":null})"},
        JsonCase {"RestoreWithoutBackups", "restore --workdir {work} --json", 3,
                  R"({"command":"restore","document":null,"workdir":"{work}","ok":false,"exitCode":3,)"
                  R"("summary":null,"warnings":[],"error":{"code":"missingInput",)",
                  "No hay ninguna copia de seguridad"},
        JsonCase {"EngineError", "intake centro.xml --workdir {work}/no --json", 1,
                  R"({"command":"intake","document":"{docs}/centro.xml","workdir":"{work}/no","ok":false,)"
                  R"("exitCode":1,"summary":null,"warnings":[],"error":{"code":"failed","message":"No existe la )"
                  R"(carpeta de trabajo)",
                  "QUELVANE_WORKDIR."},
        JsonCase {"UsageError", "--json intake", 2,
                  R"({"command":"intake","document":null,"workdir":null,"ok":false,"exitCode":2,"summary":null,)"
                  R"("warnings":[],"error":{"code":"usage","message":"quelvane-cli: la orden intake necesita)",
                  "Use quelvane-cli --help"},
        JsonCase {"Version", "--version --json", 0,
                  R"({"command":"version","document":null,"workdir":null,"ok":true,"exitCode":0,"summary":{"version":)",
                  R"("error":null})"}),
    [](const testing::TestParamInfo<JsonCase>& info) { return std::string(info.param.name); });

// A document that stops an intake stops its dry run (check) alike: the same exit code and message,
// nothing on standard output, and the working folder as it was.
struct FailureCase {
    const char* title;
    const char* document; // nullptr: the file is not there
    int exitCode;
    const char* message;
};

// The folders, run and document come from SafetyCommand; each parameter pairs a command name with
// a failure case.
class CommandFailure : public SafetyCommand,
                       public testing::TestWithParam<std::tuple<std::string_view, FailureCase>> { };

TEST_P(CommandFailure, ExitCodeMessageAndFolderUnchanged)
{
    const auto& [command, c] = GetParam();
    // A null document leaves entrada.xml absent, which the missing_document case relies on.
    if (c.document)
        writeFile(documents.path() / "entrada.xml", c.document);
    // The working folder is snapshotted before the run and compared after, so neither intake nor
    // check may change it when the document fails.
    const auto before = snapshot(work.path());
    const Outcome outcome = run(std::string(command) + " " + document("entrada.xml"));
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    // Even a failure's message ends in a newline.
    EXPECT_EQ(outcome.err.back(), '\n');
    EXPECT_EQ(snapshot(work.path()), before);
}

// Combine runs each of the three documents with both commands, six tests in all.
INSTANTIATE_TEST_SUITE_P(
    Cli, CommandFailure,
    testing::Combine(testing::Values("intake", "check"),
                     testing::Values(FailureCase {"missing_document", nullptr, 3, "No existe archivo"},
                                     FailureCase {"not_well_formed", "<Centro><Materias></Centro>", 1, "entrada.xml"},
                                     FailureCase {"not_a_centre_document", "<Horario/>", 1, "Centro"})),
    [](const testing::TestParamInfo<CommandFailure::ParamType>& info) {
        // The test name joins the command and the case title with an underscore, such as
        // check_not_a_centre_document.
        return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).title;
    });

// Every command line that is not understood is a usage error (2); help and version are not.
struct UsageCase {
    const char* arguments;
    int exitCode;
};

class Usage : public testing::TestWithParam<UsageCase> { };

TEST_P(Usage, ExitCode)
{
    EXPECT_EQ(runCli(GetParam().arguments).exitCode, GetParam().exitCode) << GetParam().arguments;
}

// No a.xml exists here, yet each of these expects 2 and not 3, so the command line is checked
// before any file is looked for.
INSTANTIATE_TEST_SUITE_P(Cli, Usage,
                         testing::Values(UsageCase {"", 2}, UsageCase {"intake", 2},
                                         UsageCase {"intake a.xml b.xml", 2}, UsageCase {"intake a.xml --workdir", 2},
                                         UsageCase {"intake a.xml --nada", 2}, UsageCase {"convertir a.xml", 2},
                                         UsageCase {"check", 2}, UsageCase {"check a.xml b.xml", 2},
                                         UsageCase {"backups a.xml", 2}, UsageCase {"restore a b", 2},
                                         UsageCase {"--help", 0}, UsageCase {"--version", 0}));

// Help must name at least these four commands; the version line must start with the program's name
// and a space, as rfind from position 0 tests.
TEST(Cli, HelpNamesEveryCommandAndVersionNamesTheProgram)
{
    const Outcome help = runCli("--help");
    for (const char* command : {"intake", "check", "backups", "restore"})
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
    EXPECT_EQ(runCli("--version").out.rfind("quelvane-cli ", 0), 0u);
}

} // namespace
} // namespace quelvane::cli
