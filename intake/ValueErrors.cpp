/*
 * Turns the bad values that loaders noted into Spanish messages. describe formats one of them;
 * BadValues sorts them by document line and builds its message from the first plus a count of the
 * rest; listing() gives them all.
 */
#include "intake/ValueErrors.h"

#include <algorithm>

namespace quelvane::intake {

namespace {

std::string firstWithCount(const std::vector<ValueError>& errors)
{
    // With 3 errors the message is the first one's text plus "Hay 2 valores incorrectos más"; with
    // none, it is a generic sentence.
    if (errors.empty())
        return "El documento tiene valores incorrectos.";
    std::string out = describe(errors.front());
    const std::size_t more = errors.size() - 1;
    if (more == 1)
        out += " Hay 1 valor incorrecto más; «quelvane-cli check» los muestra todos.";
    else if (more > 1)
        out += " Hay " + std::to_string(more) + " valores incorrectos más; «quelvane-cli check» los muestra todos.";
    return out;
}

} // namespace

std::string describe(const ValueError& error)
{
    std::string out = error.line > 0 ? "Línea " + std::to_string(error.line) + ": " : std::string();
    out += (error.line > 0 ? "el atributo " : "El atributo ") + error.attribute + " vale «" + error.value + "»";
    if (!error.where.empty())
        out += " (" + error.where + ")";
    return out + "; se espera " + error.expected + ".";
}

namespace {

// In the order of the document, where the staff will look for them.
std::vector<ValueError> byLine(std::vector<ValueError> errors)
{
    std::stable_sort(errors.begin(), errors.end(),
                     [](const ValueError& a, const ValueError& b) { return a.line < b.line; });
    return errors;
}

} // namespace

// The base class is built before errors_, so the message sorts its own copy instead of reading the
// member.
BadValues::BadValues(std::vector<ValueError> errors)
    : Error(firstWithCount(byLine(errors)))
    , errors_(byLine(std::move(errors)))
{
}

std::string BadValues::listing() const
{
    std::string out = errors_.size() == 1
        ? std::string("El documento tiene 1 valor que la carga no acepta:")
        : "El documento tiene " + std::to_string(errors_.size()) + " valores que la carga no acepta:";
    for (const ValueError& error : errors_)
        out += "\n  " + describe(error);
    return out;
}

} // namespace quelvane::intake
