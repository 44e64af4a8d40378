/*
 * Opens the help file with whatever program the desktop associates with it, or returns a sentence
 * saying why it could not.
 */
#include "app/qt/HelpViewer.h"

#include "app/form/Messages.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace quelvane::app::help {

std::optional<QString> showHelp(const QString& file, HelpRequest)
{
    const QByteArray shown = QDir::toNativeSeparators(file).toUtf8();
    // The request is ignored. A missing path, or one naming a folder, gets the missing-file
    // message. The path is shown with native separators.
    if (!QFileInfo(file).isFile()) {
        return QString::fromStdString(messages::helpFileMissing(shown.toStdString()));
    }
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(file))) {
        return std::nullopt;
    }
    return QString::fromStdString(messages::helpViewerMissing(shown.toStdString()));
}

} // namespace quelvane::app::help
