#include "delivery/SolucFields.h"

#include "common/Error.h"
#include "common/WorkingTables.h"
#include "common/platform/PathText.h"

#include <optional>
#include <string>
#include <string_view>

namespace quelvane::delivery {

namespace {

namespace field = tables::field;

struct ReliedOn {
    std::string_view name;
    std::string_view holds; // what the field must hold, for the message
};

constexpr ReliedOn reliedOn[] = {
    {field::ASIG, "la clave de la materia"}, {field::TAREA, "la clave de la tarea"},
    {field::DIA, "el número del día"},       {field::HORA, "el número del tramo"},
    {field::CODGRUPO, "la clave del grupo"}, {field::PROF, "la clave del profesor"},
    {field::AULA, "la clave del aula"},
};

// What a storage that can hold neither a key nor a number holds instead; nothing for the others.
std::optional<std::string_view> unusableKind(dbase::Storage storage)
{
    switch (storage) {
    case dbase::Storage::Memo:
        return "memo, que guarda solo la posición de un texto en otro archivo";
    case dbase::Storage::Logical:
        return "lógico, que guarda solo verdadero o falso";
    case dbase::Storage::Date:
        return "fecha";
    case dbase::Storage::Timestamp:
        return "fecha y hora";
    default:
        return std::nullopt;
    }
}

char typeLetter(const dbase::SequentialTable& soluc, std::string_view name)
{
    for (const dbase::FieldDef& def : soluc.fields())
        if (def.name == name)
            return static_cast<char>(def.type);
    return '?';
}

} // namespace

void requireUsableSolucFields(const dbase::SequentialTable& soluc, const std::filesystem::path& file)
{
    for (const ReliedOn& relied : reliedOn) {
        const auto kind = unusableKind(soluc.storage(soluc.field(relied.name)));
        if (!kind)
            continue;
        throw Error("La tabla SOLUC (" + platform::pathText(file) + ") no se puede leer: su campo "
                    + std::string(relied.name) + " es de tipo " + typeLetter(soluc, relied.name) + " ("
                    + std::string(*kind) + "), que no puede guardar " + std::string(relied.holds)
                    + ". No se ha escrito el documento de horario; revise cómo escribe Vortimo la solución.");
    }
}

} // namespace quelvane::delivery
