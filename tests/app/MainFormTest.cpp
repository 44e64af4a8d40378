#include "app/form/Messages.h"
#include "app/qt/HelpViewer.h"
#include "app/qt/TMForm.h"
#include "common/Error.h"
#include "workfolder/FolderLock.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <deque>
#include <optional>

using namespace quelvane::app;
using quelvane::report::HostResult;

namespace {

QString qs(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::vector<std::string> utf8Arguments(const QStringList& arguments)
{
    std::vector<std::string> result;
    for (const QString& argument : arguments) {
        result.push_back(argument.toStdString());
    }
    return result;
}

// Stands in for the user, the engine and the host: answers the open dialog from a script,
// records every message box, and runs the engine's part as the case says.
struct World {
    QTemporaryDir folder;
    std::deque<QString> dialogAnswers; // a null string: the user cancels
    QStringList offeredFiles; // what each dialog was opened with
    QStringList messages;
    QStringList details;
    QStringList engineCalls; // "intake <document>", "delivery <document>"
    QString engineOutcome = QStringLiteral("ok"); // "ok", "error:<text>", "missing:<text>"
    bool hostExists = true;
    QList<std::uint32_t> embeddedIn;
    QStringList helpShown; // "<file> topic|contents <context>"
    bool realHelp = false;
    QString losses; // what an intake would lose, as the engine's dry run says; empty: nothing
    std::deque<bool> answers; // to the questions, in order; none left: No
    QStringList questions; // "<text>|<details>"
    QStringList texts; // "<title>|<text>" of the long-text dialog
    std::optional<UndoChoice> undoChoice;
    QStringList restored; // the ids restored

    QString path(const QString& name) const { return folder.filePath(name); }

    RunOutcome engine(const QString& direction, const std::filesystem::path& document)
    {
        engineCalls << direction + u' ' + fromPath(document);
        if (engineOutcome.startsWith(u"error:")) {
            throw quelvane::Error(engineOutcome.mid(6).toStdString());
        }
        if (engineOutcome.startsWith(u"missing:")) {
            throw quelvane::MissingInput(engineOutcome.mid(8).toStdString());
        }
        if (engineOutcome.startsWith(u"notices:")) {
            return RunOutcome("resumen de " + direction.toStdString(), engineOutcome.mid(8).toStdString());
        }
        return RunOutcome("resumen de " + direction.toStdString());
    }

    FormServices services()
    {
        FormServices s;
        s.chooseXmlFile = [this](QWidget*, const QString& previous) -> std::optional<QString> {
            offeredFiles << previous;
            const QString answer = dialogAnswers.empty() ? QString() : dialogAnswers.front();
            if (!dialogAnswers.empty()) {
                dialogAnswers.pop_front();
            }
            if (answer.isNull()) {
                return std::nullopt;
            }
            return answer;
        };
        s.showMessage = [this](QWidget*, MessageKind kind, const QString& text, const QString& more) {
            const QString prefix = kind == MessageKind::Error ? QStringLiteral("error: ")
                : kind == MessageKind::Warning                ? QStringLiteral("warning: ")
                                                              : QString();
            messages << prefix + text;
            details << more;
        };
        s.askYesNo = [this](QWidget*, const QString& text, const QString& more) {
            questions << text + u'|' + more;
            const bool yes = !answers.empty() && answers.front();
            if (!answers.empty()) {
                answers.pop_front();
            }
            return yes;
        };
        s.showText = [this](QWidget*, const QString& title, const QString& text) { texts << title + u'|' + text; };
        s.preview = [this](const std::filesystem::path& document, const std::filesystem::path&) {
            engineCalls << QStringLiteral("preview ") + fromPath(document);
            return std::string("vista previa");
        };
        s.losses = [this](const std::filesystem::path&, const std::filesystem::path&) { return losses.toStdString(); };
        s.newestUndo = [this](const std::filesystem::path&) { return undoChoice; };
        s.restore = [this](const std::filesystem::path&, const std::string& id) {
            restored << QString::fromStdString(id);
            return std::string("restaurada");
        };
        s.runIntake = [this](const std::filesystem::path& document, const std::filesystem::path&) {
            return engine(QStringLiteral("intake"), document);
        };
        s.runDelivery = [this](const std::filesystem::path& document, const std::filesystem::path&) {
            return engine(QStringLiteral("delivery"), document);
        };
        s.hostWindowExists = [this](std::uint32_t) { return hostExists; };
        s.embedInHost = [this](QWidget&, std::uint32_t handle) {
            embeddedIn << handle;
            return std::make_unique<QWindow>();
        };
        s.showHelp = [this](const QString& file, help::HelpRequest request) -> std::optional<QString> {
            if (realHelp) {
                return help::showHelp(file, request);
            }
            helpShown << QStringLiteral("%1 %2 %3")
                             .arg(QDir::fromNativeSeparators(file),
                                  request.kind == help::HelpRequest::Topic ? QStringLiteral("topic")
                                                                           : QStringLiteral("contents"))
                             .arg(request.context);
            return std::nullopt;
        };
        return s;
    }

    std::unique_ptr<TMForm> makeForm(const QStringList& arguments)
    {
        FormSettings settings;
        settings.arguments = utf8Arguments(arguments);
        QDir(folder.path()).mkpath(QStringLiteral("VTEMP"));
        settings.workingFolder = toPath(path(QStringLiteral("VTEMP")));
        settings.reportFolder = toPath(folder.path());
        settings.executableFolder = toPath(folder.path());
        return std::make_unique<TMForm>(settings, services());
    }

    QByteArray report() const
    {
        QFile file(path(QStringLiteral("Vortimo.ini")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

QByteArray reportOf(int code)
{
    return "[Transformadores]\r\nTransformado=" + QByteArray::number(code) + "\r\n";
}

QPushButton* button(TMForm& form, const char* name)
{
    return form.findChild<QPushButton*>(QLatin1String(name));
}

QWidget* panel(TMForm& form, const char* name)
{
    return form.findChild<QWidget*>(QLatin1String(name));
}

} // namespace

class MainFormTest : public QObject {
    Q_OBJECT
private slots:
    void panelsPerMode_data();
    void panelsPerMode();
    void runs_data();
    void runs();
    void deliveryTakesTheFileOfTheIntake();
    void aBusyWorkingFolderIsSaid();
    void failedReportIsShownBeforeClosing();
    void unwritableReportSaysWhatToDo();
    void hostWindowGoneClosesAndReports();
    void help();
    void missingHelpFileIsSaid();
    void resultBoxWarnsWhenSomethingWasLeftOut();
    void hostAsksBeforeLosingRows_data();
    void hostAsksBeforeLosingRows();
    void standaloneReviewAndUndo();
};

void MainFormTest::panelsPerMode_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("hostExists");
    QTest::addColumn<int>("numParametros");
    QTest::addColumn<QRect>("intake"); // an empty rectangle: hidden
    QTest::addColumn<QRect>("delivery");
    QTest::addColumn<bool>("strip");
    QTest::addColumn<QString>("message"); // shown while the window is created

    const QRect intakeHalf(0, 0, 315, 169);
    const QRect deliveryHalf(316, 0, 317, 169);
    const QRect whole(0, 0, 632, 266);
    const QRect hidden;
    QTest::newRow("no arguments") << QStringList {} << true << 0 << intakeHalf << deliveryHalf << true << QString();
    QTest::newRow("EXPORTAR 1A2B") << QStringList {"EXPORTAR", "1A2B"} << true << 2 << whole << hidden << false
                                   << QString();
    QTest::newRow("importar 1a2b") << QStringList {"importar", "1a2b"} << true << 2 << hidden << whole << false
                                   << QString();
    QTest::newRow("other mode word") << QStringList {"otro", "1A2B"} << true << 2 << intakeHalf << deliveryHalf << true
                                     << QString();
    QTest::newRow("three arguments") << QStringList {"exportar", "1A2B", "x"} << true << 0 << intakeHalf << deliveryHalf
                                     << true << QString();
    QTest::newRow("zz")
        << QStringList {"exportar", "zz"} << true << 0 << intakeHalf << deliveryHalf << true
        << QString("error: El identificador de ventana «zz» que ha dado Vortimo no es válido: debe ser un número "
                   "hexadecimal de hasta 8 cifras. Esta ventana se abre aparte, por su cuenta, y no comunicará ningún "
                   "resultado a Vortimo.");
    QTest::newRow("no window with that handle")
        << QStringList {"exportar", "1A2B"} << false << 0 << intakeHalf << deliveryHalf << true
        << QString("error: No existe la ventana 1A2B de Vortimo en la que se debía abrir esta ventana; se abre "
                   "aparte y no comunicará ningún resultado.");
}

void MainFormTest::panelsPerMode()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, hostExists);
    QFETCH(int, numParametros);
    QFETCH(QRect, intake);
    QFETCH(QRect, delivery);
    QFETCH(bool, strip);
    QFETCH(QString, message);

    World world;
    world.hostExists = hostExists;
    auto form = world.makeForm(arguments);

    QCOMPARE(form->state().argumentCount, numParametros);
    QCOMPARE(form->state().hostResult, HostResult::NothingDone);
    QCOMPARE(world.messages, message.isEmpty() ? QStringList {} : QStringList {message});
    QCOMPARE(world.embeddedIn.size(), numParametros == 2 ? 1 : 0);
    if (numParametros == 2) {
        QCOMPARE(world.embeddedIn.front(), 0x1A2Bu);
    } else {
        QCOMPARE(form->pos(), QPoint(194, 167));
    }
    QCOMPARE(form->size(), QSize(632, 266));
    QCOMPARE(form->minimumSize(), form->maximumSize());

    const auto check = [&](const char* name, const QRect& expected) {
        QWidget* widget = panel(*form, name);
        QVERIFY(widget);
        QCOMPARE(widget->isVisibleTo(form.get()), !expected.isNull());
        if (!expected.isNull()) {
            QCOMPARE(widget->geometry(), expected);
        }
    };
    check("intakePanel", intake);
    check("deliveryPanel", delivery);
    QCOMPARE(panel(*form, "bottomStrip")->isVisibleTo(form.get()), strip);
    if (!intake.isNull()) {
        QCOMPARE(button(*form, "BExportar")->geometry(), QRect(96, 120, 89, 25));
    }
}

void MainFormTest::runs_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("direction"); // "exportar" or "importar"
    QTest::addColumn<QString>("dialog"); // "existing", "missing" or "cancel"
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("estado");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QByteArray>("report"); // once the window has closed; empty: no file

    const QStringList host {"exportar", "1A2B"};
    const QStringList hostDelivery {"importar", "1A2B"};
    const QStringList standalone;
    const QString finished = qs(messages::finished);
    const QString reminder = qs(messages::deliveryReminder);
    const QString noFile = qs(messages::intakeMissingFile);
    const QString noFiles = qs(messages::deliveryMissingFiles);

    QTest::newRow("host, intake finished") << host << "exportar"
                                           << "existing"
                                           << "ok" << QStringList {finished} << 1 << true << reportOf(1);
    QTest::newRow("host, dialog cancelled in the first run")
        << host << "exportar"
        << "cancel"
        << "ok" << QStringList {noFile} << -1 << true << reportOf(-1);
    QTest::newRow("host, chosen file does not exist") << host << "exportar"
                                                      << "missing"
                                                      << "ok" << QStringList {noFile} << -1 << true << reportOf(-1);
    QTest::newRow("host, file gone before the engine read it")
        << host << "exportar"
        << "existing"
        << "missing:No existe el archivo" << QStringList {noFile} << -1 << true << reportOf(-1);
    QTest::newRow("host, intake stops on an error: window stays, 0 at close")
        << host << "exportar"
        << "existing"
        << "error:La tabla PROFT está abierta en otro programa"
        << QStringList {"error: La tabla PROFT está abierta en otro programa."} << 0 << false << reportOf(0);
    QTest::newRow("error text with its own full stop")
        << host << "exportar"
        << "existing"
        << "error:Falta el atributo Codigo." << QStringList {"error: Falta el atributo Codigo."} << 0 << false
        << reportOf(0);
    QTest::newRow("standalone, intake finished: no report")
        << standalone << "exportar"
        << "existing"
        << "ok" << QStringList {finished} << 1 << false << QByteArray();
    QTest::newRow("standalone, dialog cancelled: code unchanged")
        << standalone << "exportar"
        << "cancel"
        << "ok" << QStringList {noFile} << 0 << false << QByteArray();
    QTest::newRow("host, delivery finished") << hostDelivery << "importar"
                                             << "existing"
                                             << "ok" << QStringList {reminder, finished} << 1 << true << reportOf(1);
    QTest::newRow("host, delivery without SOLUC")
        << hostDelivery << "importar"
        << "existing"
        << "missing:No existe SOLUC.DBF" << QStringList {reminder, noFiles} << -1 << true << reportOf(-1);
    QTest::newRow("host, delivery dialog cancelled")
        << hostDelivery << "importar"
        << "cancel"
        << "ok" << QStringList {reminder, noFiles} << -1 << true << reportOf(-1);
    QTest::newRow("host, delivery stops on an error")
        << hostDelivery << "importar"
        << "existing"
        << "error:No existe la tabla DIASHORAST" << QStringList {reminder, "error: No existe la tabla DIASHORAST."} << 0
        << false << reportOf(0);
    QTest::newRow("standalone, delivery without input")
        << standalone << "importar"
        << "missing"
        << "ok" << QStringList {reminder, noFiles} << 0 << false << QByteArray();
}

void MainFormTest::runs()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, direction);
    QFETCH(QString, dialog);
    QFETCH(QString, engine);
    QFETCH(QStringList, messages);
    QFETCH(int, estado);
    QFETCH(bool, closes);
    QFETCH(QByteArray, report);

    World world;
    const QString document = world.path(QStringLiteral("centro.xml"));
    QFile(document).open(QIODevice::WriteOnly);
    if (dialog == u"existing") {
        world.dialogAnswers.push_back(document);
    } else if (dialog == u"missing") {
        world.dialogAnswers.push_back(world.path(QStringLiteral("no-existe.xml")));
    }
    world.engineOutcome = engine;
    auto form = world.makeForm(arguments);
    form->show();
    QSignalSpy closed(form.get(), &TMForm::closed);

    QTest::mouseClick(button(*form, direction == u"exportar" ? "BExportar" : "BImportar"), Qt::LeftButton);

    QCOMPARE(world.messages, messages);
    QCOMPARE(static_cast<int>(form->state().hostResult), estado);
    QCOMPARE(closed.size(), closes ? 1 : 0);
    QCOMPARE(form->isVisible(), !closes);
    const bool engineRan = dialog == u"existing";
    QCOMPARE(world.engineCalls.size(), engineRan ? 1 : 0);
    if (engineRan) {
        QCOMPARE(world.engineCalls.front(), (direction == u"exportar" ? "intake " : "delivery ") + document);
    }
    if (world.messages.last() == qs(messages::finished)) {
        QCOMPARE(world.details.last(), (direction == u"exportar" ? "resumen de intake" : "resumen de delivery"));
    }
    if (!closes) {
        QVERIFY(world.report().isEmpty());
        form->close();
    }
    QCOMPARE(world.report(), report);
}

// With the real engine, while another run holds the working folder alone: the window says what
// the command line says, and leaves the result code and the folder as they were.
void MainFormTest::aBusyWorkingFolderIsSaid()
{
    World world;
    const QString document = world.path(QStringLiteral("centro.xml"));
    QFile file(document);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<Centro Codigo=\"1\"><Materias><Materia Codigo=\"MAT\"/><Materia Codigo=\"LEN\"/></Materias></Centro>");
    file.close();
    world.dialogAnswers = {document, document};
    FormServices services = world.services();
    services.runIntake = standardEngine(quelvane::store::Store::ofUser()).runIntake;
    services.runDelivery = standardEngine(quelvane::store::Store::ofUser()).runDelivery;
    FormSettings settings;
    QDir(world.folder.path()).mkpath(QStringLiteral("VTEMP"));
    settings.workingFolder = toPath(world.path(QStringLiteral("VTEMP")));
    settings.reportFolder = toPath(world.folder.path());
    settings.executableFolder = toPath(world.folder.path());
    QFile soluc(world.path(QStringLiteral("VTEMP/SOLUC.DBF")));
    QVERIFY(soluc.open(QIODevice::WriteOnly));
    soluc.close();
    TMForm form(settings, services);
    const quelvane::workfolder::FolderLock intakeUnderWay(settings.workingFolder,
                                                          quelvane::workfolder::FolderLock::Mode::Exclusive);

    form.BExportarClick();
    form.BImportarClick();

    const QString busy = QStringLiteral("error: Otra carga o restauración está en marcha en la carpeta de trabajo «")
        + world.path(QStringLiteral("VTEMP")) + QStringLiteral("»; espere a que termine.");
    QCOMPARE(world.messages, (QStringList {busy, qs(messages::deliveryReminder), busy}));
    QCOMPARE(form.state().hostResult, HostResult::NothingDone);
    QCOMPARE(QDir(world.path(QStringLiteral("VTEMP"))).entryList(QDir::Files | QDir::NoDotAndDotDot),
             QStringList {QStringLiteral("SOLUC.DBF")});
}

void MainFormTest::deliveryTakesTheFileOfTheIntake()
{
    World world;
    const QString document = world.path(QStringLiteral("centro.xml"));
    QFile(document).open(QIODevice::WriteOnly);
    world.dialogAnswers = {document, QString()};
    auto form = world.makeForm({});

    form->BExportarClick();
    form->BImportarClick();

    QCOMPARE(world.offeredFiles, (QStringList {QString(), document}));
    QCOMPARE(world.engineCalls, (QStringList {"intake " + document, "delivery " + document}));
    QCOMPARE(fromPath(form->state().centreDocument), document);
}

void MainFormTest::failedReportIsShownBeforeClosing()
{
    World world;
    // A "folder" that is a file: no report can go into it, whatever the rights of the user.
    const QString notAFolder = world.path(QStringLiteral("not-a-folder"));
    QFile(notAFolder).open(QIODevice::WriteOnly);
    FormSettings settings;
    settings.arguments = {"exportar", "1A2B"};
    settings.reportFolder = toPath(notAFolder);
    settings.executableFolder = toPath(world.folder.path());
    settings.workingFolder = toPath(world.folder.path());
    TMForm form(settings, world.services());
    QSignalSpy closed(&form, &TMForm::closed);

    form.BExportarClick(); // the dialog is cancelled: -1, and the window closes

    QCOMPARE(world.messages,
             (QStringList {qs(messages::intakeMissingFile),
                           "error: No se ha podido comunicar el resultado (Transformado = -1) a Vortimo."}));
    QVERIFY(!world.details.last().isEmpty());
    QCOMPARE(closed.size(), 1);
}

// A read-only Vortimo.ini, or a folder in its place: the window says so, naming the file and the
// next step, and the file stays as it was.
void MainFormTest::unwritableReportSaysWhatToDo()
{
    for (const bool folderInPlace : {false, true}) {
        World world;
        const QString ini = world.path(QStringLiteral("Vortimo.ini"));
        if (folderInPlace) {
            QVERIFY(QDir(world.folder.path()).mkpath(QStringLiteral("Vortimo.ini")));
        } else {
            QFile file(ini);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(reportOf(1));
            file.close();
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        }
        auto form = world.makeForm({"exportar", "1A2B"});

        form->BExportarClick(); // the dialog is cancelled: -1, and the window closes

        QCOMPARE(world.messages.size(), 2);
        QCOMPARE(world.messages.last(),
                 QStringLiteral("error: No se ha podido comunicar el resultado (Transformado = -1) a Vortimo."));
        const QString details = world.details.last();
        QVERIFY2(details.contains(QDir::toNativeSeparators(ini)), qPrintable(details));
        QVERIFY2(details.contains(folderInPlace ? QStringLiteral("hay una carpeta") : QStringLiteral("solo lectura")),
                 qPrintable(details));
        QVERIFY2(details.contains(QStringLiteral("repita la operación")), qPrintable(details));
        if (!folderInPlace) {
            QCOMPARE(world.report(), reportOf(1));
            QFile(ini).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
    }
}

void MainFormTest::hostWindowGoneClosesAndReports()
{
    World world;
    auto form = world.makeForm({"importar", "1A2B"});
    QSignalSpy closed(form.get(), &TMForm::closed);
    world.hostExists = false;
    QVERIFY(closed.wait(5000));
    QCOMPARE(world.report(), reportOf(0));
}

void MainFormTest::help()
{
    World world;
    QFile(world.path(QStringLiteral("EKADE.chm"))).open(QIODevice::WriteOnly);
    auto form = world.makeForm({});
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));

    QTest::keyClick(button(*form, "BExportar"), Qt::Key_F1);
    QTest::mouseClick(button(*form, "Button1"), Qt::LeftButton);

    const QString helpFile = QDir::fromNativeSeparators(world.path(QStringLiteral("EKADE.chm")));
    QCOMPARE(world.helpShown, (QStringList {helpFile + " topic 3", helpFile + " contents 0"}));
    QVERIFY(world.messages.isEmpty());
}

void MainFormTest::missingHelpFileIsSaid()
{
    World world;
    world.realHelp = true;
    auto form = world.makeForm({});

    form->Button1Click();

    QCOMPARE(world.messages.size(), 1);
    QCOMPARE(world.messages.front(),
             QStringLiteral("error: No se encuentra el archivo de ayuda EKADE.chm: debería estar en la carpeta del "
                            "programa, ")
                 + QDir::toNativeSeparators(world.folder.path())
                 + QStringLiteral(". Cópielo allí desde la instalación de Vortimo."));
}

void MainFormTest::resultBoxWarnsWhenSomethingWasLeftOut()
{
    World world;
    world.dialogAnswers = {world.path(QStringLiteral("centro.xml"))};
    QFile(world.path(QStringLiteral("centro.xml"))).open(QIODevice::WriteOnly);
    world.engineOutcome = QStringLiteral("notices:1 elemento no se ha cargado");
    auto form = world.makeForm({});
    form->BExportarClick();
    QCOMPARE(world.messages, QStringList {u"warning: 1 elemento no se ha cargado\nProceso finalizado"_qs});
    QCOMPARE(world.details, QStringList {"resumen de intake"});
    QCOMPARE(form->state().hostResult, HostResult::Done);
}

void MainFormTest::hostAsksBeforeLosingRows_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("losses");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("ran");
    QTest::addColumn<QByteArray>("report");

    const QStringList host {"exportar", "1A2B"};
    QTest::newRow("nothing lost: no question") << host << QString() << false << 0 << true << reportOf(1);
    QTest::newRow("rows lost, yes") << host << "AULAT: quitada «A9»" << true << 1 << true << reportOf(1);
    QTest::newRow("rows lost, no: nothing done, 0")
        << host << "AULAT: quitada «A9»" << false << 1 << false << reportOf(0);
    QTest::newRow("standalone: no question")
        << QStringList {} << "AULAT: quitada «A9»" << false << 0 << true << QByteArray();
}

void MainFormTest::hostAsksBeforeLosingRows()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, losses);
    QFETCH(bool, answer);
    QFETCH(int, questions);
    QFETCH(bool, ran);
    QFETCH(QByteArray, report);

    World world;
    const QString document = world.path(QStringLiteral("centro.xml"));
    QFile(document).open(QIODevice::WriteOnly);
    world.dialogAnswers = {document};
    world.losses = losses;
    world.answers = {answer};
    auto form = world.makeForm(arguments);
    QSignalSpy closed(form.get(), &TMForm::closed);
    form->BExportarClick();

    QCOMPARE(world.questions.size(), questions);
    if (questions > 0) {
        QVERIFY(world.questions.front().endsWith(QStringLiteral("¿Continuar?|") + losses));
    }
    QCOMPARE(world.engineCalls, ran ? QStringList {QStringLiteral("intake ") + document} : QStringList {});
    QCOMPARE(closed.size(), arguments.isEmpty() ? 0 : 1);
    QCOMPARE(world.report(), report);
}

void MainFormTest::standaloneReviewAndUndo()
{
    World world;
    const QString document = world.path(QStringLiteral("centro.xml"));
    QFile(document).open(QIODevice::WriteOnly);
    world.dialogAnswers = {document};
    auto form = world.makeForm({});
    QVERIFY(button(*form, "BRevisar")->isVisibleTo(form.get()));
    QVERIFY(button(*form, "BDeshacer")->isVisibleTo(form.get()));

    QTest::mouseClick(button(*form, "BRevisar"), Qt::LeftButton);
    QCOMPARE(world.engineCalls, QStringList {QStringLiteral("preview ") + document});
    QCOMPARE(world.texts, QStringList {u"Revisar cambios|vista previa"_qs});
    QVERIFY(world.messages.isEmpty());

    // Nothing to undo, then a backup that the user does not undo, then one undone.
    QTest::mouseClick(button(*form, "BDeshacer"), Qt::LeftButton);
    QCOMPARE(world.messages.size(), 1);
    QVERIFY(world.messages.front().startsWith(u"No hay ninguna carga que deshacer"));
    world.undoChoice = UndoChoice {"20261211-031144-290-hmg6", "11/12/26 03:11:44", "/docs/centro.xml"};
    world.answers = {false, true};
    QTest::mouseClick(button(*form, "BDeshacer"), Qt::LeftButton);
    QVERIFY(world.restored.isEmpty());
    QTest::mouseClick(button(*form, "BDeshacer"), Qt::LeftButton);
    QCOMPARE(world.restored, QStringList {"20261211-031144-290-hmg6"});
    QCOMPARE(world.questions.size(), 2);
    QCOMPARE(world.questions.front(),
             u"¿Deshacer la carga de /docs/centro.xml hecha el 11/12/26 03:11:44? Las tablas "
             u"de trabajo volverán a estar como antes de ella.|"_qs);
    QCOMPARE(world.messages.back(), qs(messages::finished));
    QCOMPARE(form->state().hostResult, HostResult::NothingDone);
}

int runMainFormTest(int argc, char** argv)
{
    MainFormTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MainFormTest.moc"
