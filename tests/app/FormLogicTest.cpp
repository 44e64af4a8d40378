// The form's decisions without a toolkit: a window of the test's own plays the user, the host
// and the dialogs, and an engine of the test's own the runs (the real one where it matters).
#include "app/form/FormLogic.h"

#include "TestFiles.h"
#include "app/form/Messages.h"
#include "common/Error.h"
#include "common/platform/PathText.h"
#include "workfolder/FolderLock.h"

#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace quelvane::app;
using quelvane::report::HostResult;
using quelvane::testsupport::namesIn;
using quelvane::testsupport::readFile;
using quelvane::testsupport::TempFolder;
using quelvane::testsupport::writeFile;
namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;

std::string text(std::string_view view)
{
    return std::string(view);
}

// Records what the form shows and answers what it asks, as the test scripts it. Closing calls
// FormClose, as every real window's closing does.
class FakeWindow : public FormWindow {
public:
    FormLogic* logic = nullptr;
    std::deque<std::optional<fs::path>> dialogAnswers; // nothing: the user cancels
    std::vector<fs::path> offeredFiles; // what each dialog was opened with
    Strings messages; // "error: …", "warning: …" or the text of an information
    Strings details;
    std::deque<bool> answers; // to the questions, in order; none left: No
    Strings questions; // "<text>|<details>"
    Strings texts; // "<title>|<text>" of the long-text dialog
    bool hostExists = true;
    std::vector<std::uint32_t> embeddedIn;
    std::vector<std::uint32_t> watched;
    std::optional<Panels> panels;
    Strings helpShown; // "<file> topic|contents <context>"
    int closings = 0;

    void showMessage(MessageKind kind, const std::string& message, const std::string& more) override
    {
        const char* prefix = kind == MessageKind::Error ? "error: " : kind == MessageKind::Warning ? "warning: " : "";
        messages.push_back(prefix + message);
        details.push_back(more);
    }
    bool askYesNo(const std::string& question, const std::string& more) override
    {
        questions.push_back(question + "|" + more);
        const bool yes = !answers.empty() && answers.front();
        if (!answers.empty())
            answers.pop_front();
        return yes;
    }
    void showText(const std::string& title, const std::string& report) override
    {
        texts.push_back(title + "|" + report);
    }
    std::optional<fs::path> chooseXmlFile(const fs::path& previous) override
    {
        offeredFiles.push_back(previous);
        if (dialogAnswers.empty())
            return std::nullopt;
        std::optional<fs::path> answer = dialogAnswers.front();
        dialogAnswers.pop_front();
        return answer;
    }
    bool hostWindowExists(std::uint32_t) override { return hostExists; }
    bool embedInHost(std::uint32_t handle) override
    {
        embeddedIn.push_back(handle);
        return true;
    }
    void watchHost(std::uint32_t handle) override { watched.push_back(handle); }
    void showPanels(Panels shown) override { panels = shown; }
    void setBusy(bool) override { }
    void closeWindow() override
    {
        ++closings;
        logic->FormClose();
    }
    std::optional<std::string> showHelp(const fs::path& file, help::HelpRequest request) override
    {
        helpShown.push_back(quelvane::platform::pathText(file)
                            + (request.kind == help::HelpRequest::Topic ? " topic " : " contents ")
                            + std::to_string(request.context));
        return std::nullopt;
    }
};

// The world around one form: its folders, the window and an engine that records its calls and
// ends as `engineOutcome` says ("ok", "error:<text>", "missing:<text>", "notices:<headline>").
struct World {
    TempFolder folder;
    FakeWindow window;
    std::string engineOutcome = "ok";
    Strings engineCalls; // "intake <document>", "delivery <document>", "preview <document>"
    std::string losses; // what an intake would lose, as the dry run says; empty: nothing
    std::optional<UndoChoice> undoChoice;
    Strings restored; // the ids restored

    fs::path path(const std::string& name) const { return folder.path() / name; }
    fs::path document() const { return path("centro.xml"); }
    std::string pathText(const fs::path& file) const { return quelvane::platform::pathText(file); }

    RunOutcome run(const std::string& direction, const fs::path& document)
    {
        engineCalls.push_back(direction + " " + pathText(document));
        if (engineOutcome.rfind("error:", 0) == 0)
            throw quelvane::Error(engineOutcome.substr(6));
        if (engineOutcome.rfind("missing:", 0) == 0)
            throw quelvane::MissingInput(engineOutcome.substr(8));
        if (engineOutcome.rfind("notices:", 0) == 0)
            return RunOutcome("resumen de " + direction, engineOutcome.substr(8));
        return RunOutcome("resumen de " + direction);
    }

    FormEngine engine()
    {
        FormEngine e;
        e.runIntake = [this](const fs::path& document, const fs::path&) { return run("intake", document); };
        e.runDelivery = [this](const fs::path& document, const fs::path&) { return run("delivery", document); };
        e.preview = [this](const fs::path& document, const fs::path&) {
            engineCalls.push_back("preview " + pathText(document));
            return std::string("vista previa");
        };
        e.losses = [this](const fs::path&, const fs::path&) { return losses; };
        e.newestUndo = [this](const fs::path&) { return undoChoice; };
        e.restore = [this](const fs::path&, const std::string& id) {
            restored.push_back(id);
            return std::string("restaurada");
        };
        return e;
    }

    FormSettings settings(const Strings& arguments) const
    {
        FormSettings s;
        s.arguments = arguments;
        fs::create_directories(path("VTEMP"));
        s.workingFolder = path("VTEMP");
        s.reportFolder = folder.path();
        s.executableFolder = folder.path();
        return s;
    }

    std::unique_ptr<FormLogic> makeForm(const Strings& arguments) { return makeForm(settings(arguments), engine()); }

    std::unique_ptr<FormLogic> makeForm(FormSettings s, FormEngine e)
    {
        auto form = std::make_unique<FormLogic>(std::move(s), window, std::move(e));
        window.logic = form.get();
        form->FormCreate();
        return form;
    }

    std::string report() const
    {
        std::error_code error;
        return fs::is_regular_file(path("Vortimo.ini"), error) ? readFile(path("Vortimo.ini")) : std::string();
    }
};

std::string reportOf(int code)
{
    return "[Transformadores]\r\nTransformado=" + std::to_string(code) + "\r\n";
}

// --- modes -----------------------------------------------------------------------------------

struct ModeCase {
    const char* name;
    Strings arguments;
    bool hostExists;
    bool insideHost;
    std::optional<Panels> panels; // what the window was asked to show; nothing: as built
    std::string message; // shown while the window is created
};

class Modes : public testing::TestWithParam<ModeCase> { };

TEST_P(Modes, PickTheWindowAndItsPanels)
{
    const ModeCase& c = GetParam();
    World world;
    world.window.hostExists = c.hostExists;
    auto form = world.makeForm(c.arguments);

    EXPECT_EQ(form->state().insideHost, c.insideHost);
    EXPECT_EQ(form->state().hostResult, HostResult::NothingDone);
    EXPECT_EQ(world.window.messages, c.message.empty() ? Strings {} : Strings {c.message});
    EXPECT_EQ(world.window.embeddedIn,
              c.insideHost ? std::vector<std::uint32_t> {0x1A2B} : std::vector<std::uint32_t> {});
    EXPECT_EQ(world.window.watched, world.window.embeddedIn);
    EXPECT_EQ(world.window.panels, c.panels);
}

INSTANTIATE_TEST_SUITE_P(
    FormLogic, Modes,
    testing::Values(
        ModeCase {"no_arguments", {}, true, false, std::nullopt, ""},
        ModeCase {"EXPORTAR_1A2B", {"EXPORTAR", "1A2B"}, true, true, Panels::IntakeOnly, ""},
        ModeCase {"importar_1a2b", {"importar", "1a2b"}, true, true, Panels::DeliveryOnly, ""},
        ModeCase {"other_mode_word", {"otro", "1A2B"}, true, true, Panels::Both, ""},
        ModeCase {"three_arguments", {"exportar", "1A2B", "x"}, true, false, std::nullopt, ""},
        ModeCase {"zz",
                  {"exportar", "zz"},
                  true,
                  false,
                  std::nullopt,
                  "error: El identificador de ventana «zz» que ha dado Vortimo no es válido: debe ser un número "
                  "hexadecimal de hasta 8 cifras. Esta ventana se abre aparte, por su cuenta, y no comunicará ningún "
                  "resultado a Vortimo."},
        ModeCase {"no_window_with_that_handle",
                  {"exportar", "1A2B"},
                  false,
                  false,
                  std::nullopt,
                  "error: No existe la ventana 1A2B de Vortimo en la que se debía abrir esta ventana; se abre aparte y "
                  "no comunicará ningún resultado."}),
    [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// --- runs ------------------------------------------------------------------------------------

struct RunCase {
    const char* name;
    Strings arguments;
    bool intake; // BExportar, or BImportar
    std::string dialog; // "existing", "missing" or "cancel"
    std::string engine;
    Strings messages;
    int estado;
    bool closes;
    std::string report; // once the window has closed; empty: no file
};

class Runs : public testing::TestWithParam<RunCase> { };

TEST_P(Runs, ShowWhatHappenedAndReportIt)
{
    const RunCase& c = GetParam();
    World world;
    writeFile(world.document(), "");
    if (c.dialog == "existing")
        world.window.dialogAnswers.push_back(world.document());
    else if (c.dialog == "missing")
        world.window.dialogAnswers.push_back(world.path("no-existe.xml"));
    world.engineOutcome = c.engine;
    auto form = world.makeForm(c.arguments);

    if (c.intake)
        form->BExportarClick();
    else
        form->BImportarClick();

    EXPECT_EQ(world.window.messages, c.messages);
    EXPECT_EQ(static_cast<int>(form->state().hostResult), c.estado);
    EXPECT_EQ(world.window.closings, c.closes ? 1 : 0);
    const bool engineRan = c.dialog == "existing";
    EXPECT_EQ(world.engineCalls,
              engineRan ? Strings {(c.intake ? "intake " : "delivery ") + world.pathText(world.document())}
                        : Strings {});
    if (world.window.messages.back() == messages::finished) {
        EXPECT_EQ(world.window.details.back(), c.intake ? "resumen de intake" : "resumen de delivery");
    }
    if (!c.closes) {
        EXPECT_EQ(world.report(), "");
        form->FormClose();
    }
    EXPECT_EQ(world.report(), c.report);
}

const Strings host {"exportar", "1A2B"};
const Strings hostDelivery {"importar", "1A2B"};
const Strings standalone;
const std::string finished = text(messages::finished);
const std::string reminder = text(messages::deliveryReminder);
const std::string noFile = text(messages::intakeMissingFile);
const std::string noFiles = text(messages::deliveryMissingFiles);

INSTANTIATE_TEST_SUITE_P(
    FormLogic, Runs,
    testing::Values(
        RunCase {"host_intake_finished", host, true, "existing", "ok", {finished}, 1, true, reportOf(1)},
        RunCase {
            "host_dialog_cancelled_in_the_first_run", host, true, "cancel", "ok", {noFile}, -1, true, reportOf(-1)},
        RunCase {"host_chosen_file_does_not_exist", host, true, "missing", "ok", {noFile}, -1, true, reportOf(-1)},
        RunCase {"host_file_gone_before_the_engine_read_it",
                 host,
                 true,
                 "existing",
                 "missing:No existe el archivo",
                 {noFile},
                 -1,
                 true,
                 reportOf(-1)},
        RunCase {"host_intake_stops_on_an_error_window_stays_0_at_close",
                 host,
                 true,
                 "existing",
                 "error:La tabla PROFT está abierta en otro programa",
                 {"error: La tabla PROFT está abierta en otro programa."},
                 0,
                 false,
                 reportOf(0)},
        RunCase {"error_text_with_its_own_full_stop",
                 host,
                 true,
                 "existing",
                 "error:Falta el atributo Codigo.",
                 {"error: Falta el atributo Codigo."},
                 0,
                 false,
                 reportOf(0)},
        RunCase {"standalone_intake_finished_no_report", standalone, true, "existing", "ok", {finished}, 1, false, ""},
        RunCase {
            "standalone_dialog_cancelled_code_unchanged", standalone, true, "cancel", "ok", {noFile}, 0, false, ""},
        RunCase {"host_delivery_finished",
                 hostDelivery,
                 false,
                 "existing",
                 "ok",
                 {reminder, finished},
                 1,
                 true,
                 reportOf(1)},
        RunCase {"host_delivery_without_SOLUC",
                 hostDelivery,
                 false,
                 "existing",
                 "missing:No existe SOLUC.DBF",
                 {reminder, noFiles},
                 -1,
                 true,
                 reportOf(-1)},
        RunCase {"host_delivery_dialog_cancelled",
                 hostDelivery,
                 false,
                 "cancel",
                 "ok",
                 {reminder, noFiles},
                 -1,
                 true,
                 reportOf(-1)},
        RunCase {"host_delivery_stops_on_an_error",
                 hostDelivery,
                 false,
                 "existing",
                 "error:No existe la tabla DIASHORAST",
                 {reminder, "error: No existe la tabla DIASHORAST."},
                 0,
                 false,
                 reportOf(0)},
        RunCase {"standalone_delivery_without_input",
                 standalone,
                 false,
                 "missing",
                 "ok",
                 {reminder, noFiles},
                 0,
                 false,
                 ""}),
    [](const testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// With the real engine, while another run holds the working folder alone: the window says what
// the command line says, and leaves the result code and the folder as they were.
TEST(FormLogic, ABusyWorkingFolderIsSaid)
{
    World world;
    writeFile(world.document(),
              "<Centro Codigo=\"1\"><Materias><Materia Codigo=\"MAT\"/><Materia Codigo=\"LEN\"/></Materias></Centro>");
    world.window.dialogAnswers = {world.document(), world.document()};
    FormEngine engine = world.engine();
    const FormEngine real = standardEngine(quelvane::store::Store::ofUser());
    engine.runIntake = real.runIntake;
    engine.runDelivery = real.runDelivery;
    FormSettings settings = world.settings({});
    writeFile(settings.workingFolder / "SOLUC.DBF", "");
    auto form = world.makeForm(settings, engine);
    const quelvane::workfolder::FolderLock intakeUnderWay(settings.workingFolder,
                                                          quelvane::workfolder::FolderLock::Mode::Exclusive);

    form->BExportarClick();
    form->BImportarClick();

    const std::string busy = "error: Otra carga o restauración está en marcha en la carpeta de trabajo «"
        + world.pathText(settings.workingFolder) + "»; espere a que termine.";
    EXPECT_EQ(world.window.messages, (Strings {busy, reminder, busy}));
    EXPECT_EQ(form->state().hostResult, HostResult::NothingDone);
    EXPECT_EQ(namesIn(settings.workingFolder), (Strings {".quelvane-lock", "SOLUC.DBF"}));
}

TEST(FormLogic, DeliveryTakesTheFileOfTheIntake)
{
    World world;
    writeFile(world.document(), "");
    world.window.dialogAnswers = {world.document(), std::nullopt};
    auto form = world.makeForm(standalone);

    form->BExportarClick();
    form->BImportarClick();

    EXPECT_EQ(world.window.offeredFiles, (std::vector<fs::path> {fs::path(), world.document()}));
    const std::string document = world.pathText(world.document());
    EXPECT_EQ(world.engineCalls, (Strings {"intake " + document, "delivery " + document}));
    EXPECT_EQ(form->state().centreDocument, world.document());
}

TEST(FormLogic, AFailedReportIsShownBeforeClosing)
{
    World world;
    // A "folder" that is a file: no report can go into it, whatever the rights of the user.
    writeFile(world.path("not-a-folder"), "");
    FormSettings settings = world.settings(host);
    settings.reportFolder = world.path("not-a-folder");
    auto form = world.makeForm(settings, world.engine());

    form->BExportarClick(); // the dialog is cancelled: -1, and the window closes

    EXPECT_EQ(world.window.messages,
              (Strings {noFile, "error: No se ha podido comunicar el resultado (Transformado = -1) a Vortimo."}));
    EXPECT_FALSE(world.window.details.back().empty());
    EXPECT_EQ(world.window.closings, 1);
}

// A read-only Vortimo.ini, or a folder in its place: the window says so, naming the file and the
// next step, and the file stays as it was.
TEST(FormLogic, AnUnwritableReportSaysWhatToDo)
{
    for (const bool folderInPlace : {false, true}) {
        SCOPED_TRACE(folderInPlace ? "a folder in its place" : "read-only");
        World world;
        const fs::path ini = world.path("Vortimo.ini");
        if (folderInPlace) {
            fs::create_directory(ini);
        } else {
            writeFile(ini, reportOf(1));
            fs::permissions(ini, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        }
        auto form = world.makeForm(host);

        form->BExportarClick(); // the dialog is cancelled: -1, and the window closes

        ASSERT_EQ(world.window.messages.size(), 2u);
        EXPECT_EQ(world.window.messages.back(),
                  "error: No se ha podido comunicar el resultado (Transformado = -1) a Vortimo.");
        const std::string& details = world.window.details.back();
        EXPECT_NE(details.find(world.pathText(ini)), std::string::npos) << details;
        EXPECT_NE(details.find(folderInPlace ? "hay una carpeta" : "solo lectura"), std::string::npos) << details;
        EXPECT_NE(details.find("repita la operación"), std::string::npos) << details;
        if (!folderInPlace) {
            EXPECT_EQ(world.report(), reportOf(1));
            fs::permissions(ini, fs::perms::owner_read | fs::perms::owner_write);
        }
    }
}

TEST(FormLogic, AMissingHelpFileIsSaid)
{
    World world;
    auto form = world.makeForm(standalone);

    form->Button1Click();

    EXPECT_EQ(world.window.messages,
              Strings {"error: No se encuentra el archivo de ayuda EKADE.chm: debería estar en la carpeta del "
                       "programa, "
                       + world.pathText(world.folder.path()) + ". Cópielo allí desde la instalación de Vortimo."});
    EXPECT_TRUE(world.window.helpShown.empty());
}

TEST(FormLogic, TheResultBoxWarnsWhenSomethingWasLeftOut)
{
    World world;
    writeFile(world.document(), "");
    world.window.dialogAnswers = {world.document()};
    world.engineOutcome = "notices:1 elemento no se ha cargado";
    auto form = world.makeForm(standalone);

    form->BExportarClick();

    EXPECT_EQ(world.window.messages, Strings {"warning: 1 elemento no se ha cargado\nProceso finalizado"});
    EXPECT_EQ(world.window.details, Strings {"resumen de intake"});
    EXPECT_EQ(form->state().hostResult, HostResult::Done);
}

struct LossesCase {
    const char* name;
    Strings arguments;
    std::string losses;
    bool answer;
    std::size_t questions;
    bool ran;
    std::string report;
};

class HostAsksBeforeLosingRows : public testing::TestWithParam<LossesCase> { };

TEST_P(HostAsksBeforeLosingRows, AndRunsOnlyOnYes)
{
    const LossesCase& c = GetParam();
    World world;
    writeFile(world.document(), "");
    world.window.dialogAnswers = {world.document()};
    world.losses = c.losses;
    world.window.answers = {c.answer};
    auto form = world.makeForm(c.arguments);

    form->BExportarClick();

    ASSERT_EQ(world.window.questions.size(), c.questions);
    if (c.questions > 0) {
        const std::string ending = "¿Continuar?|" + c.losses;
        const std::string& question = world.window.questions.front();
        EXPECT_TRUE(question.size() >= ending.size()
                    && question.compare(question.size() - ending.size(), ending.size(), ending) == 0)
            << question;
    }
    EXPECT_EQ(world.engineCalls, c.ran ? Strings {"intake " + world.pathText(world.document())} : Strings {});
    EXPECT_EQ(world.window.closings, c.arguments.empty() ? 0 : 1);
    EXPECT_EQ(world.report(), c.report);
}

INSTANTIATE_TEST_SUITE_P(
    FormLogic, HostAsksBeforeLosingRows,
    testing::Values(LossesCase {"nothing_lost_no_question", host, "", false, 0, true, reportOf(1)},
                    LossesCase {"rows_lost_yes", host, "AULAT: quitada «A9»", true, 1, true, reportOf(1)},
                    LossesCase {"rows_lost_no_nothing_done_0", host, "AULAT: quitada «A9»", false, 1, false,
                                reportOf(0)},
                    LossesCase {"standalone_no_question", standalone, "AULAT: quitada «A9»", false, 0, true, ""}),
    [](const testing::TestParamInfo<LossesCase>& info) { return std::string(info.param.name); });

TEST(FormLogic, StandaloneReviewAndUndo)
{
    World world;
    writeFile(world.document(), "");
    world.window.dialogAnswers = {world.document()};
    auto form = world.makeForm(standalone);

    form->BRevisarClick();
    EXPECT_EQ(world.engineCalls, Strings {"preview " + world.pathText(world.document())});
    EXPECT_EQ(world.window.texts, Strings {"Revisar cambios|vista previa"});
    EXPECT_TRUE(world.window.messages.empty());

    // Nothing to undo, then a backup that the user does not undo, then one undone.
    form->BDeshacerClick();
    ASSERT_EQ(world.window.messages.size(), 1u);
    EXPECT_EQ(world.window.messages.front().rfind("No hay ninguna carga que deshacer", 0), 0u);
    world.undoChoice = UndoChoice {"20261211-031144-290-hmg6", "11/12/26 03:11:44", "/docs/centro.xml"};
    world.window.answers = {false, true};
    form->BDeshacerClick();
    EXPECT_TRUE(world.restored.empty());
    form->BDeshacerClick();
    EXPECT_EQ(world.restored, Strings {"20261211-031144-290-hmg6"});
    ASSERT_EQ(world.window.questions.size(), 2u);
    EXPECT_EQ(world.window.questions.front(),
              "¿Deshacer la carga de /docs/centro.xml hecha el 11/12/26 03:11:44? Las tablas de trabajo volverán a "
              "estar como antes de ella.|");
    EXPECT_EQ(world.window.messages.back(), finished);
    EXPECT_EQ(form->state().hostResult, HostResult::NothingDone);
}

} // namespace
