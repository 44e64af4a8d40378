#include "intake/LoaderFrame.h"

#include "common/text/Text.h"
#include "common/xml/AttributeValue.h"
#include "intake/IntakeContext.h"

namespace quelvane::intake {

dbase::Table createLoaderTable(const platform::ShownFolder& folder, std::string_view tableName,
                               const std::vector<dbase::FieldDef>& fields, const std::optional<dbase::IndexDef>& index)
{
    // A stale index file beside a table created without one would contradict the new table.
    dbase::deleteTableFiles(folder, tableName);
    // Intake builds the tables in a folder of their own and moves them into the working folder
    // only after every loader is done: it flushes them then, all together (a dry run never), so
    // that the waits for the disk come at once and the disk works while the loaders go on.
    return dbase::Table::create(dbase::tableFile(folder.path(), tableName), fields, index, platform::Flush::Later,
                                folder);
}

void closeLoaderTable(IntakeContext& context, dbase::Table& table)
{
    context.rowCounts[table.name()] = static_cast<int>(table.recordCount());
    table.close();
}

dbase::FieldDef characterField(std::string_view name, int width)
{
    return dbase::FieldDef {std::string(name), dbase::FieldType::Character, width, 0};
}

dbase::FieldDef logicalField(std::string_view name)
{
    return dbase::FieldDef {std::string(name), dbase::FieldType::Logical, 1, 0};
}

dbase::FieldDef integerField(std::string_view name)
{
    return dbase::FieldDef {std::string(name), dbase::FieldType::Integer, 4, 0};
}

dbase::FieldDef doubleField(std::string_view name)
{
    return dbase::FieldDef {std::string(name), dbase::FieldType::Double, 8, 0};
}

namespace {

std::string_view kindOf(centre::Collection collection)
{
    switch (collection) {
    case centre::Collection::Subjects:
        return "la materia";
    case centre::Collection::ActivityTypes:
        return "el tipo de actividad";
    case centre::Collection::Teachers:
        return "el profesor";
    case centre::Collection::Rooms:
        return "el aula";
    case centre::Collection::Groups:
        break;
    }
    return "el grupo";
}

} // namespace

ElementRef describeKeyed(const centre::KeyedElement& element, centre::Collection collection)
{
    return {std::string(kindOf(collection)), text::toUtf8(element.code), text::toUtf8(text::trimControls(element.name)),
            element.line};
}

ElementRef describeHolder(const centre::CentreKeys& keys, const centre::KeyedElement& element)
{
    if (!element.holder)
        return {};
    return describeKeyed(keys.at(*element.holder), element.holder->collection);
}

void noteShortCode(IntakeContext& context, std::string_view table, const ElementRef& element,
                   std::string_view shortCode, const ElementRef& keptBy)
{
    context.summary.shortCodes.push_back(
        {std::string(table), element.code, text::toUtf8(shortCode), element.name, element, keptBy});
}

std::string notInList(std::size_t listed, std::string_view listName)
{
    if (listed == 0)
        return "no se encuentra: el documento no tiene lista de " + std::string(listName);
    if (listed == 1)
        return "no se busca: la lista de " + std::string(listName) + " tiene un solo elemento, y no se usa";
    return "no está en la lista de " + std::string(listName);
}

std::string AttributeReader::operator()(std::string_view name) const
{
    return xml::attributeValue(element_, name);
}

std::string_view AttributeReader::view(std::string_view name, std::string& scratch) const
{
    return xml::attributeValue(element_, name, scratch);
}

} // namespace quelvane::intake
