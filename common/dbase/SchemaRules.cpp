/*
 * Checks field and index definitions before a table is created, and decides whether an opened
 * table may be modified. Character, logical, integer and double fields are the ones created and
 * written, and integer and double fields are the only ones an index may cover. checkedFields
 * returns the definitions as they will be stored, with names upper-cased and fixed widths filled
 * in. checkedIndexField finds the field an index names. writability returns a refusal message, or
 * the one index to maintain.
 */
#include "common/dbase/SchemaRules.h"

#include "common/Error.h"
#include "common/dbase/Mdx.h"
#include "common/dbase/Schema.h"
#include "common/dbase/TableNames.h"
#include "common/platform/Files.h"
#include "common/text/Text.h"

#include <cstdint>
#include <limits>
#include <string_view>
#include <system_error>

namespace quelvane::dbase {

namespace fs = std::filesystem;

namespace {

constexpr int widestCharacterField = 254;
constexpr std::size_t longestFieldName = 31;
constexpr std::size_t longestTagName = 10;

// The name must start with an ASCII letter and go on with letters, digits or '_'. For example,
// "A_2" passes while "2ND" and "A-B" fail. The longest allowed name is 31 characters for a field
// and 10 for a tag.
bool validName(std::string_view name, std::size_t longest)
{
    if (name.empty() || name.size() > longest
        || !((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        return false;
    for (const char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

} // namespace

bool writableType(FieldType type)
{
    return type == FieldType::Character || type == FieldType::Logical || indexableType(type);
}

bool indexableType(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::Double;
}

std::vector<FieldDef> checkedFields(const fs::path& dbfFile, const std::vector<FieldDef>& fields,
                                    const platform::ShownFolder& shownIn)
{
    const std::string label = tableLabel(dbfFile, shownIn);
    if (fields.empty())
        throw Error("La tabla " + label + " no se puede crear sin campos.");
    std::vector<FieldDef> stored;
    // The count starts at 1 for the deletion-flag byte that opens every row.
    std::size_t recordLength = 1;
    for (const FieldDef& field : fields) {
        if (!validName(field.name, longestFieldName))
            throw Error("El nombre de campo '" + text::toUtf8(field.name) + "' de la tabla " + label
                        + " no es válido: ha de tener de 1 a 31 letras, cifras o '_' y empezar por una letra.");
        // Duplicates are checked after upper-casing, so "id" and "ID" clash.
        FieldDef def {upperCase(field.name), field.type, field.width, 0};
        for (const FieldDef& earlier : stored)
            if (earlier.name == def.name)
                throw Error("La tabla " + label + " tiene dos campos llamados " + def.name + ".");
        if (!writableType(field.type))
            throw Error("El campo " + def.name + " de la tabla " + label + " es de un tipo ('"
                        + std::string(1, static_cast<char>(field.type)) + "') que este programa no crea.");
        if (field.type == FieldType::Character) {
            if (field.width < 1 || field.width > widestCharacterField)
                throw Error("El campo " + def.name + " de la tabla " + label + " tiene una anchura no válida ("
                            + std::to_string(field.width) + "): ha de estar entre 1 y 254.");
        } else {
            // For a non-character field the width passed in is ignored: a logical field takes 1
            // byte, and integer and double fields take their level 7 fixed width.
            def.width = field.type == FieldType::Logical ? 1 : fixedWidth(field.type, Flavour::Level7);
        }
        recordLength += static_cast<std::size_t>(def.width);
        stored.push_back(std::move(def));
    }
    // Both sums must fit in 16 bits. 68 + 48 per field + 1 stays within 65535 up to 1363 fields:
    // 1363 fields give 65493, while 1364 give 65541.
    if (recordLength > std::numeric_limits<std::uint16_t>::max()
        || 68 + 48 * stored.size() + 1 > std::numeric_limits<std::uint16_t>::max())
        throw Error("La tabla " + label + " tiene demasiados campos para una tabla dBase.");
    return stored;
}

int checkedIndexField(const fs::path& dbfFile, const std::vector<FieldDef>& fields, const IndexDef& index,
                      const platform::ShownFolder& shownIn)
{
    const std::string label = tableLabel(dbfFile, shownIn);
    if (!validName(index.tag, longestTagName))
        throw Error("El nombre de índice '" + text::toUtf8(index.tag) + "' de la tabla " + label
                    + " no es válido: ha de tener de 1 a 10 letras, cifras o '_' y empezar por una letra.");
    // The first field whose name matches, case aside, is the one taken. Its position in `fields`
    // is returned.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!sameName(fields[i].name, index.field))
            continue;
        if (!indexableType(fields[i].type))
            throw Error("El índice " + upperCase(index.tag) + " de la tabla " + label + " está sobre el campo "
                        + fields[i].name + ", que no es numérico.");
        return static_cast<int>(i);
    }
    throw Error("El índice " + upperCase(index.tag) + " de la tabla " + label + " está sobre el campo "
                + text::toUtf8(index.field) + ", que la tabla no tiene.");
}

Writability writability(const TableLayout& layout, const fs::path& dbfFile, const platform::ShownFolder& shownIn)
{
    const std::string refused = "La tabla " + tableLabel(dbfFile, shownIn) + " solo se puede leer: ";
    if (layout.flavour != Flavour::Level7)
        return {refused + "este programa solo modifica tablas dBase de nivel 7.", std::nullopt};
    for (const FieldLayout& field : layout.fields) {
        if (!writableType(field.def.type))
            return {refused + "su campo " + text::toUtf8(field.def.name)
                        + " es de un tipo que este programa no escribe.",
                    std::nullopt};
    }
    // With no production index there is nothing to keep, so the table is writable with no kept
    // index.
    if (!layout.productionIndex)
        return {};
    std::vector<std::size_t> tagged;
    for (std::size_t i = 0; i < layout.fields.size(); ++i)
        if (layout.fields[i].indexFlag)
            tagged.push_back(i);
    const std::string unknownIndex = refused + "tiene un índice que este programa no sabe mantener.";
    // Exactly one flagged field, and a numeric one, is required. Two flagged fields, or a single
    // flagged character field, make the table read-only.
    if (tagged.size() != 1 || !indexableType(layout.fields[tagged.front()].def.type))
        return {unknownIndex, std::nullopt};
    // The field's name serves as the tag when no index file exists yet.
    std::string tag = layout.fields[tagged.front()].def.name;
    const fs::path mdx = indexFile(dbfFile);
    std::error_code error;
    // With an error_code, exists() does not throw; if it fails, it returns false, and the index is
    // treated as missing.
    if (fs::exists(mdx, error)) {
        std::optional<std::string> stored;
        try {
            stored = singleTagName(platform::readFile(mdx));
        } catch (const Error&) {
            // An unreadable index is rebuilt on close like a missing one.
            stored = tag;
        }
        // An index file that yields no single tag name makes the table read-only. Otherwise its
        // stored tag name replaces the field's name.
        if (!stored)
            return {unknownIndex, std::nullopt};
        tag = *stored;
    }
    return {std::string(), KeptIndex {tagged.front(), std::move(tag)}};
}

} // namespace quelvane::dbase
