#pragma once

#include "TestEnvironment.h"
#include "TestFiles.h"
#include "common/xml/Document.h"
#include "intake/Intake.h"
#include "intake/IntakeContext.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Helpers of the intake tests: folders that clean up after themselves, documents written from
// strings, earlier intakes, and tables read back through the engine.
namespace quelvane::intake::testsupport {

using quelvane::testsupport::OwnBackupStore;
using quelvane::testsupport::ScopedVariable;
using quelvane::testsupport::snapshot;
using quelvane::testsupport::TempFolder;
using quelvane::testsupport::writeFile;

// "<Centro>" + body + "</Centro>" with an XML declaration naming UTF-8.
std::string centre(std::string_view body);

// A folder of the test's documents and a working folder.
class DocumentsAndWorkingFolder : public ::testing::Test {
protected:
    // The document `name` written with `text` into the documents' folder.
    std::filesystem::path document(const std::string& name, const std::string& text);

    TempFolder documents;
    TempFolder work;
};

// An earlier intake into the working folder, whose backup goes to a store that is thrown away
// after it: the folder holds its tables, and the test's own store starts empty.
void intakeElsewhere(const std::filesystem::path& document, const std::filesystem::path& workingFolder);

// What a run throws: the message of a quelvane::Error, marked "MissingInput: " for a missing
// input; nothing when it throws none.
std::optional<std::string> errorOf(const std::function<void()>& run);

// Loaders run one after another on one document, in a folder of their own, sharing one context.
struct LoaderRun {
    explicit LoaderRun(std::string_view documentText);
    TempFolder folder;
    xml::Document document;
    IntakeSummary summary;
    IntakeContext context;
};

// One field of every row, as text, in table order (Windows-1252 turned into UTF-8).
std::vector<std::string> column(const std::filesystem::path& folder, std::string_view table, std::string_view field);

// A readable picture of a whole table: a first line with the layout ("COD C10, ESTAREA L1, ..."),
// then one line per row, "FIELD=value|FIELD=value", values as the engine reads them as text, in
// UTF-8.
std::string dumpTable(const std::filesystem::path& dbfFile);

} // namespace quelvane::intake::testsupport
