#pragma once

#include "TestEnvironment.h"
#include "TestFiles.h"
#include "common/platform/PathText.h"
#include "common/text/Utf8.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// What the robustness tests share: folders that clean up after themselves, pictures of a folder
// to compare before and after a run, work done in a child process under limits, and a table held
// open by another process.
namespace quelvane::robustness {

using quelvane::testsupport::readFile;
using quelvane::testsupport::snapshot;
using quelvane::testsupport::TempFolder;
using quelvane::testsupport::writeFile;
using quelvane::text::validUtf8;

std::filesystem::path exampleDocument(); // examples/centro-ejemplo.xml

// The folders of a run, in one scratch folder of the test's own: the working folder, the
// documents' folder and the backup store, which QUELVANE_BACKUP_DIR names while the object lives.
// The test makes the folders where its runs need them.
struct RunFolders {
    TempFolder scratch;
    std::filesystem::path work = scratch.path() / "vtemp";
    std::filesystem::path documents = scratch.path() / "documentos";
    std::filesystem::path store = scratch.path() / "copias";
    quelvane::testsupport::ScopedVariable storeVariable {"QUELVANE_BACKUP_DIR", platform::pathText(store)};
};

// Every table (.DBF) of a working folder but those named, as text: name, then per row each field
// and value, to compare what two runs left.
std::string dumpTables(const std::filesystem::path& folder, const std::vector<std::string>& leftOut = {});

// How work done in a child process ended.
struct ChildOutcome {
    bool finished = false; // exited by itself (rather than killed by a signal or the time limit)
    int exitCode = -1;
    std::chrono::milliseconds elapsed {0};
    std::string output; // what the work wrote into the pipe it was given
};

// Runs `work` in a forked child with its address space limited to `memoryLimit` bytes (0: no
// limit), killed after `timeLimit`. The work writes its findings through the callback; the child exits with 0
// when the work returns, 1 when it throws.
ChildOutcome runLimited(const std::function<void(const std::function<void(std::string_view)>& say)>& work,
                        std::size_t memoryLimit, std::chrono::seconds timeLimit);

// Something held by another process (a forked child using the engine) until destroyed, or until
// that process is killed. In the child, `hold` takes it (opens a table, locks the folder) and
// calls `keep`, which returns once the holder is let go.
class HeldByAnotherProcess {
public:
    HeldByAnotherProcess(const std::function<void(const std::function<void()>& keep)>& hold, std::string_view what);
    // A table, opened as a host holds it.
    explicit HeldByAnotherProcess(const std::filesystem::path& dbfFile);
    ~HeldByAnotherProcess();
    HeldByAnotherProcess(const HeldByAnotherProcess&) = delete;
    HeldByAnotherProcess& operator=(const HeldByAnotherProcess&) = delete;

    // The holder dies without letting anything go.
    void kill();

private:
    void end(bool killed);

    pid_t child_ = -1;
    int release_ = -1; // closing it lets the child go
};

} // namespace quelvane::robustness
