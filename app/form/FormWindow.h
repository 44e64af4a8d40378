#pragma once

#include "app/form/Help.h"
#include "app/form/HostHandshake.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace quelvane::app {

// Warning: a run that finished but left something out, or loaded it under another key.
enum class MessageKind { Information, Warning, Error };

// What the form logic asks of the window that shows it. Each toolkit's window implements it and
// forwards its events (the buttons, F1, closing) to FormLogic; texts are UTF-8.
class FormWindow {
public:
    virtual ~FormWindow() = default;

    // A modal message box captioned with the application title; `details` may be empty.
    virtual void showMessage(MessageKind kind, const std::string& text, const std::string& details) = 0;
    // A modal question with Yes and No buttons; true for Yes. `details` may be empty.
    virtual bool askYesNo(const std::string& text, const std::string& details) = 0;
    // A long text (a report) in a modal dialog wide enough to read it line by line.
    virtual void showText(const std::string& title, const std::string& text) = 0;
    // OpenDialogXML, offering `previous` (empty the first time). Nothing when cancelled.
    virtual std::optional<std::filesystem::path> chooseXmlFile(const std::filesystem::path& previous) = 0;

    // Whether the handle names a window now.
    virtual bool hostWindowExists(std::uint32_t handle) = 0;
    // Puts the window, borderless, at the top-left corner of the host window's client area,
    // keeping its size. False when the window cannot go there; it then stays as it was.
    virtual bool embedInHost(std::uint32_t handle) = 0;
    // From now on, closes the window (as closeWindow does) once the host's window is gone.
    virtual void watchHost(std::uint32_t handle) = 0;
    // Shows one panel over the whole window, or both panels and the strip as built.
    virtual void showPanels(Panels panels) = 0;

    // The wait cursor over the whole program while a run works.
    virtual void setBusy(bool busy) = 0;
    // Closes the window; its closing calls FormLogic::FormClose.
    virtual void closeWindow() = 0;

    // Opens the help viewer on `file`. Nothing when it started; otherwise a sentence for a
    // message box (helpFileMissing, helpViewerMissing).
    virtual std::optional<std::string> showHelp(const std::filesystem::path& file, help::HelpRequest request) = 0;
};

} // namespace quelvane::app
