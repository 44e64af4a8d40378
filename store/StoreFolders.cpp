/*
 * Makes and lists the store's id folders, whose names start with a UTC time "YYYYMMDD-hhmmss-mmm"
 * and end in a random suffix, so that names sort by age. It also converts those times to and from
 * milliseconds. newIdFolder makes a folder later than every existing one. UnfinishedFolders takes
 * the store's lock, removes the folders of stopped runs when it holds the lock alone, and ends
 * holding it shared.
 */
#include "store/StoreFolders.h"

#include "common/Error.h"
#include "common/platform/Files.h"
#include "common/platform/PathText.h"
#include "common/platform/RandomSuffix.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>

namespace quelvane::store {

namespace fs = std::filesystem;

namespace {

struct UtcTime {
    int year;
    unsigned month, day;
    long hours, minutes, seconds, ms;
};

UtcTime utcTime(std::int64_t ms)
{
    using namespace std::chrono;
    const sys_time<milliseconds> when {milliseconds {ms}};
    // floor, not a cast, rounds a time before 1970 down to its day, so the time of day is never
    // negative.
    const sys_days day = floor<days>(when);
    const year_month_day date {day};
    const hh_mm_ss time {when - day};
    return {static_cast<int>(date.year()),
            static_cast<unsigned>(date.month()),
            static_cast<unsigned>(date.day()),
            static_cast<long>(time.hours().count()),
            static_cast<long>(time.minutes().count()),
            static_cast<long>(time.seconds().count()),
            static_cast<long>(time.subseconds().count())};
}

template <typename Number> bool parseNumber(std::string_view text, Number& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

std::string isoUtcTime(std::int64_t ms)
{
    const UtcTime t = utcTime(ms);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02ld.%03ldZ", t.year, t.month, t.day, t.hours,
                  t.minutes, t.seconds, t.ms);
    // For example, 1714558923123 gives "2024-05-01T10:22:03.123Z", and idTime gives
    // "20240501-102203-123" for the same value.
    return text;
}

std::string idTime(std::int64_t ms)
{
    const UtcTime t = utcTime(ms);
    char text[48];
    std::snprintf(text, sizeof text, "%04d%02u%02u-%02ld%02ld%02ld-%03ld", t.year, t.month, t.day, t.hours, t.minutes,
                  t.seconds, t.ms);
    return text;
}

std::optional<std::int64_t> idTimeMs(std::string_view id)
{
    // YYYYMMDD-hhmmss-mmm
    if (id.size() < 19 || id[8] != '-' || id[15] != '-')
        return std::nullopt;
    // parseNumber fails unless from_chars consumes the whole slice, so a field such as "1a" or
    // "+1" is refused.
    const auto number = [id](std::size_t at, std::size_t length) -> std::optional<unsigned> {
        unsigned value = 0;
        if (!parseNumber(id.substr(at, length), value))
            return std::nullopt;
        return value;
    };
    // Only the first 19 characters are read, so the random suffix after them is ignored.
    const auto y = number(0, 4), mo = number(4, 2), d = number(6, 2);
    const auto h = number(9, 2), mi = number(11, 2), s = number(13, 2), ms = number(16, 3);
    if (!y || !mo || !d || !h || !mi || !s || !ms)
        return std::nullopt;
    using namespace std::chrono;
    const year_month_day date {year {static_cast<int>(*y)}, month {*mo}, day {*d}};
    // date.ok() refuses a day such as February 30 or a month 13; the milliseconds need no check,
    // since three digits are at most 999.
    if (!date.ok() || *h > 23 || *mi > 59 || *s > 59)
        return std::nullopt;
    const sys_time<milliseconds> when
        = sys_days {date} + hours {*h} + minutes {*mi} + seconds {*s} + milliseconds {*ms};
    return when.time_since_epoch().count();
}

bool sameFolder(const fs::path& a, const fs::path& b)
{
    std::error_code error;
    // equivalent says yes only for paths that exist; otherwise the absolute texts are compared.
    if (fs::equivalent(a, b, error))
        return true;
    return platform::absolutePath(a) == platform::absolutePath(b);
}

void ensureFolder(const fs::path& folder)
{
    std::error_code error;
    if (fs::is_directory(folder, error))
        return;
    // Parents are made first, from the top down. The comparison with itself stops the recursion at
    // a root, whose parent is itself.
    if (folder.has_parent_path() && folder.parent_path() != folder)
        ensureFolder(folder.parent_path());
    // If createFolder fails but a folder is there after all, it is accepted; anything else there
    // is a file.
    if (!platform::createFolder(folder) && !fs::is_directory(folder, error))
        throw Error("No se pudo crear la carpeta " + platform::pathText(folder)
                    + ": ya hay un archivo con ese nombre.");
}

std::vector<fs::path> idFolders(const fs::path& store)
{
    std::vector<fs::path> folders;
    std::error_code error;
    // A listing that fails, or a store that does not exist, gives what was read so far, possibly
    // nothing.
    for (fs::directory_iterator it(store, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (it->is_directory(typeError) && idTimeMs(platform::pathText(it->path().filename())))
            folders.push_back(it->path());
    }
    return folders;
}

StoreFolder newIdFolder(const fs::path& store)
{
    using namespace std::chrono;
    ensureFolder(store);
    StoreFolder made;
    made.createdMs = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // The time is moved past the newest existing id, so a new id sorts last even when the clock is
    // behind. With "20240501-102203-123-..." present and an earlier clock reading, the new id
    // starts "20240501-102203-124".
    for (const fs::path& folder : idFolders(store))
        if (const auto earlier = idTimeMs(platform::pathText(folder.filename())); earlier && *earlier >= made.createdMs)
            made.createdMs = *earlier + 1;
    for (int attempt = 0;; ++attempt) {
        made.id = idTime(made.createdMs) + "-" + platform::randomSuffix(4);
        made.folder = store / made.id;
        if (platform::createFolder(made.folder))
            return made;
        // There are eleven tries, each with a new random suffix, before giving up.
        if (attempt == 10)
            throw Error("No se pudo crear la carpeta " + platform::pathText(made.folder) + ": ya existe.");
    }
}

namespace {

// Hidden, and never an id: idFolders passes it by.
constexpr std::string_view storeLockName = ".quelvane-lock";

std::string storeLockFailure(const fs::path& file, const std::string& why)
{
    return "No se pudo bloquear el archivo " + platform::pathText(file) + " del almacén de copias: " + why + ".";
}

} // namespace

UnfinishedFolders::UnfinishedFolders(const fs::path& store, std::string_view manifestName)
{
    using Lock = platform::FileLock;
    ensureFolder(store);
    const fs::path file = store / storeLockName;
    if (lock_.open(file, Lock::Access::Create) != Lock::Opened::Yes)
        throw Error(storeLockFailure(file, lock_.failure()));
    // true asks for the lock alone, which is granted only when no other run holds it through this
    // constructor.
    const Lock::Locked alone = lock_.tryLock(true);
    if (alone == Lock::Locked::Failed)
        throw Error(storeLockFailure(file, lock_.failure()));
    if (alone == Lock::Locked::Yes) {
        for (const fs::path& folder : idFolders(store)) {
            std::error_code error;
            // An id folder without its manifest, which is written last, belongs to a run that
            // stopped. A folder whose manifest cannot be checked is left.
            if (!fs::exists(folder / manifestName, error) && !error)
                platform::discardFolder(folder);
        }
        // Let go and taken again shared: a lock cannot be eased in place on every system.
        if (lock_.open(file, Lock::Access::Create) != Lock::Opened::Yes)
            throw Error(storeLockFailure(file, lock_.failure()));
    }
    // Refused only while another run tidies, which takes no longer than removing a few folders.
    for (int attempt = 0;; ++attempt) {
        const Lock::Locked shared = lock_.tryLock(false);
        if (shared == Lock::Locked::Yes)
            return;
        if (shared == Lock::Locked::Failed)
            throw Error(storeLockFailure(file, lock_.failure()));
        // 501 tries, 10 ms apart, wait about five seconds for another run's tidying.
        if (attempt == 500)
            throw Error(storeLockFailure(file, "otro programa lo tiene bloqueado; vuelva a intentarlo"));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace quelvane::store
