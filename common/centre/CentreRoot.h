#pragma once

#include "common/xml/Document.h"

#include <filesystem>

namespace quelvane::centre {

// The root element of a centre document, which must be Centro. Intake and delivery both read
// the centre document and must refuse another one with the same sentence, naming the file.
xml::Element centreRoot(const xml::Document& document, const std::filesystem::path& file);

} // namespace quelvane::centre
