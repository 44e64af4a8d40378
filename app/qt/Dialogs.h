#pragma once

#include "app/form/FormWindow.h"

#include <QString>
#include <optional>

class QWidget;

// The modal dialogs the Qt window shows for the form: the open dialog, message boxes, questions
// and long texts, captioned with the application title.
namespace quelvane::app::dialogs {

// OpenDialogXML. `previous` is the file chosen last, offered again. Nothing when cancelled.
std::optional<QString> chooseXmlFile(QWidget* parent, const QString& previous);
// `details` may be empty; when not, they show in a scrolling view beside the text.
void showMessage(QWidget* parent, MessageKind kind, const QString& text, const QString& details);
// Yes and No, No the default; true for Yes.
bool askYesNo(QWidget* parent, const QString& text, const QString& details);
// A long text in a wide dialog.
void showText(QWidget* parent, const QString& title, const QString& text);

} // namespace quelvane::app::dialogs
