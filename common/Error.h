#pragma once

#include <stdexcept>
#include <string>

namespace quelvane {

// Every failure that ends a run is one of these. The text is UTF-8 and is shown to the school's
// staff as it stands, so it says what went wrong and where (file, table, element, value).
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message)
        : std::runtime_error(message)
    {
    }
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
    MissingInput(const std::string& headline, const std::string& detail)
        : Error(joined(headline, detail))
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

} // namespace quelvane
