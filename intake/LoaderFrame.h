#pragma once

#include "common/centre/CentreKeys.h"
#include "common/centre/SingleElementRule.h"
#include "common/dbase/Field.h"
#include "common/dbase/Table.h"
#include "common/platform/ShownFolder.h"
#include "common/xml/Document.h"
#include "intake/Intake.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What every loader does around its own per-element work: throw away the old table, create it
// anew with the loader's fields, open it; and read attributes the way the working tables take them.
namespace quelvane::intake {

struct IntakeContext;

// Deletes <folder>/<tableName>.DBF and .MDX where they exist, creates the table with exactly these
// fields (and the index, where one is given) and opens it for exclusive use. Closing it does not
// wait for the disk: the run flushes the tables it keeps (flushTables).
dbase::Table createLoaderTable(const platform::ShownFolder& folder, std::string_view tableName,
                               const std::vector<dbase::FieldDef>& fields,
                               const std::optional<dbase::IndexDef>& index = std::nullopt);

// Notes the table's row count for the summary and closes it (storing it on disk).
void closeLoaderTable(IntakeContext& context, dbase::Table& table);

// Field definitions, so that layouts read like the tables they describe.
dbase::FieldDef characterField(std::string_view name, int width);
dbase::FieldDef logicalField(std::string_view name);
dbase::FieldDef integerField(std::string_view name);
dbase::FieldDef doubleField(std::string_view name);

// The lookup collections ("departamentos", "enseñanzas") follow the rule of the keyed ones.
using centre::holdsData;

// How the summary names a keyed element of that collection ...
ElementRef describeKeyed(const centre::KeyedElement& element, centre::Collection collection);
// ... and the element holding the key it asked for: an empty one when none does.
ElementRef describeHolder(const centre::CentreKeys& keys, const centre::KeyedElement& element);

// Why a lookup list of the document ("departamentos") answered nothing: it is not there, it holds
// one element (and so is not used), or the code is not in it.
std::string notInList(std::size_t listed, std::string_view listName);

// The summary's note of an element keyed otherwise than by its code, where it is.
void noteShortCode(IntakeContext& context, std::string_view table, const ElementRef& element,
                   std::string_view shortCode, const ElementRef& keptBy);

// The attributes of one element, each trimmed and in Windows-1252; a missing attribute reads as
// empty text.
class AttributeReader {
public:
    explicit AttributeReader(const xml::Element& element)
        : element_(element)
    {
    }
    std::string operator()(std::string_view name) const;
    // The same value, without a copy where it needs none (xml::attributeValue with a scratch).
    std::string_view view(std::string_view name, std::string& scratch) const;
    const xml::Element& element() const { return element_; }

private:
    xml::Element element_;
};

} // namespace quelvane::intake
