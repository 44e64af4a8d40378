/*
 * runCli takes the same argument and environment strings as the POSIX version. Environment words
 * that are NAME=VALUE become ScopedVariable objects kept alive until the call returns, and a
 * leading cd FOLDER becomes the child's starting folder. The child's stdout and stderr go to
 * inheritable files, which are read back once it has exited.
 */
#include "CliTestSupport.h"
#include "TestEnvironment.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>
#include <windows.h>

// The tests write their command lines for a POSIX shell (quoted() above); here they are taken
// apart the same way and the program is started with CreateProcessW, its wide command line
// quoted as Windows programs split it.
namespace quelvane::cli::testsupport {

namespace fs = std::filesystem;

namespace {

// Spaces end a word but never make an empty one, while a quoted run joins the text around it. For
// example, a'b c'd gives the single word "ab cd", and '' alone gives an empty word, because the
// optional is then engaged.
std::vector<std::string> shellWords(const std::string& text)
{
    std::vector<std::string> words;
    std::optional<std::string> word;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ') {
            if (word)
                words.push_back(*word);
            word.reset();
        } else if (c == '\'') {
            const std::size_t end = text.find('\'', i + 1);
            word = word.value_or("") + text.substr(i + 1, end - i - 1);
            i = end;
        } else if (c == '"') {
            const std::size_t end = text.find('"', i + 1);
            word = word.value_or("") + text.substr(i + 1, end - i - 1);
            i = end;
        } else {
            // A backslash is a Windows path's separator here, never the shell's escape.
            word = word.value_or("") + c;
        }
    }
    if (word)
        words.push_back(*word);
    return words;
}

std::wstring wide(const std::string& utf8)
{
    // The bytes are taken as UTF-8 through u8string so that path converts them to Windows' wide
    // form.
    return fs::path(std::u8string(utf8.begin(), utf8.end())).wstring();
}

// As CommandLineToArgvW splits it back: quotes around, backslashes doubled before a quote.
std::wstring windowsQuoted(const std::wstring& argument)
{
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote, where they are doubled and one more escapes the
        // quote. So a\"b becomes a\\\"b, while backslashes elsewhere pass through unchanged.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

HANDLE inheritableFile(const fs::path& file)
{
    // The handle must be inheritable, and CreateProcessW below passes TRUE, for the child to write
    // into these files.
    SECURITY_ATTRIBUTES inherit {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

} // namespace

Outcome runCli(const std::string& arguments, const std::string& environment)
{
    const TempFolder streams;
    const fs::path out = streams.path() / "out";
    const fs::path err = streams.path() / "err";
    std::vector<std::unique_ptr<quelvane::testsupport::ScopedVariable>> variables;
    std::optional<std::wstring> folder;
    const std::vector<std::string> words = shellWords(environment);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& assignment = words[i];
        // "cd FOLDER &&" in front: the program starts in that folder.
        if (assignment == "cd" && i + 1 < words.size()) {
            folder = wide(words[++i]);
            continue;
        }
        if (assignment == "&&")
            continue;
        // Each remaining word is split at its first '=' into a name and a value for
        // ScopedVariable. Because variables lives until runCli returns, they are in place while
        // the child runs.
        const std::size_t equals = assignment.find('=');
        const std::string name = assignment.substr(0, equals);
        variables.push_back(std::make_unique<quelvane::testsupport::ScopedVariable>(
            name.c_str(), std::optional<std::string>(assignment.substr(equals + 1))));
    }
    std::wstring commandLine = windowsQuoted(wide(QUELVANE_CLI));
    for (const std::string& word : shellWords(arguments))
        commandLine += L" " + windowsQuoted(wide(word));

    const HANDLE outFile = inheritableFile(out);
    const HANDLE errFile = inheritableFile(err);
    STARTUPINFOW startup {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    // The child gets no standard input.
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = outFile;
    startup.hStdError = errFile;
    PROCESS_INFORMATION process {};
    const bool started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        folder ? folder->c_str() : nullptr, &startup, &process);
    // The parent's copies are closed at once, started or not, so only the child holds the files,
    // and they can be read after it exits.
    CloseHandle(outFile);
    CloseHandle(errFile);
    if (!started)
        throw std::runtime_error("cannot start quelvane-cli");
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    Outcome outcome;
    // Unlike the POSIX path, this is the process's own exit code, with no case for an abnormal
    // end.
    outcome.exitCode = static_cast<int>(code);
    outcome.out = quelvane::testsupport::readFile(out);
    outcome.err = quelvane::testsupport::readFile(err);
    return outcome;
}

} // namespace quelvane::cli::testsupport
