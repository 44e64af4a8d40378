#include "delivery/EscribirActividades.h"

#include "common/Error.h"
#include "common/WorkingTables.h"
#include "common/text/Text.h"
#include "common/xml/LeafElements.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quelvane::delivery {

namespace {

namespace field = tables::field;

enum Reason : std::size_t { NotPlaced, GroupNotFound, SubjectNotFound, SlotNotFound, ReasonCount };

struct ReasonName {
    std::string_view id;
    std::string_view text;
};

constexpr std::array<ReasonName, ReasonCount> reasonNames = {{
    {"notPlaced", "no colocada"},
    {"groupNotFound", "grupo no encontrado"},
    {"subjectNotFound", "materia no encontrada"},
    {"slotNotFound", "tramo no encontrado"},
}};

// Enough to recognise the rows in the host's grid without flooding the summary.
constexpr std::size_t keysShown = 5;

enum class Pass { Lessons, Tasks };

// The letter under which the centre document names the day; intake read the same letters.
std::string_view dayLetter(std::int64_t day)
{
    static constexpr std::array<std::string_view, 7> letters = {"L", "M", "X", "J", "V", "S", "D"};
    return day >= 1 && day <= 7 ? letters[static_cast<std::size_t>(day - 1)] : std::string_view {};
}

// What the lookup tables answer for one key, worked out once per distinct key: the tables do
// not change while delivery runs, and a large SOLUC asks for the same group, subject, teacher,
// room and slot thousands of times. Texts are UTF-8, ready for the document. Looked up by the
// row's own text, without a copy of it.
template <typename Answer> class Answers {
public:
    template <typename Find> const Answer& of(std::string_view key, Find find)
    {
        // Rows come in runs of one subject, group and teacher: the last answer is often the one.
        if (last_ != nullptr && lastKey_ == key)
            return *last_;
        auto found = answers_.find(key);
        if (found == answers_.end())
            found = answers_.emplace(std::string(key), find()).first;
        // The map's entries stay where they are as it grows.
        lastKey_ = found->first;
        last_ = &found->second;
        return *last_;
    }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view> {}(key); }
    };
    std::unordered_map<std::string, Answer, Hash, std::equal_to<>> answers_;
    std::string_view lastKey_;
    const Answer* last_ = nullptr;
};

struct Slot {
    std::string horaInicio;
    std::string horaFin;
};

// Markup handed to the document a megabyte or so at a time: written as it comes, and never more
// of it held.
constexpr std::size_t markupPiece = 1 << 20;

class ActivityWriter {
public:
    ActivityWriter(const ActivityTables& tables, const CodeBook& codes, xml::StreamedSave& output)
        : tables_(tables)
        , codes_(codes)
        , output_(output)
        , asig_(tables.soluc.field(field::ASIG))
        , tarea_(tables.soluc.field(field::TAREA))
        , dia_(tables.soluc.field(field::DIA))
        , hora_(tables.soluc.field(field::HORA))
        , codGrupo_(tables.soluc.field(field::CODGRUPO))
        , prof_(tables.soluc.field(field::PROF))
        , aula_(tables.soluc.field(field::AULA))
    {
        for (std::size_t i = 0; i < ReasonCount; ++i) {
            summary_.passedOver.push_back(
                PassedOver {std::string(reasonNames[i].id), std::string(reasonNames[i].text), 0, {}});
        }
    }

    void writePass(Pass pass)
    {
        dbase::SequentialTable& soluc = tables_.soluc;
        for (soluc.first(); !soluc.eof(); soluc.next()) {
            row_.asig = soluc.text(asig_, row_.asigText);
            row_.tarea = soluc.text(tarea_, row_.tareaText);
            // Each row belongs to exactly one pass, so each is counted once.
            if ((row_.asig == row_.tarea) == (pass == Pass::Tasks))
                writeRow(pass);
        }
    }

    // What is left of the elements goes to the document once both passes are through.
    DeliverySummary finish()
    {
        output_.append(actividades_);
        return std::move(summary_);
    }

private:
    void writeRow(Pass pass)
    {
        dbase::SequentialTable& soluc = tables_.soluc;
        row_.codGrupo = soluc.text(codGrupo_, row_.codGrupoText);
        const std::int64_t day = soluc.integer(dia_);
        if (day == 0 || soluc.number(hora_) == 0) {
            passOver(NotPlaced);
            return;
        }

        // Every value is set anew for each row, so that nothing of an earlier row reaches its element.
        std::string_view codigoGrupo;
        if (pass == Pass::Lessons) {
            const std::optional<std::string>& group = groups_.of(row_.codGrupo, [this] {
                // The record found holds exactly the key looked for.
                return tables_.grupos.locate(field::ABREV, row_.codGrupo)
                    ? std::optional<std::string>(text::toUtf8(codes_.groupCode(std::string(row_.codGrupo))))
                    : std::nullopt;
            });
            if (!group) {
                passOver(GroupNotFound);
                return;
            }
            codigoGrupo = *group;
        } else {
            // A task may belong to no group at all: the host's text goes back as it stands, unless
            // it is a group key that intake derived from a longer or repeated code.
            codigoGrupo = taskGroups_.of(row_.codGrupo,
                                         [this] { return text::toUtf8(codes_.groupCode(std::string(row_.codGrupo))); });
        }

        const std::optional<std::string>& subject = subjects_.of(row_.asig, [this] {
            return tables_.asignaturas.locate(field::COD, row_.asig) ? std::optional<std::string>(text::toUtf8(
                       codes_.subjectCode(std::string(row_.asig), tables_.asignaturas.text(field::ABREV_GESTION))))
                                                                     : std::nullopt;
        });
        if (!subject) {
            passOver(SubjectNotFound);
            return;
        }
        // A task's ASIG is its activity type, not a subject: Pincel-eKade gets no subject code.
        const std::string_view codigoMateria = pass == Pass::Lessons ? std::string_view(*subject) : std::string_view();

        const std::string_view prof = soluc.text(prof_, row_.profText);
        const std::string& codigoProfesor = teachers_.of(prof, [&] {
            return tables_.profesores.locate(field::ABREV, prof) ? text::toUtf8(codes_.teacherCode(std::string(prof)))
                                                                 : std::string();
        });
        const std::string_view aula = soluc.text(aula_, row_.aulaText);
        const std::string& codigoAula = rooms_.of(aula, [&] {
            return tables_.aulas.locate(field::ABREV, aula)
                ? text::toUtf8(codes_.roomCode(std::string(aula), tables_.aulas.text(field::ABREV_GESTION)))
                : std::string();
        });

        const std::string_view key = slotKey();
        const std::optional<Slot>& slot = slots_.of(key, [&] {
            return tables_.tramos.locate(field::DIHO, key)
                ? std::optional<Slot>(Slot {text::toUtf8(tables_.tramos.text(field::HORADESDE)),
                                            text::toUtf8(tables_.tramos.text(field::HORAHASTA))})
                : std::nullopt;
        });
        if (!slot) {
            passOver(SlotNotFound);
            return;
        }

        const std::string& tipo = tipos_.of(row_.tarea, [this] { return text::toUtf8(row_.tarea); });
        const std::array<std::string_view, 8> values = {tipo,       codigoProfesor, codigoGrupo,      codigoMateria,
                                                        codigoAula, dayLetter(day), slot->horaInicio, slot->horaFin};
        try {
            actividades_.add(values);
        } catch (const Error& error) {
            // A control character in a table cannot go into XML; say which row carries it.
            throw Error("La fila " + rowKey() + " de SOLUC no cabe en el documento de horario: " + error.what());
        }
        ++(pass == Pass::Lessons ? summary_.lessons : summary_.tasks);
        if (actividades_.markupSize() >= markupPiece)
            output_.append(actividades_);
    }

    // The form of DIHO: day and slot number, each as its plain decimal text (1 and 12 give 112).
    std::string_view slotKey()
    {
        const dbase::SequentialTable& soluc = tables_.soluc;
        row_.slotKey.assign(text::trimControls(soluc.text(dia_, row_.numberText)));
        row_.slotKey += text::trimControls(soluc.text(hora_, row_.numberText));
        return row_.slotKey;
    }

    // ASIG/CODGRUPO/DIA/HORA, UTF-8: how the summary and the messages name a row.
    std::string rowKey() const
    {
        const dbase::SequentialTable& soluc = tables_.soluc;
        std::string key(row_.asig);
        key += "/";
        key += row_.codGrupo;
        key += "/";
        key += text::trimControls(soluc.text(dia_));
        key += "/";
        key += text::trimControls(soluc.text(hora_));
        return text::toUtf8(key);
    }

    void passOver(Reason reason)
    {
        PassedOver& entry = summary_.passedOver[reason];
        ++entry.rows;
        if (entry.firstKeys.size() < keysShown)
            entry.firstKeys.push_back(rowKey());
    }

    const ActivityTables& tables_;
    const CodeBook& codes_;
    xml::StreamedSave& output_;
    const dbase::SequentialTable::Field asig_;
    const dbase::SequentialTable::Field tarea_;
    const dbase::SequentialTable::Field dia_;
    const dbase::SequentialTable::Field hora_;
    const dbase::SequentialTable::Field codGrupo_;
    const dbase::SequentialTable::Field prof_;
    const dbase::SequentialTable::Field aula_;
    // Held as their markup rather than as nodes, until the next piece goes to the document.
    xml::LeafElements actividades_ {
        "actividad",
        {"tipo", "codigoProfesor", "codigoGrupo", "codigoMateria", "codigoAula", "dia", "HoraInicio", "HoraFin"}};
    DeliverySummary summary_;
    Answers<std::optional<std::string>> groups_; // CODGRUPO -> its code, when GRUPOST has it
    Answers<std::string> taskGroups_; // CODGRUPO of a task -> what goes back
    Answers<std::optional<std::string>> subjects_; // ASIG -> its code, when ASIGNOMT has it
    Answers<std::string> teachers_; // PROF -> its code, empty when PROFT lacks it
    Answers<std::string> rooms_; // AULA -> its code, empty when AULAT lacks it
    Answers<std::optional<Slot>> slots_; // DIHO -> the slot's times, when DIASHORAST has it
    Answers<std::string> tipos_; // TAREA -> itself in UTF-8
    // The row being worked on, in Windows-1252: views into SOLUC's piece of rows, or into the
    // texts beside them where a field is not stored as text. The same buffers serve every row.
    struct Row {
        std::string_view asig;
        std::string_view tarea;
        std::string_view codGrupo;
        std::string asigText;
        std::string tareaText;
        std::string codGrupoText;
        std::string profText;
        std::string aulaText;
        std::string numberText;
        std::string slotKey;
    } row_;
};

} // namespace

DeliverySummary EscribirActividades(const ActivityTables& tables, const CodeBook& codes, xml::StreamedSave& output)
{
    ActivityWriter writer(tables, codes, output);
    writer.writePass(Pass::Lessons);
    writer.writePass(Pass::Tasks);
    return writer.finish();
}

} // namespace quelvane::delivery
