#pragma once

#include "app/form/FormLogic.h"

#include <QWidget>
#include <memory>

class QWindow;

namespace quelvane::app {

class GradientPanel;

// The window in Qt: both directions of the conversion, or one of them inside the host's window.
// It draws and forwards its events; FormLogic decides. What it asks of the world outside (its
// dialogs, the host's window, the help viewer) are FormWindow's functions, which the tests
// override to play the user and the host.
class TMForm : public QWidget, protected FormWindow {
    Q_OBJECT
public:
    TMForm(FormSettings settings, FormEngine engine, QWidget* parent = nullptr);
    ~TMForm() override;

    // Reads the command line and, with a host, goes into its window; once, before the window is
    // first shown. Apart from the constructor so that the functions of a derived window are the
    // ones called.
    void start() { logic_.FormCreate(); }

    const FormState& state() const { return logic_.state(); }

public slots:
    void BExportarClick() { logic_.BExportarClick(); }
    void BImportarClick() { logic_.BImportarClick(); }
    void Button1Click() { logic_.Button1Click(); }
    void BRevisarClick() { logic_.BRevisarClick(); }
    void BDeshacerClick() { logic_.BDeshacerClick(); }

signals:
    // The window has closed (and reported, in host mode). A window inside a foreign one does
    // not end the program by closing, so the program listens for this.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

    // FormWindow
    void showMessage(MessageKind kind, const std::string& text, const std::string& details) override;
    bool askYesNo(const std::string& text, const std::string& details) override;
    void showText(const std::string& title, const std::string& text) override;
    std::optional<std::filesystem::path> chooseXmlFile(const std::filesystem::path& previous) override;
    bool hostWindowExists(std::uint32_t handle) override;
    bool embedInHost(std::uint32_t handle) override;
    void watchHost(std::uint32_t handle) override;
    void showPanels(Panels panels) override;
    void setBusy(bool busy) override;
    void closeWindow() override;
    std::optional<std::string> showHelp(const std::filesystem::path& file, help::HelpRequest request) override;

private:
    void buildLayout();
    QWidget* dialogParent();

    FormLogic logic_;
    // Qt's stand-in for the host's window; our native window is its child, so it lives as long
    // as the form.
    std::unique_ptr<QWindow> hostWindow_;
    bool closing_ = false;

    GradientPanel* intakePanel_ = nullptr;
    GradientPanel* deliveryPanel_ = nullptr;
    GradientPanel* bottomStrip_ = nullptr;
};

} // namespace quelvane::app
