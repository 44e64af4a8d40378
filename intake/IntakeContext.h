#pragma once

#include "common/centre/CentreKeys.h"
#include "common/dbase/Table.h"
#include "common/platform/ShownFolder.h"
#include "common/xml/Document.h"
#include "intake/Intake.h"
#include "intake/ValueErrors.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quelvane::intake {

// What the seven loaders of one intake run share. The run makes it, the loaders fill it in
// their fixed order; nothing of it outlives the run.
struct IntakeContext {
    // A context for loaders that create their tables in `folder`: the keys given out, nothing
    // else filled in yet.
    IntakeContext(const xml::Document& document, platform::ShownFolder folder, IntakeSummary& summary)
        : document(document)
        , folder(std::move(folder))
        , keys(centre::assignKeys(document))
        , summary(summary)
    {
    }

    const xml::Document& document; // document
    // Where the loaders create their tables: a staging folder that replaces the working
    // tables only when every loader has finished, and how messages name it.
    platform::ShownFolder folder;

    // The key of every element that a loader keys, given out for the whole document at once:
    // delivery reads the keys back by the same rules (centre::assignKeys).
    const centre::CentreKeys keys;

    // The first three distinct slot lengths in minutes, left by CargarSesiones for
    // CargarMateriasGrupo; 0 where there is none (DuracionesSesion).
    std::array<std::int32_t, 3> sessionLengths {0, 0, 0};

    // Looked up by a view of the text, without a copy of it.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view> {}(text); }
    };

    // The short codes that intake gave, so that ASIGT carries the keys that delivery finds:
    // ASIGNOMT.COD of the first subject row (not a task) loaded for each subject code ...
    std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> subjectShortCodes;
    // ... and GRUPOST.ABREV of each element of /Centro/Grupos/Grupo, by position (empty where
    // the groups loader loaded nothing).
    std::vector<std::string> groupShortCodes;

    // Values that could not be converted; the run stops after the loaders when there are any.
    std::vector<ValueError> valueErrors;

    // The rows of each table as its loader closed it: the summary's counts, without reading
    // the tables again.
    std::map<std::string, int> rowCounts;

    IntakeSummary& summary;
};

// The seven loaders, called by the run in this order. ASIGNOMT stays open from the first to the
// second: CargarMaterias creates it and hands it on, and CargarTiposActividad appends to it and
// closes it.
dbase::Table CargarMaterias(IntakeContext& context);
void CargarTiposActividad(IntakeContext& context, dbase::Table& asignomt);
void CargarProfesores(IntakeContext& context);
void CargarAulas(IntakeContext& context);
void CargarGrupos(IntakeContext& context);
void CargarSesiones(IntakeContext& context);
void CargarMateriasGrupo(IntakeContext& context);

} // namespace quelvane::intake
