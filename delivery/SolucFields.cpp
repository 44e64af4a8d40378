/*
 * Checks, before any row is read, that each field of SOLUC that delivery reads can hold a key or a
 * number, and throws a message naming the field, its type letter and what it should hold when it
 * cannot. requireUsableSolucFields walks the reliedOn table in order and stops at the first
 * refused field. For each field it judges first by the raw type letter, then by the storage the
 * table reports for it. Only once every field has passed does it settle the byte order of DIA and
 * HORA, so those two already have a usable type when their integers are read.
 */
#include "delivery/SolucFields.h"

#include "common/Error.h"
#include "common/WorkingTables.h"
#include "common/dbase/Schema.h"
#include "common/platform/PathText.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvane::delivery {

namespace {

namespace field = tables::field;

// One field that delivery reads from SOLUC. The field's text is only used in the message that
// refuses the field.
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
    // Storages not listed here, Other included, return nothing; the caller then handles Other on
    // its own.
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

// Looks the field up by its declared definition to get the byte the table header gives as its
// type. The result is '?' when no definition matches the name.
char typeLetter(const dbase::SequentialTable& soluc, std::string_view name)
{
    for (const dbase::FieldDef& def : soluc.fields())
        if (dbase::sameName(def.name, name))
            return static_cast<char>(def.type);
    return '?';
}

// A type letter as the message shows it: a byte that is no printable letter as its code.
std::string shownLetter(char letter)
{
    // Printable ASCII from 0x21 to 0x7E is shown as the letter itself, so a space is shown as its
    // code. For example, byte 0xC3 gives "0x" + digits[0xC] + digits[0x3] = "0xC3".
    if (letter > ' ' && letter < 0x7F)
        return std::string(1, letter);
    static constexpr char digits[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(letter);
    return std::string("0x") + digits[byte >> 4] + digits[byte & 0x0F];
}

// Checked before the storage, so a field typed 'T' is refused by its letter whatever storage the
// table reports for it.
std::optional<std::string_view> kindOfLetter(char letter)
{
    // A FoxPro date and time: two integers, not a number of day or slot.
    if (letter == 'T')
        return "fecha y hora";
    return std::nullopt;
}

void requireIntegerOrder(dbase::SequentialTable& soluc, const std::filesystem::path& file)
{
    std::vector<dbase::SequentialTable::Field> open;
    std::string names;
    // Gathers every field whose order is still open, joining their names with " y ". With both
    // open, names becomes "DIA y HORA", and the message switches to "sus campos … son".
    for (const std::string_view name : {field::DIA, field::HORA}) {
        const dbase::SequentialTable::Field relied = soluc.field(name);
        if (!soluc.integerOrderOpen(relied))
            continue;
        open.push_back(relied);
        names += (names.empty() ? "" : " y ") + std::string(name);
    }
    // The open fields are settled together in one call; only a false result, meaning the values
    // left the order undecided, reaches the refusal.
    if (open.empty() || soluc.settleIntegerOrder(open))
        return;
    const bool both = open.size() > 1;
    throw Error("La tabla SOLUC (" + platform::pathText(file)
                + ") no se puede leer: " + (both ? "sus campos " : "su campo ") + names + (both ? " son" : " es")
                + " de tipo I (entero binario), que los programas guardan de dos "
                + "formas distintas, y sus valores no dejan saber en cuál están. No se ha escrito el documento de "
                + "horario; guarde la solución con los números como N (numérico) o revise cómo la escribe Vortimo.");
}

} // namespace

void requireUsableSolucFields(dbase::SequentialTable& soluc, const std::filesystem::path& file)
{
    for (const ReliedOn& relied : reliedOn) {
        const char letter = typeLetter(soluc, relied.name);
        const dbase::Storage storage = soluc.storage(soluc.field(relied.name));
        auto kind = kindOfLetter(letter);
        if (!kind)
            kind = unusableKind(storage);
        // A storage this program cannot read, with no kind from the letter, gets its own message.
        // A 'T' field already has its kind, so it falls through to the general refusal.
        if (!kind && storage == dbase::Storage::Other) {
            throw Error("La tabla SOLUC (" + platform::pathText(file) + ") no se puede leer: su campo "
                        + std::string(relied.name) + " es de tipo " + shownLetter(letter)
                        + ", un tipo de campo que este programa no sabe leer, y debe guardar "
                        + std::string(relied.holds)
                        + ". No se ha escrito el documento de horario; revise cómo escribe Vortimo la solución.");
        }
        if (!kind)
            continue;
        throw Error("La tabla SOLUC (" + platform::pathText(file) + ") no se puede leer: su campo "
                    + std::string(relied.name) + " es de tipo " + shownLetter(letter) + " (" + std::string(*kind)
                    + "), que no puede guardar " + std::string(relied.holds)
                    + ". No se ha escrito el documento de horario; revise cómo escribe Vortimo la solución.");
    }
    requireIntegerOrder(soluc, file);
}

} // namespace quelvane::delivery
