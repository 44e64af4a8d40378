#include "common/centre/AsignarAbrev.h"

#include "common/text/Text.h"

namespace quelvane::centre {

bool UsedKeyList::contains(std::string_view key) const
{
    return folded_.contains(text::foldCase(key));
}

std::optional<std::size_t> UsedKeyList::holderOf(std::string_view key) const
{
    const auto found = folded_.find(text::foldCase(key));
    return found != folded_.end() ? std::optional<std::size_t>(found->second) : std::nullopt;
}

void UsedKeyList::add(std::string_view key)
{
    folded_.try_emplace(text::foldCase(key), added_++);
}

std::string UsedKeyList::firstFreeNumbered(const std::string& stem)
{
    // Digits fold to themselves, so whether stem + n is taken depends on the folded stem only.
    const std::string foldedStem = text::foldCase(stem);
    unsigned long& n = nextNumber_.try_emplace(foldedStem, 1).first->second;
    while (folded_.contains(foldedStem + text::integerText(static_cast<std::int64_t>(n))))
        ++n;
    return stem + text::integerText(static_cast<std::int64_t>(n));
}

std::string shortenedKey(std::string_view key)
{
    if (key.size() <= keyWidth)
        return std::string(key);
    return std::string(key.substr(0, 8)) + std::string(key.substr(key.size() - 2));
}

std::string AsignarAbrev(std::string_view source, UsedKeyList& used, LongKeys longKeys)
{
    std::string key(source);
    if (used.contains(key))
        key = used.firstFreeNumbered(std::string(text::trimControls(text::first(key, keyWidth))));
    // The shortened key is not tested again, as the tables have always been built: two long codes
    // that agree in their first eight and last two characters end up with the same key.
    if (longKeys == LongKeys::Shortened)
        key = shortenedKey(key);
    used.add(key);
    return key;
}

SubjectShortCode AsignarAbrev(std::string_view code, SubjectKind kind, SubjectLists& lists)
{
    const std::string prefix(text::trimControls(text::first(code, keyWidth)));
    if (lists.shortCodes.contains(prefix))
        return {std::nullopt, prefix};

    // Activity types remember only their prefix, so two of them that share their first ten
    // characters both get a row, the second keyed by the prefix.
    const std::string memo = kind == SubjectKind::Subject ? std::string(code) : prefix;
    std::string key;
    if (lists.memos.insert(memo).second)
        key = shortenedKey(code);
    else
        key = prefix;

    if (lists.shortCodes.contains(key))
        return {std::nullopt, key};
    lists.shortCodes.insert(key);
    return {key, {}};
}

} // namespace quelvane::centre
