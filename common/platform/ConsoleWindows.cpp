#include "common/platform/Console.h"
#include "common/platform/PathText.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <memory>
#include <windows.h>
// After windows.h, whose types it takes.
#include <shellapi.h>

namespace quelvane::platform {

namespace {

struct LocalMemoryFree {
    void operator()(LPWSTR* memory) const { LocalFree(memory); }
};

} // namespace

std::vector<std::string> commandLineArguments(int, char**)
{
    int count = 0;
    const std::unique_ptr<LPWSTR, LocalMemoryFree> arguments(CommandLineToArgvW(GetCommandLineW(), &count));
    std::vector<std::string> result;
    for (int i = 1; arguments && i < count; ++i)
        result.push_back(pathText(std::filesystem::path(arguments.get()[i])));
    return result;
}

void useUtf8Console()
{
    SetConsoleOutputCP(CP_UTF8);
    SetConsoleCP(CP_UTF8);
    // Lines end in LF as everywhere else: what the program prints, JSON included, is then the
    // same bytes on every system, and the console shows it alike.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

} // namespace quelvane::platform
