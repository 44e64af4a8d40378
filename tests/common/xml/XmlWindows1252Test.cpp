#include "XmlTestSupport.h"
#include "common/xml/Document.h"
#include "common/xml/Windows1252.h"

#include <gtest/gtest.h>

using namespace quelvane::xml;
using namespace quelvane::xml::testing;

// windows-1252 is read and written alike whether libxml2 converts through glibc's iconv (the
// Linux build) or through our own handler (the Windows build, whose libxml2 has no iconv). The
// expected texts here are what the Linux build gives; the handler's own functions are tested on
// every build, so that the Linux build checks the Windows one's converter too.
namespace {

const std::string everyByteFixture = "windows-1252-every-byte.xml";

// The root's one attribute in the fixture: every byte from 0x80 on that windows-1252 defines.
std::string everyDefinedByte()
{
    const std::string document = readFile(xmlFixture(everyByteFixture));
    const std::size_t start = document.find("Nombre=\"") + 8;
    return document.substr(start, document.find("\"/>") - start);
}

std::string throughHandler(int (*convert)(unsigned char*, int*, const unsigned char*, int*), const std::string& in,
                           int& result, int& taken)
{
    std::string out(in.size() * 3 + 1, '\0');
    int outLength = static_cast<int>(out.size());
    taken = static_cast<int>(in.size());
    result = convert(reinterpret_cast<unsigned char*>(out.data()), &outLength,
                     reinterpret_cast<const unsigned char*>(in.data()), &taken);
    out.resize(static_cast<std::size_t>(outLength));
    return out;
}

TEST(XmlWindows1252Test, ReadsEveryDefinedByteAsIconvDoes)
{
    const std::string expected = readFile(xmlFixture("windows-1252-every-byte.utf8.txt"));

    const Document doc = Document::load(xmlFixture(everyByteFixture));
    EXPECT_EQ(doc.documentElement().attribute("Nombre"), expected);

    int result = 0;
    int taken = 0;
    EXPECT_EQ(throughHandler(windows1252ToUtf8, everyDefinedByte(), result, taken), expected);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(taken, static_cast<int>(everyDefinedByte().size()));
}

TEST(XmlWindows1252Test, WritesEveryDefinedByteBack)
{
    const Document doc = Document::load(xmlFixture(everyByteFixture));
    EXPECT_EQ(doc.serialize(), readFile(xmlFixture(everyByteFixture)));

    int result = 0;
    int taken = 0;
    const std::string utf8 = readFile(xmlFixture("windows-1252-every-byte.utf8.txt"));
    EXPECT_EQ(throughHandler(utf8ToWindows1252, utf8, result, taken), everyDefinedByte());
    EXPECT_EQ(result, 0);
}

// The five bytes that windows-1252 leaves undefined stop the parse, with libxml2's own words
// for a conversion error, where the Linux build's iconv stops it.
TEST(XmlWindows1252Test, RefusesTheFiveUndefinedBytes)
{
    for (const char undefined : {'\x81', '\x8D', '\x8F', '\x90', '\x9D'}) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(undefined)));
        const std::string text = std::string("Ab") + undefined + "c";
        const std::string document
            = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<Centro Nombre=\"" + text + "\"/>\n";

        const std::string message = errorOf([&] { parseText(document); });
        EXPECT_NE(message.find("no es un documento XML válido"), std::string::npos) << message;

        int result = 0;
        int taken = 0;
        EXPECT_EQ(throughHandler(windows1252ToUtf8, text, result, taken), "Ab");
        EXPECT_EQ(result, -2);
        EXPECT_EQ(taken, 2);
    }
}

// Characters that windows-1252 lacks are written as character references, as libxml2 does with
// iconv's refusal; C1 controls are among them, as glibc has them.
TEST(XmlWindows1252Test, WritesCharactersItLacksAsReferences)
{
    Document doc = Document::load(xmlFixture("declared-windows-1252.xml"));
    doc.documentElement().setAttribute("Nombre", "Ωmega € Año \xC2\x81 中 😀");

    const std::string saved = doc.serialize();

    EXPECT_NE(saved.find("Nombre=\"&#937;mega \x80 A\xF1o &#129; &#20013; &#128512;\""), std::string::npos) << saved;
    EXPECT_EQ(parseText(saved).documentElement().attribute("Nombre"), "Ωmega € Año \xC2\x81 中 😀");

    int result = 0;
    int taken = 0;
    EXPECT_EQ(throughHandler(utf8ToWindows1252, "A\xC3\xB1o \xE2\x84\xA6", result, taken), "A\xF1o ");
    EXPECT_EQ(result, -2);
    EXPECT_EQ(taken, 5);
}

// libxml2 hands the output converter its buffer in pieces: a character cut at a piece's end
// waits for the next call.
TEST(XmlWindows1252Test, LeavesACharacterCutAtTheEndForTheNextCall)
{
    int result = 0;
    int taken = 0;
    EXPECT_EQ(throughHandler(utf8ToWindows1252, "A\xE2\x82", result, taken), "A");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(taken, 1);
}

} // namespace
