#pragma once

#include "app/form/FormWindow.h"

#include <cstdint>
#include <filesystem>
#include <functional>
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
    // The centre document chosen last; both directions share it and a cancelled dialog keeps it.
    std::filesystem::path FicheroXML;
    // What the host reads at close: 1 a run finished, -1 its input was missing, 0 neither.
    std::int32_t EstadoTransformado = 0;
    // 2 when the window lives inside the host's window; a run then closes it, and closing
    // writes the result report.
    std::int32_t NumParametros = 0;
};

// The runs. Each returns the engine's summary (UTF-8) for the details of "Proceso finalizado"
// and throws quelvane::MissingInput or quelvane::Error as the engine does.
struct FormEngine {
    using Run
        = std::function<std::string(const std::filesystem::path& document, const std::filesystem::path& workingFolder)>;
    Run runIntake;
    Run runDelivery;
};

// The real intake and delivery.
FormEngine standardEngine();

// The form without its toolkit: the state, the handshake with the host, the runs, the result
// report and help. The window draws and forwards its events here; everything the form decides
// and every text it shows is decided here, the same for every window.
class FormLogic {
public:
    // Keeps a reference to `window`, which must outlive the form.
    FormLogic(FormSettings settings, FormWindow& window, FormEngine engine = standardEngine());

    // Once the window's controls exist and before it is shown: reads the command line and, with
    // a host, embeds the window and picks its panel.
    void FormCreate();

    void BExportarClick();
    void BImportarClick();
    void Button1Click(); // the help button: the help file's contents
    void helpKeyPressed(); // F1 anywhere in the window: the window's topic

    // The window is closing, however that came about: writes the report in host mode. Only the
    // first call does anything.
    void FormClose();

    const FormState& state() const { return state_; }

private:
    void enterHost(const Handshake& handshake);
    void run(const FormEngine::Run& engine, std::string_view missingMessage);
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
