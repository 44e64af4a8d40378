#pragma once

#include "app/form/FormWindow.h"
#include "common/report/ReportLocation.h"
#include "common/report/ResultReport.h"
#include "store/Store.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quelvane::app {

// Where the form finds what lies outside it.
struct FormSettings {
    std::vector<std::string> arguments; // the command line in UTF-8, without the program's name
    std::filesystem::path workingFolder; // the host's working tables
    std::filesystem::path reportFolder; // where Vortimo.ini is written
    std::filesystem::path executableFolder; // where the help file is looked for
};

// The form-level state, kept for the life of the window.
struct FormState {
    // The centre document chosen last; both directions share it and a cancelled dialog keeps it
    // (FicheroXML).
    std::filesystem::path centreDocument;
    // What the host reads at close (EstadoTransformado).
    report::HostResult hostResult = report::HostResult::NothingDone;
    // The window lives inside the host's window: a run then closes it, and closing writes the
    // result report. The legacy form kept the number of arguments instead (NumParametros), the
    // host passing two (the mode word and its window's handle) and nobody else any.
    bool insideHost = false;
    // The host's window in host mode: whose process says which Vortimo.ini the host reads.
    std::uint32_t hostWindow = 0;
};

// What a run leaves for the user: the summary for the details, and a first line when something
// was left out, loaded under another key or refers to nothing (empty when all went in).
struct RunOutcome {
    RunOutcome(std::string summary = {}, std::string headline = {})
        : summary(std::move(summary))
        , headline(std::move(headline))
    {
    }
    std::string summary;
    std::string headline;
};

// The newest backup that undoes an intake, as the confirmation names it.
struct UndoChoice {
    std::string id;
    std::string time; // in the regional format
    std::string document; // the centre document of the intake it undoes
};

// The engine as the form calls it. Each throws quelvane::MissingInput or quelvane::Error as the
// engine does; texts are UTF-8.
struct FormEngine {
    using Run
        = std::function<RunOutcome(const std::filesystem::path& document, const std::filesystem::path& workingFolder)>;
    using Text
        = std::function<std::string(const std::filesystem::path& document, const std::filesystem::path& workingFolder)>;
    Run runIntake;
    Run runDelivery;
    // The dry run's report for a document.
    Text preview;
    // What an intake of the document would lose of the tables now in the working folder: rows
    // removed, what the host filled in; empty when nothing.
    Text losses;
    std::function<std::optional<UndoChoice>(const std::filesystem::path& workingFolder)> newestUndo;
    // Restores that backup; the summary of what came back.
    std::function<std::string(const std::filesystem::path& workingFolder, const std::string& id)> restore;
};

// The real intake and delivery, keeping backups and timetable copies in `store`.
FormEngine standardEngine(const store::Store& store);

// The form without its toolkit: the state, the handshake with the host, the runs, the result
// report and help. The window draws and forwards its events here; everything the form decides
// and every text it shows is decided here, the same for every window.
class FormLogic {
public:
    // Keeps a reference to `window`, which must outlive the form.
    FormLogic(FormSettings settings, FormWindow& window, FormEngine engine);

    // Once the window's controls exist and before it is shown: reads the command line and, with
    // a host, embeds the window and picks its panel.
    void FormCreate();

    void BExportarClick();
    void BImportarClick();
    void Button1Click(); // the help button: the help file's contents
    // The standalone window's actions: the dry run of a chosen document, and undoing the last
    // intake of the working folder.
    void BRevisarClick();
    void BDeshacerClick();
    void helpKeyPressed(); // F1 anywhere in the window: the window's topic

    // The window is closing, however that came about: writes the report in host mode. Only the
    // first call does anything.
    void FormClose();

    const FormState& state() const { return state_; }

private:
    void enterHost(const Handshake& handshake);
    void run(const FormEngine::Run& engine, std::string_view missingMessage);
    bool confirmLosses();
    void inputMissing(std::string_view message, const std::string& details = {});
    void chooseFile();
    void openHelp(help::HelpRequest request);
    void showError(const std::string& text, const std::string& details = {});

    FormSettings settings_;
    FormWindow& window_;
    FormEngine engine_;
    FormState state_;
    bool closed_ = false;
};

} // namespace quelvane::app
