#pragma once

#include "common/centre/AsignarAbrev.h"
#include "common/text/Text.h"
#include "common/xml/Document.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Every key that intake gives out for a centre document, worked out in one place: the loaders
// store these keys, and delivery inverts them to write the document's own codes back. Deriving
// them twice by hand would let the two drift apart, and a lesson under a key that delivery no
// longer knows is lost on import.
namespace quelvane::centre {

// The collections whose elements get a key.
enum class Collection { Subjects, ActivityTypes, Teachers, Rooms, Groups };

// Where an element stands: its collection, and its position among the elements keyed there.
struct Place {
    Collection collection = Collection::Subjects;
    std::size_t index = 0;
    bool operator==(const Place&) const = default;
};

struct KeyedElement {
    xml::Element element; // valid while the document lives
    std::string code; // "Codigo" as the tables take it: trimmed, Windows-1252 ("?" for what 1252 lacks)
    std::string realCode; // "Codigo" as the document writes it: trimmed, UTF-8
    std::string name; // Windows-1252: "Denominacion", or a teacher's full name as PROFT holds it
    long line = 0;
    // The key as its used-key list holds it (Windows-1252). For an element left out, the key it
    // would have had, which another element holds.
    std::string key;
    // False for a subject or activity type left out because its key was taken; every other
    // element listed here is loaded.
    bool loaded = true;
    // The element that holds the key this one asked for, so that an element keyed otherwise, or
    // left out, can name it: the key source found taken by the numbering variant, the shortened
    // code of a subject keyed by its prefix, or the key of an element left out. Nothing where
    // none does.
    std::optional<Place> holder;

    // The key as its table stores it: the key fields are ten characters wide, and only a
    // teacher's key can be longer.
    std::string_view storedKey() const { return text::first(key, keyWidth); }
};

// The keyed elements of one document, each collection in document order. A collection of one
// element is empty here: the single-element rule loads nothing of it.
struct CentreKeys {
    std::vector<KeyedElement> subjects; // ASIGNOMT.COD
    std::vector<KeyedElement> activityTypes; // ASIGNOMT.COD, after the subjects
    std::vector<KeyedElement> teachers; // PROFT.ABREV
    std::vector<KeyedElement> rooms; // AULAT.ABREV
    std::vector<KeyedElement> groups; // GRUPOST.ABREV

    const std::vector<KeyedElement>& of(Collection collection) const;
    const KeyedElement& at(const Place& place) const { return of(place.collection)[place.index]; }
};

// Whether the elements' names are read: the loaders store them and name elements by them, while
// a reader of keys alone (delivery) needs only those of rooms without a code, which are keyed by
// their name. Left unread, KeyedElement::name is empty.
enum class Names { Read, KeysOnly };

// Gives every element that the loaders key its key, as the loaders store it: subjects and
// activity types by the subject variant of AsignarAbrev, teachers, rooms and groups by its
// numbering variant.
CentreKeys assignKeys(const xml::Document& document, Names names = Names::Read);

} // namespace quelvane::centre
