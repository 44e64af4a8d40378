// Writes a synthetic centre document of a large secondary school, scaled by S, for the
// benchmark. The same seed and scale always give the same bytes.
//
//   quelvane-bench-generate SCALE SEED OUTPUT.xml [--dense]
//
// At S = 1: 150 teachers, 12 departments, 80 rooms, 6 teachings, 100 groups with 15 group
// subjects each, 30 subjects, 8 activity types and 35 slots a week (Monday to Friday, seven
// slots of 55 minutes). Larger S multiplies every collection but the week. About 2% of the
// codes repeat and about 5% are longer than ten characters, as real centres' exports do.
//
// --dense gives the other shape that centres export: a document of about the same size whose
// group subjects weigh far more in the tables. At S = 1: 178 teachers, 70 rooms, 98 groups with
// 15 group subjects each, but only 34 subjects and 8 activity types whatever S, and 36 slots
// (Monday to Saturday, six a day). Groups come in sets of six under one code (the split classes
// of a year), and a subject stands under every group of its group's code, so ASIGT holds six
// rows for each group subject; each has some four weekly sessions instead of two.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// A small generator of our own, so that the output does not depend on the library's
// distributions.
class Random {
public:
    explicit Random(std::uint64_t seed)
        : state_(seed * 0x9E3779B97F4A7C15ull + 1)
    {
    }
    std::uint32_t next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<std::uint32_t>(state_ >> 11);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
    bool percent(int p) { return below(100) < p; }

private:
    std::uint64_t state_;
};

const std::vector<std::string> givenNames = {"María", "José",   "Ana",  "Juan",  "Lucía", "Pedro", "Carmen",
                                             "Íñigo", "Begoña", "Raúl", "Nuria", "Óscar", "Elena", "Sebastián"};
const std::vector<std::string> surnames = {"García",    "Pérez", "Rodríguez", "Hernández", "Martín", "Suárez",
                                           "Domínguez", "Núñez", "Castañeda", "Ibáñez",    "Ortega", "Cabrera"};
const std::vector<std::string> subjectNames = {"Matemáticas",
                                               "Lengua Castellana y Literatura",
                                               "Física y Química",
                                               "Geografía e Historia",
                                               "Inglés",
                                               "Educación Física",
                                               "Biología",
                                               "Tecnología",
                                               "Música",
                                               "Educación Plástica",
                                               "Francés",
                                               "Filosofía",
                                               "Latín",
                                               "Economía",
                                               "Religión"};

std::string escaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A code as the administration system gives them: mostly short, some long, a few repeated.
std::string code(Random& random, const std::string& prefix, int index, std::vector<std::string>& given)
{
    if (!given.empty() && random.percent(2))
        return given[random.below(static_cast<int>(given.size()))];
    std::string value = prefix + std::to_string(index);
    if (random.percent(5))
        value += "-LARGO" + std::to_string(index % 97);
    given.push_back(value);
    return value;
}

std::string pick(Random& random, const std::vector<std::string>& list)
{
    return list[random.below(static_cast<int>(list.size()))];
}

// How many of each collection at S = 1, and which collections grow with S.
struct Shape {
    int subjects;
    bool subjectsScale;
    int activityTypes;
    bool activityTypesScale;
    int teachers;
    int rooms;
    int groups;
    int groupsPerCode;
    std::vector<char> days;
    int slotsPerDay;
    int slotMinutes;
    std::vector<const char*> hours;
};

// About two weekly sessions a subject, so that a group's 15 subjects fill some 30 of the 35
// slots, as a real week does; "02,75" and "01,50" take intake's minute-spreading rules.
const Shape usualShape {
    .subjects = 30,
    .subjectsScale = true,
    .activityTypes = 8,
    .activityTypesScale = true,
    .teachers = 150,
    .rooms = 80,
    .groups = 100,
    .groupsPerCode = 1,
    .days = {'L', 'M', 'X', 'J', 'V'},
    .slotsPerDay = 7,
    .slotMinutes = 55,
    .hours = {"01,00", "01,00", "02,00", "02,00", "02,00", "03,00", "04,00", "02,75", "01,50", "00,00"},
};
// Some four weekly sessions a subject, with the same spreading cases among them.
const Shape denseShape {
    .subjects = 34,
    .subjectsScale = false,
    .activityTypes = 8,
    .activityTypesScale = false,
    .teachers = 178,
    .rooms = 70,
    .groups = 98,
    .groupsPerCode = 6,
    .days = {'L', 'M', 'X', 'J', 'V', 'S'},
    .slotsPerDay = 6,
    .slotMinutes = 55,
    .hours = {"03,00", "04,00", "04,00", "05,00", "06,00", "03,00", "04,00", "02,75", "04,50", "00,00"},
};

} // namespace

int main(int argc, char** argv)
{
    const bool dense = argc == 5 && std::string(argv[4]) == "--dense";
    if (argc != 4 && !dense) {
        std::cerr << "Uso: quelvane-bench-generate ESCALA SEMILLA SALIDA.xml [--dense]\n";
        return 2;
    }
    const int scale = std::atoi(argv[1]);
    Random random(std::strtoull(argv[2], nullptr, 10));
    if (scale < 1) {
        std::cerr << "La escala debe ser un entero positivo.\n";
        return 2;
    }
    const Shape shape = dense ? denseShape : usualShape;
    std::ofstream out(argv[3], std::ios::binary);
    if (!out) {
        std::cerr << "No se pudo escribir " << argv[3] << "\n";
        return 1;
    }

    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<Centro Codigo=\"38000001\" Nombre=\"IES Sintético " << scale
        << "\" CursoEscolar=\"2026/2027\" Version=\"3.1\">\n";

    std::vector<std::string> subjectCodes;
    out << "  <Materias>\n";
    for (int i = 0; i < shape.subjects * (shape.subjectsScale ? scale : 1); ++i) {
        const std::string c = code(random, "MAT", i, subjectCodes);
        out << "    <Materia Codigo=\"" << escaped(c) << "\" Denominacion=\"" << escaped(pick(random, subjectNames))
            << " " << i << "\"/>\n";
    }
    out << "  </Materias>\n  <TiposActividad>\n";
    std::vector<std::string> taskCodes;
    for (int i = 0; i < shape.activityTypes * (shape.activityTypesScale ? scale : 1); ++i) {
        const std::string c = code(random, "TAR", i, taskCodes);
        out << "    <TipoActividad Codigo=\"" << escaped(c) << "\" Denominacion=\"Guardia " << i << "\"/>\n";
    }
    out << "  </TiposActividad>\n  <Departamentos>\n";
    std::vector<std::string> departmentCodes;
    for (int i = 0; i < 12 * scale; ++i) {
        const std::string c = code(random, "DEP", i, departmentCodes);
        out << "    <Departamento Codigo=\"" << escaped(c) << "\" Denominacion=\"Departamento de "
            << escaped(pick(random, subjectNames)) << "\"/>\n";
    }
    out << "  </Departamentos>\n  <Profesores>\n";
    std::vector<std::string> teacherCodes;
    for (int i = 0; i < shape.teachers * scale; ++i) {
        const std::string c = code(random, "P", 1000 + i, teacherCodes);
        out << "    <Profesor Codigo=\"" << escaped(c) << "\" Nombre=\"" << escaped(pick(random, givenNames))
            << "\" Apellido1=\"" << escaped(pick(random, surnames)) << "\" Apellido2=\""
            << escaped(pick(random, surnames)) << "\" CodigoDep=\""
            << escaped(departmentCodes[random.below(static_cast<int>(departmentCodes.size()))]) << "\"/>\n";
    }
    out << "  </Profesores>\n  <Aulas>\n";
    std::vector<std::string> roomCodes;
    for (int i = 0; i < shape.rooms * scale; ++i) {
        const bool withoutCode = random.percent(3);
        const std::string c = withoutCode ? "" : code(random, "A", i, roomCodes);
        out << "    <Aula Codigo=\"" << escaped(c) << "\" Denominacion=\"Aula de "
            << escaped(pick(random, subjectNames)) << " " << i << "\"/>\n";
    }
    out << "  </Aulas>\n  <Ensenanzas>\n";
    std::vector<std::string> teachingCodes;
    for (int i = 0; i < 6 * scale; ++i) {
        // Appended rather than "E" + ...: GCC 12 at -O3 warns wrongly (-Wrestrict) on the latter.
        teachingCodes.push_back(std::string("E").append(std::to_string(100 + i)));
        out << "    <Ensenanza Codigo=\"" << teachingCodes.back() << "\" Denominacion=\"Enseñanza Secundaria " << i
            << "\"/>\n";
    }
    out << "  </Ensenanzas>\n  <Sesiones>\n";
    for (const char day : shape.days) {
        for (int slot = 0; slot < shape.slotsPerDay; ++slot) {
            const int start = 8 * 60 + slot * shape.slotMinutes + (slot >= 3 ? 30 : 0);
            const int end = start + shape.slotMinutes;
            char times[64]; // room for any int, which the compiler cannot rule out
            std::snprintf(times, sizeof times, "%02d:%02d\" HoraFin=\"%02d:%02d", start / 60, start % 60, end / 60,
                          end % 60);
            out << "    <Sesion Dia=\"" << day << "\" HoraInicio=\"" << times << "\"/>\n";
        }
    }
    out << "  </Sesiones>\n  <Grupos>\n";
    std::vector<std::string> groupCodes;
    const int hourChoices = static_cast<int>(shape.hours.size());
    std::string groupCode;
    for (int i = 0; i < shape.groups * scale; ++i) {
        if (i % shape.groupsPerCode == 0)
            groupCode = code(random, "G", i, groupCodes);
        out << "    <Grupo Codigo=\"" << escaped(groupCode) << "\" Denominacion=\"" << (1 + i % 4) << "º ESO "
            << static_cast<char>('A' + i % 6) << "\" CodigoEnsenanza=\""
            << teachingCodes[random.below(static_cast<int>(teachingCodes.size()))] << "\" Turno=\"M\" Curso=\""
            << (1 + i % 4) << "\" Letra=\"" << static_cast<char>('A' + i % 6) << "\" CodigoTutor=\""
            << escaped(teacherCodes[random.below(static_cast<int>(teacherCodes.size()))]) << "\">\n"
            << "      <MateriasGrupo>\n";
        for (int k = 0; k < 15; ++k) {
            out << "        <MateriaGrupo Codigo=\""
                << escaped(subjectCodes[random.below(static_cast<int>(subjectCodes.size()))]) << "\" Horas=\""
                << shape.hours[static_cast<std::size_t>(random.below(hourChoices))] << "\"/>\n";
        }
        out << "      </MateriasGrupo>\n    </Grupo>\n";
    }
    out << "  </Grupos>\n</Centro>\n";
    out.flush();
    if (!out) {
        std::cerr << "No se pudo escribir " << argv[3] << "\n";
        return 1;
    }
    return 0;
}
