/*
 * Runs the Qt window's modal dialogs. These are the XML open dialog, plain or detailed message
 * boxes, Yes/No questions and a read-only text viewer, each titled with the application title.
 * When `details` is empty, a standard QMessageBox is used. Otherwise a custom dialog puts the
 * details in an unwrapped scrolling view under the text. Each function blocks in exec() until the
 * user answers.
 */
#include "app/qt/Dialogs.h"

#include "app/form/Messages.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace quelvane::app::dialogs {

std::optional<QString> chooseXmlFile(QWidget* parent, const QString& previous)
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
    // The last chosen file reopens its folder with its name preselected; with no previous file,
    // the dialog's default folder is used.
    if (!previous.isEmpty()) {
        dialog.setDirectory(QFileInfo(previous).absolutePath());
        dialog.selectFile(QFileInfo(previous).fileName());
    }
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList chosen = dialog.selectedFiles();
    // Guards against an accepted dialog that reports no selection, which is treated like a cancel.
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return chosen.first();
}

namespace {

// Information deliberately falls out of the switch and gets no icon.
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

// NoIcon and any other value fall to the information pixmap, but runDetailsDialog does not call
// this for NoIcon.
QStyle::StandardPixmap pixmapOf(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Critical:
        return QStyle::SP_MessageBoxCritical;
    case QMessageBox::Warning:
        return QStyle::SP_MessageBoxWarning;
    case QMessageBox::Question:
        return QStyle::SP_MessageBoxQuestion;
    default:
        return QStyle::SP_MessageBoxInformation;
    }
}

// A message with its details in view: a summary's lines run to a hundred characters and more, and
// a message box of the usual width would fold every one of them behind a "Show Details…" click.
// True when the user accepts (Aceptar, Sí).
bool runDetailsDialog(QWidget* parent, QMessageBox::Icon icon, const QString& text, const QString& details,
                      QDialogButtonBox::StandardButtons buttons)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QString::fromUtf8(messages::applicationTitle));
    auto* iconLabel = new QLabel(&dialog);
    // The icon is sized with the style's message box metric, so it matches the icons a standard
    // QMessageBox would draw.
    const int side = dialog.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &dialog);
    if (icon != QMessageBox::NoIcon) {
        iconLabel->setPixmap(dialog.style()->standardIcon(pixmapOf(icon), nullptr, &dialog).pixmap(side, side));
    }
    auto* textLabel = new QLabel(text, &dialog);
    // The object names let the text and details widgets be found with findChild.
    textLabel->setObjectName(QStringLiteral("messageText"));
    textLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* view = new QPlainTextEdit(details, &dialog);
    view->setObjectName(QStringLiteral("messageDetails"));
    view->setReadOnly(true);
    // Details stay unwrapped and scroll sideways, so a summary keeps one line per entry.
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    // 860 by 300 pixels is a floor, so the dialog can grow past it but never shrink below it.
    view->setMinimumSize(860, 300);
    auto* box = new QDialogButtonBox(buttons, &dialog);
    QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Only a question has a No button. Making it default and focused means Enter declines, as in
    // askYesNo's plain box; with Ok alone this is skipped.
    if (QPushButton* no = box->button(QDialogButtonBox::No)) {
        no->setDefault(true);
        no->setFocus();
    }
    auto* top = new QHBoxLayout;
    top->addWidget(iconLabel, 0, Qt::AlignTop);
    top->addWidget(textLabel, 1);
    auto* column = new QVBoxLayout(&dialog);
    column->addLayout(top);
    column->addWidget(view, 1);
    column->addWidget(box);
    // Ok and Yes are accept buttons and No is a reject button, so the result is true exactly for
    // Ok or Yes. showMessage ignores it.
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

void showMessage(QWidget* parent, MessageKind kind, const QString& text, const QString& details)
{
    // Non-empty details choose the custom dialog, so they are never folded behind a button.
    if (!details.isEmpty()) {
        runDetailsDialog(parent, iconOf(kind), text, details, QDialogButtonBox::Ok);
        return;
    }
    QMessageBox box(iconOf(kind), QString::fromUtf8(messages::applicationTitle), text, QMessageBox::Ok, parent);
    box.exec();
}

bool askYesNo(QWidget* parent, const QString& text, const QString& details)
{
    if (!details.isEmpty()) {
        return runDetailsDialog(parent, QMessageBox::Question, text, details,
                                QDialogButtonBox::Yes | QDialogButtonBox::No);
    }
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(messages::applicationTitle), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    // No is the default, so pressing Enter on the plain question does not confirm it.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void showText(QWidget* parent, const QString& title, const QString& text)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QString::fromUtf8(messages::applicationTitle) + QStringLiteral(" - ") + title);
    auto* view = new QPlainTextEdit(text, &dialog);
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    // Close has the reject role, so only rejected needs connecting; the dialog's result is
    // ignored.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* column = new QVBoxLayout(&dialog);
    column->addWidget(view);
    column->addWidget(buttons);
    // 900 by 560 is only the opening size; the user can resize the dialog.
    dialog.resize(900, 560);
    dialog.exec();
}

} // namespace quelvane::app::dialogs
