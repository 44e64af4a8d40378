#pragma once

#include "app/form/FormLogic.h"

#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QWidget;
class QWindow;

namespace quelvane::app {

// Everything the Qt window asks of the world outside itself. The program uses
// standardServices(); the tests put in functions of their own, so that no modal dialog waits for
// a user, no engine runs and no native window is needed.
struct FormServices {
    // OpenDialogXML. `previous` is the file chosen last, offered again. Nothing when cancelled.
    std::function<std::optional<QString>(QWidget* parent, const QString& previous)> chooseXmlFile;
    // A modal message box captioned with the application title; `details` may be empty.
    std::function<void(QWidget* parent, MessageKind kind, const QString& text, const QString& details)> showMessage;
    // A modal question with Yes and No; true for Yes.
    std::function<bool(QWidget* parent, const QString& text, const QString& details)> askYesNo;
    // A long text in a wide modal dialog.
    std::function<void(QWidget* parent, const QString& title, const QString& text)> showText;
    FormEngine::Run runIntake;
    FormEngine::Run runDelivery;
    // The rest of the engine the form calls (dry run, losses, undo); see FormEngine.
    FormEngine::Text preview;
    FormEngine::Text losses;
    decltype(FormEngine::newestUndo) newestUndo;
    decltype(FormEngine::restore) restore;
    std::function<bool(std::uint32_t handle)> hostWindowExists;
    std::function<std::unique_ptr<QWindow>(QWidget& window, std::uint32_t handle)> embedInHost;
    std::function<std::optional<QString>(const QString& file, help::HelpRequest request)> showHelp;
};

FormServices standardServices(const store::Store& store);

// A path as the engine takes it, without losing names that are not valid UTF-8 on disk, and back.
std::filesystem::path toPath(const QString& path);
QString fromPath(const std::filesystem::path& path);

} // namespace quelvane::app
