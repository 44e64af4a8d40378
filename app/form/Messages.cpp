#include "app/form/Messages.h"

#include "common/text/Text.h"

#include <cstdio>

namespace quelvane::app::messages {

namespace {

std::string hexCapitals(std::uint32_t value)
{
    char digits[9];
    std::snprintf(digits, sizeof digits, "%X", static_cast<unsigned>(value));
    return digits;
}

} // namespace

std::string withFullStop(std::string_view text)
{
    std::string result(text);
    if (!result.ends_with('.')) {
        result += '.';
    }
    return result;
}

std::string hostWindowMissing(std::uint32_t handle)
{
    return "No existe la ventana " + hexCapitals(handle)
        + " de Vortimo en la que se debía abrir esta ventana; se abre aparte y no comunicará ningún resultado.";
}

std::string hostWindowRefused(std::uint32_t handle)
{
    return "Esta ventana no se puede abrir dentro de la ventana " + hexCapitals(handle)
        + " de Vortimo; se abre aparte y no comunicará ningún resultado.";
}

std::string reportNotWritten(int code)
{
    return "No se ha podido comunicar el resultado (Transformado = " + text::integerText(code) + ") a Vortimo.";
}

std::string helpFileMissing(std::string_view file)
{
    return "No existe el archivo de ayuda " + std::string(file) + ".";
}

std::string helpViewerMissing(std::string_view file)
{
    return "No se puede mostrar el archivo de ayuda " + std::string(file) + ": no hay ningún programa que lo abra.";
}

} // namespace quelvane::app::messages
