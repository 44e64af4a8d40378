#pragma once

#include "store/Store.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The intake run: rebuilds the working tables from a centre document. The window and the
// command line both call runIntake and show the same summary.
namespace quelvane::intake {

struct TableRows {
    std::string table; // "ASIGNOMT"
    int rows = 0;
    bool operator==(const TableRows&) const = default;
};

// An element of the centre document as the summary names it to the staff.
struct ElementRef {
    std::string kind; // in plain words, with its article: "la materia", "el aula"
    std::string code; // UTF-8; empty when it has none
    std::string name; // UTF-8; empty where the element has no name
    long line = 0; // where it starts in the document; 0 when unknown
    bool operator==(const ElementRef&) const = default;
};

// An element that the run left out of its table, and why.
struct LeftOut {
    std::string loader; // "CargarMaterias"
    std::string code; // the element's code, UTF-8
    std::string reason; // a Spanish sentence, UTF-8
    ElementRef element;
    // For a code already given out: the element that has it. Its line is 0 when there is none.
    ElementRef keptBy;
    bool operator==(const LeftOut&) const = default;
};

// An element loaded under a key other than its own code (numbered, shortened, or taken from its
// name), so that the staff can find it under that key in the timetabling program.
struct ShortCode {
    std::string table; // "AULAT"
    std::string code; // the element's code, UTF-8; empty when it has none
    std::string shortCode; // the key stored in the table, UTF-8
    std::string name; // the element's name, UTF-8, where the table keeps one
    ElementRef element;
    ElementRef keptBy; // for a numbered key: the element that has the code; line 0 when none
    bool operator==(const ShortCode&) const = default;
};

// A reference between elements of the document that leads nowhere: a tutor who is no teacher, a
// subject of a group that is no subject, a department or teaching missing from its list. The
// tables are built as always; the staff are told.
struct Warning {
    ElementRef element;
    std::string message; // a Spanish sentence, UTF-8, after the element's description
    bool operator==(const Warning&) const = default;
};

// Where the files that an intake replaced were copied before, so that the intake can be undone.
struct BackupNote {
    std::string id;
    std::filesystem::path folder;
    std::filesystem::path workingFolder;
    std::filesystem::path report; // the run's summary kept beside the backup; empty when it could not be written
};

struct IntakeSummary {
    std::vector<TableRows> tables; // in the order the loaders wrote them
    std::vector<LeftOut> leftOut;
    std::vector<ShortCode> shortCodes;
    std::vector<Warning> warnings;
    std::optional<BackupNote> backup; // set by runIntake; nothing in a dry run
    // What became of a swap of tables that an earlier run left half done, finished or undone
    // before this run's own work; a Spanish sentence, empty when there was none.
    std::string recovered;
};

// All or nothing: on success every working table is replaced; on any error (thrown as
// quelvane::Error, or quelvane::MissingInput when the document does not exist) every file of
// the working folder is as it was before. The files that it replaces or removes are first copied
// into a new backup in the store (store/Backup.h); a backup that cannot be made stops the run. The run holds
// the working folder alone: another run there stops it at once (workfolder::FolderBusy).
IntakeSummary runIntake(const store::Store& store, const std::filesystem::path& centreDocument,
                        const std::filesystem::path& workingFolder);

// The summary as lines of Spanish text for the window's details and the command line.
std::string describe(const IntakeSummary& summary);
// How many elements were left out, loaded under another key, or refer to nothing: what the
// window's first line counts.
std::size_t noticeCount(const IntakeSummary& summary);
// Those counts as the first line of the window's result box ("1 elemento no se ha cargado");
// empty when there is nothing to count.
std::string noticeHeadline(const IntakeSummary& summary);
// "Línea 15: la materia MAT (Matemáticas Aplicadas)": an element as a line of the summary begins.
std::string describeElement(const ElementRef& element);
// One sentence each, as the summary and the command line's warnings show them.
std::string leftOutLine(const LeftOut& element);
std::string warningLine(const Warning& warning);
// The command that undoes an intake, quoted for the shell of this system so that it can be pasted.
std::string undoCommand(const BackupNote& backup);
// The summary as a JSON object, for scripts.
std::string toJson(const IntakeSummary& summary);

} // namespace quelvane::intake
