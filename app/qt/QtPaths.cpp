/*
 * Converts between Qt strings and filesystem paths through Qt's file-name encoding rather than
 * plain UTF-8, in both directions.
 */
#include "app/qt/QtPaths.h"

#include <QFile>

namespace quelvane::app {

std::filesystem::path toPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString fromPath(const std::filesystem::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

} // namespace quelvane::app
