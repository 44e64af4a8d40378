/*
 * Checks a delivery's centre document against the intake record kept for the working folder. It
 * throws when the centre codes differ. It returns one warning when the record is damaged, or when
 * the digest differs from the recorded one. It returns none when the store is unknown, there is no
 * record, or the digests match.
 */
#include "delivery/CentreCheck.h"

#include "common/Error.h"
#include "common/platform/Files.h"
#include "common/platform/PathText.h"
#include "common/platform/RegionalTime.h"
#include "store/IntakeRecord.h"

#include <ctime>
#include <system_error>

namespace quelvane::delivery {

namespace fs = std::filesystem;

namespace {

std::string centreText(std::string_view codigo)
{
    // An empty code is named by a placeholder so that the message never shows a blank centre.
    return codigo.empty() ? std::string("(sin código)") : std::string(codigo);
}

std::string loadedText(const store::IntakeRecord& record)
{
    // loadedMs is in milliseconds, so it is divided by 1000 for time_t: 1500 ms becomes second 1.
    return "«" + platform::pathText(record.centreDocument) + "», el "
        + platform::regionalDateTime(static_cast<std::time_t>(record.loadedMs / 1000));
}

bool sameFile(const fs::path& a, const fs::path& b)
{
    std::error_code error;
    // Where equivalent fails, for example because the recorded file no longer exists, it returns
    // false and the error is ignored. The normalized paths then decide, so "a/./b" still matches
    // "a/b".
    return fs::equivalent(a, b, error) || a.lexically_normal() == b.lexically_normal();
}

} // namespace

std::vector<std::string> checkCentre(const store::Store& store, const fs::path& workingFolder,
                                     const fs::path& centreDocument, std::string_view codigo,
                                     std::string_view centreDocumentSha256)
{
    if (!store.known())
        return {};
    const store::IntakeRecordReading reading = store::readIntakeRecord(store, workingFolder);
    // A damaged record gives a warning rather than an error, so the delivery still goes ahead.
    if (reading.damaged)
        return {"El registro de la última carga de esta carpeta de trabajo (" + platform::pathText(reading.file)
                + ") está dañado: no se ha podido comprobar que el documento sea del mismo centro que las tablas de "
                  "trabajo. Compruebe que eligió el documento del que se cargaron."};
    if (!reading.record)
        return {};
    const store::IntakeRecord& record = *reading.record;
    // Codes are compared exactly: two empty codes count as the same centre.
    if (record.codigo != codigo)
        throw Error("El documento " + platform::pathText(centreDocument) + " es del centro " + centreText(codigo)
                    + ", pero las tablas de trabajo se cargaron del centro " + centreText(record.codigo) + " (desde "
                    + loadedText(record) + "). Elija el documento del centro del que se cargaron las tablas, o "
                    + "cárguelo antes. No se ha escrito el documento de horario.");

    // Matching digests need no warning, even when the document was read from another path.
    if (centreDocumentSha256 == record.centreDocumentSha256)
        return {};
    // Different bytes at the same file mean that the document changed. A different file means that
    // the tables came from another document of the same centre.
    if (sameFile(centreDocument, record.centreDocument))
        return {"El documento " + platform::pathText(centreDocument)
                + " ha cambiado desde que se cargaron de él las tablas de trabajo (" + loadedText(record)
                + "): el horario se ha hecho con los datos de entonces."};
    return {"Las tablas de trabajo se cargaron de otro documento del mismo centro (" + loadedText(record)
            + "): compruebe que el horario corresponde a " + platform::pathText(centreDocument) + "."};
}

} // namespace quelvane::delivery
