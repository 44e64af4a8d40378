#pragma once

#include "app/form/FormLogic.h"
#include "app/win32/HostEmbedding.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <uxtheme.h>

namespace quelvane::app::win32 {

// The window on the Win32 API: both directions of the conversion, or one of them inside the
// host's window. It draws and forwards its events; FormLogic decides.
class Win32Form : private FormWindow {
public:
    Win32Form(FormSettings settings, const store::Store& store, HINSTANCE instance, Embedding embedding);
    ~Win32Form() override;
    Win32Form(const Win32Form&) = delete;
    Win32Form& operator=(const Win32Form&) = delete;

    // Reads the command line (and goes into the host's window), then shows the window.
    void start();
    // For the message loop, before a message is dispatched: F1 opens help, and Tab, the arrow
    // keys and Space move between and press the buttons, as in a dialog. True when the message
    // has been handled here.
    bool preTranslate(MSG& message);

    const FormState& state() const { return logic_.state(); }

private:
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT onMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void createControls();
    void paint(HDC dc);
    void drawButton(const DRAWITEMSTRUCT& item);
    void followHost();
    void openButtonTheme();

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

    HWND owner() const;

    FormLogic logic_;
    HINSTANCE instance_;
    Embedding embedding_;
    HWND window_ = nullptr;
    HWND host_ = nullptr; // the host's window once ours is in it
    Panels panels_ = Panels::Both;
    bool busy_ = false;
    bool started_ = false; // shown once; from then on an owned window is shown with the host's
    // The host's window or ours has gone: the tool is ending, and nothing more is shown.
    bool ending_ = false;
    HTHEME buttonTheme_ = nullptr; // the visual style of push buttons, when one is in use
    HFONT windowFont_ = nullptr;
    HFONT captionFont_ = nullptr;
    HFONT versionFont_ = nullptr;
    HWND exportar_ = nullptr;
    HWND importar_ = nullptr;
    HWND close_ = nullptr;
    HWND help_ = nullptr;
    HWND review_ = nullptr;
    HWND undo_ = nullptr;
};

} // namespace quelvane::app::win32
