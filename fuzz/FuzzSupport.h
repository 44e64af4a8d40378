#pragma once

#include "TestEnvironment.h"
#include "TestFiles.h"
#include "common/text/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// What the harnesses share, beside the tests' own support (tests/support: files, folders and
// their snapshots, environment variables). Each harness is a libFuzzer target
// (LLVMFuzzerTestOneInput) and, in the normal build, a program that replays its seeds
// (ReplaySeeds.cpp).
namespace quelvane::fuzz {

using quelvane::testsupport::setVariable;
using quelvane::testsupport::snapshot;
using quelvane::testsupport::writeFile;
// What every message and summary must be.
using quelvane::text::validUtf8;

// A folder of the harness's own under the temporary folder ($TMPDIR), made once per process and
// removed when the process ends normally; emptied before each input so that inputs do not see
// each other's files.
class ScratchFolder {
public:
    const std::filesystem::path& path() const { return folder_.path(); }
    // Removes everything inside, leaving the folder itself.
    void empty() const;

private:
    testsupport::TempFolder folder_;
};

std::string_view bytesOf(const std::uint8_t* data, std::size_t size);

// Opens the table and reads every field of every row in every way the engine offers, then finds
// a row by its first field; what a foreign table may make fail with quelvane::Error does so.
// Returns the number of live rows.
std::size_t walkTable(const std::filesystem::path& dbfFile);

// A property of the engine that an input broke: reported on standard error and aborted, so that
// libFuzzer keeps the input as a crash.
[[noreturn]] void broken(const std::string& what);

} // namespace quelvane::fuzz
