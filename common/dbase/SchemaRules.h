#pragma once

#include "common/dbase/DbfHeader.h"
#include "common/dbase/Field.h"
#include "common/platform/ShownFolder.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// What this engine makes and changes: the kinds of field it writes, the names it accepts, and
// which of the tables it opens it may change. Every table it can open it reads, whatever these say.
namespace quelvane::dbase {

// The kinds of field that a new table may have, and the only ones an opened table may hold if it
// is to be changed: character, logical, integer and double.
bool writableType(FieldType type);
// The kinds of field that the production index can tag: integer and double.
bool indexableType(FieldType type);

// The fields of a new table as they will be stored (names in capitals, the fixed widths of the
// fixed kinds), or an error naming the table (as `shownIn` names its file) and what is wrong.
std::vector<FieldDef> checkedFields(const std::filesystem::path& dbfFile, const std::vector<FieldDef>& fields,
                                    const platform::ShownFolder& shownIn = {});
// The position among `fields` of the field the index tags, or an error.
int checkedIndexField(const std::filesystem::path& dbfFile, const std::vector<FieldDef>& fields, const IndexDef& index,
                      const platform::ShownFolder& shownIn = {});

// The production index that closing a changed table rewrites.
struct KeptIndex {
    std::size_t field = 0;
    std::string tag;
};

struct Writability {
    std::string readOnlyReason; // empty when the table can be changed; the error otherwise
    std::optional<KeptIndex> index;
};

// Whether a table opened with this layout may be changed, and which index changing it keeps up;
// reads the index file beside it to learn the tag's name.
Writability writability(const TableLayout& layout, const std::filesystem::path& dbfFile,
                        const platform::ShownFolder& shownIn = {});

} // namespace quelvane::dbase
