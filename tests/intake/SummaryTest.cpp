/*
 * Checks the text and JSON reports built from an IntakeSummary. describe writes a section for the
 * tables and one for each non-empty kind of notice, noticeCount adds up the notices, and toJson
 * writes the same content as one JSON object. sample fills every kind of notice so the whole text
 * can be compared at once; the other tests use small summaries.
 */
#include "intake/Intake.h"

#include <gtest/gtest.h>
#include <string>

namespace quelvane::intake {
namespace {

// An ElementRef holds kind, code, name and line. A shortCodes entry gives table, code, key and
// name, then the element and, when the code clashed, the element that kept it.
IntakeSummary sample()
{
    IntakeSummary summary;
    summary.tables = {{"ASIGNOMT", 3}, {"PROFT", 1}, {"AULAT", 0}};
    const ElementRef applied {"la materia", "MAT", "Matemáticas Aplicadas", 15};
    const ElementRef kept {"la materia", "MAT", "Matemáticas", 5};
    const ElementRef session {"la sesión", "09:00-10:00", "", 40};
    summary.leftOut = {{"CargarMaterias", "MAT", "el código ya es de Matemáticas, línea 5", applied, kept},
                       {"CargarSesiones", "09:00-10:00", "la sesión no tiene día", session, {}}};
    summary.shortCodes
        = {{"AULAT", "", "Laboratori", "Laboratorio de Física", {"el aula", "", "Laboratorio de Física", 47}, {}},
           {"AULAT", "A1", "A11", "Aula dos", {"el aula", "A1", "Aula dos", 21}, {"el aula", "A1", "Aula uno", 20}},
           {"GRUPOST",
            "1BACH-CIENCIAS",
            "1BACH-CIAS",
            "1º Bachillerato",
            {"el grupo", "1BACH-CIENCIAS", "1º Bachillerato", 89},
            {}}};
    summary.warnings = {{{"el grupo", "2ESOA", "2º ESO A", 78}, "tiene como tutor a P099"}};
    return summary;
}

TEST(Summary, NamesEachElementByKindCodeNameAndLine)
{
    // Each short-code line states its cause: a clash names the element that kept the code and its
    // line, an empty code says the key came from the name, and otherwise the code was over 10
    // characters. An empty name drops the parentheses, and one row reads fila rather than filas.
    EXPECT_EQ(describe(sample()),
              "Tablas de trabajo reconstruidas:\n"
              "  ASIGNOMT: 3 filas\n"
              "  PROFT: 1 fila\n"
              "  AULAT: 0 filas\n"
              "Elementos no cargados (2):\n"
              "  Línea 15: la materia MAT (Matemáticas Aplicadas) no se ha cargado: el código ya es de Matemáticas, "
              "línea 5.\n"
              "  Línea 40: la sesión 09:00-10:00 no se ha cargado: la sesión no tiene día.\n"
              "Elementos cargados con una clave distinta de su código (3):\n"
              "  Línea 47: el aula sin código (Laboratorio de Física) se ha cargado en AULAT con la clave Laboratori, "
              "tomada de su nombre.\n"
              "  Línea 21: el aula A1 (Aula dos) se ha cargado en AULAT con la clave A11: el código ya es de Aula uno, "
              "línea 20.\n"
              "  Línea 89: el grupo 1BACH-CIENCIAS (1º Bachillerato) se ha cargado en GRUPOST con la clave 1BACH-CIAS: "
              "el código tiene más de 10 caracteres.\n"
              "Avisos: referencias que no llevan a ningún elemento (1):\n"
              "  Línea 78: el grupo 2ESOA (2º ESO A) tiene como tutor a P099.\n");
    // Six notices: two left out, three short codes and one warning; the tables do not count.
    EXPECT_EQ(noticeCount(sample()), 6u);

    IntakeSummary clean;
    clean.tables = {{"ASIGNOMT", 2}};
    // With no notices, the notice sections give way to a single line saying nothing was left out.
    EXPECT_EQ(describe(clean),
              "Tablas de trabajo reconstruidas:\n"
              "  ASIGNOMT: 2 filas\n"
              "No se ha dejado fuera ningún elemento.\n");
    EXPECT_EQ(noticeCount(clean), 0u);
}

TEST(Summary, UndoCommandCanBePasted)
{
    IntakeSummary summary;
    summary.backup = BackupNote {"20261211-031144-290-hmg6", "/copias/x", "/tmp/l'aula \"$HOME\"", "/copias/x/informe"};
    const std::string text = describe(summary);
#ifdef _WIN32
    EXPECT_NE(text.find("--workdir \"/tmp/l'aula \"$HOME\"\""), std::string::npos) << text;
#else
    // On POSIX the workdir goes in single quotes, with each quote inside it written as '\'' and
    // the double quotes and $HOME left as they are, so the shell does not expand them.
    EXPECT_NE(text.find("Para deshacer esta carga: quelvane-cli restore 20261211-031144-290-hmg6 --workdir "
                        "'/tmp/l'\\''aula \"$HOME\"'\n"),
              std::string::npos)
        << text;
#endif
    EXPECT_NE(text.find("Este informe se guarda con ella: /copias/x/informe\n"), std::string::npos) << text;
}

TEST(Summary, JsonEscapesWhatItMust)
{
    IntakeSummary summary;
    summary.tables = {{"ASIGNOMT", 1}};
    summary.leftOut = {{"CargarMaterias", "A\"B\\C\n\x01", "ñ", {"la materia", "A\"B\\C\n\x01", "", 3}, {}}};
    EXPECT_EQ(toJson(summary),
              "{\"tables\":[{\"table\":\"ASIGNOMT\",\"rows\":1}],"
              "\"leftOut\":[{\"loader\":\"CargarMaterias\",\"code\":\"A\\\"B\\\\C\\n\\u0001\","
              "\"reason\":\"ñ\",\"element\":{\"kind\":\"la materia\",\"code\":\"A\\\"B\\\\C\\n\\u0001\","
              "\"name\":\"\",\"line\":3},\"keptBy\":null,"
              "\"text\":\"Línea 3: la materia A\\\"B\\\\C\\n\\u0001 no se ha cargado: ñ\"}],"
              "\"shortCodes\":[],\"warnings\":[],\"recovered\":null}\n");
}

} // namespace
} // namespace quelvane::intake
