#include "common/centre/CentreKeys.h"

#include "common/centre/CentreNames.h"
#include "common/centre/SingleElementRule.h"
#include "common/xml/AttributeValue.h"

#include <unordered_map>
#include <utility>

namespace quelvane::centre {

namespace {

std::string_view pathOf(Collection collection)
{
    switch (collection) {
    case Collection::Subjects:
        return path::subjects;
    case Collection::ActivityTypes:
        return path::activityTypes;
    case Collection::Teachers:
        return path::teachers;
    case Collection::Rooms:
        return path::rooms;
    case Collection::Groups:
        break;
    }
    return path::groups;
}

std::string nameOf(const xml::Element& element, Collection collection)
{
    if (collection != Collection::Teachers)
        return xml::attributeValue(element, attribute::Denominacion);
    return xml::attributeValue(element, attribute::Nombre) + ", " + xml::attributeValue(element, attribute::Apellido1)
        + " " + xml::attributeValue(element, attribute::Apellido2);
}

// The elements that the collection's loader loads, still without their keys.
std::vector<KeyedElement> readCollection(const xml::Document& document, Collection collection, Names names)
{
    const std::vector<xml::Element> elements = document.selectNodes(pathOf(collection));
    std::vector<KeyedElement> read;
    if (!holdsData(elements.size()))
        return read;
    read.reserve(elements.size());
    for (const xml::Element& element : elements) {
        KeyedElement& keyed = read.emplace_back();
        keyed.element = element;
        // The code as the tables take it is the code as written, trimmed and converted: a code
        // that 1252 cannot spell reads back from its key only through the code as written.
        keyed.realCode = std::string(text::trimControls(element.attribute(attribute::Codigo)));
        keyed.code = text::toCp1252(keyed.realCode);
        if (names == Names::Read || (collection == Collection::Rooms && keyed.code.empty()))
            keyed.name = nameOf(element, collection);
        keyed.line = element.line();
    }
    return read;
}

// Which element holds each key of ASIGNOMT. Keys there are never given twice.
using SubjectHolders = std::unordered_map<std::string, Place>;

std::optional<Place> holderOf(const SubjectHolders& holders, const std::string& key)
{
    const auto found = holders.find(key);
    return found != holders.end() ? std::optional<Place>(found->second) : std::nullopt;
}

void keySubjects(std::vector<KeyedElement>& elements, Collection collection, SubjectLists& lists,
                 SubjectHolders& holders)
{
    const SubjectKind kind = collection == Collection::Subjects ? SubjectKind::Subject : SubjectKind::ActivityType;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        KeyedElement& element = elements[i];
        SubjectShortCode shortCode = AsignarAbrev(element.code, kind, lists);
        if (!shortCode.code) {
            element.loaded = false;
            element.key = std::move(shortCode.takenCode);
            element.holder = holderOf(holders, element.key);
            continue;
        }
        element.key = std::move(*shortCode.code);
        // Keyed by its prefix: the code was met before, and its shortened code went to another.
        if (const std::string shortened = shortenedKey(element.code); element.key != shortened)
            element.holder = holderOf(holders, shortened);
        holders.try_emplace(element.key, Place {collection, i});
    }
}

void numberKeys(std::vector<KeyedElement>& elements, Collection collection, LongKeys longKeys)
{
    UsedKeyList used;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        KeyedElement& element = elements[i];
        // A room without a code is keyed by its name, as it stands (a blank in tenth place stays).
        const std::string_view source = collection == Collection::Rooms && element.code.empty()
            ? text::first(element.name, keyWidth)
            : std::string_view(element.code);
        // The list gets one key per element, so the key's place in it is its element's.
        if (const std::optional<std::size_t> holder = used.holderOf(source))
            element.holder = Place {collection, *holder};
        element.key = AsignarAbrev(source, used, longKeys);
    }
}

} // namespace

const std::vector<KeyedElement>& CentreKeys::of(Collection collection) const
{
    switch (collection) {
    case Collection::Subjects:
        return subjects;
    case Collection::ActivityTypes:
        return activityTypes;
    case Collection::Teachers:
        return teachers;
    case Collection::Rooms:
        return rooms;
    case Collection::Groups:
        break;
    }
    return groups;
}

CentreKeys assignKeys(const xml::Document& document, Names names)
{
    CentreKeys keys;
    // Subjects and activity types share ASIGNOMT and its lists; the activity types come second,
    // so their keys depend on those the subjects took.
    SubjectLists lists;
    SubjectHolders holders;
    keys.subjects = readCollection(document, Collection::Subjects, names);
    keySubjects(keys.subjects, Collection::Subjects, lists, holders);
    keys.activityTypes = readCollection(document, Collection::ActivityTypes, names);
    keySubjects(keys.activityTypes, Collection::ActivityTypes, lists, holders);

    // Teachers' keys are not shortened: the list keeps the whole key and the table cuts it.
    keys.teachers = readCollection(document, Collection::Teachers, names);
    numberKeys(keys.teachers, Collection::Teachers, LongKeys::Kept);
    keys.rooms = readCollection(document, Collection::Rooms, names);
    numberKeys(keys.rooms, Collection::Rooms, LongKeys::Shortened);
    keys.groups = readCollection(document, Collection::Groups, names);
    numberKeys(keys.groups, Collection::Groups, LongKeys::Shortened);
    return keys;
}

} // namespace quelvane::centre
