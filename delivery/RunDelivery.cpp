#include "common/Error.h"
#include "common/WorkingTables.h"
#include "common/centre/CentreNames.h"
#include "common/centre/CentreRoot.h"
#include "common/dbase/SequentialTable.h"
#include "common/dbase/Table.h"
#include "common/hash/Sha256.h"
#include "common/platform/AbandonedWrites.h"
#include "common/platform/Allocator.h"
#include "common/platform/MissingInputText.h"
#include "common/platform/PathText.h"
#include "common/platform/RegionalTime.h"
#include "common/text/Text.h"
#include "common/xml/AttributeValue.h"
#include "common/xml/Document.h"
#include "common/xml/StreamedSave.h"
#include "delivery/CentreCheck.h"
#include "delivery/CodeBook.h"
#include "delivery/Delivery.h"
#include "delivery/EscribirActividades.h"
#include "delivery/SolucFields.h"
#include "delivery/TimetableLock.h"
#include "store/TimetableCopies.h"
#include "workfolder/FolderHold.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace quelvane::delivery {

namespace fs = std::filesystem;

namespace {

namespace field = tables::field;

// Throws when one of the two inputs is missing, saying which and why: the fixed message alone
// does not.
void requireInputs(const fs::path& centreDocument, const fs::path& workingFolder)
{
    const std::string headline(platform::deliveryInputMissing);
    if (auto detail = platform::missingFileDetail(centreDocument, "el documento del centro"))
        throw MissingInput(headline, *detail);
    if (auto problem = platform::workingFolderProblem(workingFolder))
        throw MissingInput(headline, "No se puede buscar la solución SOLUC.DBF. " + *problem,
                           Remedy::ChooseWorkingFolder);
    const fs::path soluc = dbase::tableFile(workingFolder, tables::SOLUC);
    if (platform::missingFileDetail(soluc, "la solución"))
        throw MissingInput(headline,
                           "No existe la solución SOLUC.DBF en la carpeta de trabajo «"
                               + platform::pathText(workingFolder)
                               + "»: Vortimo la escribe al calcular el horario; calcule el horario en Vortimo antes "
                                 "de pasarlo.");
}

DeliveryTables openTables(const fs::path& folder)
{
    const auto open
        = [&folder](std::string_view name) { return dbase::Table::openForReading(dbase::tableFile(folder, name)); };
    // A braced list is evaluated left to right: the opening order is the listed one, and the
    // tables opened before a failing one are closed again by their destructors.
    return DeliveryTables {dbase::SequentialTable::open(dbase::tableFile(folder, tables::SOLUC)),
                           open(tables::GRUPOST),
                           open(tables::PROFT),
                           open(tables::AULAT),
                           open(tables::ASIGNOMT),
                           open(tables::DIASHORAST),
                           dbase::SequentialTable::open(dbase::tableFile(folder, tables::ASIGT))};
}

// Checked before the document is touched, so that a table of the wrong shape stops the run
// with a message naming what is missing rather than half way through the rows.
template <typename AnyTable> void requireFields(const AnyTable& table, std::initializer_list<std::string_view> names)
{
    for (std::string_view name : names) {
        if (!table.hasField(name)) {
            throw Error("La tabla " + table.name() + " no tiene el campo " + std::string(name)
                        + ", que la entrega de horarios necesita.");
        }
    }
}

void requireFields(DeliveryTables& t, const fs::path& folder)
{
    requireFields(t.soluc,
                  {field::ASIG, field::TAREA, field::DIA, field::HORA, field::CODGRUPO, field::PROF, field::AULA});
    requireUsableSolucFields(t.soluc, dbase::tableFile(folder, tables::SOLUC));
    requireFields(t.grupos, {field::ABREV});
    requireFields(t.profesores, {field::ABREV});
    requireFields(t.aulas, {field::ABREV, field::ABREV_GESTION});
    requireFields(t.asignaturas, {field::COD, field::ABREV_GESTION});
    requireFields(t.tramos, {field::DIHO, field::HORADESDE, field::HORAHASTA});
}

// The header value as intake would have stored it: trimmed and passed through Windows-1252,
// so that a character the tables cannot hold comes back as "?" here too.
std::string headerValue(const xml::Element& root, std::string_view name)
{
    return text::toUtf8(xml::attributeValue(root, name));
}

} // namespace

fs::path outputPathFor(const fs::path& centreDocument)
{
    fs::path name("ResultadoVortimo");
    name += centreDocument.filename();
    return centreDocument.parent_path() / name;
}

DeliverySummary runDelivery(const store::Store& store, const fs::path& centreDocument, const fs::path& workingFolder,
                            std::time_t now)
{
    requireInputs(centreDocument, workingFolder);

    const workfolder::FolderHold hold(workingFolder, workfolder::FolderHold::Purpose::Read);
    DeliveryTables tables = openTables(workingFolder);
    requireFields(tables, workingFolder);

    // Of the centre document only the header and what lies around the root go into the timetable
    // document, and only the collections that keys are made from are read: nothing else of it
    // is kept in memory (a large centre's groups hold tens of thousands of subjects of their
    // own). The centre check compares the digest of the very bytes parsed with intake's.
    hash::Sha256 digest;
    platform::useLargePagesFor(centreDocument);
    xml::Document document = xml::Document::loadForReading(
        centreDocument, [&digest](std::string_view piece) { digest.update(piece); }, centre::path::keyed);
    const xml::Element oldRoot = centre::centreRoot(document, centreDocument);
    const std::string codigo = headerValue(oldRoot, "Codigo");
    const std::string nombre = headerValue(oldRoot, "Nombre");
    const std::string cursoEscolar = headerValue(oldRoot, "CursoEscolar");
    const std::string version = headerValue(oldRoot, "Version");
    std::vector<std::string> warnings = checkCentre(store, workingFolder, centreDocument, codigo, digest.finishHex());
    const CodeBook codes = CodeBook::fromCentreDocument(document);

    // Only the header survives: every collection of the centre document goes with the old root,
    // while the declaration, comments and processing instructions around it stay.
    document.removeDocumentElement();
    xml::Element centro = document.createElement("Centro");
    document.appendDocumentElement(centro);
    centro.setAttribute("Codigo", codigo);
    centro.setAttribute("Nombre", nombre);
    centro.setAttribute("CursoEscolar", cursoEscolar);
    centro.setAttribute("FechaExportacion", platform::regionalDateTime(now));
    centro.setAttribute("Version", version);
    xml::Element horario = document.createElement("horario");
    centro.appendChild(horario);

    // The document is written as its elements are made: the header now, each actividad as it
    // comes. The file takes its place only once complete.
    const fs::path outputFile = outputPathFor(centreDocument);
    // Where no store can be named, no copy can be made either: only a document that is not there
    // yet can be written, and then there is nothing for another run to replace without a copy.
    const fs::path copies = store.known() ? store.timetables() : fs::path();
    std::error_code error;
    std::optional<TimetableLock> documentLock;
    try {
        if (!copies.empty())
            documentLock.emplace(copies, outputFile);
    } catch (const TimetableBusy&) {
        throw;
    } catch (const Error& failure) {
        // A store that cannot be written to (a file in its place, a profile offline) keeps no
        // copy either: as without a store, only a document that is not there yet is written.
        if (fs::exists(outputFile, error) || fs::is_symlink(outputFile, error))
            throw Error("No se ha cambiado el documento de horario " + platform::pathText(outputFile)
                        + ", porque no se pudo guardar una copia suya en " + platform::pathText(copies) + ": "
                        + failure.what());
    }
    refuseLinkedDocument(outputFile, "No se ha escrito el documento de horario");
    // Before its copy is made: a copy of a read-only file is read-only too, and one by link could
    // not be removed again on Windows.
    platform::requireReplaceable(outputFile);
    // What a delivery killed while it wrote left beside the document (tens of megabytes).
    platform::removeAbandonedWrites(outputFile);
    // The document being replaced is copied while the new one is made, and kept once it is whole.
    std::optional<PendingTimetableCopy> previous;
    if (fs::is_regular_file(outputFile, error))
        previous.emplace(store.timetables(), outputFile);
    xml::StreamedSave output(document, horario, outputFile);
    DeliverySummary summary = EscribirActividades(tables, codes, output);
    tables.close();
    // Placed rows of which none could be translated: an empty timetable must not replace the
    // one the school has, nor be reported as done.
    requireSomeActivity(summary);

    summary.outputFile = outputFile;
    summary.warnings = std::move(warnings);
    summary.recovered = hold.recovered();
    if (previous)
        summary.previousKept = previous->complete();
    try {
        output.commit();
    } catch (...) {
        if (previous)
            previous->discard();
        throw;
    }
    if (previous)
        store::pruneTimetableCopies(copies, outputFile, summary.previousKept->id);
    return summary;
}

} // namespace quelvane::delivery
