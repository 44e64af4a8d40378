#include "TestEnvironment.h"
#include "TestFiles.h"
#include "common/Error.h"
#include "common/platform/Files.h"
#include "common/platform/RandomSuffix.h"
#include "common/platform/RegionalTime.h"
#include "common/platform/Shell.h"
#include "common/platform/WorkingFolder.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace quelvane;
namespace fs = std::filesystem;

namespace {

using quelvane::testsupport::namesIn;
using quelvane::testsupport::ScopedVariable;
using quelvane::testsupport::TempFolder;

TEST(AtomicWrite, ReplacesTheWholeFileAndLeavesNothingAside)
{
    TempFolder folder;
    const fs::path target = folder.path() / "Vortimo.ini";
    platform::atomicWriteFile(target, "old content that is longer");
    platform::atomicWriteFile(target, std::string("new\0bytes", 9));
    EXPECT_EQ(platform::readFile(target), std::string("new\0bytes", 9));
    EXPECT_EQ(namesIn(folder.path()).size(), 1u);
}

TEST(AtomicWrite, AMissingFolderIsAClearError)
{
    TempFolder folder;
    try {
        platform::atomicWriteFile(folder.path() / "no" / "such.xml", "x");
        FAIL();
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("such.xml"), std::string::npos);
    }
}

// Marked read-only, when the writer is made or while it writes: refused with the file's name,
// and nothing changed or left aside. Every system alike, for every user, the superuser included.
TEST(AtomicWrite, AReadOnlyFileIsNeverReplaced)
{
    TempFolder folder;
    const fs::path target = folder.path() / "ResultadoVortimocentro.xml";
    const auto markReadOnly = [&](bool readOnly) {
        fs::permissions(target, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        readOnly ? fs::perm_options::remove : fs::perm_options::add);
    };
    const auto expectRefused = [&](const auto& write, const char* when) {
        try {
            write();
            ADD_FAILURE() << when << ": replaced";
        } catch (const Error& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(target.string()), std::string::npos) << when << ": " << message;
            EXPECT_NE(message.find("solo lectura"), std::string::npos) << when << ": " << message;
        }
        EXPECT_EQ(platform::readFile(target), "kept") << when;
        EXPECT_EQ(namesIn(folder.path()).size(), 1u) << when;
    };
    platform::atomicWriteFile(target, "kept");

    markReadOnly(true);
    expectRefused([&] { platform::atomicWriteFile(target, "new"); }, "before");
    markReadOnly(false);
    expectRefused(
        [&] {
            platform::AtomicFileWriter writer(target);
            writer.write("new");
            markReadOnly(true);
            writer.commit();
        },
        "meanwhile");
    markReadOnly(false);
}

TEST(Files, ReadingAFolderSaysSo)
{
    TempFolder folder;
    fs::create_directory(folder.path() / "Vortimo.ini");
    for (const auto& read : {+[](const fs::path& file) { platform::readFile(file); },
                             +[](const fs::path& file) { platform::readFilePieces(file, [](std::string_view) {}); }}) {
        try {
            read(folder.path() / "Vortimo.ini");
            ADD_FAILURE() << "a folder was read as a file";
        } catch (const Error& error) {
            EXPECT_NE(std::string(error.what()).find("hay una carpeta"), std::string::npos) << error.what();
        }
    }
}

TEST(Files, ReadingAMissingFileNamesIt)
{
    try {
        platform::readFile("/nonexistent/centro.xml");
        FAIL();
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("centro.xml"), std::string::npos);
    }
}

// Pieces of a file longer than one read, and of an empty one, add up to the file.
TEST(Files, ReadInPiecesGivesTheWholeFile)
{
    TempFolder folder;
    std::string large(2 * 1024 * 1024 + 5, '\0');
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 7 % 251);
    for (const std::string& bytes : {large, std::string()}) {
        platform::atomicWriteFile(folder.path() / "tabla.dbf", bytes);
        std::string joined;
        std::size_t pieces = 0;
        const std::uintmax_t size = platform::readFilePieces(folder.path() / "tabla.dbf", [&](std::string_view piece) {
            joined += piece;
            ++pieces;
        });
        EXPECT_EQ(size, bytes.size());
        EXPECT_EQ(joined, bytes);
        EXPECT_EQ(pieces > 1, bytes.size() == large.size());
    }
    EXPECT_THROW(platform::readFilePieces(folder.path() / "no-esta.dbf", [](std::string_view) {}), Error);
}

// A copy holds every byte, `seen` is shown every byte it holds, and it is a file of its own: a
// later change to the original never reaches it. Within one file system the system copies the
// bytes; from memory into a folder on disk it cannot, and the program copies them itself.
TEST(Files, ACopyHoldsEveryByteAndIsAFileOfItsOwn)
{
    std::string bytes(3 * 1024 * 1024 + 5, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 13 % 251);
    TempFolder folder;
    std::vector<fs::path> sources {folder.path() / "ASIGT.DBF"};
    std::optional<TempFolder> inMemory;
    std::error_code error;
    if (fs::is_directory("/dev/shm", error)) {
        inMemory.emplace("/dev/shm");
        sources.push_back(inMemory->path() / "ASIGT.DBF");
    }
    for (const fs::path& source : sources) {
        SCOPED_TRACE(source.string());
        const fs::path kept = folder.path() / "copia";
        fs::create_directory(kept);
        platform::atomicWriteFile(source, bytes);
        std::string seen;
        const std::uintmax_t size
            = platform::copyFile(source, kept / "ASIGT.DBF", [&](std::string_view piece) { seen += piece; });
        EXPECT_EQ(size, bytes.size());
        EXPECT_TRUE(seen == bytes);
        std::ofstream(source, std::ios::binary | std::ios::app) << "more rows";
        EXPECT_TRUE(platform::readFile(kept / "ASIGT.DBF") == bytes);
        EXPECT_EQ(namesIn(kept), std::vector<std::string> {"ASIGT.DBF"});
        fs::remove_all(kept);
    }
    // And a copy of a file that is not there names that file.
    try {
        platform::copyFile(folder.path() / "no-esta.dbf", folder.path() / "copia.dbf", [](std::string_view) {});
        ADD_FAILURE() << "a missing file was copied";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("No se pudo abrir el archivo"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("no-esta.dbf"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(fs::exists(folder.path() / "copia.dbf"));
}

// A second name is the same file, which is what makes a backup by link cheap, and dangerous
// while the working name still exists.
TEST(Files, LinkGivesTheSameFileASecondName)
{
    TempFolder folder;
    platform::atomicWriteFile(folder.path() / "ASIGT.DBF", "rows");
    ASSERT_TRUE(platform::linkFile(folder.path() / "ASIGT.DBF", folder.path() / "copia.dbf"));
    std::error_code error;
    EXPECT_EQ(platform::linkCount(folder.path() / "ASIGT.DBF", error), 2u);
    std::ofstream(folder.path() / "ASIGT.DBF", std::ios::binary | std::ios::app) << " more";
    EXPECT_EQ(platform::readFile(folder.path() / "copia.dbf"), "rows more");
    platform::syncFileData(folder.path() / "copia.dbf");
    try {
        platform::linkFile(folder.path() / "ASIGT.DBF", folder.path() / "copia.dbf");
        FAIL() << "a name that exists is no place for a link";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("copia.dbf"), std::string::npos) << error.what();
    }
}

} // namespace

// What a pasted undo command hands the shell: the path as it stands.
// The aside files' names are recognised by this alphabet, and two runs must not choose one name.
TEST(RandomSuffix, SmallLettersAndDigitsOfTheLengthAsked)
{
    const std::string suffix = platform::randomSuffix(12);
    EXPECT_EQ(suffix.size(), 12u);
    EXPECT_EQ(suffix.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz"), std::string::npos) << suffix;
    EXPECT_NE(platform::randomSuffix(12), suffix);
}

TEST(Shell, QuotedSoThatTheShellTakesTheWordAsItStands)
{
    struct Case {
        const char* word;
        const char* posix;
        const char* cmd;
    };
    const Case cases[] = {
        {"/tmp/vtemp", "'/tmp/vtemp'", "\"/tmp/vtemp\""},
        {"C:\\VTEMP", "'C:\\VTEMP'", "\"C:\\VTEMP\""},
        {"/tmp/l'aula", "'/tmp/l'\\''aula'", "\"/tmp/l'aula\""},
        {"/tmp/$HOME \"x\" `id` !", "'/tmp/$HOME \"x\" `id` !'", "\"/tmp/$HOME \"x\" `id` !\""},
        {"C:\\100%\\%PATH%", "'C:\\100%\\%PATH%'", "\"C:\\100\"^%\"\\\"^%\"PATH\"^%\"\""},
        {"", "''", "\"\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quelvane::platform::posixQuoted(c.word), c.posix) << c.word;
        EXPECT_EQ(quelvane::platform::cmdQuoted(c.word), c.cmd) << c.word;
    }
}
