#pragma once

#include "TestFiles.h"
#include "common/Error.h"
#include "common/xml/Document.h"

#include <filesystem>
#include <string>

namespace quelvane::xml::testing {

using quelvane::testsupport::namesIn;
using quelvane::testsupport::readFile;
using quelvane::testsupport::TempFolder;
using quelvane::testsupport::writeFile;

inline std::filesystem::path xmlFixture(const std::string& name)
{
    return std::filesystem::path(QUELVANE_TEST_DATA) / "xml" / name;
}

inline Document parseText(const std::string& text)
{
    return Document::parse(text, "prueba.xml");
}

// The message of the quelvane::Error that `action` throws; "(no error)" when it throws none.
template <typename Action> std::string errorOf(Action action)
{
    try {
        action();
    } catch (const quelvane::Error& error) {
        return error.what();
    }
    return "(no error)";
}

} // namespace quelvane::xml::testing
