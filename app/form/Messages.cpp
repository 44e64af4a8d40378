/*
 * Builds the Spanish sentences the window shows, adding numbers, paths and times to fixed wording.
 * Error texts get a full stop and then, when the error names one, the remedy sentence, in that
 * order.
 */
#include "app/form/Messages.h"

#include "common/platform/SystemErrorText.h"
#include "common/text/Text.h"

#include <cstdio>

namespace quelvane::app::messages {

namespace {

// Nine bytes hold the eight hex digits a 32-bit value can need, plus the terminator. For example,
// 0x3A00012 gives "3A00012" in capitals.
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
    // An empty text has no last character, so it becomes ".".
    if (!result.ends_with('.')) {
        result += '.';
    }
    return result;
}

std::string withRemedy(std::string text, Remedy remedy)
{
    // Every other remedy leaves the text unchanged.
    if (remedy == Remedy::ChooseWorkingFolder)
        text += " " + std::string(chooseWorkingFolder);
    return text;
}

std::string errorText(const std::exception& error)
{
    // The stop is added before the remedy, so the remedy sentence follows a finished sentence
    // rather than receiving the stop itself.
    return withRemedy(withFullStop(platform::errorMessage(error)), remedyOf(error));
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

std::string reportNotWritten(report::HostResult result)
{
    // The enum is shown as its signed number, the value the host knows as Transformado.
    return "No se ha podido comunicar el resultado (Transformado = "
        + text::integerText(static_cast<std::int32_t>(result)) + ") a Vortimo.";
}

std::string helpFileMissing(std::string_view file)
{
    return "No existe el archivo de ayuda " + std::string(file) + ".";
}

// This overload names the expected folder and tells the user where to copy the file from, unlike
// the single-argument form.
std::string helpFileMissing(std::string_view name, std::string_view folder)
{
    return "No se encuentra el archivo de ayuda " + std::string(name) + ": debería estar en la carpeta del programa, "
        + std::string(folder) + ". Cópielo allí desde la instalación de Vortimo.";
}

std::string lossesQuestion()
{
    return "La carga sustituye las tablas de trabajo, y con ellas se perderá lo que se indica en los detalles. "
        + std::string(continueQuestion);
}

std::string undoQuestion(std::string_view time, std::string_view document)
{
    return "¿Deshacer la carga de " + std::string(document) + " hecha el " + std::string(time)
        + "? Las tablas de trabajo volverán a estar como antes de ella.";
}

std::string nothingToUndo(std::string_view workingFolder)
{
    return "No hay ninguna carga que deshacer en la carpeta de trabajo " + std::string(workingFolder) + ".";
}

std::string helpViewerMissing(std::string_view file)
{
    return "No se puede mostrar el archivo de ayuda " + std::string(file) + ": no hay ningún programa que lo abra.";
}

} // namespace quelvane::app::messages
