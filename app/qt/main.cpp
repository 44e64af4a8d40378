#include "app/form/HostHandshake.h"
#include "app/form/Messages.h"
#include "app/qt/HostWindow.h"
#include "app/qt/QtPaths.h"
#include "app/qt/TMForm.h"
#include "common/platform/Allocator.h"
#include "common/platform/WorkingFolder.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <exception>
#include <string>
#include <vector>

using namespace quelvane;

int main(int argc, char* argv[])
{
    platform::mergeFreedBlocksPromptly();
    // The arguments as the host passed them, read before Qt takes out the ones it knows.
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.push_back(QString::fromLocal8Bit(argv[i]).toStdString());
    }
    if (app::readHandshake(arguments).hostMode) {
        app::host::preparePlatform();
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(app::messages::applicationTitle));

    // The window speaks Spanish; so do Qt's own dialogs and buttons where their translation
    // is installed.
    QTranslator qtTranslation;
    if (qtTranslation.load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtTranslation);
    }

    app::FormSettings settings;
    settings.arguments = arguments;
    const QString executableFolder = QApplication::applicationDirPath();
    settings.executableFolder = app::toPath(executableFolder);
    // QUELVANE_INI_DIR puts the result report elsewhere than beside the program, so that tests
    // running side by side do not share one Vortimo.ini.
    settings.reportFolder = app::toPath(qEnvironmentVariable("QUELVANE_INI_DIR", executableFolder));
    try {
        settings.workingFolder = platform::defaultWorkingFolder();
    } catch (const std::exception& error) {
        QMessageBox::critical(nullptr, QString::fromUtf8(app::messages::applicationTitle),
                              QString::fromStdString(app::messages::withFullStop(error.what())));
        return 1;
    }

    app::TMForm MForm(std::move(settings), app::standardEngine(store::Store::ofUser()));
    MForm.start();
    QObject::connect(&MForm, &app::TMForm::closed, &application, &QCoreApplication::quit, Qt::QueuedConnection);
    MForm.show();
    return QApplication::exec();
}
