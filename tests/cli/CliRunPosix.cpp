/*
 * Runs the program through std::system with any environment prefix in front and stdout and stderr
 * redirected into files in a temporary folder, then reads both files back after it exits.
 */
#include "CliTestSupport.h"

#include <cstdlib>
#include <sys/wait.h>

namespace quelvane::cli::testsupport {

namespace fs = std::filesystem;

Outcome runCli(const std::string& arguments, const std::string& environment)
{
    const TempFolder streams;
    const fs::path out = streams.path() / "out";
    const fs::path err = streams.path() / "err";
    const std::string command = (environment.empty() ? "" : environment + " ") + quoted(QUELVANE_CLI) + " " + arguments
        + " >" + quoted(out.string()) + " 2>" + quoted(err.string());
    const int status = std::system(command.c_str());
    Outcome outcome;
    // A run that did not end with a normal exit, such as one killed by a signal, is reported as
    // exit code -1.
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = quelvane::testsupport::readFile(out);
    outcome.err = quelvane::testsupport::readFile(err);
    return outcome;
}

} // namespace quelvane::cli::testsupport
