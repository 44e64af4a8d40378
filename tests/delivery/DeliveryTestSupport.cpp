/*
 * Builds the working folders the delivery tests read: lookup tables written through the dbase
 * table engine, SOLUC written either through that engine or byte by byte, helpers that patch SOLUC
 * afterwards, and helpers that cut the horario part out of a saved document. The byte-built path
 * runs rawLayout for the column list, writeRawTable for the header and descriptors, and encode for
 * each cell. A storage's field types in rawLayout therefore decide how encode renders dia and
 * hora. The patch helpers, writeSolucRetyped and setSolucLanguageDriver, read the finished file
 * back, overwrite single bytes at fixed header offsets and write it again, so they only apply once
 * SOLUC exists. horarioContent and serialized produce strings that a test compares for equality.
 */
#include "DeliveryTestSupport.h"

#include "TestXml.h"
#include "common/WorkingTables.h"
#include "common/dbase/Table.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace quelvane::deliverytest {

namespace fs = std::filesystem;
namespace field = tables::field;
using dbase::FieldType;

namespace {

// A Character column of the given width with zero decimals, the shape every key and name column
// here uses.
dbase::FieldDef character(std::string_view name, int width)
{
    return {std::string(name), FieldType::Character, width, 0};
}

// Creates the table file first and then opens it; the caller must close the returned Table, as
// every user here does after its last post.
dbase::Table createAndOpen(const fs::path& folder, std::string_view name, const std::vector<dbase::FieldDef>& fields)
{
    const fs::path file = dbase::tableFile(folder, name);
    dbase::createTable(file, fields);
    return dbase::Table::open(file);
}

// Each key becomes one row with ABREV set to the key and the name column set to "Nombre de " plus
// the key, e.g. "P1" gives "Nombre de P1"; nameField only picks which column holds that name.
void writeKeyTable(const fs::path& folder, std::string_view name, const std::vector<std::string>& keys,
                   std::string_view nameField)
{
    dbase::Table table = createAndOpen(folder, name, {character(field::ABREV, 10), character(nameField, 80)});
    for (const std::string& key : keys) {
        table.append();
        table.setText(field::ABREV, key);
        table.setText(nameField, "Nombre de " + key);
        table.post();
    }
    table.close();
}

// --- SOLUC written byte by byte, as hosts on older table levels do ---

struct RawField {
    std::string name;
    // The column type byte as the file stores it, except 'i': encode writes it as a sign-flipped
    // big-endian integer and writeRawTable records it as 'I'.
    char type;
    // Bytes the column takes in each record; writeRawTable sums these into the record length, and
    // encode must return exactly this many bytes.
    int width;
    int decimals;
};

// Appends the low `bytes` bytes of value, least significant first; e.g. 257 with 2 bytes gives
// 0x01 0x01.
void putLittleEndian(std::string& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Right-aligns the number in width characters with f.decimals decimals, e.g. hora 2 in N(5,1)
// gives "  2.0" and dia 1 in N(2,0) gives " 1"; an absent value gives width blanks.
std::string numberText(const std::optional<double>& value, const RawField& f)
{
    if (!value)
        return std::string(static_cast<std::size_t>(f.width), ' ');
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%*.*f", f.width, f.decimals, *value);
    return buffer;
}

// Cuts to width, then pads with blanks, so "MAT" in a 10-wide field becomes "MAT" followed by
// seven spaces.
std::string characterText(const std::string& value, int width)
{
    std::string text = value.substr(0, static_cast<std::size_t>(width));
    text.resize(static_cast<std::size_t>(width), ' ');
    return text;
}

// Renders one cell. Only DIA and HORA carry numbers, and the type byte picks their binary or text
// form. Character columns are matched by name, and a name with no SolucRow counterpart, such as
// OBS, gets "nota" padded to its width.
std::string encode(const RawField& f, const SolucRow& row)
{
    std::optional<double> number;
    if (f.name == field::DIA)
        number = row.dia;
    else if (f.name == field::HORA)
        number = row.hora;
    switch (f.type) {
    case 'N':
    case 'F':
        // NSESION, present only in the Dbase3Numeric layout, is written as 7 in every row whatever
        // the row holds.
        return numberText(f.name == "NSESION" ? std::optional<double>(7) : number, f);
    case 'I': {
        std::string out;
        // Little-endian 32-bit integer; a missing value is stored as 0, so in this storage a blank
        // and a zero give the same bytes.
        putLittleEndian(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(number.value_or(0))), 4);
        return out;
    }
    case 'i': {
        std::string out;
        if (number) {
            // Flipping the top bit and writing the most significant byte first makes byte order
            // follow numeric order: 1 becomes 0x80000001, written as 80 00 00 01. A missing value
            // is written as four zero bytes.
            const auto flipped = static_cast<std::uint32_t>(static_cast<std::int32_t>(*number)) ^ 0x80000000u;
            for (int shift = 24; shift >= 0; shift -= 8)
                out += static_cast<char>((flipped >> shift) & 0xFF);
        } else {
            out.assign(4, '\0');
        }
        return out;
    }
    case 'Y': {
        std::string out;
        // Currency is a 64-bit count of ten-thousandths, e.g. 2 becomes 20000; a missing value
        // counts as 0.
        putLittleEndian(out, static_cast<std::uint64_t>(static_cast<std::int64_t>(number.value_or(0) * 10000)), 8);
        return out;
    }
    case 'B': {
        const double value = number.value_or(0);
        std::uint64_t bits = 0;
        // Copies the double's bit pattern into an integer so putLittleEndian can lay it out byte
        // by byte.
        std::memcpy(&bits, &value, sizeof bits);
        std::string out;
        putLittleEndian(out, bits, 8);
        return out;
    }
    default:
        break;
    }
    // Reached for 'C' columns and for any other type byte; this is how writeSolucRetyped gets text
    // into a column it later relabels.
    if (f.name == field::ASIG)
        return characterText(row.asig, f.width);
    if (f.name == field::TAREA)
        return characterText(row.tarea, f.width);
    if (f.name == field::CODGRUPO)
        return characterText(row.codGrupo, f.width);
    if (f.name == field::PROF)
        return characterText(row.prof, f.width);
    if (f.name == field::AULA)
        return characterText(row.aula, f.width);
    return characterText("nota", f.width);
}

// Assembles the header, field descriptors, records and end-of-file byte in memory and writes them
// in one call; version 0x30 adds per-field offsets and a trailing 263-byte zero block, both
// counted in the header length.
void writeRawTable(const fs::path& file, unsigned char version, const std::vector<RawField>& fields,
                   const std::vector<SolucRow>& rows)
{
    const bool foxPro = version == 0x30;
    // Starts at 1 for the deletion-flag byte that leads each record; e.g. the Dbase3Float layout
    // gives 1+10+10+4+8+10+10+10 = 63.
    int recordLength = 1;
    for (const RawField& f : fields)
        recordLength += f.width;
    // 32 bytes of table header, 32 per descriptor, 1 for the 0x0D terminator, and 263 more for
    // version 0x30; seven fields at 0x03 give 32+224+1 = 257.
    const int headerLength = 32 + 32 * static_cast<int>(fields.size()) + 1 + (foxPro ? 263 : 0);

    std::string bytes;
    bytes += static_cast<char>(version);
    bytes += static_cast<char>(124); // 2024-09-10
    bytes += static_cast<char>(9);
    bytes += static_cast<char>(10);
    // Record count, header length and record length follow the version byte and the three date
    // bytes, at offsets 4, 8 and 10.
    putLittleEndian(bytes, rows.size(), 4);
    putLittleEndian(bytes, static_cast<std::uint64_t>(headerLength), 2);
    putLittleEndian(bytes, static_cast<std::uint64_t>(recordLength), 2);
    // Zero fill from offset 12 through 28 so that the language driver byte lands at offset 29,
    // where setSolucLanguageDriver later overwrites it; two more zeros complete the 32-byte
    // header.
    bytes.append(17, '\0');
    bytes += static_cast<char>(foxPro ? 0x03 : 0x00); // language driver: Windows ANSI
    bytes.append(2, '\0');

    int offset = 1;
    for (const RawField& f : fields) {
        std::string descriptor(32, '\0');
        // Name bytes start at descriptor offset 0 and the rest stays zero, so a name shorter than
        // 11 bytes ends in zeros.
        std::memcpy(descriptor.data(), f.name.data(), f.name.size());
        descriptor[11] = f.type == 'i' ? 'I' : f.type;
        if (foxPro) {
            // Only version 0x30 stores the field's offset within the record, counting from 1
            // because of the deletion flag.
            descriptor[12] = static_cast<char>(offset & 0xFF);
            descriptor[13] = static_cast<char>((offset >> 8) & 0xFF);
        }
        descriptor[16] = static_cast<char>(f.width);
        descriptor[17] = static_cast<char>(f.decimals);
        bytes += descriptor;
        offset += f.width;
    }
    bytes += '\x0D';
    if (foxPro)
        bytes.append(263, '\0');

    for (const SolucRow& row : rows) {
        // A blank deletion flag, so every row is written as a live record.
        bytes += ' ';
        for (const RawField& f : fields)
            bytes += encode(f, row);
    }
    bytes += '\x1A';
    writeFile(file, bytes);
}

// Gives the column list for each byte-written storage. Character widths only change padding, while
// the DIA and HORA types and sizes decide what encode produces. The level 7 storages have no
// layout here and throw.
std::vector<RawField> rawLayout(SolucStorage storage)
{
    const std::string asig(field::ASIG), tarea(field::TAREA), dia(field::DIA), hora(field::HORA);
    const std::string codGrupo(field::CODGRUPO), prof(field::PROF), aula(field::AULA);
    switch (storage) {
    case SolucStorage::Dbase3Numeric:
        // Further fields and another order than the level 7 tables: delivery goes by name.
        return {{"OBS", 'C', 5, 0}, {asig, 'C', 8, 0}, {tarea, 'C', 8, 0}, {codGrupo, 'C', 8, 0}, {dia, 'N', 2, 0},
                {hora, 'N', 5, 1},  {prof, 'C', 4, 0}, {aula, 'C', 12, 0}, {"NSESION", 'N', 3, 0}};
    case SolucStorage::Dbase3Float:
        return {{asig, 'C', 10, 0},     {tarea, 'C', 10, 0}, {dia, 'F', 4, 0},  {hora, 'F', 8, 2},
                {codGrupo, 'C', 10, 0}, {prof, 'C', 10, 0},  {aula, 'C', 10, 0}};
    case SolucStorage::FoxProInteger:
        return {{asig, 'C', 10, 0},     {tarea, 'C', 10, 0}, {dia, 'I', 4, 0},  {hora, 'I', 4, 0},
                {codGrupo, 'C', 10, 0}, {prof, 'C', 10, 0},  {aula, 'C', 10, 0}};
    case SolucStorage::FoxProDouble:
    // Double columns are 8 bytes wide under either version byte.
    case SolucStorage::Dbase3Double:
        return {{asig, 'C', 10, 0},     {tarea, 'C', 10, 0}, {dia, 'B', 8, 0},  {hora, 'B', 8, 0},
                {codGrupo, 'C', 10, 0}, {prof, 'C', 10, 0},  {aula, 'C', 10, 0}};
    case SolucStorage::FoxProCurrency:
        return {{asig, 'C', 10, 0},     {tarea, 'C', 10, 0}, {dia, 'Y', 8, 4},  {hora, 'Y', 8, 4},
                {codGrupo, 'C', 10, 0}, {prof, 'C', 10, 0},  {aula, 'C', 10, 0}};
    // Same field list as FoxProInteger; only the 0x03 version byte that writeSoluc passes differs.
    case SolucStorage::Dbase3LittleInteger:
        return {{asig, 'C', 10, 0},     {tarea, 'C', 10, 0}, {dia, 'I', 4, 0},  {hora, 'I', 4, 0},
                {codGrupo, 'C', 10, 0}, {prof, 'C', 10, 0},  {aula, 'C', 10, 0}};
    case SolucStorage::Dbase3SortableInteger:
        // 'i' stands for an "I" field written as level 7 writes it.
        return {{asig, 'C', 10, 0},     {tarea, 'C', 10, 0}, {dia, 'i', 4, 0},  {hora, 'i', 4, 0},
                {codGrupo, 'C', 10, 0}, {prof, 'C', 10, 0},  {aula, 'C', 10, 0}};
    default:
        throw std::logic_error("not a hand-written storage");
    }
}

// Writes SOLUC through the table engine. DIA is a 4-byte integer in both level 7 storages; HORA is
// a 4-byte integer for Level7Integers and an 8-byte double otherwise.
void writeLevel7Soluc(const fs::path& file, const std::vector<SolucRow>& rows, SolucStorage storage,
                      const std::string& omitField)
{
    const FieldType horaType = storage == SolucStorage::Level7Integers ? FieldType::Integer : FieldType::Double;
    std::vector<dbase::FieldDef> fields = {
        character(field::ASIG, 10),
        character(field::TAREA, 10),
        {std::string(field::DIA), FieldType::Integer, 4, 0},
        {std::string(field::HORA), horaType, horaType == FieldType::Integer ? 4 : 8, 0},
        character(field::CODGRUPO, 10),
        character(field::PROF, 10),
        character(field::AULA, 10),
    };
    // The omitted field is dropped from the definition and `has` then skips its setter, so both
    // must stay keyed by the same name.
    std::erase_if(fields, [&](const dbase::FieldDef& f) { return f.name == omitField; });
    const auto has = [&](std::string_view name) { return name != omitField; };

    dbase::createTable(file, fields);
    dbase::Table soluc = dbase::Table::open(file);
    for (const SolucRow& row : rows) {
        soluc.append();
        if (has(field::ASIG))
            soluc.setText(field::ASIG, row.asig);
        if (has(field::TAREA))
            soluc.setText(field::TAREA, row.tarea);
        // An absent dia or hora is not set, which leaves the field blank; present values are cut
        // to int32, so 2.7 would be stored as 2.
        if (has(field::DIA) && row.dia)
            soluc.setInteger(field::DIA, static_cast<std::int32_t>(*row.dia));
        if (has(field::HORA) && row.hora) {
            if (horaType == FieldType::Integer)
                soluc.setInteger(field::HORA, static_cast<std::int32_t>(*row.hora));
            else
                soluc.setDouble(field::HORA, *row.hora);
        }
        if (has(field::CODGRUPO))
            soluc.setText(field::CODGRUPO, row.codGrupo);
        if (has(field::PROF))
            soluc.setText(field::PROF, row.prof);
        if (has(field::AULA))
            soluc.setText(field::AULA, row.aula);
        soluc.post();
    }
    soluc.close();
}

} // namespace

// Slot keys are the day digit followed by the slot number.
LookupTables weekTables()
{
    LookupTables t;
    t.grupos = {"1ESOA", "2BACH"};
    t.profesores = {"P1", "P2"};
    t.aulas = {{"A1", "AULA-101"}, {"A2", ""}, {"A1", "DUPLICADA"}, {"LAB", "LAB-F\xCDSICA"}};
    t.asignaturas = {{"MAT", "MAT"},
                     {"ABCDEFGHKL", "ABCDEFGHIJ"},
                     {"M\xDAS", "M\xDAS-ESO"},
                     {"GUA", "GUA", true},
                     {"REC", "REC", true}};
    const std::array<std::pair<const char*, const char*>, 6> times = {{{"08:00", "08:55"},
                                                                       {"08:55", "09:50"},
                                                                       {"09:50", "10:45"},
                                                                       {"11:15", "12:10"},
                                                                       {"12:10", "13:05"},
                                                                       {"13:05", "14:00"}}};
    // Days 1 and 2 each get slots 1 to 6 with the same times, e.g. slot 4 yields keys "14" and
    // "24", both 11:15 to 12:10.
    for (int slot = 1; slot <= 6; ++slot) {
        t.tramos.push_back({"1" + std::to_string(slot), times[slot - 1].first, times[slot - 1].second});
        t.tramos.push_back({"2" + std::to_string(slot), times[slot - 1].first, times[slot - 1].second});
    }
    // Key "112" is day 1, slot 12, at 15:00.
    t.tramos.push_back({"112", "15:00", "15:55"});
    // Days 3 to 8 get only slot 1, with keys "31" through "81".
    for (int day = 3; day <= 8; ++day)
        t.tramos.push_back({std::to_string(day) + "1", "08:00", "08:55"});
    return t;
}

SolucRow lesson(std::string asig, std::optional<double> dia, std::optional<double> hora, std::string grupo,
                std::string prof, std::string aula)
{
    return {std::move(asig), "CCM", dia, hora, std::move(grupo), std::move(prof), std::move(aula)};
}

SolucRow task(std::string tarea, std::optional<double> dia, std::optional<double> hora, std::string grupo,
              std::string prof, std::string aula)
{
    // The task key fills both ASIG and TAREA, which is how RoundTripTest tells tasks from lessons;
    // it is copied into both fields rather than moved.
    return {tarea, tarea, dia, hora, std::move(grupo), std::move(prof), std::move(aula)};
}

// Each table is created empty, filled row by row with append, the setters and post, and closed
// before the next one starts.
void writeLookupTables(const fs::path& folder, const LookupTables& t)
{
    writeKeyTable(folder, tables::GRUPOST, t.grupos, field::DESCRIP);
    writeKeyTable(folder, tables::PROFT, t.profesores, field::NOMBRE);

    dbase::Table aulas = createAndOpen(
        folder, tables::AULAT,
        {character(field::ABREV, 10), character(field::NOMBRE, 80), character(field::ABREV_GESTION, 20)});
    for (const Aula& aula : t.aulas) {
        aulas.append();
        aulas.setText(field::ABREV, aula.abrev);
        aulas.setText(field::ABREV_GESTION, aula.abrevGestion);
        aulas.post();
    }
    aulas.close();

    dbase::Table asignaturas = createAndOpen(folder, tables::ASIGNOMT,
                                             {character(field::COD, 10),
                                              character(field::NOMBRE, 80),
                                              {std::string(field::ESTAREA), FieldType::Logical, 1, 0},
                                              character(field::ABREV_GESTION, 10)});
    for (const Asignatura& asignatura : t.asignaturas) {
        asignaturas.append();
        asignaturas.setText(field::COD, asignatura.cod);
        asignaturas.setLogical(field::ESTAREA, asignatura.esTarea);
        asignaturas.setText(field::ABREV_GESTION, asignatura.abrevGestion);
        asignaturas.post();
    }
    asignaturas.close();

    dbase::Table tramos
        = createAndOpen(folder, tables::DIASHORAST,
                        {character(field::DIHO, 10), character(field::HORADESDE, 8), character(field::HORAHASTA, 8)});
    for (const Tramo& tramo : t.tramos) {
        tramos.append();
        tramos.setText(field::DIHO, tramo.diho);
        tramos.setText(field::HORADESDE, tramo.horaDesde);
        tramos.setText(field::HORAHASTA, tramo.horaHasta);
        tramos.post();
    }
    tramos.close();

    // ASIGT is created and closed at once, leaving it with its two columns and no rows.
    createAndOpen(folder, tables::ASIGT, {character(field::CASIG, 10), character(field::CGRUP, 10)}).close();
}

// Label used in test output; an enum value outside the listed ones gets "?".
const char* storageName(SolucStorage storage)
{
    switch (storage) {
    case SolucStorage::Level7IntegerDia_DoubleHora:
        return "Level7IntegerAndDouble";
    case SolucStorage::Level7Integers:
        return "Level7Integers";
    case SolucStorage::Dbase3Numeric:
        return "Dbase3Numeric";
    case SolucStorage::Dbase3Float:
        return "Dbase3Float";
    case SolucStorage::FoxProInteger:
        return "FoxProInteger";
    case SolucStorage::FoxProDouble:
        return "FoxProDouble";
    case SolucStorage::FoxProCurrency:
        return "FoxProCurrency";
    case SolucStorage::Dbase3LittleInteger:
        return "Dbase3LittleInteger";
    case SolucStorage::Dbase3SortableInteger:
        return "Dbase3SortableInteger";
    case SolucStorage::Dbase3Double:
        return "Dbase3Double";
    }
    return "?";
}

// Writes SOLUC under its table file name in folder. The level 7 storages go through the engine,
// all others through rawLayout and writeRawTable, and both paths drop omitField by name.
void writeSoluc(const fs::path& folder, const std::vector<SolucRow>& rows, SolucStorage storage,
                const std::string& omitField)
{
    const fs::path file = dbase::tableFile(folder, tables::SOLUC);
    switch (storage) {
    case SolucStorage::Level7IntegerDia_DoubleHora:
    case SolucStorage::Level7Integers:
        writeLevel7Soluc(file, rows, storage, omitField);
        return;
    case SolucStorage::Dbase3Numeric:
    case SolucStorage::Dbase3Float:
    case SolucStorage::FoxProInteger:
    case SolucStorage::FoxProDouble:
    case SolucStorage::FoxProCurrency:
    case SolucStorage::Dbase3LittleInteger:
    case SolucStorage::Dbase3SortableInteger:
    case SolucStorage::Dbase3Double: {
        std::vector<RawField> fields = rawLayout(storage);
        std::erase_if(fields, [&](const RawField& f) { return f.name == omitField; });
        const bool foxPro = storage == SolucStorage::FoxProInteger || storage == SolucStorage::FoxProDouble
            || storage == SolucStorage::FoxProCurrency;
        // Version 0x30 for the three FoxPro storages and 0x03 for the dBase ones, Dbase3Double
        // included.
        writeRawTable(file, foxPro ? 0x30 : 0x03, fields, rows);
        return;
    }
    }
}

// Starts from the Dbase3Numeric layout and turns the named column into a C column of the given
// width, so encode writes text there. It then patches that column's type byte in the written file
// to type.
void writeSolucRetyped(const fs::path& folder, const std::vector<SolucRow>& rows, const std::string& name, char type,
                       int width)
{
    std::vector<RawField> fields = rawLayout(SolucStorage::Dbase3Numeric);
    std::size_t retyped = fields.size();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name == name) {
            fields[i] = {name, 'C', width, 0};
            retyped = i;
        }
    }
    const fs::path file = dbase::tableFile(folder, tables::SOLUC);
    writeRawTable(file, 0x03, fields, rows);
    std::string bytes = readFile(file);
    // Descriptor i starts at 32 + 32 * i and its type byte is 11 further on; e.g. OBS, at index 0,
    // gives offset 43, and ASIG, at index 1, gives offset 75.
    bytes[32 + 32 * retyped + 11] = type;
    writeFile(file, bytes);
}

void writeSolucCodePageFile(const fs::path& folder, const std::string& text)
{
    writeFile(folder / "SOLUC.cpg", text);
}

// Rewrites the finished SOLUC file in place, so writeSoluc must have run first.
void setSolucLanguageDriver(const fs::path& folder, unsigned char id, const std::string& name)
{
    const fs::path file = dbase::tableFile(folder, tables::SOLUC);
    std::string bytes = readFile(file);
    // Offset 29 is where writeRawTable puts its language driver byte.
    bytes[29] = static_cast<char>(id);
    // The name is written only when the version byte has 4 in its low three bits, the level 7 case
    // the header describes. It is padded or cut to 32 bytes and replaces offsets 32 to 63.
    if ((bytes[0] & 7) == 4) {
        std::string stored = name;
        stored.resize(32, '\0');
        bytes.replace(32, 32, stored);
    }
    writeFile(file, bytes);
}

fs::path writeCentreDocument(const fs::path& folder, const std::string& name)
{
    const fs::path file = folder / name;
    writeFile(file,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<Centro Codigo=\"38001234\" Nombre=\"IES Prueba\" CursoEscolar=\"2024-2025\" Version=\"1.0\">"
              "<Materias><Materia Codigo=\"MAT\" Denominacion=\"Matemáticas\"/></Materias></Centro>\n");
    return file;
}

// A self-closing horario anywhere yields an empty string first. Otherwise the text between the
// first <horario> and the first </horario> is returned, and a document lacking either tag throws.
std::string horarioContent(const std::string& documentBytes)
{
    if (documentBytes.find("<horario/>") != std::string::npos)
        return {};
    const std::size_t open = documentBytes.find("<horario>");
    const std::size_t close = documentBytes.find("</horario>");
    if (open == std::string::npos || close == std::string::npos)
        throw std::runtime_error("no horario element in the document");
    const std::size_t start = open + std::strlen("<horario>");
    return documentBytes.substr(start, close - start);
}

// Builds the expected horario text with no separators between elements, attributes in a fixed
// order and escaped values, so a test can compare it byte for byte with horarioContent's result.
std::string serialized(const std::vector<Actividad>& activities)
{
    std::string out;
    for (const Actividad& a : activities) {
        out += "<actividad tipo=\"" + testsupport::escapedAttribute(a.tipo) + "\" codigoProfesor=\""
            + testsupport::escapedAttribute(a.codigoProfesor) + "\" codigoGrupo=\""
            + testsupport::escapedAttribute(a.codigoGrupo) + "\" codigoMateria=\""
            + testsupport::escapedAttribute(a.codigoMateria) + "\" codigoAula=\""
            + testsupport::escapedAttribute(a.codigoAula) + "\" dia=\"" + testsupport::escapedAttribute(a.dia)
            + "\" HoraInicio=\"" + testsupport::escapedAttribute(a.horaInicio) + "\" HoraFin=\""
            + testsupport::escapedAttribute(a.horaFin) + "\"/>";
    }
    return out;
}

} // namespace quelvane::deliverytest
