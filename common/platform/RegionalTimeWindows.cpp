/*
 * Formats a time_t as the local date and time, using the user's own short-date and time patterns
 * through the Win32 formatting calls, and returns the wide result as UTF-8.
 */
#include "common/platform/RegionalTime.h"

#include <string>
#include <windows.h>

namespace quelvane::platform {

namespace {

std::string utf8(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // The size counts the closing null, so one less is kept: "ab" gives 3 and a 2-byte string,
    // while 0 (failure) or 1 (empty) gives an empty string.
    std::string out(size > 1 ? size - 1 : 0, '\0');
    if (size > 1)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

// One of the user's regional formats (LOCALE_SSHORTDATE, LOCALE_STIMEFORMAT); empty when the
// system gives none, which the formatting calls take as the locale's default.
std::wstring userFormat(LCTYPE which)
{
    wchar_t format[80] = {};
    if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, which, format, 80) <= 0)
        return {};
    return format;
}

} // namespace

std::string regionalDateTime(std::time_t when)
{
    std::tm local {};
    localtime_s(&local, &when);
    SYSTEMTIME time {};
    time.wYear = static_cast<WORD>(local.tm_year + 1900);
    // tm counts months from 0 and years from 1900, but SYSTEMTIME wants calendar values, so tm_mon
    // 0 becomes wMonth 1.
    time.wMonth = static_cast<WORD>(local.tm_mon + 1);
    time.wDay = static_cast<WORD>(local.tm_mday);
    time.wDayOfWeek = static_cast<WORD>(local.tm_wday);
    time.wHour = static_cast<WORD>(local.tm_hour);
    time.wMinute = static_cast<WORD>(local.tm_min);
    time.wSecond = static_cast<WORD>(local.tm_sec);
    const std::wstring datePattern = userFormat(LOCALE_SSHORTDATE);
    const std::wstring timePattern = userFormat(LOCALE_STIMEFORMAT);
    wchar_t date[128] = {};
    wchar_t clock[128] = {};
    // DATE_SHORTDATE goes with a null pattern only when no user pattern was read; with a pattern
    // the flags are 0. If nothing is written, the zeroed buffer yields an empty part.
    GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, datePattern.empty() ? DATE_SHORTDATE : 0, &time,
                    datePattern.empty() ? nullptr : datePattern.c_str(), date, 128, nullptr);
    GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &time, timePattern.empty() ? nullptr : timePattern.c_str(), clock,
                    128);
    return utf8(date) + " " + utf8(clock);
}

} // namespace quelvane::platform
