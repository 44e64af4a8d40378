/*
 * Turns a SwapRecord into sealed text and back, and drives a swap of working tables through its
 * stages and its recovery after a crash. swapRecordText always writes version 3 as key=value
 * lines. readSwapRecord accepts versions 1 to 3 and refuses the whole record on an unknown key, a
 * bad value, a repeated centre line or a missing required field. A swap writes the record with
 * beginSwap and renames it with markSwapDone; endSwap removes the hidden folders and then the
 * record. recoverSwap reads whichever of the two names is present, finishes or rolls back the swap
 * by what it finds aside and staged, and matches the intake record to the tables.
 */
#include "workfolder/SwapRecord.h"

#include "common/Error.h"
#include "common/hash/Crc32c.h"
#include "common/hash/SealedText.h"
#include "common/hash/Sha256.h"
#include "common/platform/Files.h"
#include "common/platform/PathText.h"
#include "common/text/Text.h"
#include "store/IntakeRecord.h"
#include "store/LineText.h"
#include "store/RecoveryNote.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <system_error>

namespace quelvane::workfolder {

namespace fs = std::filesystem;

using store::lineEscaped;
using store::lineUnescaped;
using store::putIntakeRecordText;

namespace {

// Version 3 escapes its values (LineText.h) and lists the incoming files with sizes and checks,
// each a SHA-256 or a CRC-32C. Records left by older versions of the program are still finished
// or undone: version 2 checks by SHA-256 alone, version 1 lists names alone and escapes nothing.
constexpr std::string_view firstLine = "quelvane-swap 3";
constexpr std::string_view firstLineV2 = "quelvane-swap 2";
constexpr std::string_view firstLineV1 = "quelvane-swap 1";
// Tells an intake's check from a restore's digest; a bare 64-digit text is a SHA-256.
constexpr std::string_view crcPrefix = "crc32c:";
constexpr std::string_view asidePrefix = ".quelvane-aside-";

// symlink_status looks at the entry itself, so a link whose target is gone still counts, while an
// entry whose status cannot be read counts as absent.
bool present(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// A plain name of a file or folder directly inside the working folder.
bool plainName(std::string_view name)
{
    // Refusing both separators, the drive colon and line breaks keeps a name inside the working
    // folder and on one line of the record.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:\n\r") == std::string_view::npos;
}

// The prefix alone is refused: something must follow it, as in ".quelvane-aside-x".
bool hiddenFolderName(std::string_view name, std::initializer_list<std::string_view> prefixes)
{
    return plainName(name) && std::any_of(prefixes.begin(), prefixes.end(), [name](std::string_view prefix) {
               return name.size() > prefix.size() && name.starts_with(prefix);
           });
}

// Compares after text::upperAscii, so "tabla.dbf" and "TABLA.DBF" match.
bool sameLetters(std::string_view a, std::string_view b)
{
    return text::upperAscii(a) == text::upperAscii(b);
}

std::int64_t nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Any kind other than "restore" gets the intake's wording.
std::string kindOf(const SwapOwner& owner, std::string_view intake, std::string_view restore)
{
    return std::string(owner.kind == "restore" ? restore : intake);
}

std::string damaged(const fs::path& workingFolder, const fs::path& file)
{
    return "El registro " + platform::pathText(file)
        + " de un cambio de tablas que quedó a medias en la carpeta de trabajo «" + platform::pathText(workingFolder)
        + "» está dañado, y no se sabe qué tablas poner: no se ha cambiado nada. Las tablas anteriores pueden estar "
          "en una carpeta oculta "
        + std::string(asidePrefix) + "… de esa carpeta; pida ayuda para revisarla.";
}

// A folder under the record's name gets its own message instead of a failure to read, and a record
// that does not parse is reported as damaged; nothing is moved in either case.
SwapRecord readRecordFile(const fs::path& workingFolder, const fs::path& file)
{
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(file, error)))
        throw Error("En la carpeta de trabajo «" + platform::pathText(workingFolder) + "» hay una carpeta llamada "
                    + platform::pathText(file.filename())
                    + ", el nombre del archivo en el que este programa anota cada cambio de tablas; esa carpeta no es "
                      "de este programa y le impide trabajar: no se ha cambiado nada. Muévala a otro sitio o "
                      "cámbiele el nombre y vuelva a intentarlo.");
    const std::optional<SwapRecord> record = readSwapRecord(platform::readFile(file));
    if (!record)
        throw Error(damaged(workingFolder, file));
    return *record;
}

// Whether the working folder's entry `name`, which a swap put in, is an old file instead: one of
// the outgoing files that is not (or no longer) aside, under this name or, where the file system
// ignores letter case, under another spelling of it.
bool isOldFile(const fs::path& workingFolder, const fs::path& aside, const SwapRecord& record, const std::string& name)
{
    // An outgoing name still aside has moved, so the working folder's entry cannot be it. One no
    // longer aside counts only when it is the same entry, by spelling or by fs::equivalent; an
    // error from fs::equivalent counts as not the same.
    for (const std::string& old : record.outgoing) {
        if (!sameLetters(old, name) || present(aside / old))
            continue;
        std::error_code error;
        if (old == name || fs::equivalent(workingFolder / old, workingFolder / name, error))
            return true;
    }
    return false;
}

// "<sha256>" or "crc32c:<8 hexadecimal digits>".
std::string checkText(const StagedFile& file)
{
    if (!file.crc32c)
        return file.sha256;
    // Eight hex digits plus the terminating null. %08x pads, so 0x1a is written "0000001a", the
    // exact form crcFrom reads back.
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", *file.crc32c);
    return std::string(crcPrefix) + digits;
}

} // namespace

// Ids, paths and intake-record texts are escaped so that a line break in them cannot start a new
// line of the record. The in lines put size and check before the name, so a name with spaces still
// parses.
std::string swapRecordText(const SwapRecord& record)
{
    // Keeps "none" apart from an empty record, which is written "text:".
    const auto centreText = [](const std::optional<std::string>& text) {
        return text ? "text:" + lineEscaped(*text) : std::string("none");
    };
    // Always the newest version line, which the reader checks before any other line.
    std::string out = std::string(firstLine) + "\n";
    out += "kind=" + record.owner.kind + "\n";
    out += "backup=" + lineEscaped(record.owner.backupId) + "\n";
    out += "backup-folder=" + lineEscaped(platform::pathText(record.owner.backupFolder)) + "\n";
    out += "started=" + std::to_string(record.startedMs) + "\n";
    out += "aside=" + record.aside + "\n";
    out += "staging=" + record.staging + "\n";
    for (const std::string& name : record.outgoing)
        out += "out=" + name + "\n";
    for (const StagedFile& file : record.incoming)
        out += "in=" + checkText(file) + " " + std::to_string(file.size) + " " + file.name + "\n";
    // The three centre lines go together; the reader refuses a record that has only some of them.
    if (record.centre) {
        out += "centre-store=" + lineEscaped(platform::pathText(record.centre->store)) + "\n";
        out += "centre-before=" + centreText(record.centre->before) + "\n";
        out += "centre-after=" + centreText(record.centre->after) + "\n";
    }
    // The reader refuses whatever hash::unsealedText does not accept, before looking at any line.
    return hash::sealedText(out);
}

namespace {

bool isDigest(std::string_view text)
{
    // Lowercase only: a digest spelled in capitals is not taken as one.
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

std::optional<std::uint32_t> crcFrom(std::string_view text)
{
    if (!text.starts_with(crcPrefix))
        return std::nullopt;
    text.remove_prefix(crcPrefix.size());
    // Exactly eight lowercase hex digits, so the from_chars below can neither overflow 32 bits nor
    // stop short.
    if (text.size() != 8 || text.find_first_not_of("0123456789abcdef") != std::string_view::npos)
        return std::nullopt;
    std::uint32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return value;
}

// How a record lists the incoming files.
enum class Checks { None, Sha256, Sha256OrCrc };

// "<check> <size> <name>"; in version 1, the name alone.
std::optional<StagedFile> stagedFileFrom(std::string_view value, Checks checks)
{
    // With "crc32c:0000001a 1234 TABLA.DBF", the first space is at 15 and the second at 20, giving
    // the check, the size 1234 and the name TABLA.DBF. Everything after the second space is the
    // name, spaces included.
    StagedFile file;
    if (checks != Checks::None) {
        const std::size_t checkEnd = value.find(' ');
        const std::size_t sizeEnd = value.find(' ', checkEnd == std::string_view::npos ? value.size() : checkEnd + 1);
        // Fewer than two spaces leave no room for a name.
        if (sizeEnd == std::string_view::npos)
            return std::nullopt;
        const std::string_view check = value.substr(0, checkEnd);
        // Version 2 takes a digest only: a CRC there leaves both checks empty, and the line is
        // refused.
        if (isDigest(check))
            file.sha256 = std::string(check);
        else if (checks == Checks::Sha256OrCrc)
            file.crc32c = crcFrom(check);
        if (file.sha256.empty() && !file.crc32c)
            return std::nullopt;
        const std::string_view size = value.substr(checkEnd + 1, sizeEnd - checkEnd - 1);
        const auto [at, error] = std::from_chars(size.data(), size.data() + size.size(), file.size);
        // The size must be all digits: a sign, a blank or trailing text refuses the line.
        if (error != std::errc() || at != size.data() + size.size())
            return std::nullopt;
        value.remove_prefix(sizeEnd + 1);
    }
    if (!plainName(value))
        return std::nullopt;
    file.name = std::string(value);
    return file;
}

// "none" or "text:<escaped>".
bool centreTextFrom(std::string_view value, std::optional<std::string>& text)
{
    // The raw value is unescaped here, once, and a value that lineUnescaped rejects refuses the
    // line.
    if (value == "none") {
        text.reset();
        return true;
    }
    if (!value.starts_with("text:"))
        return false;
    text = lineUnescaped(value.substr(5));
    return text.has_value();
}

} // namespace

std::optional<SwapRecord> readSwapRecord(std::string_view text)
{
    const std::optional<std::string_view> body = hash::unsealedText(text);
    if (!body)
        return std::nullopt;
    std::string_view rest = *body;
    SwapRecord record;
    bool first = true;
    bool escapedValues = true;
    Checks checks = Checks::Sha256OrCrc;
    bool centreStore = false, centreBefore = false, centreAfter = false;
    CentreRecordChange centre;
    // After the version line, each line is "key=value". An empty body leaves first set, and the
    // record is refused below.
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        if (first) {
            if (line != firstLine && line != firstLineV2 && line != firstLineV1)
                return std::nullopt;
            // Version 1 values are taken as written, with no unescaping.
            escapedValues = line != firstLineV1;
            checks = line == firstLine ? Checks::Sha256OrCrc : line == firstLineV2 ? Checks::Sha256 : Checks::None;
            first = false;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return std::nullopt;
        const std::string_view key = line.substr(0, equals);
        const std::string_view raw = line.substr(equals + 1);
        // Escaped versions unescape every value here, but the in and centre lines are parsed from
        // the raw text, each by its own rules.
        std::optional<std::string> value = escapedValues ? lineUnescaped(raw) : std::string(raw);
        if (!value)
            return std::nullopt;
        // A kind other than intake or restore, a folder name without its prefix or a name that is
        // not plain falls through to the last branch and refuses the whole record.
        if (key == "kind" && (*value == "intake" || *value == "restore"))
            record.owner.kind = *value;
        else if (key == "backup")
            record.owner.backupId = *value;
        else if (key == "backup-folder")
            record.owner.backupFolder = platform::pathFromText(*value);
        else if (key == "started") {
            const auto [at, error] = std::from_chars(value->data(), value->data() + value->size(), record.startedMs);
            if (error != std::errc() || at != value->data() + value->size())
                return std::nullopt;
        } else if (key == "aside" && hiddenFolderName(*value, {asidePrefix}))
            record.aside = *value;
        else if (key == "staging" && hiddenFolderName(*value, {intakeStagingPrefix, restoreStagingPrefix}))
            record.staging = *value;
        else if (key == "out" && plainName(*value))
            record.outgoing.push_back(*value);
        else if (key == "in") {
            std::optional<StagedFile> file = stagedFileFrom(raw, checks);
            if (!file)
                return std::nullopt;
            record.incoming.push_back(std::move(*file));
        } else if (key == "centre-store" && escapedValues && !value->empty() && !centreStore) {
            centre.store = platform::pathFromText(*value);
            centreStore = true;
        } else if (key == "centre-before" && escapedValues && !centreBefore && centreTextFrom(raw, centre.before))
            centreBefore = true;
        else if (key == "centre-after" && escapedValues && !centreAfter && centreTextFrom(raw, centre.after))
            centreAfter = true;
        else
            return std::nullopt;
    }
    // The backup lines may be absent, for a swap with no backup; kind and both hidden folders may
    // not.
    if (first || record.owner.kind.empty() || record.aside.empty() || record.staging.empty())
        return std::nullopt;
    if (centreStore || centreBefore || centreAfter) {
        if (!(centreStore && centreBefore && centreAfter))
            return std::nullopt;
        record.centre = std::move(centre);
    }
    return record;
}

void beginSwap(const fs::path& workingFolder, const SwapRecord& record)
{
    platform::atomicWriteFile(workingFolder / swapRecordName, swapRecordText(record));
}

// The folder is synced after the rename so that the done name lasts before any tidying. A run
// stopped after this only tidies and never puts the old files back.
void markSwapDone(const fs::path& workingFolder)
{
    platform::renameFile(workingFolder / swapRecordName, workingFolder / swapDoneName);
    platform::syncFolder(workingFolder);
}

// The hidden folders go before the record, so that while either remains, a record still names it
// for the next run. A failure removing a folder propagates with the record still there.
void endSwap(const fs::path& workingFolder, const SwapRecord& record)
{
    platform::discardFolder(workingFolder / record.aside);
    platform::discardFolder(workingFolder / record.staging);
    try {
        platform::removeFile(workingFolder / swapDoneName);
        platform::removeFile(workingFolder / swapRecordName);
        platform::syncFolder(workingFolder);
    } catch (const Error&) {
        // Every file is where it belongs; the next run that finds the record tidies again.
    }
}

// With no centre change, the intake record is left as it is.
void settleCentreRecord(const fs::path& workingFolder, const SwapRecord& record, bool after)
{
    if (!record.centre)
        return;
    const CentreRecordChange& centre = *record.centre;
    try {
        // after picks the record of the incoming tables, otherwise that of the outgoing ones;
        // either may be nothing, which leaves no record.
        putIntakeRecordText(centre.store, workingFolder, after ? centre.after : centre.before);
    } catch (const Error&) {
        // No record at all rather than one of the other tables: delivery then says it could not
        // check the centre.
        putIntakeRecordText(centre.store, workingFolder, std::nullopt);
    }
}

// symlink_status is used so that a link in the staging folder is not taken for a staged file.
bool stagedFileIntact(const platform::ShownFolder& stagingFolder, const StagedFile& file)
{
    const fs::path path = stagingFolder.path() / file.name;
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(path, error)))
        return false;
    // Entries of version-1 records carry no check, so being there is enough.
    if (!file.crc32c && file.sha256.empty())
        return true;
    hash::Crc32c crc;
    hash::Sha256 digest;
    // Only one hash is fed, the CRC when the entry has one and the digest otherwise, and the size
    // read must match as well.
    const std::uintmax_t size = platform::readFilePieces(
        path,
        [&](std::string_view piece) {
            if (file.crc32c)
                crc.update(piece);
            else
                digest.update(piece);
        },
        stagingFolder.shown(path));
    return size == file.size && (file.crc32c ? crc.value() == *file.crc32c : digest.finishHex() == file.sha256);
}

// Either name means that a swap, finished or not, still waits for its recovery or its tidying.
bool swapPending(const fs::path& workingFolder)
{
    return present(workingFolder / swapRecordName) || present(workingFolder / swapDoneName);
}

// rename is passed in so that each caller chooses how a file moves back; recoverSwap uses
// platform::renameFile.
void rollBackSwap(const fs::path& workingFolder, const fs::path& staging, const SwapRecord& record,
                  const std::function<void(const fs::path&, const fs::path&)>& rename)
{
    // An incoming file is removed only when it has left the staging folder, is in the working
    // folder and is not an outgoing file that never went aside. For an outgoing TABLA.DBF that
    // never moved, the TABLA.DBF in the working folder is that old file and stays.
    const fs::path aside = workingFolder / record.aside;
    // The new files first: until the old ones are back, a name shared by both is the new file's.
    for (const StagedFile& file : record.incoming)
        if (!present(staging / file.name) && present(workingFolder / file.name)
            && !isOldFile(workingFolder, aside, record, file.name))
            platform::removeFile(workingFolder / file.name);
    // Only names still aside move back; an outgoing file that never went aside is already in
    // place.
    for (auto name = record.outgoing.rbegin(); name != record.outgoing.rend(); ++name)
        if (present(aside / *name))
            rename(aside / *name, workingFolder / *name);
    // The moves are made lasting before the intake record changes and before endSwap removes the
    // record. If a move throws, the record stays for the next run.
    platform::syncFolder(workingFolder);
    settleCentreRecord(workingFolder, record, false);
    endSwap(workingFolder, record);
}

// The done name is looked at first. It means every file went in, so only the intake record and the
// tidying are left, and the swap counts as completed.
std::optional<SwapRecovery> recoverSwap(const fs::path& workingFolder)
{
    if (present(workingFolder / swapDoneName)) {
        const SwapRecord record = readRecordFile(workingFolder, workingFolder / swapDoneName);
        settleCentreRecord(workingFolder, record, true);
        endSwap(workingFolder, record);
        store::keepRecoveryNote(record.owner.backupFolder, {true, nowMs()});
        return SwapRecovery {record.owner, true};
    }
    if (!present(workingFolder / swapRecordName))
        return std::nullopt;
    const SwapRecord record = readRecordFile(workingFolder, workingFolder / swapRecordName);
    const fs::path aside = workingFolder / record.aside;
    const fs::path staging = workingFolder / record.staging;

    // Finished when every old file had gone aside and every new one is still at hand, as the run
    // built it: the new files that had not gone in yet follow. Otherwise the old files come back.
    const bool allAside = std::all_of(record.outgoing.begin(), record.outgoing.end(),
                                      [&](const std::string& name) { return present(aside / name); });
    // Both hold for empty lists. With three old files all aside, new A already in the working
    // folder and new B still staged and intact, B is moved in and the swap completes. If one old
    // file is still in place, or B is staged but changed, the old files come back.
    const bool newAtHand = std::all_of(record.incoming.begin(), record.incoming.end(), [&](const StagedFile& file) {
        return present(staging / file.name) ? stagedFileIntact(staging, file) : present(workingFolder / file.name);
    });
    if (allAside && newAtHand) {
        for (const StagedFile& file : record.incoming)
            if (present(staging / file.name))
                platform::renameFile(staging / file.name, workingFolder / file.name);
        // Files are synced in place, the intake record is matched, the record is renamed done, and
        // only then tidied, so a stop at any point resumes from the right name.
        platform::syncFolder(workingFolder);
        settleCentreRecord(workingFolder, record, true);
        markSwapDone(workingFolder);
        endSwap(workingFolder, record);
        store::keepRecoveryNote(record.owner.backupFolder, {true, nowMs()});
        return SwapRecovery {record.owner, true};
    }
    rollBackSwap(workingFolder, staging, record,
                 [](const fs::path& from, const fs::path& to) { platform::renameFile(from, to); });
    // The note in the backup's folder says, with the time, that the swap was undone.
    store::keepRecoveryNote(record.owner.backupFolder, {false, nowMs()});
    return SwapRecovery {record.owner, false};
}

std::string describe(const SwapRecovery& recovery)
{
    std::string out = kindOf(recovery.owner, "Una carga anterior", "Una restauración anterior")
        + " se interrumpió a mitad del cambio de tablas; antes de seguir, "
        + (recovery.completed ? "se ha completado ese cambio."
                              : "se han devuelto a su sitio las tablas de antes de él.");
    // The backup id is added only when the swap had one.
    if (!recovery.owner.backupId.empty())
        out += " La copia de seguridad de antes de ese cambio es la " + recovery.owner.backupId + ".";
    return out;
}

std::string pendingSwapText(const fs::path& workingFolder)
{
    return "Una carga o restauración anterior quedó a medias en la carpeta de trabajo «"
        + platform::pathText(workingFolder)
        + "»: la próxima carga, restauración o entrega completará ese cambio de tablas o devolverá las tablas de "
          "antes, antes de hacer nada más.";
}

} // namespace quelvane::workfolder
