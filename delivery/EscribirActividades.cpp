#include "delivery/EscribirActividades.h"

#include "common/Error.h"
#include "common/WorkingTables.h"
#include "common/text/Text.h"
#include "common/xml/LeafElements.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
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

// Whether two runs of a few bytes are equal, without a call for the usual field of a few to
// sixteen bytes: the first and last eight bytes of each, overlapping where shorter.
inline bool sameBytes(std::string_view a, std::string_view b)
{
    const std::size_t size = a.size();
    if (size != b.size())
        return false;
    if (size < 8 || size > 16)
        return a == b;
    std::uint64_t a0, a1, b0, b1;
    std::memcpy(&a0, a.data(), 8);
    std::memcpy(&b0, b.data(), 8);
    std::memcpy(&a1, a.data() + size - 8, 8);
    std::memcpy(&b1, b.data() + size - 8, 8);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

inline std::uint64_t hashOf(std::string_view bytes)
{
    constexpr std::uint64_t multiplier = 0x9E3779B97F4A7C15ull;
    std::uint64_t hash = bytes.size() * multiplier;
    while (bytes.size() >= 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data(), 8);
        hash = (hash ^ word) * multiplier;
        hash ^= hash >> 29;
        bytes.remove_prefix(8);
    }
    std::uint64_t rest = 0;
    if (!bytes.empty())
        std::memcpy(&rest, bytes.data(), bytes.size());
    hash = (hash ^ rest) * multiplier;
    return hash ^ (hash >> 32);
}

// What the bytes of one of SOLUC's fields stand for, worked out once per distinct value: the
// lookup tables do not change while delivery runs, and a large SOLUC carries the same group,
// subject, teacher, room and slot thousands of times. Keyed by the bytes as the row stores them,
// which read alike wherever they are equal, so that a field is read as text only when its value
// is first met. Open addressing over a power of two of slots: a lookup is a hash of a few bytes
// and one or two comparisons.
template <typename Answer> class Memo {
public:
    template <typename Find> const Answer& of(std::string_view bytes, Find find)
    {
        // Rows come in runs of one subject, group and teacher: the last answer is often the one.
        if (last_ != nullptr && sameBytes(last_->key, bytes))
            return last_->answer;
        std::size_t slot = static_cast<std::size_t>(hashOf(bytes)) & mask_;
        for (; slots_[slot] != nullptr; slot = (slot + 1) & mask_) {
            if (sameBytes(slots_[slot]->key, bytes)) {
                last_ = slots_[slot];
                return last_->answer;
            }
        }
        entries_.push_back(Entry {std::string(bytes), find()});
        last_ = &entries_.back();
        slots_[slot] = last_;
        // At most half full, so that a probe ends soon.
        if (entries_.size() * 2 > slots_.size())
            grow();
        return last_->answer;
    }

private:
    struct Entry {
        std::string key;
        Answer answer;
    };

    void grow()
    {
        slots_.assign(slots_.size() * 2, nullptr);
        mask_ = slots_.size() - 1;
        for (Entry& entry : entries_) {
            std::size_t slot = static_cast<std::size_t>(hashOf(entry.key)) & mask_;
            while (slots_[slot] != nullptr)
                slot = (slot + 1) & mask_;
            slots_[slot] = &entry;
        }
    }

    static constexpr std::size_t firstSlots = 64;
    std::deque<Entry> entries_; // where they stay as more come
    std::vector<Entry*> slots_ = std::vector<Entry*>(firstSlots, nullptr);
    std::size_t mask_ = firstSlots - 1;
    Entry* last_ = nullptr;
};

using Value = xml::LeafElements::Value;

// The attributes of an actividad, in the order of the element's markup.
enum Attribute : std::size_t { Tipo, CodigoProfesor, CodigoGrupo, CodigoMateria, CodigoAula, Dia, HoraInicio, HoraFin };

struct SubjectAnswer { // ASIG
    std::size_t text = 0; // the number of its text: a task's ASIG is its TAREA
    bool found = false; // in ASIGNOMT
    Value codigoMateria;
};

struct TypeAnswer { // TAREA
    std::size_t text = 0; // the number of its text
    Value tipo;
};

struct GroupAnswer { // CODGRUPO
    bool found = false; // in GRUPOST; a task's group need not be
    Value codigoGrupo;
};

struct SlotAnswer { // DIA and HORA
    bool placed = false;
    const Value* dia = nullptr;
    bool found = false; // in DIASHORAST
    Value horaInicio;
    Value horaFin;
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
        , noSubject_(actividades_.prepare(CodigoMateria, {}))
        , noDay_(actividades_.prepare(Dia, {}))
    {
        for (std::size_t i = 0; i < ReasonCount; ++i) {
            summary_.passedOver.push_back(
                PassedOver {std::string(reasonNames[i].id), std::string(reasonNames[i].text), 0, {}});
        }
        for (std::size_t day = 1; day <= days_.size(); ++day)
            days_[day - 1] = actividades_.prepare(Dia, dayLetter(static_cast<std::int64_t>(day)));
    }

    void writePass(Pass pass)
    {
        dbase::SequentialTable& soluc = tables_.soluc;
        for (soluc.first(); !soluc.eof(); soluc.next()) {
            const std::string_view row = soluc.row();
            const SubjectAnswer& subject = subjects_.of(asig_.in(row), [this] { return subjectOfRow(); });
            const TypeAnswer& type = types_.of(tarea_.in(row), [this] { return typeOfRow(); });
            // Each row belongs to exactly one pass, so each is counted once.
            if ((subject.text == type.text) == (pass == Pass::Tasks))
                writeRow(pass, row, subject, type);
        }
    }

    // What is left of the elements goes to the document once both passes are through.
    DeliverySummary finish()
    {
        output_.append(actividades_);
        return std::move(summary_);
    }

private:
    void writeRow(Pass pass, std::string_view row, const SubjectAnswer& subject, const TypeAnswer& type)
    {
        const SlotAnswer& slot = slots_.of(slotBytes(row), [this] { return slotOfRow(); });
        if (!slot.placed) {
            passOver(NotPlaced);
            return;
        }
        const GroupAnswer& group = groups_.of(codGrupo_.in(row), [this] { return groupOfRow(); });
        if (pass == Pass::Lessons && !group.found) {
            passOver(GroupNotFound);
            return;
        }
        if (!subject.found) {
            passOver(SubjectNotFound);
            return;
        }
        const Value& teacher = teachers_.of(prof_.in(row), [this] { return teacherOfRow(); });
        const Value& room = rooms_.of(aula_.in(row), [this] { return roomOfRow(); });
        if (!slot.found) {
            passOver(SlotNotFound);
            return;
        }

        // A task's ASIG is its activity type, not a subject: Pincel-eKade gets no subject code.
        const std::array<const Value*, 8> values
            = {&type.tipo, &teacher, &group.codigoGrupo, pass == Pass::Lessons ? &subject.codigoMateria : &noSubject_,
               &room,      slot.dia, &slot.horaInicio,   &slot.horaFin};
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

    // The answers for the current row's values, each worked out the first time it is met. Texts
    // go to the document in UTF-8.
    SubjectAnswer subjectOfRow()
    {
        SubjectAnswer answer;
        const std::string asig = tables_.soluc.text(asig_);
        answer.text = textNumber(asig);
        answer.found = tables_.asignaturas.locate(field::COD, asig);
        if (answer.found) {
            answer.codigoMateria = actividades_.prepare(
                CodigoMateria, text::toUtf8(codes_.subjectCode(asig, tables_.asignaturas.text(field::ABREV_GESTION))));
        }
        return answer;
    }

    TypeAnswer typeOfRow()
    {
        TypeAnswer answer;
        const std::string tarea = tables_.soluc.text(tarea_);
        answer.text = textNumber(tarea);
        answer.tipo = actividades_.prepare(Tipo, text::toUtf8(tarea));
        return answer;
    }

    // A task may belong to no group at all: the host's text goes back as it stands, unless it is
    // a group key that intake derived from a longer or repeated code.
    GroupAnswer groupOfRow()
    {
        const std::string codGrupo = tables_.soluc.text(codGrupo_);
        // The record found holds exactly the key looked for.
        return GroupAnswer {tables_.grupos.locate(field::ABREV, codGrupo),
                            actividades_.prepare(CodigoGrupo, text::toUtf8(codes_.groupCode(codGrupo)))};
    }

    Value teacherOfRow()
    {
        const std::string prof = tables_.soluc.text(prof_);
        return actividades_.prepare(
            CodigoProfesor,
            tables_.profesores.locate(field::ABREV, prof) ? text::toUtf8(codes_.teacherCode(prof)) : std::string());
    }

    Value roomOfRow()
    {
        const std::string aula = tables_.soluc.text(aula_);
        return actividades_.prepare(CodigoAula,
                                    tables_.aulas.locate(field::ABREV, aula)
                                        ? text::toUtf8(codes_.roomCode(aula, tables_.aulas.text(field::ABREV_GESTION)))
                                        : std::string());
    }

    SlotAnswer slotOfRow()
    {
        const dbase::SequentialTable& soluc = tables_.soluc;
        SlotAnswer answer;
        const std::int64_t day = soluc.integer(dia_);
        answer.placed = day != 0 && soluc.number(hora_) != 0;
        answer.dia = day >= 1 && day <= static_cast<std::int64_t>(days_.size())
            ? &days_[static_cast<std::size_t>(day - 1)]
            : &noDay_;
        // The form of DIHO: day and slot number, each as its plain decimal text (1 and 12 give 112).
        std::string key(text::trimControls(soluc.text(dia_)));
        key += text::trimControls(soluc.text(hora_));
        answer.found = tables_.tramos.locate(field::DIHO, key);
        if (answer.found) {
            answer.horaInicio = actividades_.prepare(HoraInicio, text::toUtf8(tables_.tramos.text(field::HORADESDE)));
            answer.horaFin = actividades_.prepare(HoraFin, text::toUtf8(tables_.tramos.text(field::HORAHASTA)));
        }
        return answer;
    }

    // DIA's bytes, then HORA's.
    std::string_view slotBytes(std::string_view row)
    {
        const std::string_view dia = dia_.in(row);
        const std::string_view hora = hora_.in(row);
        if (dia.size() + hora.size() > slotBytes_.size()) {
            slotBytesLong_.assign(dia);
            slotBytesLong_ += hora;
            return slotBytesLong_;
        }
        std::memcpy(slotBytes_.data(), dia.data(), dia.size());
        std::memcpy(slotBytes_.data() + dia.size(), hora.data(), hora.size());
        return std::string_view(slotBytes_.data(), dia.size() + hora.size());
    }

    // Equal texts of ASIG and TAREA get the same number, so that a row is told a task or a lesson
    // without comparing them.
    std::size_t textNumber(const std::string& text)
    {
        return textNumbers_.try_emplace(text, textNumbers_.size()).first->second;
    }

    // ASIG/CODGRUPO/DIA/HORA, UTF-8: how the summary and the messages name a row.
    std::string rowKey() const
    {
        const dbase::SequentialTable& soluc = tables_.soluc;
        std::string key = soluc.text(asig_);
        key += "/";
        key += soluc.text(codGrupo_);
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
    const Value noSubject_;
    const Value noDay_;
    std::array<Value, 7> days_;
    DeliverySummary summary_;
    Memo<SubjectAnswer> subjects_;
    Memo<TypeAnswer> types_;
    Memo<GroupAnswer> groups_;
    Memo<Value> teachers_; // empty when PROFT lacks the teacher
    Memo<Value> rooms_; // empty when AULAT lacks the room
    Memo<SlotAnswer> slots_;
    // DIA's bytes, then HORA's: two binary integers in a table that Vortimo wrote, wider fields
    // in others.
    std::array<char, 16> slotBytes_ {};
    std::string slotBytesLong_;
    std::unordered_map<std::string, std::size_t> textNumbers_;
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
