#include "app/form/FormLogic.h"

#include "app/form/Messages.h"
#include "app/form/ResultReport.h"
#include "common/Error.h"
#include "delivery/Delivery.h"
#include "intake/Intake.h"

#include <ctime>
#include <exception>
#include <system_error>

namespace quelvane::app {

namespace {

// The wait cursor, taken away however the run ends.
class BusyWindow {
public:
    explicit BusyWindow(FormWindow& window)
        : window_(window)
    {
        window_.setBusy(true);
    }
    ~BusyWindow() { window_.setBusy(false); }
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;

private:
    FormWindow& window_;
};

bool isFile(const std::filesystem::path& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

} // namespace

FormEngine standardEngine()
{
    FormEngine engine;
    engine.runIntake = [](const std::filesystem::path& document, const std::filesystem::path& workingFolder) {
        return intake::describe(intake::runIntake(document, workingFolder));
    };
    engine.runDelivery = [](const std::filesystem::path& document, const std::filesystem::path& workingFolder) {
        return delivery::describe(delivery::runDelivery(document, workingFolder, std::time(nullptr)));
    };
    return engine;
}

FormLogic::FormLogic(FormSettings settings, FormWindow& window, FormEngine engine)
    : settings_(std::move(settings))
    , window_(window)
    , engine_(std::move(engine))
{
}

void FormLogic::FormCreate()
{
    state_.EstadoTransformado = 0;
    const Handshake handshake = readHandshake(settings_.arguments);
    if (!handshake.error.empty()) {
        showError(messages::withFullStop(handshake.error));
        return;
    }
    if (handshake.hostMode) {
        enterHost(handshake);
    }
}

void FormLogic::enterHost(const Handshake& handshake)
{
    // A window that does not exist cannot take ours in; the host is gone or passed a wrong
    // number, and nobody would read a report, so the window goes on standalone.
    if (!window_.hostWindowExists(handshake.handle)) {
        showError(messages::hostWindowMissing(handshake.handle));
        return;
    }
    if (!window_.embedInHost(handshake.handle)) {
        showError(messages::hostWindowRefused(handshake.handle));
        return;
    }
    state_.NumParametros = 2;
    window_.showPanels(handshake.panels);
    // The host's window took ours with it: end instead of lingering without a window.
    window_.watchHost(handshake.handle);
}

void FormLogic::chooseFile()
{
    if (const auto chosen = window_.chooseXmlFile(state_.FicheroXML)) {
        state_.FicheroXML = *chosen;
    }
}

void FormLogic::BExportarClick()
{
    chooseFile();
    if (!isFile(state_.FicheroXML)) {
        inputMissing(messages::intakeMissingFile);
        return;
    }
    run(engine_.runIntake, messages::intakeMissingFile);
}

void FormLogic::BImportarClick()
{
    window_.showMessage(MessageKind::Information, std::string(messages::deliveryReminder), {});
    chooseFile();
    // SOLUC.DBF is looked for by the engine, which knows how the host spells its file names.
    if (!isFile(state_.FicheroXML)) {
        inputMissing(messages::deliveryMissingFiles);
        return;
    }
    run(engine_.runDelivery, messages::deliveryMissingFiles);
}

void FormLogic::run(const FormEngine::Run& engine, std::string_view missingMessage)
{
    std::string summary;
    try {
        const BusyWindow busy(window_);
        summary = engine(state_.FicheroXML, settings_.workingFolder);
    } catch (const MissingInput& missing) {
        inputMissing(missingMessage, missing.what());
        return;
    } catch (const std::exception& error) {
        // The run has stopped; the engine left the working tables and the output as they were,
        // so the code stays and the window stays open for another try, also in host mode.
        showError(messages::withFullStop(error.what()));
        return;
    }
    state_.EstadoTransformado = 1;
    window_.showMessage(MessageKind::Information, std::string(messages::finished), summary);
    if (state_.NumParametros == 2) {
        window_.closeWindow();
    }
}

void FormLogic::inputMissing(std::string_view message, const std::string& details)
{
    window_.showMessage(MessageKind::Information, std::string(message), details);
    if (state_.NumParametros == 2) {
        state_.EstadoTransformado = -1;
        window_.closeWindow();
    }
}

void FormLogic::Button1Click()
{
    openHelp({help::HelpRequest::Contents, 0});
}

void FormLogic::helpKeyPressed()
{
    openHelp({help::HelpRequest::Topic, help::windowHelpContext});
}

void FormLogic::openHelp(help::HelpRequest request)
{
    const auto file = help::helpFilePath(help::helpFileName, settings_.executableFolder);
    if (!file) {
        return;
    }
    if (const auto problem = window_.showHelp(*file, request)) {
        showError(*problem);
    }
}

void FormLogic::FormClose()
{
    if (closed_) {
        return;
    }
    closed_ = true;
    if (state_.NumParametros != 2) {
        return;
    }
    try {
        writeResultReport(settings_.reportFolder, state_.EstadoTransformado);
    } catch (const std::exception& error) {
        showError(messages::reportNotWritten(state_.EstadoTransformado), error.what());
    }
}

void FormLogic::showError(const std::string& text, const std::string& details)
{
    window_.showMessage(MessageKind::Error, text, details);
}

} // namespace quelvane::app
