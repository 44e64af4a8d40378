#include "workfolder/HiddenFolderText.h"

#include "common/platform/PathText.h"

#include <cctype>

namespace quelvane::workfolder {

namespace {

bool isSeparator(char c)
{
    return c == '/' || c == static_cast<char>(std::filesystem::path::preferred_separator);
}

// Where a file name that follows a path in a message ends; 0xC2 starts a closing "»". The names
// in our hidden folders are table files, all ASCII.
bool endsName(char c)
{
    return c == ' ' || c == ':' || c == ',' || c == ')' || c == '\n' || static_cast<unsigned char>(c) == 0xC2;
}

} // namespace

std::optional<std::string> renamedInMessage(std::string_view message, const std::filesystem::path& hidden,
                                            const std::filesystem::path& shown, std::string_view mark)
{
    const std::string hiddenText = platform::pathText(hidden);
    const std::string shownText = platform::pathText(shown);
    if (hiddenText.empty() || message.find(hiddenText) == std::string_view::npos)
        return std::nullopt;
    std::string out;
    while (!message.empty()) {
        const std::size_t at = message.find(hiddenText);
        if (at == std::string_view::npos) {
            out.append(message);
            break;
        }
        out.append(message.substr(0, at));
        message.remove_prefix(at + hiddenText.size());
        while (!message.empty() && std::isalnum(static_cast<unsigned char>(message.front())))
            message.remove_prefix(1);
        out += shownText;
        if (!message.empty() && isSeparator(message.front())) {
            std::size_t end = 1;
            while (end < message.size() && !endsName(message[end]))
                ++end;
            // A full stop that ends the sentence is not part of the name.
            if (end > 1 && message[end - 1] == '.' && (end == message.size() || message[end] == ' '))
                --end;
            out.append(message.substr(0, end));
            out += mark;
            message.remove_prefix(end);
        }
    }
    return out;
}

} // namespace quelvane::workfolder
