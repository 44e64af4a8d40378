/*
 * Runs test work in forked children and reports back through pipes. runLimited forks, optionally
 * caps the child's address space, lets the work write text into a pipe that the parent reads until
 * end of file or the deadline, then reaps the child and reports how it ended. HeldByAnotherProcess
 * forks a child that takes something, says so over one pipe, then blocks on a second pipe until
 * the parent closes its end; end() does that close, after a SIGKILL when asked, and waits for the
 * child.
 */
#include "RobustnessSupport.h"
#include "common/dbase/Table.h"

#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Work in forked children: under limits, or holding a table. The tests that need them run on
// Linux only; on Windows the Win32 end-to-end test holds a table from a second Win32 process.
namespace quelvane::robustness {

namespace fs = std::filesystem;

ChildOutcome runLimited(const std::function<void(const std::function<void(std::string_view)>& say)>& work,
                        std::size_t memoryLimit, std::chrono::seconds timeLimit)
{
    int channel[2];
    if (::pipe(channel) != 0)
        throw std::runtime_error("pipe");
    // Taken before the fork, so the time limit counts the child's whole life, startup included.
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("fork");
    if (child == 0) {
        ::close(channel[0]);
        // A limit of 0 leaves the address space unlimited.
        if (memoryLimit != 0) {
            const rlimit limit {memoryLimit, memoryLimit};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        int code = 0;
        try {
            // _exit below ends the child without running destructors or atexit handlers of the
            // state copied from the parent.
            work([&](std::string_view text) {
                // A failed write to the pipe ends the child with exit code 3.
                if (::write(channel[1], text.data(), text.size()) < 0)
                    ::_exit(3);
            });
        } catch (...) {
            code = 1;
        }
        ::_exit(code);
    }
    ::close(channel[1]);
    ChildOutcome outcome;
    const auto deadline = start + timeLimit;
    char buffer[4096];
    while (true) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ::kill(child, SIGKILL);
            break;
        }
        pollfd reading {channel[0], POLLIN, 0};
        // A timeout or an interrupted poll loops back; the next pass then sees the deadline passed
        // and kills the child.
        if (::poll(&reading, 1, static_cast<int>(left.count())) <= 0)
            continue;
        const ssize_t got = ::read(channel[0], buffer, sizeof buffer);
        // End of file comes only once every write end is closed, which is why the parent closed
        // its own copy first.
        if (got <= 0)
            break; // the child is gone, or closed the pipe on its way out
        outcome.output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    outcome.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // A child killed by a signal, as at the time limit, gives finished false and exit code -1.
    outcome.finished = WIFEXITED(status);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

HeldByAnotherProcess::HeldByAnotherProcess(const std::function<void(const std::function<void()>& keep)>& hold,
                                           std::string_view what)
{
    int ready[2];
    int release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0)
        throw std::runtime_error("pipe");
    child_ = ::fork();
    if (child_ < 0)
        throw std::runtime_error("fork");
    if (child_ == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        // Stays 'n' when hold throws or returns without calling keep.
        char held = 'n';
        try {
            hold([&] {
                held = 'y';
                if (::write(ready[1], &held, 1) != 1)
                    ::_exit(2);
                char ignored = 0;
                // Returns once read gives 0, which happens when the parent closes release_.
                while (::read(release[0], &ignored, 1) > 0) { }
            });
        } catch (...) {
        }
        // Sends 'n' so the parent throws at once instead of waiting for end of file.
        if (held == 'n' && ::write(ready[1], &held, 1) != 1)
            ::_exit(2);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char held = 'n';
    // Blocks until the child answers; end of file without an answer also counts as failure.
    const bool told = ::read(ready[0], &held, 1) == 1;
    ::close(ready[0]);
    if (!told || held != 'y')
        throw std::runtime_error("the other process could not hold " + std::string(what));
}

HeldByAnotherProcess::HeldByAnotherProcess(const fs::path& dbfFile)
    : HeldByAnotherProcess(
        [&dbfFile](const std::function<void()>& keep) {
            // The table stays open for as long as keep blocks.
            const dbase::Table table = dbase::Table::open(dbfFile);
            keep();
        },
        dbfFile.string())
{
}

HeldByAnotherProcess::~HeldByAnotherProcess()
{
    end(false);
}

void HeldByAnotherProcess::kill()
{
    end(true);
}

void HeldByAnotherProcess::end(bool killed)
{
    // end sets child_ to -1, so the destructor after kill() does nothing.
    if (child_ < 0)
        return;
    if (killed)
        ::kill(child_, SIGKILL);
    ::close(release_);
    int status = 0;
    ::waitpid(child_, &status, 0);
    child_ = -1;
}

} // namespace quelvane::robustness
