#pragma once

#include "common/xml/Document.h"
#include "common/xml/LibxmlBytes.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Childless elements that all carry the same attributes in the same order, appended to one
// parent in bulk: the timetable document's tens of thousands of actividad elements. As nodes
// each attribute would cost libxml2 three allocations and a walk at saving; here they are held
// as the UTF-8 markup that saving writes for such elements, escaped the way libxml2 escapes
// attribute values, and saving passes it through the same encoder as the rest of the document.
// The saved bytes are those of the same elements made one by one with createElement and
// setAttribute, in every encoding. Once appended, they are in the saved document only:
// selectNodes does not see them. StreamedSave takes them straight to the file instead.
namespace quelvane::xml {

class LeafElements {
public:
    // The values of one attribute, or of a few that follow one another, made ready once for
    // values that many elements carry: their markup, or why they cannot be written. Made by
    // prepare(), for the LeafElements that made it.
    class Value {
    public:
        Value() = default;

    private:
        friend class LeafElements;
        std::size_t attribute_ = SIZE_MAX; // the first; none for a value not prepared or unwritable
        std::size_t count_ = 0; // of attributes
        std::string markup_; // ` name="value"` for each, escaped
        std::string error_; // the sentence add() throws; empty when the values can be written
    };

    // Throws quelvane::Error when a name is not a valid XML name or an attribute name repeats.
    LeafElements(std::string_view elementName, const std::vector<std::string_view>& attributeNames);

    // One more element; the values (UTF-8) go with the attribute names given at construction,
    // in that order. Throws quelvane::Error, adding nothing, when a value cannot be written into
    // XML (the message names the attribute, as Element::setAttribute's does).
    void add(std::span<const std::string_view> values);
    // The value (UTF-8) of the attribute at `attribute` (its place in the names given at
    // construction), ready for the add() below; with several values, those of that attribute and
    // the ones after it. Throws only when there are no such attributes.
    Value prepare(std::size_t attribute, std::string_view value) const;
    Value prepare(std::size_t attribute, std::span<const std::string_view> values) const;
    // One more element, from prepared values that cover its attributes in order: their markup
    // copied as it stands. Throws as add() above does, for the first value that cannot be written.
    void add(std::span<const Value* const> values);

    std::size_t size() const { return count_; }
    // Bytes of markup held for the elements added so far.
    std::size_t markupSize() const { return markup_.size(); }

    // Appends the elements added so far after the children of `parent`, and starts empty again.
    void appendTo(Element parent);

private:
    // Hands the markup on as it stands, then starts empty again without giving up its memory.
    friend class StreamedSave;

    std::string elementName_;
    std::vector<std::string> attributeNames_;
    std::vector<std::string> openings_; // ` name="` for each attribute
    std::vector<std::size_t> escapedSizes_; // of the values of the element being added
    LibxmlBytes markup_;
    std::size_t count_ = 0;
};

} // namespace quelvane::xml
