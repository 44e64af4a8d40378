#include "app/qt/FormServices.h"

#include "app/form/Messages.h"
#include "app/qt/HelpViewer.h"
#include "app/qt/HostWindow.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QWindow>

namespace quelvane::app {

namespace {

std::optional<QString> runOpenDialog(QWidget* parent, const QString& previous)
{
    QFileDialog dialog(parent, QString::fromUtf8(messages::dialogTitle));
    // Qt's own dialog everywhere: a desktop theme would otherwise swap in its own, without our
    // title, filter and suffix, and unreachable for the tests that drive the window.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A name that does not exist is taken too: the run itself answers it with its message.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("*.xml"));
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    if (!previous.isEmpty()) {
        dialog.setDirectory(QFileInfo(previous).absolutePath());
        dialog.selectFile(QFileInfo(previous).fileName());
    }
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return chosen.first();
}

void runMessageBox(QWidget* parent, MessageKind kind, const QString& text, const QString& details)
{
    QMessageBox box(kind == MessageKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                    QString::fromUtf8(messages::applicationTitle), text, QMessageBox::Ok, parent);
    if (!details.isEmpty()) {
        box.setDetailedText(details);
    }
    box.exec();
}

} // namespace

std::filesystem::path toPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString fromPath(const std::filesystem::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

FormServices standardServices()
{
    FormServices services;
    services.chooseXmlFile = runOpenDialog;
    services.showMessage = runMessageBox;
    const FormEngine engine = standardEngine();
    services.runIntake = engine.runIntake;
    services.runDelivery = engine.runDelivery;
    services.hostWindowExists = host::windowExists;
    services.embedInHost = host::embed;
    services.showHelp = help::showHelp;
    return services;
}

} // namespace quelvane::app
