/*
 * Reads an attribute as the working tables take it, trimmed and converted to Windows-1252. A
 * second form returns a view into the document without copying when the value is a single text
 * node of plain ASCII.
 */
#include "common/xml/AttributeValue.h"

#include "common/text/Text.h"
#include "common/xml/AttributeText.h"

#include <algorithm>

namespace quelvane::xml {

std::string attributeValue(const Element& element, std::string_view name)
{
    return withAttributeText(element.node(), name,
                             [](std::string_view text) { return text::toCp1252(text::trimControls(text)); });
}

std::string_view attributeValue(const Element& element, std::string_view name, std::string& scratch)
{
    const xmlAttr* found = findAttribute(element.node(), name);
    if (found == nullptr || found->children == nullptr)
        return {};
    const xmlNode* text = found->children;
    // Several child nodes, or a node that is not text, take the copying path below.
    if (text->next == nullptr && text->type == XML_TEXT_NODE && text->content != nullptr) {
        // Windows-1252 and UTF-8 agree on ASCII: the trimmed text is the value as it stands.
        const std::string_view value = text::trimControls(reinterpret_cast<const char*>(text->content));
        // Example: " 12 " gives a view of "12" inside the node, while "Año" has a byte of 0x80 or
        // more and is converted into scratch.
        if (std::all_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            return value;
    }
    // The copying path looks the attribute up again; the view returned points into scratch.
    scratch = attributeValue(element, name);
    return scratch;
}

} // namespace quelvane::xml
