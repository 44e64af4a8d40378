#include "app/form/Messages.h"
#include "app/qt/QtPaths.h"
#include "app/qt/TMForm.h"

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

// Stands in for the user and the host: answers the open dialog from a script, records every
// message box and help request, and runs the engine's part as "ok". The form's decisions are
// tested without Qt (FormLogicTest); these tests are about the window itself: its panels, its
// buttons and keys, and its closing when the host goes.
struct World {
    QTemporaryDir folder;
    std::deque<QString> dialogAnswers; // a null string: the user cancels
    QStringList messages;
    QStringList engineCalls; // "intake <document>", "delivery <document>", "preview <document>"
    bool hostExists = true;
    QList<std::uint32_t> embeddedIn;
    QStringList helpShown; // "<file> topic|contents <context>"
    std::deque<bool> answers; // to the questions, in order; none left: No
    QStringList texts; // "<title>|<text>" of the long-text dialog
    std::optional<UndoChoice> undoChoice;
    QStringList restored; // the ids restored

    QString path(const QString& name) const { return folder.filePath(name); }

    FormEngine engine()
    {
        FormEngine e;
        const auto run = [this](const char* direction) {
            return [this, direction](const std::filesystem::path& document, const std::filesystem::path&) {
                engineCalls << QString::fromLatin1(direction) + u' ' + fromPath(document);
                return RunOutcome(std::string("resumen de ") + direction);
            };
        };
        e.runIntake = run("intake");
        e.runDelivery = run("delivery");
        e.preview = [this](const std::filesystem::path& document, const std::filesystem::path&) {
            engineCalls << QStringLiteral("preview ") + fromPath(document);
            return std::string("vista previa");
        };
        e.losses = [](const std::filesystem::path&, const std::filesystem::path&) { return std::string(); };
        e.newestUndo = [this](const std::filesystem::path&) { return undoChoice; };
        e.restore = [this](const std::filesystem::path&, const std::string& id) {
            restored << QString::fromStdString(id);
            return std::string("restaurada");
        };
        return e;
    }

    std::unique_ptr<TMForm> makeForm(const QStringList& arguments);

    QByteArray report() const
    {
        QFile file(path(QStringLiteral("Vortimo.ini")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// The Qt window with the world's answers in place of its modal dialogs, the X server's windows
// and the help viewer.
class TestForm : public TMForm {
public:
    TestForm(FormSettings settings, World& world)
        : TMForm(std::move(settings), world.engine())
        , world_(world)
    {
    }

protected:
    void showMessage(MessageKind kind, const std::string& text, const std::string&) override
    {
        const char* prefix = kind == MessageKind::Error ? "error: " : kind == MessageKind::Warning ? "warning: " : "";
        world_.messages << QString::fromUtf8(prefix) + QString::fromStdString(text);
    }
    bool askYesNo(const std::string&, const std::string&) override
    {
        const bool yes = !world_.answers.empty() && world_.answers.front();
        if (!world_.answers.empty()) {
            world_.answers.pop_front();
        }
        return yes;
    }
    void showText(const std::string& title, const std::string& text) override
    {
        world_.texts << QString::fromStdString(title) + u'|' + QString::fromStdString(text);
    }
    std::optional<std::filesystem::path> chooseXmlFile(const std::filesystem::path&) override
    {
        const QString answer = world_.dialogAnswers.empty() ? QString() : world_.dialogAnswers.front();
        if (!world_.dialogAnswers.empty()) {
            world_.dialogAnswers.pop_front();
        }
        if (answer.isNull()) {
            return std::nullopt;
        }
        return toPath(answer);
    }
    bool hostWindowExists(std::uint32_t) override { return world_.hostExists; }
    bool embedInHost(std::uint32_t handle) override
    {
        world_.embeddedIn << handle;
        return true;
    }
    std::optional<std::string> showHelp(const std::filesystem::path& file, help::HelpRequest request) override
    {
        world_.helpShown << QStringLiteral("%1 %2 %3")
                                .arg(QDir::fromNativeSeparators(fromPath(file)),
                                     request.kind == help::HelpRequest::Topic ? QStringLiteral("topic")
                                                                              : QStringLiteral("contents"))
                                .arg(request.context);
        return std::nullopt;
    }

private:
    World& world_;
};

std::unique_ptr<TMForm> World::makeForm(const QStringList& arguments)
{
    FormSettings settings;
    settings.arguments = utf8Arguments(arguments);
    QDir(folder.path()).mkpath(QStringLiteral("VTEMP"));
    settings.workingFolder = toPath(path(QStringLiteral("VTEMP")));
    settings.reportFolder = toPath(folder.path());
    settings.executableFolder = toPath(folder.path());
    auto form = std::make_unique<TestForm>(settings, *this);
    form->start();
    return form;
}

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
    void buttonsReachTheForm();
    void aRunInsideTheHostClosesTheWindow();
    void hostWindowGoneClosesAndReports();
    void help();
};

void MainFormTest::panelsPerMode_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("hostExists");
    QTest::addColumn<bool>("insideHost");
    QTest::addColumn<QRect>("intake"); // an empty rectangle: hidden
    QTest::addColumn<QRect>("delivery");
    QTest::addColumn<bool>("strip");
    QTest::addColumn<QString>("message"); // shown while the window is created

    const QRect intakeHalf(0, 0, 315, 169);
    const QRect deliveryHalf(316, 0, 317, 169);
    const QRect whole(0, 0, 632, 266);
    const QRect hidden;
    QTest::newRow("no arguments") << QStringList {} << true << false << intakeHalf << deliveryHalf << true << QString();
    QTest::newRow("EXPORTAR 1A2B") << QStringList {"EXPORTAR", "1A2B"} << true << true << whole << hidden << false
                                   << QString();
    QTest::newRow("importar 1a2b") << QStringList {"importar", "1a2b"} << true << true << hidden << whole << false
                                   << QString();
    QTest::newRow("other mode word") << QStringList {"otro", "1A2B"} << true << true << intakeHalf << deliveryHalf
                                     << true << QString();
    QTest::newRow("three arguments") << QStringList {"exportar", "1A2B", "x"} << true << false << intakeHalf
                                     << deliveryHalf << true << QString();
    QTest::newRow("zz")
        << QStringList {"exportar", "zz"} << true << false << intakeHalf << deliveryHalf << true
        << QString("error: El identificador de ventana «zz» que ha dado Vortimo no es válido: debe ser un número "
                   "hexadecimal de hasta 8 cifras. Esta ventana se abre aparte, por su cuenta, y no comunicará ningún "
                   "resultado a Vortimo.");
    QTest::newRow("no window with that handle")
        << QStringList {"exportar", "1A2B"} << false << false << intakeHalf << deliveryHalf << true
        << QString("error: No existe la ventana 1A2B de Vortimo en la que se debía abrir esta ventana; se abre "
                   "aparte y no comunicará ningún resultado.");
}

void MainFormTest::panelsPerMode()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, hostExists);
    QFETCH(bool, insideHost);
    QFETCH(QRect, intake);
    QFETCH(QRect, delivery);
    QFETCH(bool, strip);
    QFETCH(QString, message);

    World world;
    world.hostExists = hostExists;
    auto form = world.makeForm(arguments);

    QCOMPARE(form->state().insideHost, insideHost);
    QCOMPARE(form->state().hostResult, HostResult::NothingDone);
    QCOMPARE(world.messages, message.isEmpty() ? QStringList {} : QStringList {message});
    QCOMPARE(world.embeddedIn.size(), insideHost ? 1 : 0);
    if (insideHost) {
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

// Every button of the standalone window reaches the form.
void MainFormTest::buttonsReachTheForm()
{
    World world;
    const QString document = world.path(QStringLiteral("centro.xml"));
    QFile(document).open(QIODevice::WriteOnly);
    world.dialogAnswers = {document, document, document};
    auto form = world.makeForm({});
    form->show();

    QTest::mouseClick(button(*form, "BExportar"), Qt::LeftButton);
    QTest::mouseClick(button(*form, "BImportar"), Qt::LeftButton);
    QTest::mouseClick(button(*form, "BRevisar"), Qt::LeftButton);
    world.undoChoice = UndoChoice {"20261211-031144-290-hmg6", "11/12/26 03:11:44", "/docs/centro.xml"};
    world.answers = {true};
    QTest::mouseClick(button(*form, "BDeshacer"), Qt::LeftButton);

    QCOMPARE(world.engineCalls, (QStringList {"intake " + document, "delivery " + document, "preview " + document}));
    QCOMPARE(world.texts, QStringList {u"Revisar cambios|vista previa"_qs});
    QCOMPARE(world.restored, QStringList {"20261211-031144-290-hmg6"});
    QVERIFY(form->isVisible());
    QCOMPARE(world.report(), QByteArray());
}

// Inside the host a finished run closes the window, which says so once and reports.
void MainFormTest::aRunInsideTheHostClosesTheWindow()
{
    World world;
    const QString document = world.path(QStringLiteral("centro.xml"));
    QFile(document).open(QIODevice::WriteOnly);
    world.dialogAnswers = {document};
    auto form = world.makeForm({"exportar", "1A2B"});
    form->show();
    QSignalSpy closed(form.get(), &TMForm::closed);

    QTest::mouseClick(button(*form, "BExportar"), Qt::LeftButton);

    QCOMPARE(world.messages, QStringList {qs(messages::finished)});
    QCOMPARE(closed.size(), 1);
    QVERIFY(!form->isVisible());
    QCOMPARE(world.report(), reportOf(1));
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

int runMainFormTest(int argc, char** argv)
{
    MainFormTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MainFormTest.moc"
