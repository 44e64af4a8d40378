#include "TestFiles.h"

#include "common/platform/RandomSuffix.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quelvane::testsupport {

namespace fs = std::filesystem;

TempFolder::TempFolder()
    : TempFolder(fs::temp_directory_path())
{
}

TempFolder::TempFolder(const fs::path& parent)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = parent / ("quelvane-test-" + platform::randomSuffix(12));
        // create_directory answers false when the name is taken: then another name.
        if (fs::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // A test may have taken the write permission away to make a write fail.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

void writeFile(const fs::path& file, std::string_view bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

std::string readFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::map<std::string, std::string> snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        // The working folder's lock file is made by the first run there and stays for good.
        if (name == ".quelvane-lock")
            continue;
        if (!entry.is_regular_file()) {
            files[name] = "<carpeta>";
            continue;
        }
        // A file held open without sharing (on Windows) cannot be read: its size and time of
        // writing stand for its bytes.
        std::ifstream in(entry.path(), std::ios::binary);
        if (in) {
            std::ostringstream bytes;
            bytes << in.rdbuf();
            files[name] = bytes.str();
        } else {
            files[name] = "<held: " + std::to_string(entry.file_size()) + " bytes, written "
                + std::to_string(entry.last_write_time().time_since_epoch().count()) + ">";
        }
    }
    return files;
}

} // namespace quelvane::testsupport
