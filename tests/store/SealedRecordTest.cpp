/*
 * Tests sealedRecord, which writes key=value lines closed by a "sha256=" line holding the SHA-256
 * hex of those lines. It also tests readSealedRecord, which returns the entries only for a whole
 * record of known keys. That record must be closed by a matching "sha256=" line, or by the
 * "check=" line of the earlier form.
 */
#include "store/SealedRecord.h"

#include "common/Error.h"
#include "common/hash/SealedText.h"
#include "common/hash/Sha256.h"

#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quelvane::store {
namespace {

// Keys the reader accepts; any other key makes the whole record refused.
const std::vector<std::string_view> known = {"document", "size"};

// Seals body under a chosen closing key, so a case can vary the key while the digest still
// matches.
std::string closedBy(std::string_view digestKey, const std::string& body)
{
    return body + std::string(digestKey) + hash::sha256Hex(body) + "\n";
}

TEST(SealedRecord, WrittenSealedAndReadBack)
{
    const std::string text = sealedRecord({{"document", "/centros/a b.xml"}, {"size", "12"}});
    EXPECT_EQ(text, closedBy("sha256=", "document=/centros/a b.xml\nsize=12\n"));
    const auto entries = readSealedRecord(text, known);
    ASSERT_TRUE(entries);
    EXPECT_EQ(*entries, (std::map<std::string, std::string> {{"document", "/centros/a b.xml"}, {"size", "12"}}));
    // A line break in a value, or "=" in a key, could not be read back as the same single line, so
    // the writer throws instead.
    EXPECT_THROW(sealedRecord({{"document", "a\nb"}}), Error);
    EXPECT_THROW(sealedRecord({{"doc=ument", "a"}}), Error);
}

struct Reading {
    const char* name;
    std::string text;
    bool read;
};

class ReadSealedRecord : public testing::TestWithParam<Reading> { };

TEST_P(ReadSealedRecord, TrustsOnlyAWholeRecordOfKnownKeys)
{
    EXPECT_EQ(readSealedRecord(GetParam().text, known).has_value(), GetParam().read) << GetParam().text;
}

const std::string body = "document=/centros/a.xml\nsize=12\n";

// DigestOfOtherLines keeps the digest line of body but puts "size=13\n" before it. CutShort keeps
// body and only 20 characters of the digest line. RepeatedKey and UnknownKey are sealed correctly,
// so their keys alone make them refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadSealedRecord,
    testing::Values(
        Reading {"Sealed", closedBy("sha256=", body), true},
        Reading {"ClosedByCheckAsBefore", closedBy("check=", body), true}, Reading {"Empty", "", false},
        Reading {"OtherDigestKey", closedBy("digest=", body), false},
        Reading {"DigestOfOtherLines", "size=13\n" + closedBy("sha256=", body).substr(body.size()), false},
        Reading {"CheckDigestOfOtherLines", "size=13\n" + closedBy("check=", body).substr(body.size()), false},
        Reading {"CutShort", closedBy("sha256=", body).substr(0, body.size() + 20), false},
        Reading {"NoFinalBreak", closedBy("check=", body).substr(0, closedBy("check=", body).size() - 1), false},
        Reading {"UnknownKey", closedBy("sha256=", body + "owner=ana\n"), false},
        Reading {"RepeatedKey", closedBy("check=", body + "size=13\n"), false},
        Reading {"LineWithoutEquals", closedBy("sha256=", body + "size\n"), false}),
    [](const testing::TestParamInfo<Reading>& info) { return std::string(info.param.name); });

} // namespace
} // namespace quelvane::store
