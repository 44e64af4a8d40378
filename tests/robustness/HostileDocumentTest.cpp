// Centre documents built to hurt, through whole runs of intake and delivery: each ends with a
// clear error that leaves the working folder and the earlier timetable document as they were,
// or with the same result as the plain example, within bounded time and memory. The parser's own
// refusals are tested one by one in tests/common/xml/XmlSafetyTest.cpp; here they meet the runs.
#include "RobustnessSupport.h"
#include "Sanitizers.h"
#include "TestEnvironment.h"
#include "common/Error.h"
#include "common/dbase/Table.h"
#include "common/text/Text.h"
#include "common/text/Utf8.h"
#include "common/xml/Document.h"
#include "delivery/Delivery.h"
#include "intake/Intake.h"
#include "tests/host/FillSoluc.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace quelvane::robustness {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// AddressSanitizer reserves terabytes of address space, so only the plain build limits memory.
constexpr std::size_t memoryLimit = testsupport::underAddressSanitizer ? 0 : std::size_t {1} << 30;
// A fixed time for every delivery, so that deliveries of the same document can be compared byte
// for byte.
constexpr std::time_t someMoment = 1'726'000'000;
// Written over the output before each delivery; a refused run must leave exactly these bytes in
// place.
constexpr std::string_view earlierTimetable = "<?xml version=\"1.0\"?>\n<Centro><horario/></Centro>\n";

std::string example()
{
    // Read afresh on every call, so each case starts from the unchanged example file.
    return readFile(exampleDocument());
}

// The example with something put right after its XML declaration.
std::string afterDeclaration(const std::string& inserted)
{
    std::string text = example();
    // The first "?>" closes the XML declaration; adding 2 skips those two characters, so the
    // insertion lands between the declaration and the root element.
    text.insert(text.find("?>") + 2, "\n" + inserted);
    return text;
}

std::string replaced(std::string text, std::string_view from, std::string_view to)
{
    // Only the first occurrence is replaced.
    const std::size_t at = text.find(from);
    // A std::runtime_error is not an Error, so a case whose text is missing from the example fails
    // the test instead of passing as a refusal.
    if (at == std::string::npos)
        throw std::runtime_error("not in the example: " + std::string(from));
    return text.replace(at, from.size(), to);
}

// UTF-16 with a byte order mark, declared as such.
std::string utf16(bool bigEndian)
{
    // The declaration is changed first, so the bytes made below match what the document says it
    // is.
    const std::string utf8 = replaced(example(), "encoding=\"UTF-8\"", "encoding=\"UTF-16\"");
    // Byte order mark: FE FF for big endian, FF FE for little endian.
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (std::size_t i = 0; i < utf8.size();) {
        // The example is UTF-8 of the Basic Multilingual Plane only: one UTF-16 unit a character.
        const text::Utf8Sequence sequence = text::decodeUtf8(std::string_view(utf8).substr(i));
        const char32_t code = sequence.character;
        i += sequence.length;
        // A BMP code point fits in 16 bits. For example, "á" (U+00E1) gives high 0x00 and low
        // 0xE1, written as 00 E1 in big endian and E1 00 in little endian.
        const char high = static_cast<char>(code >> 8);
        const char low = static_cast<char>(code & 0xFF);
        out += bigEndian ? std::string {high, low} : std::string {low, high};
    }
    return out;
}

std::string entityBomb()
{
    // Builds a chain of entities: each of levels 1 to 12 holds ten references to the level below.
    // So lol12 stands for 10^12 copies of lol0, which is 3×10^12 bytes if expanded. The expected
    // refusal names lol0, the first entity declared, so the run must stop when the entity is
    // declared, before any expansion.
    std::string doctype = "<!DOCTYPE Centro [\n<!ENTITY lol0 \"lol\">\n";
    for (int level = 1; level <= 12; ++level) {
        doctype += "<!ENTITY lol" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i)
            doctype += "&lol" + std::to_string(level - 1) + ";";
        doctype += "\">\n";
    }
    doctype += "]>\n";
    return replaced(afterDeclaration(doctype), "Nombre=\"IES Valle de Tejeda\"", "Nombre=\"&lol12;\"");
}

std::string deeplyNested(int levels)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Centro Codigo=\"1\">";
    // Each level adds 7 bytes ("<a>" plus "</a>"). Reserving 8 per level also covers the closing
    // "</Centro>\n" once there are ten or more levels.
    text.reserve(text.size() + 8 * static_cast<std::size_t>(levels));
    for (int i = 0; i < levels; ++i)
        text += "<a>";
    for (int i = 0; i < levels; ++i)
        text += "</a>";
    return text + "</Centro>\n";
}

// Paths the documents name. The "secret" is a named pipe: a parser that tried to read it would
// wait for ever, and the time limit would show it.
struct Places {
    // A FIFO made in SetUp. Opening it for reading blocks until a writer appears, and the test
    // never provides one.
    fs::path pipe;
};

enum class Outcome { Refused, SameAsExample };

struct HostileCase {
    const char* name;
    // Takes the Places, so a case can name the pipe that SetUp created in this test's scratch
    // folder.
    std::function<std::string(const Places&)> document;
    Outcome outcome;
    // Empty for SameAsExample cases, which never check the message.
    std::string messagePart; // for a refusal
};

// Google Test finds this through argument-dependent lookup and prints only the case name, not the
// generated document, which can be 50 MB.
void PrintTo(const HostileCase& c, std::ostream* out)
{
    *out << c.name;
}

class HostileDocument : public RunFolders, public testing::TestWithParam<HostileCase> {
protected:
    void SetUp() override
    {
        fs::create_directories(work);
        fs::create_directories(documents);
        places.pipe = scratch.path() / "secreto";
        // mkfifo returns 0 on success. Without the pipe, the cases that name it would test
        // nothing.
        ASSERT_EQ(::mkfifo(places.pipe.c_str(), 0600), 0);
        // An earlier intake and the host's timetable: what a refused run must leave alone.
        intake::runIntake(store::Store::ofUser(), exampleDocument(), work);
        testhost::fillSoluc(work);
        // Replaces the course table with plain text. A refused run must keep this file byte for
        // byte, just like the built tables.
        writeFile(work / "CURSOST.DBF", "the host's courses");
    }

    // The outcome of the run in a child process under limits: "ok", or "error:" and the message.
    ChildOutcome runInChild(const std::function<std::string()>& run)
    {
        // The run's string is handed to say. The memory limit and a 120-second limit apply to the
        // child, so a hang or a runaway allocation ends the child, not the test process.
        return runLimited([&](const auto& say) { say(run()); }, memoryLimit, 120s);
    }

    // Only Error is caught and turned into text; any other exception escapes the run.
    static std::string outcomeOf(const std::function<void()>& run)
    {
        try {
            run();
            return "ok";
        } catch (const Error& error) {
            return std::string("error:") + error.what();
        }
    }

    void expectClearRefusal(const ChildOutcome& outcome, const fs::path& document)
    {
        ASSERT_TRUE(outcome.finished) << "killed after " << outcome.elapsed.count() << " ms";
        // Refusals are reported through the output, not the exit code, so even a refused run must
        // exit with 0.
        ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
        // rfind at position 0 is a prefix test. The output is cut to 500 bytes in the failure
        // message, because it could hold a huge echoed attribute.
        ASSERT_EQ(outcome.output.rfind("error:", 0), 0u) << outcome.output.substr(0, 500);
        // Skips the six characters of "error:".
        const std::string message = outcome.output.substr(6);
        EXPECT_TRUE(validUtf8(message)) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        // The limit keeps a refusal from echoing the 50 MB attribute or an expanded entity.
        EXPECT_LT(message.size(), 1000u) << message;
        EXPECT_NE(message.find(document.string()), std::string::npos) << message;
        EXPECT_NE(message.find(GetParam().messagePart), std::string::npos) << message;
    }

    Places places;
};

TEST_P(HostileDocument, IntakeRefusesItCleanlyOrLoadsItAsTheExample)
{
    const fs::path document = documents / "centro.xml";
    writeFile(document, GetParam().document(places));
    const auto before = snapshot(work);
    // Static, so the reference intake into a fresh temporary folder runs only once for all the
    // parameter cases.
    static const std::string expected = [] {
        TempFolder reference;
        intake::runIntake(store::Store::ofUser(), exampleDocument(), reference.path());
        return dumpTables(reference.path(), {"SOLUC"});
    }();

    const ChildOutcome outcome
        = runInChild([&] { return outcomeOf([&] { intake::runIntake(store::Store::ofUser(), document, work); }); });

    if (GetParam().outcome == Outcome::Refused) {
        expectClearRefusal(outcome, document);
        // The child writes the same folder on disk, so the parent's snapshot sees anything a
        // refused run changed.
        EXPECT_TRUE(snapshot(work) == before) << "the working folder changed";
    } else {
        ASSERT_TRUE(outcome.finished) << "killed after " << outcome.elapsed.count() << " ms";
        ASSERT_EQ(outcome.output, "ok");
        EXPECT_EQ(dumpTables(work, {"SOLUC"}), expected);
    }
}

TEST_P(HostileDocument, DeliveryRefusesItCleanlyOrWritesTheExamplesTimetable)
{
    const fs::path document = documents / "centro.xml";
    writeFile(document, GetParam().document(places));
    const fs::path output = delivery::outputPathFor(document);
    writeFile(output, earlierTimetable);
    const auto before = snapshot(documents);
    const auto tablesBefore = snapshot(work);

    const ChildOutcome outcome = runInChild([&] {
        return outcomeOf([&] {
            const delivery::DeliverySummary summary
                = delivery::runDelivery(store::Store::ofUser(), document, work, someMoment);
            // A run that parses the document but keeps too few lessons counts as an error, so it
            // cannot pass as "ok".
            if (summary.lessons < 80)
                throw Error("only " + std::to_string(summary.lessons) + " lessons");
        });
    });

    // Checked for both outcomes, because delivery must never change the working tables.
    EXPECT_TRUE(snapshot(work) == tablesBefore) << "the working tables changed";
    if (GetParam().outcome == Outcome::Refused) {
        expectClearRefusal(outcome, document);
        EXPECT_TRUE(snapshot(documents) == before) << "the documents' folder changed";
    } else {
        ASSERT_TRUE(outcome.finished) << "killed after " << outcome.elapsed.count() << " ms";
        ASSERT_EQ(outcome.output, "ok");
        // The written timetable is read back. For the UTF-16 cases, a matching centre name shows
        // the text was decoded to the same characters as the UTF-8 example.
        const xml::Document written = xml::Document::load(output);
        EXPECT_EQ(written.documentElement().attribute("Nombre"), "IES Valle de Tejeda");
    }
}

// The last argument turns each case's name into its test name.
INSTANTIATE_TEST_SUITE_P(
    Robustness, HostileDocument,
    testing::Values(
        HostileCase {"external_entity_naming_a_local_file",
                     [](const Places& p) {
                         // The reference to the entity is placed right after the root's first
                         // attribute text, so a parser that expanded it would have to read the
                         // pipe.
                         return replaced(afterDeclaration("<!DOCTYPE Centro [<!ENTITY secreto SYSTEM \""
                                                          + p.pipe.string() + "\">]>"),
                                         "Version=\"1.0\">", "Version=\"1.0\">&secreto;");
                     },
                     Outcome::Refused, "declara la entidad «secreto»"},
        HostileCase {"external_entity_naming_a_url",
                     [](const Places&) {
                         // Names a network address instead of a file, so a parser that resolved it
                         // would make a network request.
                         return afterDeclaration(
                             "<!DOCTYPE Centro [<!ENTITY secreto SYSTEM \"http://127.0.0.1:9/secreto\">]>");
                     },
                     Outcome::Refused, "declara la entidad «secreto»"},
        HostileCase {"parameter_entity_naming_a_local_file",
                     [](const Places& p) {
                         // A parameter entity is both declared and used inside the internal
                         // subset, so it would be resolved while the DTD itself is read.
                         return afterDeclaration("<!DOCTYPE Centro [<!ENTITY % secreto SYSTEM \"" + p.pipe.string()
                                                 + "\"> %secreto;]>");
                     },
                     Outcome::Refused, "declara la entidad «secreto»"},
        HostileCase {"entity_expansion_bomb", [](const Places&) { return entityBomb(); }, Outcome::Refused,
                     "declara la entidad «lol0»"},
        HostileCase {
            "doctype_naming_only_an_external_dtd",
            [](const Places& p) { return afterDeclaration("<!DOCTYPE Centro SYSTEM \"" + p.pipe.string() + "\">"); },
            Outcome::SameAsExample, ""},
        HostileCase {"attribute_of_50_megabytes",
                     [](const Places&) {
                         return replaced(example(), "Nombre=\"IES Valle de Tejeda\"",
                                         "Nombre=\"" + std::string(50'000'000, 'x') + "\"");
                     },
                     Outcome::Refused, "línea 3"},
        HostileCase {"nesting_100000_levels", [](const Places&) { return deeplyNested(100'000); }, Outcome::Refused,
                     "línea 2"},
        HostileCase {"utf16_little_endian_with_bom", [](const Places&) { return utf16(false); }, Outcome::SameAsExample,
                     ""},
        HostileCase {"utf16_big_endian_with_bom", [](const Places&) { return utf16(true); }, Outcome::SameAsExample,
                     ""},
        HostileCase {"latin1_bytes_declared_utf8",
                     [](const Places&) { return replaced(example(), "Matemáticas", "Matem\xE1ticas"); },
                     Outcome::Refused, "línea 5"},
        HostileCase {"utf8_bytes_declared_utf16",
                     [](const Places&) { return replaced(example(), "encoding=\"UTF-8\"", "encoding=\"UTF-16\""); },
                     Outcome::Refused, "línea 1"},
        HostileCase {"unknown_encoding",
                     [](const Places&) { return replaced(example(), "encoding=\"UTF-8\"", "encoding=\"klingon\""); },
                     Outcome::Refused, "klingon"},
        // libxml2 quotes an unterminated comment cut after 50 bytes, here inside a two-byte
        // character for one of the two lengths; the message must stay UTF-8 all the same.
        HostileCase {"unterminated_comment_cut_inside_a_character",
                     [](const Places&) { return example() + "<!--" + std::string(40, 'n') + "ññññññññññññ"; },
                     Outcome::Refused, "un comentario no está cerrado"},
        HostileCase {"unterminated_comment_cut_inside_a_character_shifted",
                     [](const Places&) { return example() + "<!--" + std::string(41, 'n') + "ññññññññññññ"; },
                     Outcome::Refused, "un comentario no está cerrado"}),
    [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace quelvane::robustness
