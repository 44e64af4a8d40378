#pragma once

#include "common/Error.h"
#include "common/platform/MissingInputText.h"
#include "common/report/ResultReport.h"

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

// The texts the window shows, in one place and in UTF-8: the host's users know them word for
// word, and both windows show the same ones.
namespace quelvane::app::messages {

inline constexpr std::string_view applicationTitle = "Quelvane";
inline constexpr std::string_view windowCaption = "Exportar e importar datos entre Vortimo y Pincel-eKade";
inline constexpr std::string_view intakeCaption = "Transformar datos desde Pincel-eKade hacia Vortimo ";
inline constexpr std::string_view deliveryCaption = "Transformar datos desde Vortimo hacia Pincel-eKade";
inline constexpr std::string_view versionCaption = "Quelvane para QZ40 V-1.0";
inline constexpr std::string_view acceptCaption = "Aceptar";
inline constexpr std::string_view closeCaption = "&Salir";
inline constexpr std::string_view helpCaption = "F1 Ayuda";
inline constexpr std::string_view dialogTitle = "Archivo XML";

inline constexpr std::string_view intakeMissingFile = platform::intakeInputMissing;
inline constexpr std::string_view deliveryMissingFiles = platform::deliveryInputMissing;
inline constexpr std::string_view finished = "Proceso finalizado";
// Two lines joined by CR LF, as the host's users have always seen it.
inline constexpr std::string_view deliveryReminder = "Deberá Abrir el fichero XML de PINCEL-Ekade,\r\n"
                                                     "desde el cual realizó la Importación a Vortimo";

// The standalone window's two actions, beside the panels.
inline constexpr std::string_view reviewCaption = "Revisar cambios…";
inline constexpr std::string_view undoCaption = "Deshacer la última carga";
inline constexpr std::string_view reviewTitle = "Revisar cambios";
inline constexpr std::string_view continueQuestion = "¿Continuar?";

// Before a host-mode intake that would lose rows or what the host filled in.
std::string lossesQuestion();
// "¿Deshacer la carga de /ruta/centro.xml hecha el 12/11/26 03:11:44? ..."
std::string undoQuestion(std::string_view time, std::string_view document);
std::string nothingToUndo(std::string_view workingFolder);

// An error's text as the error box shows it: with a full stop at the end, added only when the
// text has none.
std::string withFullStop(std::string_view text);

// How to choose another working folder, after what is wrong with the one in use.
inline constexpr std::string_view chooseWorkingFolder
    = "Para usar otra carpeta de trabajo, indíquela con la opción --workdir CARPETA de quelvane-cli "
      "o con la variable de entorno QUELVANE_WORKDIR.";

// `text`, then how to put right what the engine named.
std::string withRemedy(std::string text, Remedy remedy);

// An error that ended a run, as the error box shows it: in our words, with a full stop, and how
// to put it right where the engine names a remedy.
std::string errorText(const std::exception& error);

// The handle on the command line names no window, or one that ours cannot go into. `handle` is
// shown in hexadecimal capitals, as the host writes it.
std::string hostWindowMissing(std::uint32_t handle);
std::string hostWindowRefused(std::uint32_t handle);

// The result report could not be written at close.
std::string reportNotWritten(report::HostResult result);

// The help file is not there, or nothing on this computer can show it. `file` is UTF-8.
std::string helpFileMissing(std::string_view file);
// The same, naming the file and the folder it should be in.
std::string helpFileMissing(std::string_view name, std::string_view folder);
std::string helpViewerMissing(std::string_view file);

} // namespace quelvane::app::messages
