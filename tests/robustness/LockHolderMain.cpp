// Holds a working folder's lock as a run of the given kind holds it, from a process of its own and
// of either build, so that a test can meet it with a run of the other build. Once the lock is
// taken it writes the marker file; it lets the lock go, and ends, once the release file appears.
//   quelvane-test-lock-holder FOLDER exclusive|shared MARKER RELEASE
// Exit 0 after holding; 2 when the folder was busy (the marker then says "busy"); 1 for any other
// failure.
#include "common/Error.h"
#include "common/platform/Console.h"
#include "common/platform/Files.h"
#include "common/platform/PathText.h"
#include "workfolder/FolderLock.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using quelvane::workfolder::FolderLock;

int hold(const fs::path& folder, FolderLock::Mode mode, const fs::path& marker, const fs::path& release)
{
    try {
        const FolderLock lock(folder, mode);
        quelvane::platform::atomicWriteFile(marker, "held\n");
        std::error_code error;
        // Polled: the release is a file that the other build's test writes, and neither build's
        // waiting primitives reach the other's.
        while (!fs::exists(release, error))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return 0;
    } catch (const quelvane::workfolder::FolderBusy& busy) {
        quelvane::platform::atomicWriteFile(marker, std::string("busy\n") + busy.what() + "\n");
        return 2;
    } catch (const std::exception& failure) {
        std::cerr << failure.what() << "\n";
        return 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args = quelvane::platform::commandLineArguments(argc, argv);
    if (args.size() != 4 || (args[1] != "exclusive" && args[1] != "shared")) {
        std::cerr << "uso: quelvane-test-lock-holder CARPETA exclusive|shared MARCA LIBERACION\n";
        return 1;
    }
    using quelvane::platform::pathFromText;
    return hold(pathFromText(args[0]), args[1] == "exclusive" ? FolderLock::Mode::Exclusive : FolderLock::Mode::Shared,
                pathFromText(args[2]), pathFromText(args[3]));
}
