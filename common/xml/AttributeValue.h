#pragma once

#include "common/xml/Document.h"

#include <string>
#include <string_view>

namespace quelvane::xml {

// The value of a named attribute as the working tables take it: trimmed of every character at
// or below the blank at both ends, then converted to Windows-1252 ("?" for what 1252 lacks).
// A missing attribute reads as empty text.
std::string attributeValue(const Element& element, std::string_view name);
// The same value without a copy where it needs none (plain ASCII held as one piece of text, as
// nearly every value of a centre document is): then a view into the document, valid while the
// element is; otherwise the value made in `scratch`, valid until `scratch` changes.
std::string_view attributeValue(const Element& element, std::string_view name, std::string& scratch);

} // namespace quelvane::xml
