#include "app/form/FormLogic.h"

#include "app/form/Messages.h"
#include "common/Error.h"
#include "common/platform/MissingInputText.h"
#include "common/platform/PathText.h"
#include "delivery/Delivery.h"
#include "intake/Check.h"
#include "intake/Intake.h"
#include "store/Backup.h"
#include "store/BackupText.h"
#include "workfolder/Restore.h"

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

// Which file is missing and why, for the details of the host's fixed message.
std::string missingDocument(const std::filesystem::path& chosen)
{
    return platform::missingFileDetail(chosen, "el documento del centro").value_or(std::string());
}

bool isFile(const std::filesystem::path& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

} // namespace

FormEngine standardEngine(const store::Store& store)
{
    FormEngine engine;
    engine.runIntake = [store](const std::filesystem::path& document, const std::filesystem::path& workingFolder) {
        const intake::IntakeSummary summary = intake::runIntake(store, document, workingFolder);
        return RunOutcome(intake::describe(summary), intake::noticeHeadline(summary));
    };
    engine.runDelivery = [store](const std::filesystem::path& document, const std::filesystem::path& workingFolder) {
        return RunOutcome(
            delivery::describe(delivery::runDelivery(store, document, workingFolder, std::time(nullptr))));
    };
    engine.preview = [store](const std::filesystem::path& document, const std::filesystem::path& workingFolder) {
        return intake::describe(intake::checkIntake(store, document, workingFolder));
    };
    engine.losses = [store](const std::filesystem::path& document, const std::filesystem::path& workingFolder) {
        return intake::describeLosses(intake::checkIntake(store, document, workingFolder));
    };
    engine.newestUndo = [store](const std::filesystem::path& workingFolder) -> std::optional<UndoChoice> {
        for (const store::Backup& backup : store::listBackups(store.backups(), workingFolder))
            if (backup.restoring.empty())
                return UndoChoice {backup.id, store::localTimeText(backup), platform::pathText(backup.centreDocument)};
        return std::nullopt;
    };
    engine.restore = [store](const std::filesystem::path& workingFolder, const std::string& id) {
        const workfolder::RestoreResult result = workfolder::restoreBackup(store, workingFolder, id);
        return (result.recovered.empty() ? std::string() : result.recovered + "\n")
            + "Restaurada la copia de seguridad " + result.restored.id + " en la carpeta de trabajo "
            + platform::pathText(result.restored.workingFolder)
            + ".\nLos archivos de antes de restaurar están en la copia " + result.previous.id + ".\n";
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
    state_.hostResult = report::HostResult::NothingDone;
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
    state_.insideHost = true;
    state_.hostWindow = handshake.handle;
    window_.showPanels(handshake.panels);
    // The host's window took ours with it: end instead of lingering without a window.
    window_.watchHost(handshake.handle);
}

void FormLogic::chooseFile()
{
    if (const auto chosen = window_.chooseXmlFile(state_.centreDocument)) {
        state_.centreDocument = *chosen;
    }
}

void FormLogic::BExportarClick()
{
    // Said before the user picks a file, which would be in vain.
    if (const auto problem = platform::workingFolderProblem(settings_.workingFolder)) {
        showError(messages::withRemedy(*problem, Remedy::ChooseWorkingFolder));
        return;
    }
    chooseFile();
    if (!isFile(state_.centreDocument)) {
        inputMissing(messages::intakeMissingFile, missingDocument(state_.centreDocument));
        return;
    }
    if (!confirmLosses()) {
        // Nothing done: the host reads 0, as for a run that was never made.
        state_.hostResult = report::HostResult::NothingDone;
        window_.closeWindow();
        return;
    }
    run(engine_.runIntake, messages::intakeMissingFile);
}

// Inside the host, an intake replaces the tables the host has been working on; what it would
// lose is shown first. Alone, the window has "Revisar cambios…" for that.
// The tables are built twice here, once in a scratch folder for the question and once by the
// run. Building once would mean keeping the built tables, and the working folder's lock, for as
// long as the question waits for the user, and the user may take minutes or say no; the second
// build costs a fraction of a second even for the largest centres, and the run checks everything
// afresh, so a document changed while the question waited is taken as it is then.
bool FormLogic::confirmLosses()
{
    if (!state_.insideHost || !engine_.losses)
        return true;
    std::string losses;
    try {
        const BusyWindow busy(window_);
        losses = engine_.losses(state_.centreDocument, settings_.workingFolder);
    } catch (const std::exception&) {
        // Whatever stops the dry run stops the run too, which then says so.
        return true;
    }
    return losses.empty() || window_.askYesNo(messages::lossesQuestion(), losses);
}

void FormLogic::BRevisarClick()
{
    chooseFile();
    if (!isFile(state_.centreDocument)) {
        window_.showMessage(MessageKind::Information, std::string(messages::intakeMissingFile),
                            state_.centreDocument.empty() ? std::string() : platform::pathText(state_.centreDocument));
        return;
    }
    std::string report;
    try {
        const BusyWindow busy(window_);
        report = engine_.preview(state_.centreDocument, settings_.workingFolder);
    } catch (const std::exception& error) {
        showError(messages::errorText(error));
        return;
    }
    window_.showText(std::string(messages::reviewTitle), report);
}

void FormLogic::BDeshacerClick()
{
    try {
        const std::optional<UndoChoice> choice = engine_.newestUndo(settings_.workingFolder);
        if (!choice) {
            window_.showMessage(MessageKind::Information,
                                messages::nothingToUndo(platform::pathText(settings_.workingFolder)), {});
            return;
        }
        if (!window_.askYesNo(messages::undoQuestion(choice->time, choice->document), {}))
            return;
        std::string summary;
        {
            const BusyWindow busy(window_);
            summary = engine_.restore(settings_.workingFolder, choice->id);
        }
        window_.showMessage(MessageKind::Information, std::string(messages::finished), summary);
    } catch (const std::exception& error) {
        showError(messages::errorText(error));
    }
}

void FormLogic::BImportarClick()
{
    window_.showMessage(MessageKind::Information, std::string(messages::deliveryReminder), {});
    // Without a working folder there is no SOLUC.DBF: said before the user picks a file.
    if (const auto problem = platform::workingFolderProblem(settings_.workingFolder)) {
        inputMissing(
            messages::deliveryMissingFiles,
            messages::withRemedy("No se puede buscar la solución SOLUC.DBF. " + *problem, Remedy::ChooseWorkingFolder));
        return;
    }
    chooseFile();
    // SOLUC.DBF is looked for by the engine, which knows how the host spells its file names.
    if (!isFile(state_.centreDocument)) {
        inputMissing(messages::deliveryMissingFiles, missingDocument(state_.centreDocument));
        return;
    }
    run(engine_.runDelivery, messages::deliveryMissingFiles);
}

void FormLogic::run(const FormEngine::Run& engine, std::string_view missingMessage)
{
    RunOutcome outcome;
    try {
        const BusyWindow busy(window_);
        outcome = engine(state_.centreDocument, settings_.workingFolder);
    } catch (const MissingInput& missing) {
        inputMissing(missingMessage,
                     messages::withRemedy(missing.detail().empty() ? std::string(missing.what()) : missing.detail(),
                                          missing.remedy()));
        return;
    } catch (const std::exception& error) {
        // The run has stopped; the engine left the working tables and the output as they were,
        // so the code stays and the window stays open for another try, also in host mode.
        showError(messages::errorText(error));
        return;
    }
    state_.hostResult = report::HostResult::Done;
    if (outcome.headline.empty())
        window_.showMessage(MessageKind::Information, std::string(messages::finished), outcome.summary);
    else
        window_.showMessage(MessageKind::Warning, outcome.headline + "\n" + std::string(messages::finished),
                            outcome.summary);
    if (state_.insideHost) {
        window_.closeWindow();
    }
}

void FormLogic::inputMissing(std::string_view message, const std::string& details)
{
    window_.showMessage(MessageKind::Information, std::string(message), details);
    if (state_.insideHost) {
        state_.hostResult = report::HostResult::InputMissing;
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
    if (!isFile(*file)) {
        showError(messages::helpFileMissing(help::helpFileName, help::displayPath(settings_.executableFolder)));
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
    if (!state_.insideHost) {
        return;
    }
    try {
        report::writeResultReport(report::locateResultReport(settings_.reportFolder, state_.hostWindow),
                                  state_.hostResult);
    } catch (const std::exception& error) {
        showError(messages::reportNotWritten(state_.hostResult), error.what());
    }
}

void FormLogic::showError(const std::string& text, const std::string& details)
{
    window_.showMessage(MessageKind::Error, text, details);
}

} // namespace quelvane::app
