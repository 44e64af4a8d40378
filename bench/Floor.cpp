// The benchmark's floor: what any program doing intake's or delivery's job must do, and nothing of
// ours, in one process as quelvane-cli runs its job in one.
//
//   quelvane-bench-floor CENTRO.xml [--read FILE...] [--copy FOLDER FILE...]...
//
// Parses the centre document into a tree and frees it, as xmllint --noout does (libxml2, with
// xmllint's default options); reads every --read file through, as cat does; copies every --copy
// file into the FOLDER before it, as cp does, then flushes the copies' bytes to disk, as sync -d
// does, and their folders, so that their names last too, as a program that writes its outputs
// durably must. A run that keeps what it replaces copies those files too, into a folder of their
// own: a second --copy.
// Built from shell tools, the same work paid a process start for each tool, which no program
// doing the job pays and which weighed most on the smallest centres.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <libxml/parser.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

struct Failure {
    std::string message;
};

[[noreturn]] void fail(const std::string& what, const std::string& file)
{
    throw Failure {what + " " + file + ": " + std::strerror(errno)};
}

class Descriptor {
public:
    Descriptor(const std::string& file, int flags)
        : fd_(::open(file.c_str(), flags | O_CLOEXEC, 0666))
    {
        if (fd_ < 0)
            fail("No se pudo abrir", file);
    }
    ~Descriptor() { ::close(fd_); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

void parse(const std::string& file)
{
    xmlDocPtr doc = xmlReadFile(file.c_str(), nullptr, XML_PARSE_COMPACT | XML_PARSE_BIG_LINES);
    if (doc == nullptr)
        throw Failure {"No es un documento XML bien formado: " + file};
    xmlFreeDoc(doc);
}

std::string copyName(const std::string& file, const std::string& folder)
{
    return folder + "/" + file.substr(file.find_last_of('/') + 1);
}

void readThrough(const std::string& file)
{
    const Descriptor in(file, O_RDONLY);
    std::vector<char> buffer(128 * 1024);
    ssize_t got = 0;
    while ((got = ::read(in.fd(), buffer.data(), buffer.size())) != 0) {
        if (got < 0 && errno != EINTR)
            fail("No se pudo leer", file);
    }
}

// As cp copies: in the kernel where it can, else through a buffer.
void copyInto(const std::string& file, const std::string& folder)
{
    const Descriptor in(file, O_RDONLY);
    const Descriptor out(copyName(file, folder), O_WRONLY | O_CREAT | O_TRUNC);
    ssize_t copied = 0;
    while ((copied = ::copy_file_range(in.fd(), nullptr, out.fd(), nullptr, 1 << 30, 0)) != 0) {
        if (copied > 0 || errno == EINTR)
            continue;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            fail("No se pudo copiar", file);
        std::vector<char> buffer(128 * 1024);
        ssize_t got = 0;
        while ((got = ::read(in.fd(), buffer.data(), buffer.size())) != 0) {
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 || ::write(out.fd(), buffer.data(), static_cast<std::size_t>(got)) != got)
                fail("No se pudo copiar", file);
        }
        return;
    }
}

void flushData(const std::string& file)
{
    const Descriptor handle(file, O_WRONLY);
    if (::fdatasync(handle.fd()) != 0)
        fail("No se pudo guardar en el disco", file);
}

void flushFolder(const std::string& folder)
{
    const Descriptor handle(folder, O_RDONLY | O_DIRECTORY);
    if (::fsync(handle.fd()) != 0)
        fail("No se pudo guardar en el disco", folder);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr,
                     "Uso: quelvane-bench-floor CENTRO.xml [--read ARCHIVO...] [--copy CARPETA ARCHIVO...]...\n");
        return 2;
    }
    std::vector<std::string> reads;
    // Each --copy: its folder and its files.
    std::vector<std::pair<std::string, std::vector<std::string>>> copies;
    std::vector<std::string>* list = nullptr;
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--read") {
            list = &reads;
        } else if (arg == "--copy" && i + 1 < argc) {
            copies.emplace_back(argv[++i], std::vector<std::string>());
            list = &copies.back().second;
        } else if (list != nullptr) {
            list->emplace_back(arg);
        } else {
            std::fprintf(stderr, "Argumento inesperado: %s\n", argv[i]);
            return 2;
        }
    }
    try {
        parse(argv[1]);
        for (const std::string& file : reads)
            readThrough(file);
        for (const auto& [folder, files] : copies)
            for (const std::string& file : files)
                copyInto(file, folder);
        for (const auto& [folder, files] : copies)
            for (const std::string& file : files)
                flushData(copyName(file, folder));
        for (const auto& [folder, files] : copies)
            flushFolder(folder);
    } catch (const Failure& failure) {
        std::fprintf(stderr, "%s\n", failure.message.c_str());
        return 1;
    }
    return 0;
}
