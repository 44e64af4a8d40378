#include "app/qt/TMForm.h"

#include "app/form/Layout.h"
#include "app/form/Messages.h"
#include "app/qt/Dialogs.h"
#include "app/qt/GradientPanel.h"
#include "app/qt/HelpViewer.h"
#include "app/qt/HostWindow.h"
#include "app/qt/QtPaths.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QWindow>
#include <cstdio>
#include <initializer_list>

namespace quelvane::app {

namespace {

using layout::clientHeight;
using layout::clientWidth;

QRect qtRect(const layout::Rect& r)
{
    return QRect(r.left, r.top, r.width, r.height);
}

QColor qtColour(const layout::Rgb& c)
{
    return QColor(c.red, c.green, c.blue);
}

// Each panel is a child of `parent`, so Qt deletes it along with the parent, and `r` is in the
// parent's coordinates. Children added to the panel are placed relative to the panel's own corner.
GradientPanel* addPanel(QWidget* parent, const char* name, const layout::Gradient& colours, const layout::Rect& r)
{
    auto* panel = new GradientPanel(qtColour(colours.start), qtColour(colours.middle), qtColour(colours.end), parent);
    panel->setObjectName(QLatin1String(name));
    panel->setGeometry(qtRect(r));
    return panel;
}

// The first of the families that is installed. Asked for a family it lacks, fontconfig hands
// out its default face (often a wide one that overflows the fixed layout), so look first.
QString installedFamily(std::initializer_list<const char*> candidates)
{
    for (const char* candidate : candidates) {
        if (QFontDatabase::hasFamily(QLatin1String(candidate))) {
            return QLatin1String(candidate);
        }
    }
    // If no candidate is installed, the application's default family is used, with the overflow
    // risk described above.
    return QFont().family();
}

// The host's users know the window in these fonts; elsewhere faces with the same metrics.
QFont windowFont()
{
    QFont font(installedFamily(
        {"MS Sans Serif", "Microsoft Sans Serif", "Arial", "Liberation Sans", "Nimbus Sans", "Helvetica"}));
    // Point size, so the window text scales with the screen's resolution.
    font.setPointSize(layout::windowFontPoints);
    return font;
}

QFont captionFont()
{
    QFont font(installedFamily({"Arial", "Liberation Sans", "Nimbus Sans", "Helvetica"}));
    // Pixel size rather than points, so the caption keeps the height the fixed layout was drawn
    // for at any resolution.
    font.setPixelSize(layout::captionPixelHeight);
    font.setBold(true);
    return font;
}

QString qtText(std::string_view utf8)
{
    // The length is passed explicitly because a string_view need not end in a null.
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QLabel* addCaption(QWidget* panel, const char* name, std::string_view text, const QRect& geometry)
{
    auto* label = new QLabel(qtText(text), panel);
    label->setObjectName(QLatin1String(name));
    label->setFont(captionFont());
    // Word wrap, so a long caption breaks into lines within `geometry` instead of being cut off.
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(geometry);
    return label;
}

QPushButton* addButton(QWidget* parent, const char* name, const QString& text, QStyle::StandardPixmap icon,
                       const QRect& geometry)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // SP_CustomBase serves as "no icon": the help, review and undo buttons pass it and get text
    // only.
    if (icon != QStyle::SP_CustomBase) {
        button->setIcon(button->style()->standardIcon(icon, nullptr, button));
    }
    button->setGeometry(geometry);
    return button;
}

} // namespace

TMForm::TMForm(FormSettings settings, FormEngine engine, QWidget* parent)
    : QWidget(parent)
    , logic_(std::move(settings), *this, std::move(engine))
{
    buildLayout();
}

TMForm::~TMForm()
{
    // Our native window is a child of Qt's stand-in for the host's window; hand it back to the
    // desktop before the stand-in goes, or the stand-in would take it along.
    if (hostWindow_ && windowHandle()) {
        windowHandle()->setParent(nullptr);
    }
}

void TMForm::buildLayout()
{
    // Object names let each widget be found by name, for example with findChild.
    setObjectName(QStringLiteral("MForm"));
    setWindowTitle(qtText(messages::windowCaption));
    // A dialog-style window with only a title and a close button, and no minimise or maximise
    // buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFont(windowFont());
    setFixedSize(clientWidth, clientHeight);
    move(layout::standaloneLeft, layout::standaloneTop);

    // Each button's rectangle from the layout is relative to its panel, because the panel is the
    // button's parent.
    intakePanel_ = addPanel(this, "intakePanel", layout::panelColours, layout::intakePanel);
    addCaption(intakePanel_, "intakeLabel", messages::intakeCaption, qtRect(layout::intakeLabel));
    auto* exportar = addButton(intakePanel_, "BExportar", qtText(messages::acceptCaption), QStyle::SP_DialogOkButton,
                               qtRect(layout::exportarButton));
    connect(exportar, &QPushButton::clicked, this, &TMForm::BExportarClick);

    deliveryPanel_ = addPanel(this, "deliveryPanel", layout::panelColours, layout::deliveryPanel);
    addCaption(deliveryPanel_, "deliveryLabel", messages::deliveryCaption, qtRect(layout::deliveryLabel));
    auto* importar = addButton(deliveryPanel_, "BImportar", qtText(messages::acceptCaption), QStyle::SP_DialogOkButton,
                               qtRect(layout::importarButton));
    connect(importar, &QPushButton::clicked, this, &TMForm::BImportarClick);

    bottomStrip_ = addPanel(this, "bottomStrip", layout::stripColours, layout::bottomStrip);
    // The version label gets no fixed size: adjustSize below makes it exactly as large as its
    // text, in the bold font.
    auto* version = new QLabel(qtText(messages::versionCaption), bottomStrip_);
    version->setObjectName(QStringLiteral("versionLabel"));
    QFont versionFont = windowFont();
    versionFont.setBold(true);
    version->setFont(versionFont);
    QPalette versionPalette = version->palette();
    versionPalette.setColor(QPalette::WindowText, qtColour(layout::versionColour));
    version->setPalette(versionPalette);
    version->move(layout::versionLabel.left, layout::versionLabel.top);
    version->adjustSize();
    auto* close = addButton(bottomStrip_, "BClose", qtText(messages::closeCaption), QStyle::SP_DialogCloseButton,
                            qtRect(layout::closeButton));
    // Going through QWidget::close sends the button through closeEvent, so it ends the same way as
    // the title bar's close button.
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* help = addButton(bottomStrip_, "Button1", qtText(messages::helpCaption), QStyle::SP_CustomBase,
                           qtRect(layout::helpButton));
    connect(help, &QPushButton::clicked, this, &TMForm::Button1Click);
    auto* review = addButton(bottomStrip_, "BRevisar", qtText(messages::reviewCaption), QStyle::SP_CustomBase,
                             qtRect(layout::reviewButton));
    connect(review, &QPushButton::clicked, this, &TMForm::BRevisarClick);
    auto* undo = addButton(bottomStrip_, "BDeshacer", qtText(messages::undoCaption), QStyle::SP_CustomBase,
                           qtRect(layout::undoButton));
    connect(undo, &QPushButton::clicked, this, &TMForm::BDeshacerClick);

    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // The shortcut's default context is the window, so F1 works wherever the focus is inside the
    // form.
    connect(f1, &QShortcut::activated, this, [this] { logic_.helpKeyPressed(); });
}

bool TMForm::hostWindowExists(std::uint32_t handle)
{
    // Virtual, so the polling lambda in watchHost calls whichever override the real object has.
    return host::windowExists(handle);
}

bool TMForm::embedInHost(std::uint32_t handle)
{
    // The result is null when the platform cannot wrap the handle. It is kept so that dialogParent
    // and the destructor know the form is embedded.
    hostWindow_ = host::embed(*this, handle);
    return hostWindow_ != nullptr;
}

void TMForm::watchHost(std::uint32_t handle)
{
    // The lambda captures `this` and the handle, and asks hostWindowExists each time HostWatch
    // checks.
    auto* watch = new host::HostWatch(*this, [this, handle] { return hostWindowExists(handle); });
    // Losing the host closes the window through closeEvent, so FormClose still runs and closed is
    // still emitted.
    connect(watch, &host::HostWatch::hostGone, this, &QWidget::close);
}

void TMForm::showPanels(Panels panels)
{
    GradientPanel* shown = nullptr;
    // Panels::Both leaves `shown` null and changes nothing. IntakeOnly hides the delivery panel
    // and the strip, and stretches the intake panel over the whole window.
    if (panels == Panels::IntakeOnly) {
        shown = intakePanel_;
        deliveryPanel_->hide();
    } else if (panels == Panels::DeliveryOnly) {
        shown = deliveryPanel_;
        intakePanel_->hide();
    }
    if (shown) {
        // The chosen panel fills the window and covers the strip beneath it.
        shown->setGeometry(0, 0, clientWidth, clientHeight);
        bottomStrip_->hide();
        shown->raise();
    }
}

std::optional<std::filesystem::path> TMForm::chooseXmlFile(const std::filesystem::path& previous)
{
    // A cancelled dialog returns nothing. Otherwise the chosen name is turned into a path with
    // QtPaths' encoding.
    const auto chosen = dialogs::chooseXmlFile(dialogParent(), fromPath(previous));
    if (!chosen) {
        return std::nullopt;
    }
    return toPath(*chosen);
}

void TMForm::setBusy(bool busy)
{
    if (busy) {
        // Qt stacks override cursors, and each restore removes one. Every setBusy(true) therefore
        // needs its setBusy(false) before the arrow comes back.
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void TMForm::closeWindow()
{
    close();
}

std::optional<std::string> TMForm::showHelp(const std::filesystem::path& file, help::HelpRequest request)
{
    // help::showHelp returns a problem sentence when it fails and nothing when the viewer opened.
    // The sentence is passed on as UTF-8.
    if (const auto problem = help::showHelp(fromPath(file), request)) {
        return problem->toStdString();
    }
    return std::nullopt;
}

void TMForm::closeEvent(QCloseEvent* event)
{
    // closing_ makes FormClose and closed happen only once. Any later close event is just
    // accepted.
    if (!closing_) {
        closing_ = true;
        logic_.FormClose();
        event->accept();
        // main connects this signal to quit through a queued connection, so the program ends after
        // the close has finished.
        emit closed();
        return;
    }
    event->accept();
}

void TMForm::showMessage(MessageKind kind, const std::string& text, const std::string& details)
{
    // Also on the standard error, where a run from a terminal, or a test's log, keeps it.
    std::fprintf(stderr, "quelvane: %s%s%s\n", text.c_str(), details.empty() ? "" : "\n", details.c_str());
    // Inside the host, this box has no owner and is modal for the whole program.
    dialogs::showMessage(dialogParent(), kind, QString::fromStdString(text), QString::fromStdString(details));
}

bool TMForm::askYesNo(const std::string& text, const std::string& details)
{
    return dialogs::askYesNo(dialogParent(), QString::fromStdString(text), QString::fromStdString(details));
}

void TMForm::showText(const std::string& title, const std::string& text)
{
    dialogs::showText(dialogParent(), QString::fromStdString(title), QString::fromStdString(text));
}

// Each dialog helper (message, question, text, file choice) gets its owner from here.
QWidget* TMForm::dialogParent()
{
    // Inside the host's window a dialog cannot be owned by ours (Qt gives dialogs only top-level
    // owners); without an owner it is modal for the whole program and centred on the screen.
    return hostWindow_ ? nullptr : this;
}

} // namespace quelvane::app
