/*
 * Reads the host's command line, which must be exactly two arguments: a mode word, then a window
 * handle. A handle that fails to parse yields an error text and no host mode. A valid handle sets
 * host mode, and a known mode word picks which single panel is shown.
 */
#include "app/HostHandshake.h"

#include "common/text/Text.h"

namespace quelvane::app {

namespace {

// Only A to Z are folded, as the host has always compared the word; other letters keep their case.
QString lowerAsciiLetters(QString word)
{
    for (QChar& c : word) {
        if (c >= u'A' && c <= u'Z') {
            c = QChar(c.unicode() + (u'a' - u'A'));
        }
    }
    return word;
}

} // namespace

Handshake readHandshake(const QStringList& arguments)
{
    Handshake result;
    // Any other count leaves the default result, meaning a standalone window with no error.
    if (arguments.size() != 2) {
        return result;
    }
    const QString& handleText = arguments.at(1);
    const auto handle = text::parseWindowHandle(handleText.toStdString());
    if (!handle) {
        result.error = QStringLiteral("El identificador de ventana «%1» que ha dado Vortimo no es válido: debe ser un "
                                      "número hexadecimal de hasta 8 cifras. Esta ventana se abre aparte, por su "
                                      "cuenta, y no comunicará ningún resultado a Vortimo.")
                           .arg(handleText);
        return result;
    }
    // Host mode is set even when the mode word matches neither case below.
    result.hostMode = true;
    result.handle = *handle;
    // For example, "IMPORTAR" folds to "importar" and selects DeliveryOnly; an unknown word leaves
    // panels at its default.
    const QString mode = lowerAsciiLetters(arguments.at(0));
    if (mode == u"importar") {
        result.panels = Panels::DeliveryOnly;
    } else if (mode == u"exportar") {
        result.panels = Panels::IntakeOnly;
    }
    return result;
}

} // namespace quelvane::app
