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

// A value of up to sixteen bytes as two words and its length, which tell it from every other
// value: SOLUC's fields that name things are ten bytes wide, its day and slot four bytes each.
// Compared and hashed in a few instructions, where a string would take a call or two.
struct ShortKey {
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    std::size_t size = SIZE_MAX; // no value's
    bool operator==(const ShortKey& other) const
    {
        return ((head ^ other.head) | (tail ^ other.tail) | (size ^ other.size)) == 0;
    }
};

// Up to eight bytes as a word, the rest zero.
inline std::uint64_t wordOf(std::string_view bytes)
{
    std::uint64_t word = 0;
    switch (bytes.size()) {
    case 8:
        std::memcpy(&word, bytes.data(), 8);
        break;
    case 4:
        std::memcpy(&word, bytes.data(), 4);
        break;
    default:
        for (std::size_t i = 0; i < bytes.size(); ++i)
            word |= std::uint64_t {static_cast<unsigned char>(bytes[i])} << (8 * i);
    }
    return word;
}

// The key of a value; false where it is longer than sixteen bytes. From eight bytes on, the
// first eight and the last eight, overlapping where shorter.
inline bool shortKey(std::string_view bytes, ShortKey& key)
{
    const std::size_t size = bytes.size();
    if (size > 16)
        return false;
    if (size >= 8) {
        std::memcpy(&key.head, bytes.data(), 8);
        std::memcpy(&key.tail, bytes.data() + size - 8, 8);
    } else {
        key.head = wordOf(bytes);
        key.tail = 0;
    }
    key.size = size;
    return true;
}

// The key of two values of up to eight bytes each; false where one is longer.
inline bool shortKey(std::string_view first, std::string_view second, ShortKey& key)
{
    if (first.size() > 8 || second.size() > 8)
        return false;
    key.head = wordOf(first);
    key.tail = wordOf(second);
    key.size = first.size() * 9 + second.size();
    return true;
}

// What the bytes of one of SOLUC's fields (or two) stand for, worked out once per distinct value:
// the lookup tables do not change while delivery runs, and a large SOLUC carries the same group,
// subject, teacher, room and slot thousands of times. Keyed by the bytes as the row stores them,
// which read alike wherever they are equal, so that a field is read as text only when its value
// is first met. Short values are found by open addressing over a power of two of places: a
// lookup is a multiplication and one or two comparisons. A large centre has thousands of
// teachers, rooms and groups, met in no order, so that most lookups go to memory: a place is
// small, four to a cache line, and holds a tag that tells its entry from most others, so that a
// lookup reads one place and one entry, where the key and the answer lie side by side.
template <typename Answer> class Memo {
public:
    template <typename Find> const Answer& of(std::string_view bytes, Find find)
    {
        ShortKey key;
        if (shortKey(bytes, key))
            return of(key, find);
        return ofLong(std::string(bytes), find);
    }

    template <typename Find> const Answer& of(std::string_view first, std::string_view second, Find find)
    {
        ShortKey key;
        if (shortKey(first, second, key))
            return of(key, find);
        std::string bytes(first);
        bytes += second;
        return ofLong(std::move(bytes), find);
    }

private:
    struct Entry {
        ShortKey key;
        Answer answer;
    };

    struct Place {
        std::uint32_t tag = 0; // tagOf the key's hash
        Entry* entry = nullptr;
    };

    template <typename Find> const Answer& of(const ShortKey& key, Find find)
    {
        // Rows come in runs of one subject, group and teacher: the last answer is often the one.
        if (key == lastKey_)
            return *last_;
        const std::uint64_t mixed = hashOf(key);
        const std::uint32_t tag = tagOf(mixed);
        std::size_t place = static_cast<std::size_t>(mixed >> shift_);
        for (; places_[place].entry != nullptr; place = (place + 1) & mask_) {
            const Place& here = places_[place];
            if (here.tag == tag && here.entry->key == key)
                return remember(key, here.entry->answer);
        }
        Entry* entry = &entries_.emplace_back(Entry {key, find()});
        places_[place] = Place {tag, entry};
        // At most half full, so that a search ends soon.
        if (++shortCount_ * 2 > places_.size())
            grow();
        return remember(key, entry->answer);
    }

    template <typename Find> const Answer& ofLong(std::string bytes, Find find)
    {
        lastKey_ = ShortKey {};
        auto found = long_.find(bytes);
        if (found == long_.end())
            found = long_.emplace(std::move(bytes), &entries_.emplace_back(Entry {ShortKey {}, find()}).answer).first;
        return *found->second;
    }

    const Answer& remember(const ShortKey& key, const Answer& answer)
    {
        lastKey_ = key;
        last_ = &answer;
        return answer;
    }

    static std::uint64_t hashOf(const ShortKey& key)
    {
        // The top bits of the product place the key: every bit of the key has a say in them.
        return (key.head ^ ((key.tail << 29) | (key.tail >> 35)) ^ key.size) * 0x9E3779B97F4A7C15ull;
    }

    // Bits that the place does not show: the top of a second product.
    static std::uint32_t tagOf(std::uint64_t mixed)
    {
        return static_cast<std::uint32_t>((mixed * 0xC2B2AE3D27D4EB4Full) >> 32);
    }

    void grow()
    {
        std::vector<Place> old(places_.size() * 2);
        old.swap(places_);
        mask_ = places_.size() - 1;
        --shift_;
        for (const Place& moved : old) {
            if (moved.entry == nullptr)
                continue;
            std::size_t place = static_cast<std::size_t>(hashOf(moved.entry->key) >> shift_);
            while (places_[place].entry != nullptr)
                place = (place + 1) & mask_;
            places_[place] = moved;
        }
    }

    static constexpr std::size_t firstPlaces = 64;
    std::deque<Entry> entries_; // where they stay as more come
    std::vector<Place> places_ = std::vector<Place>(firstPlaces);
    std::size_t mask_ = firstPlaces - 1;
    int shift_ = 64 - 6; // of a hash to a place: 2^6 places first
    std::size_t shortCount_ = 0;
    std::unordered_map<std::string, const Answer*> long_;
    ShortKey lastKey_;
    const Answer* last_ = nullptr;
};

using Value = xml::LeafElements::Value;

// The attributes of an actividad, in the order of the element's markup.
enum Attribute : std::size_t { Tipo, CodigoProfesor, CodigoGrupo, CodigoMateria, CodigoAula, Dia };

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
    bool found = false; // in DIASHORAST
    Value when; // dia, HoraInicio and HoraFin
};

// Rows of SOLUC from one position to another, all of them tasks.
struct Run {
    std::size_t from = 0;
    std::size_t to = 0; // past the last
};

// Where the tasks lie, noted on the way through the lessons so that the walk through the tasks
// reads no more than their rows. Tasks come in a few blocks; should they be scattered beyond
// this many runs, the tasks' walk goes through every row instead.
constexpr std::size_t runsNoted = 4096;

// Markup handed to the document a megabyte or so at a time: written as it comes, and never more
// of it held.
constexpr std::size_t markupPiece = 1 << 20;

class ActivityWriter {
public:
    ActivityWriter(DeliveryTables& tables, const CodeBook& codes, xml::StreamedSave& output)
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
        , asignaturaCod_(tables.asignaturas.field(field::COD))
        , asignaturaGestion_(tables.asignaturas.field(field::ABREV_GESTION))
        , grupoAbrev_(tables.grupos.field(field::ABREV))
        , profesorAbrev_(tables.profesores.field(field::ABREV))
        , aulaAbrev_(tables.aulas.field(field::ABREV))
        , aulaGestion_(tables.aulas.field(field::ABREV_GESTION))
        , tramoDiho_(tables.tramos.field(field::DIHO))
        , tramoDesde_(tables.tramos.field(field::HORADESDE))
        , tramoHasta_(tables.tramos.field(field::HORAHASTA))
        , noSubject_(actividades_.prepare(CodigoMateria, std::string_view()))
    {
        for (std::size_t i = 0; i < ReasonCount; ++i) {
            summary_.passedOver.push_back(
                PassedOver {std::string(reasonNames[i].id), std::string(reasonNames[i].text), 0, {}});
        }
    }

    // Every row is a lesson or a task: the lessons are written now, the tasks noted for later.
    void writeLessons()
    {
        dbase::SequentialTable& soluc = tables_.soluc;
        bool afterTask = false;
        for (soluc.first(); !soluc.eof(); soluc.next()) {
            const std::string_view row = soluc.row();
            const SubjectAnswer& subject = subjects_.of(asig_.in(row), [this, row] { return subjectOfRow(row); });
            const TypeAnswer& type = types_.of(tarea_.in(row), [this, row] { return typeOfRow(row); });
            const bool task = subject.text == type.text;
            if (task)
                noteTask(afterTask);
            else
                writeRow(Pass::Lessons, row, subject, type);
            afterTask = task;
        }
    }

    void writeTasks()
    {
        if (tasksScattered_) {
            writeTasks(Run {0, SIZE_MAX});
            return;
        }
        for (const Run& run : taskRuns_)
            writeTasks(run);
    }

    // What is left of the elements goes to the document once both passes are through.
    DeliverySummary finish()
    {
        output_.append(actividades_);
        return std::move(summary_);
    }

private:
    // The current row is a task; so was the live row before it, or not.
    void noteTask(bool afterTask)
    {
        const std::size_t position = tables_.soluc.position();
        if (afterTask && !taskRuns_.empty())
            taskRuns_.back().to = position + 1;
        else if (taskRuns_.size() < runsNoted)
            taskRuns_.push_back(Run {position, position + 1});
        else
            tasksScattered_ = true;
    }

    void writeTasks(const Run& run)
    {
        dbase::SequentialTable& soluc = tables_.soluc;
        for (soluc.moveTo(run.from); !soluc.eof() && soluc.position() < run.to; soluc.next()) {
            const std::string_view row = soluc.row();
            const SubjectAnswer& subject = subjects_.of(asig_.in(row), [this, row] { return subjectOfRow(row); });
            const TypeAnswer& type = types_.of(tarea_.in(row), [this, row] { return typeOfRow(row); });
            if (subject.text == type.text)
                writeRow(Pass::Tasks, row, subject, type);
        }
    }

    void writeRow(Pass pass, std::string_view row, const SubjectAnswer& subject, const TypeAnswer& type)
    {
        const SlotAnswer& slot = slots_.of(dia_.in(row), hora_.in(row), [this, row] { return slotOfRow(row); });
        if (!slot.placed) {
            passOver(NotPlaced);
            return;
        }
        const GroupAnswer& group = groups_.of(codGrupo_.in(row), [this, row] { return groupOfRow(row); });
        if (pass == Pass::Lessons && !group.found) {
            passOver(GroupNotFound);
            return;
        }
        if (!subject.found) {
            passOver(SubjectNotFound);
            return;
        }
        const Value& teacher = teachers_.of(prof_.in(row), [this, row] { return teacherOfRow(row); });
        const Value& room = rooms_.of(aula_.in(row), [this, row] { return roomOfRow(row); });
        if (!slot.found) {
            passOver(SlotNotFound);
            return;
        }

        // A task's ASIG is its activity type, not a subject: Pincel-eKade gets no subject code.
        const std::array<const Value*, 6> values
            = {&type.tipo, &teacher,  &group.codigoGrupo, pass == Pass::Lessons ? &subject.codigoMateria : &noSubject_,
               &room,      &slot.when};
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

    // The answers for the values of a row of SOLUC's, each worked out the first time it is met. Texts
    // go to the document in UTF-8.
    SubjectAnswer subjectOfRow(std::string_view row)
    {
        SubjectAnswer answer;
        const std::string asig(tables_.soluc.text(asig_, row, scratch_));
        answer.text = textNumber(asig);
        answer.found = tables_.asignaturas.locate(asignaturaCod_, asig);
        if (answer.found) {
            answer.codigoMateria = actividades_.prepare(
                CodigoMateria, codes_.subjectCode(asig, tables_.asignaturas.text(asignaturaGestion_)));
        }
        return answer;
    }

    TypeAnswer typeOfRow(std::string_view row)
    {
        TypeAnswer answer;
        const std::string tarea(tables_.soluc.text(tarea_, row, scratch_));
        answer.text = textNumber(tarea);
        answer.tipo = actividades_.prepare(Tipo, text::toUtf8(tarea));
        return answer;
    }

    // A task may belong to no group at all: the host's text goes back as it stands, unless it is
    // a group key that intake derived from a longer or repeated code.
    GroupAnswer groupOfRow(std::string_view row)
    {
        const std::string codGrupo(tables_.soluc.text(codGrupo_, row, scratch_));
        // The record found holds exactly the key looked for.
        return GroupAnswer {tables_.grupos.locate(grupoAbrev_, codGrupo),
                            actividades_.prepare(CodigoGrupo, codes_.groupCode(codGrupo))};
    }

    Value teacherOfRow(std::string_view row)
    {
        const std::string prof(tables_.soluc.text(prof_, row, scratch_));
        return actividades_.prepare(
            CodigoProfesor, tables_.profesores.locate(profesorAbrev_, prof) ? codes_.teacherCode(prof) : std::string());
    }

    Value roomOfRow(std::string_view row)
    {
        const std::string aula(tables_.soluc.text(aula_, row, scratch_));
        return actividades_.prepare(CodigoAula,
                                    tables_.aulas.locate(aulaAbrev_, aula)
                                        ? codes_.roomCode(aula, tables_.aulas.text(aulaGestion_))
                                        : std::string());
    }

    SlotAnswer slotOfRow(std::string_view row)
    {
        const dbase::SequentialTable& soluc = tables_.soluc;
        SlotAnswer answer;
        std::int64_t day = 0;
        try {
            day = soluc.integer(dia_, row);
            answer.placed = day != 0 && soluc.number(hora_, row) != 0;
        } catch (const Error& error) {
            // A character field that holds no number: the row cannot be placed or left out.
            throw Error("La fila " + rowKey() + " de SOLUC no se puede leer: su DIA o su HORA no es un número ("
                        + text::printable(error.what())
                        + "). No se ha escrito el documento de horario; revise cómo escribe Vortimo la solución.");
        }
        // The form of DIHO: day and slot number, each as its plain decimal text (1 and 12 give 112).
        std::string key(text::trimControls(soluc.text(dia_, row, scratch_)));
        key += text::trimControls(soluc.text(hora_, row, scratch_));
        answer.found = tables_.tramos.locate(tramoDiho_, key);
        if (answer.found) {
            const std::string horaInicio = text::toUtf8(tables_.tramos.text(tramoDesde_));
            const std::string horaFin = text::toUtf8(tables_.tramos.text(tramoHasta_));
            const std::array<std::string_view, 3> when = {dayLetter(day), horaInicio, horaFin};
            answer.when = actividades_.prepare(Dia, when);
        }
        return answer;
    }

    // Equal texts of ASIG and TAREA get the same number, so that a row is told a task or a lesson
    // without comparing them.
    std::size_t textNumber(const std::string& text)
    {
        return textNumbers_.try_emplace(text, textNumbers_.size()).first->second;
    }

    // ASIG/CODGRUPO/DIA/HORA, UTF-8 with control characters escaped: how the summary and the
    // messages name a row, whatever bytes the host left in it.
    std::string rowKey() const
    {
        const dbase::SequentialTable& soluc = tables_.soluc;
        std::string key(soluc.text(asig_, scratch_));
        key += "/";
        key += soluc.text(codGrupo_, scratch_);
        key += "/";
        key += text::trimControls(soluc.text(dia_));
        key += "/";
        key += text::trimControls(soluc.text(hora_));
        return text::printable(text::toUtf8(key));
    }

    void passOver(Reason reason)
    {
        PassedOver& entry = summary_.passedOver[reason];
        ++entry.rows;
        if (entry.firstKeys.size() < keysShown)
            entry.firstKeys.push_back(rowKey());
    }

    DeliveryTables& tables_;
    const CodeBook& codes_;
    xml::StreamedSave& output_;
    const dbase::SequentialTable::Field asig_;
    const dbase::SequentialTable::Field tarea_;
    const dbase::SequentialTable::Field dia_;
    const dbase::SequentialTable::Field hora_;
    const dbase::SequentialTable::Field codGrupo_;
    const dbase::SequentialTable::Field prof_;
    const dbase::SequentialTable::Field aula_;
    // The lookup tables' fields, found once: each SOLUC value new to the walk locates by them.
    const dbase::Table::Field asignaturaCod_;
    const dbase::Table::Field asignaturaGestion_;
    const dbase::Table::Field grupoAbrev_;
    const dbase::Table::Field profesorAbrev_;
    const dbase::Table::Field aulaAbrev_;
    const dbase::Table::Field aulaGestion_;
    const dbase::Table::Field tramoDiho_;
    const dbase::Table::Field tramoDesde_;
    const dbase::Table::Field tramoHasta_;
    // Held as their markup rather than as nodes, until the next piece goes to the document.
    xml::LeafElements actividades_ {
        "actividad",
        {"tipo", "codigoProfesor", "codigoGrupo", "codigoMateria", "codigoAula", "dia", "HoraInicio", "HoraFin"}};
    const Value noSubject_;
    std::vector<Run> taskRuns_;
    bool tasksScattered_ = false; // beyond runsNoted runs
    DeliverySummary summary_;
    Memo<SubjectAnswer> subjects_;
    Memo<TypeAnswer> types_;
    Memo<GroupAnswer> groups_;
    Memo<Value> teachers_; // empty when PROFT lacks the teacher
    Memo<Value> rooms_; // empty when AULAT lacks the room
    Memo<SlotAnswer> slots_;
    std::unordered_map<std::string, std::size_t> textNumbers_;
    // Where a field's text is made when it is not stored as text, for the moment it is read.
    mutable std::string scratch_;
};

} // namespace

DeliverySummary EscribirActividades(DeliveryTables& tables, const CodeBook& codes, xml::StreamedSave& output)
{
    ActivityWriter writer(tables, codes, output);
    writer.writeLessons();
    writer.writeTasks();
    return writer.finish();
}

} // namespace quelvane::delivery
