/*
 * Turns the keys that centre::assignKeys gives for the centre document back into the codes the
 * document writes, in four maps: subjects with activity types, teachers, rooms and groups. The
 * lookups return the UTF-8 code, or the table's own value in UTF-8 when the map has nothing that
 * fits.
 */
#include "delivery/CodeBook.h"

#include "common/text/Text.h"

namespace quelvane::delivery {

namespace {

// Room codes are compared only on their first twenty characters.
constexpr std::size_t roomCodeWidth = 20; // AULAT.ABREV_GESTION

} // namespace

CodeBook CodeBook::fromCentreDocument(const xml::Document& document)
{
    return CodeBook(centre::assignKeys(document, centre::Names::KeysOnly));
}

CodeBook::CodeBook(const centre::CentreKeys& keys)
{
    // Where two elements end up with one key, the table's lookup finds the first row, so the
    // first element's code is the one that key stands for.
    const auto enter = [](KeyToCode& book, std::string_view key, const centre::KeyedElement& element) {
        book.try_emplace(std::string(key), Code {element.code, element.realCode});
    };
    for (const auto* subjects : {&keys.subjects, &keys.activityTypes}) {
        for (const centre::KeyedElement& element : *subjects) {
            // Elements that were not loaded get no entry, so their keys fall back to the table's
            // value.
            if (element.loaded)
                enter(subjects_, element.key, element);
        }
    }
    // Teachers go in under storedKey(), not under key.
    for (const centre::KeyedElement& element : keys.teachers)
        enter(teachers_, element.storedKey(), element);
    for (const centre::KeyedElement& element : keys.rooms)
        enter(rooms_, element.key, element);
    for (const centre::KeyedElement& element : keys.groups)
        enter(groups_, element.key, element);
}

std::string CodeBook::storedCode(const KeyToCode& book, const std::string& key, const std::string& stored,
                                 std::size_t width)
{
    const auto found = book.find(key);
    // The document's code, cut to the table's width, must equal the stored value; FILOSOFIA1BAC
    // cut to ten matches FILOSOFIA1. Otherwise the tables came from another document, and the
    // stored value is kept.
    if (found != book.end() && text::first(found->second.stored, width) == stored)
        return found->second.real;
    return text::toUtf8(stored);
}

std::string CodeBook::keyCode(const KeyToCode& book, const std::string& key)
{
    const auto found = book.find(key);
    // A key with no entry goes back as itself, converted to UTF-8.
    return found != book.end() ? found->second.real : text::toUtf8(key);
}

std::string CodeBook::subjectCode(const std::string& cod, const std::string& abrevGestion) const
{
    return storedCode(subjects_, cod, abrevGestion, centre::keyWidth);
}

std::string CodeBook::roomCode(const std::string& abrev, const std::string& abrevGestion) const
{
    return storedCode(rooms_, abrev, abrevGestion, roomCodeWidth);
}

std::string CodeBook::teacherCode(const std::string& abrev) const
{
    return keyCode(teachers_, abrev);
}

std::string CodeBook::groupCode(const std::string& abrev) const
{
    return keyCode(groups_, abrev);
}

} // namespace quelvane::delivery
