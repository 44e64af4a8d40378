#include "common/platform/Console.h"
#include "common/platform/PathText.h"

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
}

} // namespace quelvane::platform
