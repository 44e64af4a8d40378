/*
 * Turns the command line into a CommandLine and runs one command from the commands table.
 * Arguments are read in a single pass: options may come anywhere, and everything else is
 * positional. Help and version are handled before any other check, and neither appears in the
 * table. The first positional picks the command, and takeOperands checks the rest against that
 * command's Operand kind and stores them in the line. Every usage problem goes through report as a
 * Usage failure, as text or as JSON depending on --json.
 */
#include "cli/Commands.h"
#include "cli/Outcome.h"
#include "common/platform/Allocator.h"
#include "common/platform/Console.h"
#include "common/platform/MissingInputText.h"
#include "common/platform/PathText.h"
#include "common/platform/WorkingFolder.h"
#include "common/text/Json.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvane::cli {

namespace fs = std::filesystem;

// --workdir when it was given, otherwise the platform's default folder; either one is made
// absolute as written.
fs::path workingFolder(const CommandLine& line)
{
    return platform::absoluteAsGiven(line.workdir ? *line.workdir : platform::defaultWorkingFolder());
}

namespace {

constexpr std::string_view usageText
    = "Uso: quelvane-cli ORDEN [ARGUMENTO] [--workdir CARPETA] [--json]\n"
      "\n"
      "Órdenes:\n"
      "  intake CENTRO.xml   reconstruye las tablas de trabajo desde el documento del centro,\n"
      "                      tras copiar las anteriores\n"
      "  check CENTRO.xml    prueba la carga sin cambiar nada y muestra en qué cambiarían las tablas\n"
      "  deliver CENTRO.xml  escribe el documento de horario desde SOLUC junto al documento del centro\n"
      "  backups             lista las copias de las tablas de la carpeta de trabajo\n"
      "  restore [ID]        devuelve las tablas de una copia (sin ID, la más reciente)\n"
      "  timetables          lista las copias de los documentos de horario que una entrega sustituyó\n"
      "  restore-timetable ID  devuelve a su sitio el documento de horario de una copia\n"
      "  help                esta ayuda\n"
      "\n"
      "Opciones:\n"
      "  --workdir CARPETA  carpeta de trabajo (por omisión QUELVANE_WORKDIR o la del programa de horarios)\n"
      "  --json             el resultado, también un error, como un objeto JSON en la salida estándar\n"
      "  --help, -h         esta ayuda\n"
      "  --version          muestra la versión del programa\n"
      "\n"
      "Salida: 0 hecho, 1 error, 2 orden mal escrita, 3 falta el documento o la solución.\n"
      "Las copias se guardan en QUELVANE_BACKUP_DIR o, por omisión, en la carpeta de datos del usuario\n"
      "(Quelvane/backups); se guardan las 10 últimas de cada carpeta de trabajo y las 10 últimas de cada\n"
      "documento de horario (en timetables).\n";

constexpr std::string_view version = QUELVANE_VERSION;

// What a command accepts after its name; takeOperands checks the positionals against it.
enum class Operand { Document, None, OptionalBackupId, BackupId, OptionalCommand };

struct Command {
    std::string_view name;
    Operand operand;
    // Called only after takeOperands has filled in the line; its return value becomes main's.
    int (*run)(const CommandLine&);
};

int helpCommand(const CommandLine& line)
{
    // Both forms are built, and report prints the one that line.json picks; no failure is passed.
    return report(line,
                  CommandOutput {std::string(usageText),
                                 text::JsonWriter().beginObject().key("usage").string(usageText).endObject().text(),
                                 {}},
                  std::nullopt);
}

int versionCommand(const CommandLine& line)
{
    return report(line,
                  CommandOutput {"quelvane-cli " + std::string(version) + "\n",
                                 text::JsonWriter().beginObject().key("version").string(version).endObject().text(),
                                 {}},
                  std::nullopt);
}

// main looks a command up by its exact name; "version" has no entry and is reached only through
// --version.
constexpr Command commands[] = {
    {"intake", Operand::Document, intakeCommand},
    {"check", Operand::Document, checkCommand},
    {"deliver", Operand::Document, deliverCommand},
    {"backups", Operand::None, backupsCommand},
    {"restore", Operand::OptionalBackupId, restoreCommand},
    {"help", Operand::OptionalCommand, helpCommand},
    {"timetables", Operand::None, timetablesCommand},
    {"restore-timetable", Operand::BackupId, restoreTimetableCommand},
};

// The document as the engine and every message name it: absolute, unless the text names no file
// of this system (a URL, say), which the run then explains as it is.
fs::path documentPath(const std::string& text)
{
    return platform::namesLocalFile(text) ? platform::absoluteAsGiven(platform::pathFromText(text))
                                          : platform::pathFromText(text);
}

// Takes the command's operand into the line; what is wrong with them otherwise.
std::optional<std::string> takeOperands(const Command& command, const std::vector<std::string>& operands,
                                        CommandLine& line)
{
    // Each case returns either a message or nothing, and the line gets document or backupId only
    // when its operands pass.
    switch (command.operand) {
    case Operand::Document:
        if (operands.empty())
            return "la orden " + line.command + " necesita el documento del centro (CENTRO.xml)";
        if (operands.size() > 1)
            return "la orden " + line.command + " admite un solo documento del centro y se han dado "
                + std::to_string(operands.size());
        if (operands[0].empty())
            return "el nombre del documento del centro está vacío";
        line.document = documentPath(operands[0]);
        return std::nullopt;
    case Operand::None:
        if (!operands.empty())
            return "la orden " + line.command + " no admite argumentos y se ha dado «" + operands[0] + "»";
        return std::nullopt;
    case Operand::OptionalBackupId:
        if (operands.size() > 1)
            return "la orden " + line.command + " admite como mucho el identificador de una copia";
        // An empty ID stands for no ID given.
        line.backupId = operands.empty() ? std::string() : operands[0];
        return std::nullopt;
    case Operand::BackupId:
        if (operands.size() != 1 || operands[0].empty())
            return "la orden " + line.command
                + " necesita el identificador de una copia (quelvane-cli timetables las muestra)";
        line.backupId = operands[0];
        return std::nullopt;
    // help ignores any operands, so "help intake" prints the same usage text.
    case Operand::OptionalCommand:
        return std::nullopt;
    }
    // Reached only by a value outside the listed enumerators.
    return std::nullopt;
}

int usageError(const CommandLine& line, const std::string& message)
{
    // For example, "quelvane-cli: orden desconocida: «x». Use quelvane-cli --help".
    return report(line, std::nullopt,
                  CommandFailure {Usage, "usage", "quelvane-cli: " + message + ". Use quelvane-cli --help"});
}

} // namespace
} // namespace quelvane::cli

int main(int argc, char** argv)
{
    quelvane::platform::mergeFreedBlocksPromptly();
    using namespace quelvane::cli;
    quelvane::platform::useUtf8Console();
    const std::vector<std::string> args = quelvane::platform::commandLineArguments(argc, argv);
    CommandLine line(quelvane::store::Store::ofUser());
    // Known before anything else, so that even a usage error comes out as JSON.
    line.json = std::find(args.begin(), args.end(), "--json") != args.end();
    std::vector<std::string> positional;
    bool help = false;
    bool showVersion = false;
    // Options and positionals may be mixed in any order, and the loop stops at the first bad
    // option.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg == "--version") {
            showVersion = true;
        } else if (arg == "--json") {
            line.json = true;
        } else if (arg == "--workdir") {
            // The next argument is always taken as the folder, even if it starts with "-". So
            // "--workdir --json" names a folder called "--json", but JSON output is still on
            // because of the earlier search.
            if (i + 1 >= args.size())
                return usageError(line, "falta la carpeta tras --workdir");
            line.workdir = quelvane::platform::pathFromText(args[++i]);
        } else if (arg.rfind("--workdir=", 0) == 0) {
            // 10 is the length of "--workdir=". With nothing after the '=', the path is empty, and
            // that is refused further down.
            line.workdir = quelvane::platform::pathFromText(arg.substr(10));
        } else if (arg.rfind("-", 0) == 0 && arg != "-") {
            return usageError(line, "opción desconocida: " + arg);
        } else {
            positional.push_back(arg);
        }
    }
    // Help wins over version, and both come before the workdir and command checks. So "--help
    // --workdir=" and "nonsense -h" both print the usage text.
    if (help) {
        line.command = "help";
        return helpCommand(line);
    }
    if (showVersion) {
        line.command = "version";
        return versionCommand(line);
    }
    // An empty --workdir is only refused once help and version have had their turn.
    if (line.workdir && line.workdir->empty())
        return usageError(line, "la carpeta de --workdir está vacía");
    if (positional.empty())
        return usageError(
            line, "falta la orden (intake, check, deliver, backups, restore, timetables, restore-timetable o help)");
    const Command* command = nullptr;
    // A linear scan; the names are distinct, so at most one entry matches.
    for (const Command& candidate : commands)
        if (candidate.name == positional[0])
            command = &candidate;
    if (!command)
        return usageError(line, "orden desconocida: «" + positional[0] + "»");
    // Set before takeOperands, whose messages quote the command's name.
    line.command = positional[0];
    // The operands are the positionals that follow the command's name.
    if (const auto wrong = takeOperands(*command, {positional.begin() + 1, positional.end()}, line))
        return usageError(line, *wrong);
    return command->run(line);
}
