#pragma once

#include <stdexcept>
#include <string>

namespace quelvane {

// What the staff can do about a failure when the way to do it depends on the program they use:
// the engine's message says what is wrong, and the command line or the window adds how to put it
// right in its own words (an option of the one, a setting of the other).
enum class Remedy {
    None,
    ChooseWorkingFolder, // the working folder is not there, not a folder, or not the right one
};

// Every failure that ends a run is one of these. The text is UTF-8 and is shown to the school's
// staff as it stands, so it says what went wrong and where (file, table, element, value).
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message, Remedy remedy = Remedy::None)
        : std::runtime_error(message)
        , remedy_(remedy)
    {
    }

    Remedy remedy() const { return remedy_; }

private:
    Remedy remedy_;
};

// An input file that is not there. The runs answer it with their own fixed message
// ("No existe archivo", "No existe archivo XML o Solución.") and, in host mode, the result -1.
// The fixed message is the headline, which the host's users know word for word; the detail says
// which file is missing, where it was looked for and why it was not taken. what() gives both,
// as the command line shows them: "No existe archivo. No existe el documento del centro /x.xml."
class MissingInput : public Error {
public:
    explicit MissingInput(const std::string& message)
        : Error(message)
        , headline_(message)
    {
    }
    MissingInput(const std::string& headline, const std::string& detail, Remedy remedy = Remedy::None)
        : Error(joined(headline, detail), remedy)
        , headline_(headline)
        , detail_(detail)
    {
    }

    const std::string& headline() const { return headline_; }
    const std::string& detail() const { return detail_; }

private:
    static std::string joined(const std::string& headline, const std::string& detail)
    {
        if (detail.empty())
            return headline;
        return headline + (headline.ends_with('.') ? " " : ". ") + detail;
    }

    std::string headline_;
    std::string detail_;
};

// The remedy that an error of ours names; None for any other exception.
inline Remedy remedyOf(const std::exception& error)
{
    const auto* ours = dynamic_cast<const Error*>(&error);
    return ours != nullptr ? ours->remedy() : Remedy::None;
}

} // namespace quelvane
