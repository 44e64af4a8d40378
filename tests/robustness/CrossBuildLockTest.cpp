// One working folder, a run of the Linux build and a run of the Windows build under Wine (the
// command line on Linux is meant for the Wine prefix's VTEMP, so both meet there). Each build holds
// the folder as an intake or a delivery holds it, and a run of the other build then stops at once
// with the folder and the store as they were. Runs only where a Windows build with Wine sits
// beside this one (scripts/build-windows.sh with the tests); skipped otherwise.
#include "RobustnessSupport.h"
#include "delivery/Delivery.h"
#include "intake/Intake.h"
#include "tests/host/FillSoluc.h"
#include "workfolder/FolderLock.h"
#include "workfolder/Restore.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace quelvane::robustness {
namespace {

namespace fs = std::filesystem;
using workfolder::FolderBusy;
using workfolder::FolderLock;

constexpr std::time_t someMoment = 1'726'000'000;

fs::path windowsBuild()
{
    const std::optional<std::string> named = testsupport::variable("QUELVANE_WINDOWS_BUILD_DIR");
    return named ? fs::path(*named) : fs::path(QUELVANE_DEFAULT_WINDOWS_BUILD);
}

// The path as Wine's programs see it, on drive Z.
std::string winePath(const fs::path& path)
{
    std::string text = "Z:" + fs::absolute(path).string();
    for (char& c : text)
        if (c == '/')
            c = '\\';
    return text;
}

std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (const char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct WineOutcome {
    int exitCode = -1;
    std::string output;
};

// A Windows program of the build, to its end, with its output.
WineOutcome runWindows(const std::string& program, const std::vector<std::string>& args)
{
    std::string command
        = quoted((windowsBuild() / "wine-run").string()) + " " + quoted((windowsBuild() / "bin" / program).string());
    for (const std::string& arg : args)
        command += " " + quoted(arg);
    WineOutcome outcome;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return outcome;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        outcome.output.append(buffer, got);
    const int status = ::pclose(pipe);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// The Windows build holding the folder's lock, until destroyed: it says once it holds the lock
// through a marker file and lets go once a release file appears.
class HeldByWindows {
public:
    HeldByWindows(const fs::path& folder, const fs::path& signals, bool exclusive)
        : marker_(signals / "held")
        , release_(signals / "release")
    {
        thread_ = std::thread([this, folder, exclusive] {
            outcome_ = runWindows(
                "quelvane-test-lock-holder.exe",
                {winePath(folder), exclusive ? "exclusive" : "shared", winePath(marker_), winePath(release_)});
            ended_ = true;
        });
        // Waits for the marker, or for the holder to end without one.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!fs::exists(marker_) && !ended_ && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ~HeldByWindows()
    {
        std::ofstream(release_) << "go\n";
        thread_.join();
    }
    HeldByWindows(const HeldByWindows&) = delete;
    HeldByWindows& operator=(const HeldByWindows&) = delete;

    bool holds() const { return fs::exists(marker_) && readFile(marker_).starts_with("held"); }

private:
    fs::path marker_;
    fs::path release_;
    std::thread thread_;
    std::atomic<bool> ended_ {false};
    WineOutcome outcome_;
};

class CrossBuildLock : public RunFolders, public testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(windowsBuild() / "wine-run") || !fs::exists(windowsBuild() / "bin" / "quelvane-cli.exe")
            || !fs::exists(windowsBuild() / "bin" / "quelvane-test-lock-holder.exe"))
            GTEST_SKIP() << "no Windows build with Wine in " << windowsBuild();
        fs::create_directories(work);
        fs::create_directories(documents);
        fs::create_directories(signals);
        fs::copy_file(exampleDocument(), document);
        backupId = intake::runIntake(store::Store::ofUser(), document, work).backup->id;
        testhost::fillSoluc(work);
    }

    // The Linux run's busy message; empty when it went through.
    template <class Run> static std::string busyError(Run run)
    {
        try {
            run();
        } catch (const FolderBusy& busy) {
            return busy.what();
        }
        return {};
    }

    WineOutcome windowsRun(const std::string& command)
    {
        const testsupport::ScopedVariable windowsStore("QUELVANE_BACKUP_DIR", winePath(store));
        return runWindows("quelvane-cli.exe", {command, winePath(document), "--workdir", winePath(work)});
    }

    fs::path signals = scratch.path() / "senales";
    fs::path document = documents / "centro.xml";
    std::string backupId;
};

TEST_F(CrossBuildLock, AWindowsIntakeKeepsOutEveryLinuxRun)
{
    const std::string expected = "Otra carga o restauración está en marcha en la carpeta de trabajo «" + work.string()
        + "»; espere a que termine.";
    const auto tables = snapshot(work);
    const auto backups = snapshot(store);
    {
        const HeldByWindows intakeUnderWay(work, signals, true);
        ASSERT_TRUE(intakeUnderWay.holds());
        EXPECT_EQ(busyError([&] { intake::runIntake(store::Store::ofUser(), document, work); }), expected);
        EXPECT_EQ(busyError([&] { workfolder::restoreBackup(store, work, backupId); }), expected);
        EXPECT_EQ(busyError([&] { delivery::runDelivery(store::Store::ofUser(), document, work, someMoment); }),
                  expected);
    }
    EXPECT_EQ(snapshot(work), tables);
    EXPECT_EQ(snapshot(store), backups);
    EXPECT_FALSE(fs::exists(delivery::outputPathFor(document)));
    // Let go, the folder is the Linux build's again.
    EXPECT_NO_THROW(intake::runIntake(store::Store::ofUser(), document, work));
}

TEST_F(CrossBuildLock, AWindowsDeliveryKeepsOutALinuxIntakeNotALinuxDelivery)
{
    const auto tables = snapshot(work);
    const HeldByWindows deliveryUnderWay(work, signals, false);
    ASSERT_TRUE(deliveryUnderWay.holds());
    EXPECT_NE(
        busyError([&] { intake::runIntake(store::Store::ofUser(), document, work); }).find("Una entrega de horarios"),
        std::string::npos);
    EXPECT_EQ(snapshot(work), tables);
    EXPECT_EQ(busyError([&] { delivery::runDelivery(store::Store::ofUser(), document, work, someMoment); }), "");
}

TEST_F(CrossBuildLock, ALinuxRunKeepsOutWindowsRuns)
{
    struct Case {
        FolderLock::Mode held;
        const char* command;
        const char* said;
    };
    const std::vector<Case> cases {
        {FolderLock::Mode::Exclusive, "intake", "Otra carga o restauración está en marcha"},
        {FolderLock::Mode::Exclusive, "deliver", "Otra carga o restauración está en marcha"},
        {FolderLock::Mode::Shared, "intake", "Una entrega de horarios o una prueba de la carga está en marcha"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.command) + " against a Linux "
                     + (test.held == FolderLock::Mode::Exclusive ? "intake" : "delivery"));
        const auto tables = snapshot(work);
        const auto backups = snapshot(store);
        const HeldByAnotherProcess linuxRun(
            [&](const std::function<void()>& keep) {
                const FolderLock lock(work, test.held);
                keep();
            },
            "the lock of " + work.string());
        const WineOutcome windows = windowsRun(test.command);
        EXPECT_EQ(windows.exitCode, 1) << windows.output;
        EXPECT_NE(windows.output.find(test.said), std::string::npos) << windows.output;
        EXPECT_EQ(snapshot(work), tables);
        EXPECT_EQ(snapshot(store), backups);
        EXPECT_FALSE(fs::exists(delivery::outputPathFor(document)));
    }
}

} // namespace
} // namespace quelvane::robustness
