/*
 * Holds helpers the CLI tests share. quoted wraps an argument for a POSIX shell. filledPaths turns
 * marker strings in expected text into real paths in the platform's form. isJson runs a
 * recursive-descent syntax check over the JSON the program prints.
 */
#include "CliTestSupport.h"

#include <cctype>

namespace quelvane::cli::testsupport {

namespace fs = std::filesystem;

// Each single quote closes the quoting, adds an escaped quote and reopens it, so it's becomes
// 'it'\''s'.
std::string quoted(const std::string& argument)
{
    std::string out = "'";
    for (const char c : argument)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string filledPaths(std::string text, const std::vector<std::pair<std::string, fs::path>>& marks, bool json)
{
    const char separator = static_cast<char>(fs::path::preferred_separator);
    for (const auto& [mark, path] : marks) {
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
            const bool url = at >= 7 && text.compare(at - 7, 7, "file://") == 0;
            std::size_t end = at + mark.size();
            while (end < text.size() && std::string_view(" \"'").find(text[end]) == std::string_view::npos
                   && text.compare(end, 2, "\xC2\xBB") != 0)
                ++end;
            std::string shown = path.string() + text.substr(at + mark.size(), end - at - mark.size());
            if (!url)
                for (char& c : shown)
                    if (c == '/')
                        c = separator;
            if (json) {
                std::string escaped;
                for (const char c : shown)
                    escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
                shown = escaped;
            }
            text.replace(at, end - at, shown);
            at += shown.size();
        }
    }
    return text;
}

namespace {

class JsonChecker {
public:
    explicit JsonChecker(std::string_view text)
        : text_(text)
    {
    }

    // The whole text must be exactly one value, with only blanks around it.
    bool document()
    {
        blanks();
        if (!value())
            return false;
        blanks();
        return at_ == text_.size();
    }

private:
    bool value()
    {
        if (at_ >= text_.size())
            return false;
        switch (text_[at_]) {
        case '{':
            return members('}', true);
        case '[':
            return members(']', false);
        case '"':
            return string();
        case 't':
            return word("true");
        case 'f':
            return word("false");
        case 'n':
            return word("null");
        default:
            return number();
        }
    }

    // Objects and arrays share this loop, and named asks for a string key and a colon before each
    // value. An empty container closes at once. A trailing comma fails because the close sign then
    // goes to value() and fails as a number.
    bool members(char close, bool named)
    {
        ++at_;
        blanks();
        if (peek(close))
            return ++at_, true;
        for (;;) {
            blanks();
            if (named) {
                if (!string())
                    return false;
                blanks();
                if (!peek(':'))
                    return false;
                ++at_;
                blanks();
            }
            if (!value())
                return false;
            blanks();
            if (peek(close))
                return ++at_, true;
            if (!peek(','))
                return false;
            ++at_;
        }
    }

    bool string()
    {
        if (!peek('"'))
            return false;
        for (++at_; at_ < text_.size(); ++at_) {
            const auto c = static_cast<unsigned char>(text_[at_]);
            if (c == '"')
                return ++at_, true;
            // Raw control characters are rejected. Escapes must be one of the listed letters, or u
            // followed by four hex digits. Running off the end without a closing quote fails.
            if (c < 0x20)
                return false;
            if (c == '\\') {
                if (++at_ >= text_.size())
                    return false;
                const char e = text_[at_];
                if (e == 'u') {
                    for (int i = 0; i < 4; ++i)
                        if (++at_ >= text_.size() || !std::isxdigit(static_cast<unsigned char>(text_[at_])))
                            return false;
                } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
                    return false;
                }
            }
        }
        return false;
    }

    // Reads an optional minus, then digits with no leading zero before another digit, then an
    // optional fraction with at least one digit. For example, 01 fails while -0.5 passes. No
    // exponent part is read, so in 1e5 the e is left for the caller.
    bool number()
    {
        const std::size_t start = at_;
        if (peek('-'))
            ++at_;
        const std::size_t digits = at_;
        while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_])))
            ++at_;
        if (at_ == digits || (text_[digits] == '0' && at_ - digits > 1))
            return false;
        if (peek('.')) {
            const std::size_t fraction = ++at_;
            while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_])))
                ++at_;
            if (at_ == fraction)
                return false;
        }
        return at_ > start;
    }

    bool word(std::string_view w)
    {
        // A shorter remainder gives a shorter substr, which then fails the comparison.
        if (text_.substr(at_, w.size()) != w)
            return false;
        at_ += w.size();
        return true;
    }

    bool peek(char c) const { return at_ < text_.size() && text_[at_] == c; }
    void blanks()
    {
        while (at_ < text_.size() && std::string_view(" \t\r\n").find(text_[at_]) != std::string_view::npos)
            ++at_;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

} // namespace

bool isJson(std::string_view text)
{
    return JsonChecker(text).document();
}

} // namespace quelvane::cli::testsupport
