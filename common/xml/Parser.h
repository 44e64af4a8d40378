#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

struct _xmlDoc;
struct _xmlNode;

namespace quelvane::xml {

struct FreeLibxmlDoc {
    void operator()(_xmlDoc* doc) const;
};
using LibxmlDocPtr = std::unique_ptr<_xmlDoc, FreeLibxmlDoc>;

// Parses a whole document held in memory without reading anything else: no external entity,
// no DTD, no network. Refuses a document whose DOCTYPE declares entities. Throws
// quelvane::Error whose message names `nameForMessages` and, where libxml2 gives them, the
// line and column.
LibxmlDocPtr parseSafely(std::string_view bytes, const std::string& nameForMessages);

// Whether the whitespace-only text between elements becomes nodes of the tree.
enum class Blanks { Keep, Drop };

// The same for a file, read in pieces as the parser goes, never whole in memory; `seen`, when
// given, is shown every piece read, in order (to take the file's digest from the very bytes
// parsed). A failure to read throws quelvane::Error naming the file.
// Where `onlyPaths` is not empty, the tree holds the root, the elements on those absolute paths
// ("/Centro/Materias/Materia") with their attributes, and the elements above them; every other
// element is parsed and checked as usual but left out, with all it holds.
LibxmlDocPtr parseFileSafely(const std::filesystem::path& file, const std::string& nameForMessages, Blanks blanks,
                             const std::function<void(std::string_view)>& seen,
                             std::span<const std::string_view> onlyPaths = {});

// The line where a parsed element starts. libxml2 keeps lines in 16 bits; the parser here notes
// the lines of a longer document beside each element, so that a message can name them.
long lineOf(const _xmlNode* element);

} // namespace quelvane::xml
