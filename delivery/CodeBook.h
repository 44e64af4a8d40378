#pragma once

#include "common/centre/CentreKeys.h"
#include "common/xml/Document.h"

#include <string>
#include <string_view>
#include <unordered_map>

// Pincel-eKade's codes behind the working tables' keys. A key is the code itself unless the
// code is longer than ten characters or was met twice (Materia FILOSOFIA1BAC has the key
// FILOSOFIAC and ABREV_GESTION FILOSOFIA1; a second group 1ESOA has the key 1ESOA1); written
// back as they stand, such keys name nothing that Pincel-eKade knows and the lessons would be
// lost on import. The same holds for a code with a character that Windows-1252 lacks, which the
// tables keep with "?" in its place. Intake took every key from centre::assignKeys on the centre
// document that delivery loads, so inverting what it gives for that document gives each key its
// code, as the document writes it.
namespace quelvane::delivery {

class CodeBook {
public:
    // Every key as the intake of this document gave it out.
    static CodeBook fromCentreDocument(const xml::Document& document);
    explicit CodeBook(const centre::CentreKeys& keys);

    // Keys and table values are Windows-1252, as the tables hold them; the codes returned are
    // UTF-8, as the timetable document takes them.

    // The code of a subject found in ASIGNOMT by its key COD. `abrevGestion` is the code as the
    // table stores it (cut to its width) and is kept when the document gives no code that it
    // is the beginning of: then the document is not the one the tables came from.
    std::string subjectCode(const std::string& cod, const std::string& abrevGestion) const;
    // The code of a room found in AULAT by its key ABREV; `abrevGestion` as for subjects.
    std::string roomCode(const std::string& abrev, const std::string& abrevGestion) const;
    // The code of a teacher of PROFT or a group of GRUPOST by its key; the key itself when the
    // document gives it no code.
    std::string teacherCode(const std::string& abrev) const;
    std::string groupCode(const std::string& abrev) const;

private:
    struct Code {
        std::string stored; // Windows-1252, as the tables take it
        std::string real; // UTF-8, as the document writes it
    };
    using KeyToCode = std::unordered_map<std::string, Code>;
    static std::string storedCode(const KeyToCode& book, const std::string& key, const std::string& stored,
                                  std::size_t width);
    static std::string keyCode(const KeyToCode& book, const std::string& key);

    KeyToCode subjects_; // ASIGNOMT.COD
    KeyToCode teachers_; // PROFT.ABREV
    KeyToCode rooms_; // AULAT.ABREV
    KeyToCode groups_; // GRUPOST.ABREV
};

} // namespace quelvane::delivery
