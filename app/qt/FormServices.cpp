/*
 * Builds the FormServices the program runs with. It wires Qt dialogs for choosing the XML file,
 * message boxes, questions and text viewing, the engine's run, preview, loss and undo functions,
 * the X host checks and embedding, and the help opener. Message boxes and questions use
 * QMessageBox's own detailed-text area, widened and sometimes opened at once. toPath and fromPath
 * convert between QString and std::filesystem::path through Qt's file-name encoding.
 */
#include "app/qt/FormServices.h"

#include "app/form/Messages.h"
#include "app/qt/HelpViewer.h"
#include "app/qt/HostWindow.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWindow>

namespace quelvane::app {

namespace {

std::optional<QString> runOpenDialog(QWidget* parent, const QString& previous)
{
    QFileDialog dialog(parent, QString::fromUtf8(messages::dialogTitle));
    // Qt's own dialog everywhere: a desktop theme would otherwise swap in its own, without our
    // title, filter and suffix, and unreachable for the tests that drive the window.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // AcceptOpen makes the dialog an open dialog, not a save dialog, even though AnyFile also
    // accepts names that do not exist.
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

QMessageBox::Icon iconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Information:
        break;
    }
    return QMessageBox::NoIcon;
}

// The details of a summary are lines of a hundred characters and more: a box of the usual width
// would wrap every one of them.
void widenDetails(QMessageBox& box, bool open)
{
    // QMessageBox only creates the text edit for detailed text after setDetailedText, so a box
    // without details returns here unchanged.
    auto* details = box.findChild<QTextEdit*>();
    if (details == nullptr) {
        return;
    }
    details->setLineWrapMode(QTextEdit::NoWrap);
    // 760 by 260 pixels is the smallest the details area may become, so long lines scroll instead
    // of squeezing the box.
    details->setMinimumSize(760, 260);
    if (open) {
        // What was left out is the point of the box: shown without a click.
        for (QAbstractButton* button : box.buttons()) {
            // The first button with the action role, taken here as the box's details toggle, is
            // clicked once; Ok, Yes and No have other roles and are never clicked.
            if (box.buttonRole(button) == QMessageBox::ActionRole) {
                button->click();
                break;
            }
        }
    }
}

void runMessageBox(QWidget* parent, MessageKind kind, const QString& text, const QString& details)
{
    QMessageBox box(iconOf(kind), QString::fromUtf8(messages::applicationTitle), text, QMessageBox::Ok, parent);
    if (!details.isEmpty()) {
        box.setDetailedText(details);
        // Only warnings open their details straight away. Errors and information keep them folded
        // until the user asks.
        widenDetails(box, kind == MessageKind::Warning);
    }
    box.exec();
}

bool runQuestion(QWidget* parent, const QString& text, const QString& details)
{
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(messages::applicationTitle), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    if (!details.isEmpty()) {
        box.setDetailedText(details);
        // A question always opens its details, since the user must see them before answering.
        widenDetails(box, true);
    }
    return box.exec() == QMessageBox::Yes;
}

void runTextDialog(QWidget* parent, const QString& title, const QString& text)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QString::fromUtf8(messages::applicationTitle) + QStringLiteral(" - ") + title);
    auto* view = new QPlainTextEdit(text, &dialog);
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* column = new QVBoxLayout(&dialog);
    column->addWidget(view);
    column->addWidget(buttons);
    dialog.resize(900, 560);
    dialog.exec();
}

} // namespace

std::filesystem::path toPath(const QString& path)
{
    // encodeName gives the file name's bytes in the local file encoding, so names that are not
    // valid UTF-8 keep their exact bytes.
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString fromPath(const std::filesystem::path& path)
{
    // decodeName reverses encodeName on the path's native bytes, so toPath followed by fromPath
    // returns the same text.
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

// Every member is filled, so no std::function is left empty for the window to call.
FormServices standardServices()
{
    FormServices services;
    services.chooseXmlFile = runOpenDialog;
    services.showMessage = runMessageBox;
    services.askYesNo = runQuestion;
    services.showText = runTextDialog;
    // The engine is built once here and its function members copied out; the FormEngine object
    // itself is not kept.
    const FormEngine engine = standardEngine();
    services.runIntake = engine.runIntake;
    services.runDelivery = engine.runDelivery;
    services.preview = engine.preview;
    services.losses = engine.losses;
    services.newestUndo = engine.newestUndo;
    services.restore = engine.restore;
    services.hostWindowExists = host::windowExists;
    services.embedInHost = host::embed;
    services.showHelp = help::showHelp;
    return services;
}

} // namespace quelvane::app
