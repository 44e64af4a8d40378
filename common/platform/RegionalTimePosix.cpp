#include "common/platform/RegionalTime.h"

#include <array>
#include <langinfo.h>
#include <locale.h>

namespace quelvane::platform {

namespace {

// The environment's LC_TIME locale, held only for one call: the process-wide locale is left
// alone, so that nothing else changes its number or text formats behind our back.
class TimeLocale {
public:
    TimeLocale()
        : locale_(newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0)))
    {
        if (locale_ == static_cast<locale_t>(0))
            locale_ = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
        const std::string name = nl_langinfo_l(_NL_LOCALE_NAME(LC_TIME), locale_);
        neutral_ = name == "C" || name == "POSIX" || name.starts_with("C.");
    }
    ~TimeLocale()
    {
        if (locale_ != static_cast<locale_t>(0))
            freelocale(locale_);
    }
    TimeLocale(const TimeLocale&) = delete;
    TimeLocale& operator=(const TimeLocale&) = delete;

    std::string format(nl_item item, const std::tm& when) const
    {
        // The neutral locale is no regional setting, and its month-first date reads wrongly to
        // the staff who use this program: day first, as the host's own dates are.
        const char* pattern = item == D_FMT && neutral_ ? "%d/%m/%y" : nl_langinfo_l(item, locale_);
        std::array<char, 256> buffer {};
        const std::size_t length = strftime_l(buffer.data(), buffer.size(), pattern, &when, locale_);
        return std::string(buffer.data(), length);
    }

private:
    locale_t locale_;
    bool neutral_ = false;
};

} // namespace

std::string regionalDateTime(std::time_t when)
{
    std::tm local {};
    localtime_r(&when, &local);
    const TimeLocale locale;
    return locale.format(D_FMT, local) + " " + locale.format(T_FMT, local);
}

} // namespace quelvane::platform
