#include "common/report/ResultReport.h"

#include "common/Error.h"
#include "common/platform/FileAccess.h"
#include "common/platform/Files.h"
#include "common/platform/PathText.h"
#include "common/text/Text.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <vector>

namespace quelvane::report {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view utf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view utf16LeBom = "\xFF\xFE";
constexpr std::string_view utf16BeBom = "\xFE\xFF";
constexpr std::string_view utf32LeBom = std::string_view("\xFF\xFE\0\0", 4);
constexpr std::string_view utf32BeBom = std::string_view("\0\0\xFE\xFF", 4);

// The editor works on code units: bytes for 8-bit and UTF-8 files, 16-bit units for UTF-16
// ones, so that whatever it does not edit goes back unit for unit, unpaired surrogates included.
template <class Char> using Text = std::basic_string<Char>;
template <class Char> using View = std::basic_string_view<Char>;

template <class Char> Text<Char> widened(std::string_view ascii)
{
    return Text<Char>(ascii.begin(), ascii.end());
}

template <class Char> struct Line {
    View<Char> content; // without its line ending
    View<Char> ending; // CR LF, LF, CR, or nothing for a last line without one
};

template <class Char> bool isLineEnd(Char c)
{
    return c == Char('\r') || c == Char('\n');
}

// CR LF, LF and a CR alone each end a line.
template <class Char> std::size_t endingLength(View<Char> text, std::size_t at)
{
    return text[at] == Char('\r') && at + 1 < text.size() && text[at + 1] == Char('\n') ? 2 : 1;
}

template <class Char> std::vector<Line<Char>> splitLines(View<Char> text)
{
    std::vector<Line<Char>> lines;
    while (!text.empty()) {
        const auto end = std::ranges::find_if(text, isLineEnd<Char>);
        if (end == text.end()) {
            lines.push_back({text, {}});
            break;
        }
        const auto at = static_cast<std::size_t>(end - text.begin());
        const std::size_t length = endingLength(text, at);
        lines.push_back({text.substr(0, at), text.substr(at, length)});
        text.remove_prefix(at + length);
    }
    return lines;
}

// The ending of the file's first line, for the lines the editor adds; CR LF for a file that has
// none yet.
template <class Char> Text<Char> lineEndingOf(View<Char> text)
{
    const auto end = std::ranges::find_if(text, isLineEnd<Char>);
    if (end == text.end())
        return widened<Char>("\r\n");
    const auto at = static_cast<std::size_t>(end - text.begin());
    return Text<Char>(text.substr(at, endingLength(text, at)));
}

template <class Char> View<Char> trimBlanks(View<Char> s)
{
    const auto isBlank = [](Char c) { return c == Char(' ') || c == Char('\t'); };
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

template <class Char> bool equalsAsciiIgnoringCase(View<Char> a, View<Char> b)
{
    return std::ranges::equal(a, b, [](Char x, Char y) {
        const auto lower
            = [](Char c) { return (c >= Char('A') && c <= Char('Z')) ? Char(c - Char('A') + Char('a')) : c; };
        return lower(x) == lower(y);
    });
}

// The name of a section header line ("[ Name ]" gives "Name"), or nothing for any other line.
template <class Char> std::optional<View<Char>> sectionName(View<Char> content)
{
    const auto trimmed = trimBlanks(content);
    if (trimmed.empty() || trimmed.front() != Char('[')) {
        return std::nullopt;
    }
    const auto close = trimmed.find(Char(']'));
    if (close == View<Char>::npos) {
        return std::nullopt;
    }
    return trimBlanks(trimmed.substr(1, close - 1));
}

// A "key=value" line; a comment never is one, even when it holds "=".
template <class Char> bool isEntry(View<Char> content)
{
    const auto trimmed = trimBlanks(content);
    return !trimmed.empty() && trimmed.front() != Char(';') && trimmed.find(Char('=')) != View<Char>::npos;
}

template <class Char> Text<Char> setValue(View<Char> ini, View<Char> section, View<Char> key, View<Char> value)
{
    const Text<Char> newline = lineEndingOf(ini);
    const std::vector<Line<Char>> lines = splitLines(ini);

    const auto sectionLine = std::ranges::find_if(lines, [&](const Line<Char>& line) {
        const auto name = sectionName(line.content);
        return name && equalsAsciiIgnoringCase(*name, section);
    });

    Text<Char> out;
    out.reserve(ini.size() + section.size() + key.size() + value.size() + 8);
    const auto appendLines = [&](auto from, auto to) {
        for (auto it = from; it != to; ++it) {
            out.append(it->content).append(it->ending);
        }
    };

    if (sectionLine == lines.end()) {
        appendLines(lines.begin(), lines.end());
        if (!lines.empty() && lines.back().ending.empty()) {
            out.append(newline);
        }
        out.append(widened<Char>("[")).append(section).append(widened<Char>("]")).append(newline);
        out.append(key).append(widened<Char>("=")).append(value).append(newline);
        return out;
    }

    const auto sectionEnd = std::find_if(sectionLine + 1, lines.end(),
                                         [](const Line<Char>& line) { return sectionName(line.content).has_value(); });
    const auto keyLine = std::find_if(sectionLine + 1, sectionEnd, [&](const Line<Char>& line) {
        return isEntry(line.content)
            && equalsAsciiIgnoringCase(trimBlanks(line.content.substr(0, line.content.find(Char('=')))), key);
    });

    if (keyLine != sectionEnd) {
        // Everything up to the value stays: the key's spelling and the blanks around "=".
        const View<Char> content = keyLine->content;
        auto valueStart = content.find(Char('=')) + 1;
        while (valueStart < content.size() && (content[valueStart] == Char(' ') || content[valueStart] == Char('\t'))) {
            ++valueStart;
        }
        appendLines(lines.begin(), keyLine);
        out.append(content.substr(0, valueStart)).append(value).append(keyLine->ending);
        appendLines(keyLine + 1, lines.end());
        return out;
    }

    // After the section's last entry: blank lines and comments at its end separate it from, or
    // introduce, the next section.
    auto insertAfter = sectionEnd - 1;
    while (insertAfter != sectionLine && !isEntry(insertAfter->content)) {
        --insertAfter;
    }
    appendLines(lines.begin(), insertAfter + 1);
    if (insertAfter->ending.empty()) {
        out.append(newline);
    }
    out.append(key).append(widened<Char>("=")).append(value).append(newline);
    appendLines(insertAfter + 1, lines.end());
    return out;
}

std::string setBytesValue(std::string_view ini, std::string_view section, std::string_view key, std::string_view value)
{
    // A NUL byte is no character of an 8-bit or UTF-8 INI file: most likely UTF-16 without its
    // byte order mark, which an edit in bytes would damage for good.
    if (ini.find('\0') != std::string_view::npos)
        throw IniNotUnderstood("contiene bytes nulos, como un texto en UTF-16 sin marca de orden de bytes o un "
                               "archivo que no es de texto");
    const bool hasBom = ini.starts_with(utf8Bom);
    const std::string_view body = hasBom ? ini.substr(utf8Bom.size()) : ini;
    return std::string(hasBom ? utf8Bom : std::string_view {}) + setValue(body, section, key, value);
}

std::string setUtf16Value(std::string_view ini, bool bigEndian, std::string_view section, std::string_view key,
                          std::string_view value)
{
    const std::string_view body = ini.substr(2);
    if (body.size() % 2 != 0)
        throw IniNotUnderstood("su texto en UTF-16 termina con medio carácter");
    const auto byte = [](char c) { return static_cast<unsigned char>(c); };
    std::u16string units(body.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        const unsigned high = byte(body[2 * i + (bigEndian ? 0 : 1)]);
        const unsigned low = byte(body[2 * i + (bigEndian ? 1 : 0)]);
        units[i] = static_cast<char16_t>((high << 8) | low);
    }
    if (units.find(u'\0') != std::u16string::npos)
        throw IniNotUnderstood("contiene caracteres nulos");
    const std::u16string edited
        = setValue<char16_t>(units, widened<char16_t>(section), widened<char16_t>(key), widened<char16_t>(value));
    std::string out(ini.substr(0, 2));
    out.reserve(2 + edited.size() * 2);
    for (const char16_t unit : edited) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        out.push_back(bigEndian ? high : low);
        out.push_back(bigEndian ? low : high);
    }
    return out;
}

// The folders of a VirtualStore copy, made as Windows makes them at a redirected program's first
// write.
void makeFolders(const fs::path& folder)
{
    std::error_code error;
    if (folder.empty() || folder == folder.parent_path() || fs::is_directory(folder, error))
        return;
    makeFolders(folder.parent_path());
    platform::createFolder(folder);
}

} // namespace

std::string setIniValue(std::string_view ini, std::string_view section, std::string_view key, std::string_view value)
{
    // UTF-32's marks begin with UTF-16's: asked first.
    if (ini.starts_with(utf32LeBom) || ini.starts_with(utf32BeBom))
        throw IniNotUnderstood("está en UTF-32, una codificación que este programa no sabe editar");
    if (ini.starts_with(utf16LeBom))
        return setUtf16Value(ini, false, section, key, value);
    if (ini.starts_with(utf16BeBom))
        return setUtf16Value(ini, true, section, key, value);
    return setBytesValue(ini, section, key, value);
}

void writeResultReport(const ReportFile& place, HostResult result)
{
    const fs::path& file = place.file;
    const std::string name = platform::pathText(file);
    std::error_code error;
    if (fs::is_directory(file, error))
        throw Error("En lugar del archivo " + name
                    + " hay una carpeta con ese nombre, y Vortimo lee el resultado de ese archivo. Compruebe qué "
                      "contiene la carpeta, bórrela o cámbiele el nombre, y repita la operación.");
    const bool exists = fs::exists(file, error);
    // When existence cannot even be asked, reading says why; writing blindly could lose the file.
    std::optional<fs::path> source;
    if (exists || error)
        source = file;
    else if (place.seed && fs::exists(*place.seed, error))
        source = *place.seed;
    const std::string current = source ? platform::readFile(*source) : std::string {};

    std::string edited;
    try {
        edited = setIniValue(current, reportSection, reportKey, text::integerText(static_cast<std::int32_t>(result)));
    } catch (const IniNotUnderstood& problem) {
        throw Error("No se ha cambiado el archivo " + platform::pathText(*source) + ": " + problem.what()
                    + ". Ábralo con el Bloc de notas y guárdelo con la codificación ANSI, UTF-8 o Unicode (UTF-16), "
                      "y repita la operación.");
    }
    // The host already reads this value: nothing to write, whatever the file's permissions.
    if (exists && edited == current)
        return;

    if (place.virtualCopy)
        makeFolders(file.parent_path());
    if (platform::isReadOnlyFile(file))
        throw Error("No se puede escribir el resultado en " + name
                    + ": el archivo es de solo lectura. Quítele la marca de solo lectura (en Windows, en las "
                      "Propiedades del archivo) para que Vortimo pueda recibir el resultado, y repita la operación.");
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (fs::is_directory(folder, error) && !platform::canCreateFileIn(folder))
        throw Error("No se puede escribir el resultado en " + name + ": este usuario no tiene permiso para escribir "
                    + "en la carpeta " + platform::pathText(folder)
                    + ". Pida a quien administre el equipo que dé a los usuarios de Vortimo permiso de escritura en "
                      "esa carpeta, y repita la operación.");
    platform::atomicWriteFile(file, edited);
}

void writeResultReport(const fs::path& folder, HostResult result)
{
    writeResultReport(ReportFile {folder / reportFileName, false, std::nullopt}, result);
}

} // namespace quelvane::report
