#pragma once

#include "app/form/Help.h"

#include <QString>
#include <optional>

namespace quelvane::app::help {

// Opens the desktop's handler for the help file, as no common viewer here takes a context
// number. Nothing when it started; otherwise a sentence for a message box.
std::optional<QString> showHelp(const QString& file, HelpRequest request);

} // namespace quelvane::app::help
