#include "Sanitizers.h"
#include "TestEnvironment.h"
#include "TestFiles.h"
#include "common/Error.h"
#include "common/platform/Allocator.h"
#include "common/platform/Files.h"
#include "common/platform/RegionalTime.h"
#include "common/platform/Shell.h"
#include "common/platform/SystemErrorText.h"
#include "common/platform/WorkingFolder.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <malloc.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace quelvane;
namespace fs = std::filesystem;

// What only a POSIX system does: permissions that stop a write, the Wine prefix as the working
// folder's home, the time locale of the environment, errno values Windows lacks.
namespace {

using quelvane::testsupport::namesIn;
using quelvane::testsupport::ScopedVariable;
using quelvane::testsupport::TempFolder;

TEST(AtomicWrite, AFailureLeavesTheOldFileAsItWas)
{
    TempFolder folder;
    const fs::path target = folder.path() / "out.xml";
    platform::atomicWriteFile(target, "kept");
    fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
    if (::geteuid() == 0) {
        // root writes into read-only folders: make the target a folder instead, which no
        // rename of a file can replace.
        fs::permissions(folder.path(), fs::perms::owner_all);
        const fs::path blocked = folder.path() / "blocked";
        fs::create_directories(blocked / "inner");
        EXPECT_THROW(platform::atomicWriteFile(blocked, "new"), Error);
        EXPECT_TRUE(fs::is_directory(blocked / "inner"));
        EXPECT_EQ(namesIn(folder.path()).size(), 2u);
    } else {
        EXPECT_THROW(platform::atomicWriteFile(target, "new"), Error);
        fs::permissions(folder.path(), fs::perms::owner_all);
    }
    EXPECT_EQ(platform::readFile(target), "kept");
}

// A private document stays private, a shared one shared, and the owner stays the owner: never
// the mode and owner of whoever ran the replacement.
TEST(AtomicWrite, TheReplacedFileKeepsItsModeAndOwner)
{
    TempFolder folder;
    const fs::path target = folder.path() / "Vortimo.ini";
    struct stat status { };
    for (const mode_t mode : {0600, 0640, 0664, 0755}) {
        platform::atomicWriteFile(target, "old");
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        // Only the superuser may give a file away; others keep their own.
        const bool giveAway = ::geteuid() == 0;
        if (giveAway) {
            ASSERT_EQ(::chown(target.c_str(), 4321, 8765), 0);
        }

        platform::atomicWriteFile(target, "new");

        ASSERT_EQ(::stat(target.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, mode) << std::oct << mode;
        EXPECT_EQ(status.st_uid, giveAway ? 4321u : ::geteuid());
        EXPECT_EQ(status.st_gid, giveAway ? 8765u : ::getegid());
        EXPECT_EQ(platform::readFile(target), "new");
    }
}

TEST(WorkingFolder, OverrideThenWinePrefixThenHome)
{
    {
        ScopedVariable work("QUELVANE_WORKDIR", "/data/vtemp");
        ScopedVariable wine("WINEPREFIX", "/opt/wine");
        EXPECT_EQ(platform::defaultWorkingFolder(), fs::path("/data/vtemp"));
    }
    {
        ScopedVariable work("QUELVANE_WORKDIR", nullptr);
        ScopedVariable wine("WINEPREFIX", "/opt/wine");
        EXPECT_EQ(platform::defaultWorkingFolder(), fs::path("/opt/wine/drive_c/VTEMP"));
    }
    {
        ScopedVariable work("QUELVANE_WORKDIR", "");
        ScopedVariable wine("WINEPREFIX", nullptr);
        ScopedVariable home("HOME", "/home/jefatura");
        EXPECT_EQ(platform::defaultWorkingFolder(), fs::path("/home/jefatura/.wine/drive_c/VTEMP"));
    }
}

TEST(RegionalTime, FollowsTheTimeLocaleAndDayFirstWithoutOne)
{
    ScopedVariable zone("TZ", "UTC");
    ::tzset();
    const std::time_t when = 1796947200 + 9 * 3600 + 5 * 60 + 7; // 2026-12-11 09:05:07 UTC
    // The neutral locales and a locale this machine lacks are no regional setting: day first.
    for (const char* name : {"C", "POSIX", "C.UTF-8", "xx_NOWHERE.UTF-8"}) {
        ScopedVariable all("LC_ALL", name);
        EXPECT_EQ(platform::regionalDateTime(when), "11/12/26 09:05:07") << name;
    }
    ::tzset();
}

TEST(SystemErrorText, ErrorsOnlyPosixHas)
{
    EXPECT_EQ(platform::errnoText(EDQUOT), "se ha llenado el espacio de disco que se le permite a este usuario");
}

// Debian's C library keeps small freed blocks apart, unmerged, unless told not to; they are
// then merged all at once by the next large allocation, a pause after a large tree is freed.
TEST(Allocator, SmallBlocksFreedAreNotKeptApart)
{
    platform::mergeFreedBlocksPromptly();
    std::vector<void*> blocks(1000);
    for (void*& block : blocks)
        block = std::malloc(48);
    for (void* block : blocks)
        std::free(block);
    EXPECT_EQ(mallinfo2().smblks, 0u);
}

// Whether some of the heap is marked for large pages ("hg" among its VmFlags).
bool heapTakesLargePages()
{
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inHeap = false;
    while (std::getline(smaps, line)) {
        const std::size_t dash = line.find('-');
        if (dash != std::string::npos && dash > 0 && std::isxdigit(static_cast<unsigned char>(line[0]))
            && line.find(' ') > dash)
            inHeap = line.ends_with("[heap]");
        else if (inHeap && line.starts_with("VmFlags:") && (line + " ").find(" hg ") != std::string::npos)
            return true;
    }
    return false;
}

// A large input has the heap grow in large pages; a small one leaves it as it was.
TEST(Allocator, OnlyLargeInputsAskForLargePages)
{
    if (testsupport::underAddressSanitizer)
        GTEST_SKIP() << "the sanitizer's allocator does not use the heap";
    if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage/enabled"))
        GTEST_SKIP() << "this system has no large pages for programs";
    testsupport::TempFolder folder;
    const std::filesystem::path input = folder.path() / "centro.xml";
    testsupport::writeFile(input, "");
    platform::useLargePagesFor(folder.path() / "no-esta.xml");
    std::filesystem::resize_file(input, platform::largePagesFrom - 1);
    platform::useLargePagesFor(input);
    EXPECT_FALSE(heapTakesLargePages());
    std::filesystem::resize_file(input, platform::largePagesFrom);
    platform::useLargePagesFor(input);
    EXPECT_TRUE(heapTakesLargePages());
    // And the heap serves as before, well past what it had.
    std::vector<std::string> blocks;
    for (int i = 0; i < 64; ++i)
        blocks.emplace_back(1 << 20, static_cast<char>('a' + i % 26));
    EXPECT_EQ(blocks.back()[12345], 'a' + 63 % 26);
}

} // namespace
