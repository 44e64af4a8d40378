#pragma once

#include "common/Error.h"

#include <string>
#include <vector>

// Values of the centre document that the loaders cannot convert (weekly hours, times). The
// loaders note each one and go on, so that one run finds them all; the run then stops with the
// first and the count of the others, and the dry run lists every one.
namespace quelvane::intake {

struct ValueError {
    long line = 0; // of the element, in the document; 0 when unknown
    std::string attribute; // "Horas"
    std::string value; // as written, trimmed; UTF-8
    std::string where; // the element, in plain words: "materia MAT, grupo 1ESOA"; UTF-8
    std::string expected; // the form wanted, with an example: "un número con coma decimal, como 4,5"
};

// "Línea 12: el atributo Horas vale «4.5» (materia MAT, grupo 1ESOA); se espera un número con coma
// decimal, como 4,5."
std::string describe(const ValueError& error);

// Thrown by the run when the loaders noted bad values: the message names the first and says how
// many more there are.
class BadValues : public Error {
public:
    explicit BadValues(std::vector<ValueError> errors);
    const std::vector<ValueError>& errors() const { return errors_; }
    // Every bad value, one line each, for the dry run.
    std::string listing() const;

private:
    std::vector<ValueError> errors_;
};

} // namespace quelvane::intake
