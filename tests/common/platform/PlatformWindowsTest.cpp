/*
 * Checks the platform functions whose Windows behaviour is their own: the default working folder
 * and its override, redirection asked of a window's process, the virtual store and application
 * data folders, access probes, wide-character names, link counts, files held by another handle,
 * folder times and regional dates. Each test works in its own TempFolder or on the host's folders,
 * and sets environment variables only through ScopedVariable. Files are made with
 * platform::atomicWriteFile or testsupport::writeFile and read back through platform::readFile.
 * Wide literals and pathFromText build the paths, so no narrow code page stands between the test
 * and the system.
 */
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "common/Error.h"
#include "common/platform/ApplicationData.h"
#include "common/platform/Console.h"
#include "common/platform/FileAccess.h"
#include "common/platform/Files.h"
#include "common/platform/HeldFile.h"
#include "common/platform/PathText.h"
#include "common/platform/RegionalTime.h"
#include "common/platform/VirtualStore.h"
#include "common/platform/WorkingFolder.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <vector>
#include <windows.h>

using namespace quelvane;
namespace fs = std::filesystem;
using quelvane::testsupport::ScopedVariable;
using quelvane::testsupport::TempFolder;

// What Windows does its own way, where mingw's library falls short or the system's narrow code
// page would get in the way.
namespace {

TEST(WindowsPlatform, WorkingFolderIsTheHostsUnlessOverridden)
{
    {
        // With the variable unset (nullptr), defaultWorkingFolder falls back to the fixed host
        // folder; the inner block ends this setting before the override below is made.
        ScopedVariable work("QUELVANE_WORKDIR", nullptr);
        EXPECT_EQ(platform::defaultWorkingFolder(), fs::path(L"C:\\VTEMP"));
    }
    // A value with ñ and € checks that the override reaches the path with every letter, and that
    // pathText gives the same text back.
    ScopedVariable work("QUELVANE_WORKDIR", "C:\\Datos\\Año 2025\\€");
    EXPECT_EQ(platform::pathText(platform::defaultWorkingFolder()), "C:\\Datos\\Año 2025\\€");
}

// A 64-bit process, as this test is, is never redirected; a number that names no window has no
// process to ask.
TEST(WindowsPlatform, RedirectionIsAskedOfTheWindowsProcess)
{
    // A message-only window: it needs no display, which the tests under Wine do not have.
    const HWND window = CreateWindowExW(0, L"STATIC", L"anfitrión", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr,
                                        GetModuleHandleW(nullptr), nullptr);
    // Stops the test here, since every later call needs a real window.
    ASSERT_NE(window, nullptr);
    // fileRedirectionOf takes a 32-bit number, so the window's handle is cut to that width before
    // it is passed.
    const auto handle = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window));
    // Checked as not On rather than as Off, so either Off or Unknown passes.
    EXPECT_NE(platform::fileRedirectionOf(handle), platform::Redirection::On);
    DestroyWindow(window);
    // Once the window is destroyed the same number names nothing, and the answer must be Unknown,
    // not Off.
    EXPECT_EQ(platform::fileRedirectionOf(handle), platform::Redirection::Unknown);

    // Matching ignores letter case and accepts both Program Files folders, but only as a whole
    // folder name: "Program Files Vortimo" shares the letters and is not redirected.
    EXPECT_TRUE(platform::isRedirectedLocation(fs::path(L"C:\\Program Files (x86)\\Vortimo")));
    EXPECT_TRUE(platform::isRedirectedLocation(fs::path(L"c:\\program files\\Vortimo")));
    EXPECT_FALSE(platform::isRedirectedLocation(fs::path(L"C:\\Program Files Vortimo")));
    EXPECT_FALSE(platform::isRedirectedLocation(fs::path(L"C:\\VTEMP")));

    // Only the store's name and its parent folder are checked; the store folder itself is not
    // required to exist.
    const std::optional<fs::path> store = platform::virtualStoreFolder();
    ASSERT_TRUE(store.has_value());
    EXPECT_EQ(store->filename(), fs::path("VirtualStore"));
    EXPECT_TRUE(fs::is_directory(store->parent_path())) << platform::pathText(*store);
}

// What the INI's place is decided from, asked of the system itself; the probe leaves nothing.
TEST(WindowsPlatform, AccessIsAskedOfTheSystem)
{
    TempFolder folder;
    // The file gives the write and read-only probes something to act on, beside the folder probe.
    const fs::path file = folder.path() / L"Vortimo.ini";
    testsupport::writeFile(file, "x");
    EXPECT_TRUE(platform::canCreateFileIn(folder.path()));
    // A folder that does not exist cannot take a new file, so the probe must answer false rather
    // than fail.
    EXPECT_FALSE(platform::canCreateFileIn(folder.path() / L"no-existe"));
    EXPECT_TRUE(platform::canWriteFile(file));
    EXPECT_FALSE(platform::isReadOnlyFile(file));
    // The read-only attribute alone must flip both answers; it is set back to normal before the
    // folder is listed.
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(platform::isReadOnlyFile(file));
    EXPECT_FALSE(platform::canWriteFile(file));
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(testsupport::namesIn(folder.path()), std::vector<std::string> {"Vortimo.ini"});
}

TEST(WindowsPlatform, ApplicationDataIsTheUsersRoamingFolder)
{
    // Only the folder's form is checked: an absolute path named Quelvane whose parent exists; the
    // folder itself need not be there yet.
    const fs::path folder = platform::applicationDataFolder();
    EXPECT_TRUE(folder.is_absolute()) << platform::pathText(folder);
    EXPECT_EQ(folder.filename(), fs::path("Quelvane"));
    EXPECT_TRUE(fs::is_directory(folder.parent_path())) << platform::pathText(folder);
}

TEST(WindowsPlatform, FilesWithLettersOutsideTheCodePage)
{
    const TempFolder scratch;
    // Ω and 中 lie outside the narrow code pages, so a path built through narrow text would lose
    // them.
    const fs::path folder = scratch.path() / platform::pathFromText("Año 2025 Ω");
    // Stops here if the folder could not be made, since the file below goes inside it.
    ASSERT_TRUE(platform::createFolder(folder));
    const fs::path file = folder / platform::pathFromText("Centro Ñandú € 中.xml");
    platform::atomicWriteFile(file, "<Centro/>");
    EXPECT_EQ(platform::readFile(file), "<Centro/>");
    // pathText must turn the wide name back into exactly the text it was built from.
    EXPECT_EQ(platform::pathText(file.filename()), "Centro Ñandú € 中.xml");
}

TEST(WindowsPlatform, LinkCountSeesASecondName)
{
    const TempFolder scratch;
    const fs::path file = scratch.path() / "ASIGT.DBF";
    platform::atomicWriteFile(file, "tabla");
    std::error_code error;
    // A freshly written file has one name; linkCount reports failure through error, which is
    // checked once both counts have been read.
    EXPECT_EQ(platform::linkCount(file, error), 1u);
    ASSERT_TRUE(platform::linkFile(file, scratch.path() / "copia.dbf"));
    EXPECT_EQ(platform::linkCount(file, error), 2u);
    EXPECT_FALSE(error);
}

// A file that another program opened without sharing it is said to be held, not to lack
// permissions: the C library's open reports the refusal as a lack of permission.
TEST(WindowsPlatform, AFileHeldWithoutSharingIsSaidToBeHeld)
{
    const TempFolder scratch;
    const fs::path file = scratch.path() / "centro.xml";
    platform::atomicWriteFile(file, "<Centro/>");
    EXPECT_FALSE(platform::heldByAnotherProgram(file, platform::HeldFrom::Reading));
    {
        // Shares reading only: the file can be read, not renamed over.
        HANDLE reading = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(reading, INVALID_HANDLE_VALUE);
        // A handle that shares reading does not hold the file from reading, but it does hold it
        // from replacing, so the two kinds are told apart.
        EXPECT_FALSE(platform::heldByAnotherProgram(file, platform::HeldFrom::Reading));
        EXPECT_TRUE(platform::heldByAnotherProgram(file, platform::HeldFrom::Replacing));
        CloseHandle(reading);
    }
    // A share mode of 0 refuses every other open, so this handle holds the file even from reading.
    HANDLE held = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(platform::heldByAnotherProgram(file, platform::HeldFrom::Reading));
    // Both readFile and the FileReader constructor must refuse the file, each with the held
    // message.
    for (const auto& read : std::vector<std::function<void()>> {[&] { platform::readFile(file); },
                                                                [&] { platform::FileReader reader(file); }}) {
        try {
            read();
            ADD_FAILURE() << "read a file held without sharing";
        } catch (const Error& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find("otro programa lo está usando"), std::string::npos) << message;
            // The word "permiso" must be absent, so the refusal is never reported as a lack of
            // permission.
            EXPECT_EQ(message.find("permiso"), std::string::npos) << message;
        }
    }
    // The handle is closed before the test ends, so the scratch folder no longer holds an open
    // file.
    CloseHandle(held);
}

TEST(WindowsPlatform, SetsAFoldersTime)
{
    const TempFolder scratch;
    const fs::path folder = scratch.path() / "carpeta";
    fs::create_directory(folder);
    // Two hours back lies far outside the two-second margin, so a call that left the time
    // unchanged would fail.
    const auto twoHoursAgo = fs::file_time_type::clock::now() - std::chrono::hours(2);
    std::error_code error;
    // setWriteTime reports failure through error, which is asserted clear before the time is read
    // back.
    platform::setWriteTime(folder, twoHoursAgo, error);
    ASSERT_FALSE(error) << error.message();
    const auto written = fs::last_write_time(folder);
    EXPECT_LT(std::chrono::abs(written - twoHoursAgo), std::chrono::seconds(2));
}

TEST(WindowsPlatform, RegionalDateAndTimeFromTheUsersLocale)
{
    // The result depends on the user's locale, so only a space between the parts and the digits 26
    // are looked for.
    const std::string text = platform::regionalDateTime(1796947200 + 9 * 3600);
    EXPECT_NE(text.find(' '), std::string::npos) << text;
    EXPECT_NE(text.find("26"), std::string::npos) << text;
}

} // namespace
