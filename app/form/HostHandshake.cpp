#include "app/form/HostHandshake.h"

#include "common/text/Text.h"

namespace quelvane::app {

namespace {

// Only A to Z are folded, as the host has always compared the word; other letters keep their
// case (their UTF-8 bytes all lie above the ASCII range).
std::string lowerAsciiLetters(std::string word)
{
    for (char& c : word) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return word;
}

} // namespace

Handshake readHandshake(const std::vector<std::string>& arguments)
{
    Handshake result;
    if (arguments.size() != 2) {
        return result;
    }
    const std::string& handleText = arguments[1];
    const auto handle = text::parseWindowHandle(handleText);
    if (!handle) {
        result.error = "El identificador de ventana «" + handleText
            + "» que ha dado Vortimo no es válido: debe ser un número hexadecimal de hasta 8 cifras. Esta ventana "
              "se abre aparte, por su cuenta, y no comunicará ningún resultado a Vortimo.";
        return result;
    }
    result.hostMode = true;
    result.handle = *handle;
    const std::string mode = lowerAsciiLetters(arguments[0]);
    if (mode == "importar") {
        result.panels = Panels::DeliveryOnly;
    } else if (mode == "exportar") {
        result.panels = Panels::IntakeOnly;
    }
    return result;
}

} // namespace quelvane::app
