#include "DeliveryTestSupport.h"
#include "TestEnvironment.h"
#include "common/Error.h"
#include "common/dbase/Table.h"
#include "common/platform/ExclusiveFile.h"
#include "common/platform/Files.h"
#include "common/platform/HeldFile.h"
#include "common/platform/PathText.h"
#include "delivery/Delivery.h"
#include "delivery/TimetableCopies.h"
#include "intake/Intake.h"
#include "store/StoreFolders.h"
#include "tests/host/FillSoluc.h"
#include "workfolder/Restore.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <regex>

namespace quelvane::deliverytest {
namespace {

namespace fs = std::filesystem;

// A store of the test's own, where the replaced timetable documents go to a folder of their own.
struct OwnStore : testsupport::OwnBackupStore {
    fs::path timetables() const { return path() / "timetables"; }
};

// A working folder that delivers one lesson, with a timetable document already beside the centre
// document (one edited by hand, say).
class DeliveryKeeps : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeLookupTables(folder.path(), weekTables());
        writeSoluc(folder.path(), {lesson("MAT", 1, 1, "1ESOA")});
        document = writeCentreDocument(folder.path());
        output = delivery::outputPathFor(document);
    }

    OwnStore store;
    TempFolder folder;
    fs::path document;
    fs::path output;
};

// A killed delivery leaves its half-written document beside the centre document; the next
// delivery of that document removes it, and nothing else: not the leftovers of another
// document, not files that only look alike, not the file of a delivery still writing.
TEST_F(DeliveryKeeps, LeftoversOfAKilledDeliveryGoWithTheNextOne)
{
    const std::vector<std::string> leftovers
        = {".ResultadoVortimocentro.xml.k1ll3d00.tmp", ".ResultadoVortimocentro.xml.zz9a8b7c.tmp"};
    const std::vector<std::string> others
        = {".ResultadoVortimootro.xml.k1ll3d00.tmp",  ".ResultadoVortimocentro.xml.K1LL3D00.tmp",
           ".ResultadoVortimocentro.xml.k1ll3d0.tmp", ".ResultadoVortimocentro.xml.k1ll3d00.tmp.bak",
           "ResultadoVortimocentro.xml.k1ll3d00.tmp", ".centro.xml.k1ll3d00.tmp"};
    for (const std::string& name : leftovers)
        writeFile(folder.path() / name, std::string(4096, 'x'));
    // Where names differ only in letter case they are one file (Windows): that one is a leftover.
    std::vector<std::string> distinct;
    for (const std::string& name : others)
        if (!fs::exists(folder.path() / name)) {
            writeFile(folder.path() / name, "x");
            distinct.push_back(name);
        }
    // The same kind of file, still being written by another run.
    platform::AtomicFileWriter stillWriting(output);
    stillWriting.write("<Centro");

    delivery::runDelivery(store::Store::ofUser(), document, folder.path(), someMoment);

    for (const std::string& name : leftovers)
        EXPECT_FALSE(fs::exists(folder.path() / name)) << name;
    for (const std::string& name : distinct)
        EXPECT_TRUE(fs::exists(folder.path() / name)) << name;
    int held = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.path()))
        held += platform::isAsideOf(entry.path(), output) ? 1 : 0;
    EXPECT_EQ(held, 1) << "the file of the delivery still writing";
}

// The document that a delivery replaces goes to the store first; the summary names the copy and
// the command that puts it back, and that command brings back its very bytes, keeping in turn
// the document it replaces.
TEST_F(DeliveryKeeps, ThePreviousTimetableAndCanPutItBack)
{
    const std::string handEdited = "<?xml version=\"1.0\"?>\n<Centro Codigo=\"38001234\"><horario/></Centro>\n";
    writeFile(output, handEdited);

    const delivery::DeliverySummary summary
        = delivery::runDelivery(store::Store::ofUser(), document, folder.path(), someMoment);
    const std::string delivered = readFile(output);
    ASSERT_NE(delivered, handEdited);
    ASSERT_TRUE(summary.previousKept);
    const delivery::TimetableCopy kept = *summary.previousKept;
    EXPECT_EQ(kept.file().parent_path().parent_path(), store.timetables());
    EXPECT_EQ(readFile(kept.file()), handEdited);
    // Once the new document has the name, the copy and the document share no file.
    EXPECT_EQ(fs::hard_link_count(kept.file()), 1u);
    EXPECT_EQ(fs::hard_link_count(output), 1u);
    EXPECT_EQ(kept.document, fs::weakly_canonical(output));
    const std::string text = delivery::describe(summary);
    EXPECT_NE(text.find("se ha guardado en la copia " + kept.id), std::string::npos) << text;
    EXPECT_NE(text.find("quelvane-cli restore-timetable " + kept.id), std::string::npos) << text;
    EXPECT_NE(delivery::toJson(summary).find("\"previousTimetable\":{\"id\":\"" + kept.id + "\""), std::string::npos);

    const delivery::TimetableRestore restored = delivery::restoreTimetable(store.timetables(), kept.id);
    EXPECT_EQ(readFile(output), handEdited);
    ASSERT_TRUE(restored.previous);
    EXPECT_EQ(readFile(restored.previous->file()), delivered);
    EXPECT_EQ(store::listTimetableCopies(store.timetables(), output).size(), 2u);
}

// A program that still has the old document open may write to it after the delivery: the copy is
// a file of its own and stays as it was kept. Where such a program keeps the document from being
// replaced at all (on Windows), the delivery says that it is open elsewhere and keeps nothing.
TEST_F(DeliveryKeeps, AProgramStillWritingTheOldDocumentLeavesItsCopyAlone)
{
    const std::string handEdited = "<?xml version=\"1.0\"?>\n<Centro Codigo=\"38001234\"><horario/></Centro>\n";
    writeFile(output, handEdited);
    std::fstream stillOpen(output, std::ios::binary | std::ios::in | std::ios::out);
    ASSERT_TRUE(stillOpen);

    if (platform::heldByAnotherProgram(output, platform::HeldFrom::Replacing)) {
        try {
            delivery::runDelivery(store::Store::ofUser(), document, folder.path(), someMoment);
            ADD_FAILURE() << "replaced a document held by another program";
        } catch (const platform::FileInUse& error) {
            EXPECT_NE(std::string(error.what()).find("está abierto por otro programa"), std::string::npos)
                << error.what();
        }
        EXPECT_TRUE(store::idFolders(store.timetables()).empty());
        return;
    }
    const delivery::TimetableCopy kept
        = *delivery::runDelivery(store::Store::ofUser(), document, folder.path(), someMoment).previousKept;
    stillOpen.seekp(0);
    stillOpen << "<!-- saved by the program that still had it open -->";
    stillOpen.close();

    EXPECT_EQ(readFile(kept.file()), handEdited);
    delivery::restoreTimetable(store.timetables(), kept.id);
    EXPECT_EQ(readFile(output), handEdited);
}

// A timetable document that is a symbolic link is neither written through nor replaced, by a
// delivery or by putting a copy back; the file it points to stays as it was.
TEST_F(DeliveryKeeps, ASymlinkedDocumentIsRefused)
{
    const fs::path pointedTo = folder.path() / "horario-real.xml";
    writeFile(pointedTo, "<real/>");
    writeFile(output, "<anterior/>");
    const std::string id
        = delivery::runDelivery(store::Store::ofUser(), document, folder.path(), someMoment).previousKept->id;
    fs::remove(output);
    std::error_code error;
    fs::create_symlink(pointedTo, output, error);
    if (error)
        GTEST_SKIP() << "this system makes no symbolic links here";

    for (const auto& [name, run] : std::vector<std::pair<std::string, std::function<void()>>> {
             {"delivery", [&] { delivery::runDelivery(store::Store::ofUser(), document, folder.path(), someMoment); }},
             {"restore", [&] { delivery::restoreTimetable(store.timetables(), id); }}}) {
        SCOPED_TRACE(name);
        try {
            run();
            ADD_FAILURE() << "went through the link";
        } catch (const Error& refusal) {
            const std::string message = refusal.what();
            EXPECT_NE(message.find(output.string() + " es un enlace simbólico a " + pointedTo.string()),
                      std::string::npos)
                << message;
            EXPECT_NE(message.find("No se ha cambiado nada."), std::string::npos) << message;
        }
        EXPECT_TRUE(fs::is_symlink(output));
        EXPECT_EQ(readFile(pointedTo), "<real/>");
        EXPECT_EQ(store::listTimetableCopies(store.timetables()).size(), 1u);
    }
}

// A store that cannot be written to keeps no copy: a first document is still written, an earlier
// one is never replaced.
TEST_F(DeliveryKeeps, AStoreThatCannotBeWrittenStopsOnlyAReplacement)
{
    writeFile(store.path(), "a file where the store should be");
    delivery::runDelivery(store::Store::ofUser(), document, folder.path(), someMoment);
    const std::string delivered = readFile(output);

    writeFile(output, "<anterior/>");
    try {
        delivery::runDelivery(store::Store::ofUser(), document, folder.path(), someMoment);
        ADD_FAILURE() << "replaced the document without a copy";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()).rfind("No se ha cambiado el documento de horario " + output.string(), 0),
                  0u)
            << error.what();
    }
    EXPECT_EQ(readFile(output), "<anterior/>");
    EXPECT_NE(delivered.find("<horario"), std::string::npos);
}

// A copy folder left without its manifest (a run stopped while it copied) goes when the next copy
// is made, unless a run that is making one holds the store.
TEST_F(DeliveryKeeps, CopyFoldersLeftUnfinishedGoWithTheNextCopy)
{
    writeFile(output, "<anterior/>");
    const fs::path left = store.timetables() / "20200101-000000-000-ab3x";
    {
        const store::UnfinishedFolders runMakingOne(store.timetables(), store::timetableManifestName);
        fs::create_directories(left);
        writeFile(left / output.filename(), "<ante");
        delivery::runDelivery(store::Store::ofUser(), document, folder.path(), someMoment);
        EXPECT_TRUE(fs::exists(left / output.filename()));
    }
    delivery::runDelivery(store::Store::ofUser(), document, folder.path(), someMoment);
    EXPECT_FALSE(fs::exists(left));
    EXPECT_EQ(store::idFolders(store.timetables()).size(), 2u);
    EXPECT_EQ(store::listTimetableCopies(store.timetables()).size(), 2u);
}

TEST_F(DeliveryKeeps, NoCopyWithoutAnEarlierDocumentOrWhenTheRunFails)
{
    EXPECT_FALSE(delivery::runDelivery(store::Store::ofUser(), document, folder.path(), someMoment).previousKept);
    EXPECT_TRUE(store::listTimetableCopies(store.timetables()).empty());

    fs::remove(dbase::tableFile(folder.path(), "DIASHORAST"));
    EXPECT_THROW(delivery::runDelivery(store::Store::ofUser(), document, folder.path(), someMoment), Error);
    EXPECT_TRUE(store::listTimetableCopies(store.timetables()).empty());
    EXPECT_TRUE(store::idFolders(store.timetables()).empty());
}

// A copy whose bytes or manifest changed is refused as damaged, naming what is wrong, and the
// document in place stays as it is.
TEST_F(DeliveryKeeps, ADamagedCopyIsRefusedAndNothingChanges)
{
    writeFile(output, "<anterior/>");
    const delivery::TimetableCopy kept
        = *delivery::runDelivery(store::Store::ofUser(), document, folder.path(), someMoment).previousKept;
    const std::string delivered = readFile(output);
    const fs::path manifest = kept.folder / store::timetableManifestName;
    const std::string manifestBytes = readFile(manifest);

    struct Damage {
        const char* name;
        std::function<void()> make;
        const char* said;
    };
    const std::vector<Damage> damages = {
        {"copy changed", [&] { writeFile(kept.file(), "<anterioR/>"); }, "no es el que se guardó"},
        {"copy gone", [&] { fs::remove(kept.file()); }, "falta el archivo"},
        {"manifest edited",
         [&] { writeFile(manifest, std::regex_replace(manifestBytes, std::regex("size=11"), "size=12")); },
         "su registro"},
        {"manifest cut short", [&] { writeFile(manifest, manifestBytes.substr(0, manifestBytes.size() - 3)); },
         "su registro"},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        writeFile(kept.file(), "<anterior/>");
        writeFile(manifest, manifestBytes);
        damage.make();
        try {
            delivery::restoreTimetable(store.timetables(), kept.id);
            ADD_FAILURE() << "restored a damaged copy";
        } catch (const Error& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find("está dañada"), std::string::npos) << message;
            EXPECT_NE(message.find(damage.said), std::string::npos) << message;
            EXPECT_NE(message.find("No se ha cambiado nada."), std::string::npos) << message;
        }
        EXPECT_EQ(readFile(output), delivered);
    }
    EXPECT_THROW(delivery::restoreTimetable(store.timetables(), "20990101-000000-000-nada"), Error);
    EXPECT_THROW(delivery::restoreTimetable(store.timetables(), "../copias"), Error);
}

// Each document keeps its newest copies; those of other documents are left alone, also where the
// document's folder is gone (an unplugged drive).
TEST_F(DeliveryKeeps, CopiesArePrunedPerDocument)
{
    TempFolder elsewhere;
    writeLookupTables(elsewhere.path(), weekTables());
    writeSoluc(elsewhere.path(), {lesson("MAT", 1, 1, "1ESOA")});
    const fs::path otherDocument = writeCentreDocument(elsewhere.path(), "otro.xml");
    writeFile(delivery::outputPathFor(otherDocument), "<otro/>");
    delivery::runDelivery(store::Store::ofUser(), otherDocument, elsewhere.path(), someMoment);
    fs::remove_all(elsewhere.path());

    writeFile(output, "<primero/>");
    for (std::size_t run = 0; run < store::keptTimetableCopies + 2; ++run)
        delivery::runDelivery(store::Store::ofUser(), document, folder.path(),
                              someMoment + static_cast<std::time_t>(run));

    const std::vector<delivery::TimetableCopy> copies = store::listTimetableCopies(store.timetables(), output);
    EXPECT_EQ(copies.size(), store::keptTimetableCopies);
    EXPECT_NE(readFile(copies.back().file()), "<primero/>");
    EXPECT_EQ(store::listTimetableCopies(store.timetables()).size(), store::keptTimetableCopies + 1);
}

// Intake notes which centre document the tables came from; delivery refuses a document of
// another centre, and says so when it is another document of the same one.
class CentreCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        document = folder.path() / "centro-ejemplo.xml";
        fs::copy_file(fs::path(QUELVANE_EXAMPLES) / "centro-ejemplo.xml", document);
        intake::runIntake(store::Store::ofUser(), document, workdir());
        testhost::fillSoluc(workdir());
    }

    fs::path workdir() const { return folder.path(); }

    // The example under another name, with `from` replaced by `to` in its bytes.
    fs::path variant(const std::string& name, const std::string& from, const std::string& to)
    {
        const fs::path file = folder.path() / name;
        std::string bytes = readFile(document);
        bytes.replace(bytes.find(from), from.size(), to);
        writeFile(file, bytes);
        return file;
    }

    std::vector<std::string> warningsOf(const fs::path& centreDocument)
    {
        return delivery::runDelivery(store::Store::ofUser(), centreDocument, workdir(), someMoment).warnings;
    }

    OwnStore store;
    TempFolder folder;
    fs::path document;
};

TEST_F(CentreCheck, ADocumentOfAnotherCentreIsRefusedWithNothingWritten)
{
    const fs::path other = variant("otro-centro.xml", "Codigo=\"35999999\" Nombre=\"IES Valle de Tejeda\"",
                                   "Codigo=\"35000001\" Nombre=\"CEIP Otro\"");
    try {
        delivery::runDelivery(store::Store::ofUser(), other, workdir(), someMoment);
        ADD_FAILURE() << "delivered a document of another centre";
    } catch (const Error& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("El documento " + other.string()
                               + " es del centro 35000001, pero las tablas de trabajo se cargaron del centro "
                                 "35999999 (desde «"
                               + fs::weakly_canonical(document).string() + "», el "),
                  std::string::npos)
            << message;
    }
    EXPECT_FALSE(fs::exists(delivery::outputPathFor(other)));
}

TEST_F(CentreCheck, TheSameCentreWarnsOnlyWhenTheDocumentIsAnother)
{
    EXPECT_TRUE(warningsOf(document).empty());

    // A copy with the same bytes elsewhere is the same document.
    const fs::path same = variant("copia.xml", "<Centro", "<Centro");
    EXPECT_TRUE(warningsOf(same).empty());

    const fs::path another = variant("otra-version.xml", "Version=\"1.0\"", "Version=\"1.1\"");
    std::vector<std::string> warnings = warningsOf(another);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("otro documento del mismo centro"), std::string::npos) << warnings[0];
    const delivery::DeliverySummary summary
        = delivery::runDelivery(store::Store::ofUser(), another, workdir(), someMoment);
    EXPECT_NE(delivery::describe(summary).find("Aviso: Las tablas de trabajo se cargaron de otro documento"),
              std::string::npos);

    writeFile(document, readFile(another));
    warnings = warningsOf(document);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("ha cambiado desde que se cargaron"), std::string::npos) << warnings[0];
}

// A record that cannot be trusted checks nothing but says so; no record (tables made elsewhere,
// or put back by a restore) checks nothing, as before.
TEST_F(CentreCheck, ADamagedOrMissingRecordDoesNotBlockDelivery)
{
    const fs::path other = variant("otro-centro.xml", "Codigo=\"35999999\"", "Codigo=\"35000001\"");
    const fs::path records = store.path() / "intake-records";
    ASSERT_EQ(std::distance(fs::directory_iterator(records), fs::directory_iterator()), 1);
    const fs::path record = fs::directory_iterator(records)->path();
    const std::string bytes = readFile(record);

    std::string flipped = bytes;
    flipped[bytes.find("codigo=") + 7] ^= 0x01;
    writeFile(record, flipped);
    const std::vector<std::string> warnings = warningsOf(other);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("está dañado"), std::string::npos) << warnings[0];

    fs::remove(record);
    EXPECT_TRUE(warningsOf(other).empty());

    writeFile(record, bytes);
    workfolder::restoreBackup(store.path(), workdir(), "");
    EXPECT_FALSE(fs::exists(record));
}

TEST_F(CentreCheck, IsWrittenOnlyWhenAnIntakeCommits)
{
    const fs::path record = fs::directory_iterator(store.path() / "intake-records")->path();
    const std::string bytes = readFile(record);
    const fs::path broken = variant("roto.xml", "</Centro>", "");
    EXPECT_THROW(intake::runIntake(store::Store::ofUser(), broken, workdir()), Error);
    EXPECT_EQ(readFile(record), bytes);

    const fs::path other = variant("otro-centro.xml", "Codigo=\"35999999\"", "Codigo=\"35000001\"");
    intake::runIntake(store::Store::ofUser(), other, workdir());
    testhost::fillSoluc(workdir());
    EXPECT_TRUE(warningsOf(other).empty());
    EXPECT_THROW(delivery::runDelivery(store::Store::ofUser(), document, workdir(), someMoment), Error);
}

// A timetable document marked read-only is one that someone wants kept: delivery and
// restore-timetable say so, naming it, and leave it, the store and the folder as they were.
TEST_F(DeliveryKeeps, AReadOnlyDocumentIsRefused)
{
    writeFile(output, "<?xml version=\"1.0\"?>\n<Centro Codigo=\"38001234\"><horario/></Centro>\n");
    const delivery::DeliverySummary first
        = delivery::runDelivery(store::Store::ofUser(), document, folder.path(), someMoment);
    ASSERT_TRUE(first.previousKept);
    fs::permissions(output, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const auto before = testsupport::snapshot(folder.path());
    const auto refused = [&](const auto& run, const char* what) {
        try {
            run();
            ADD_FAILURE() << what << " replaced a read-only document";
        } catch (const Error& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(platform::pathText(output)), std::string::npos) << what << ": " << message;
            EXPECT_NE(message.find("solo lectura"), std::string::npos) << what << ": " << message;
        }
        EXPECT_EQ(testsupport::snapshot(folder.path()), before) << what;
        EXPECT_EQ(store::listTimetableCopies(store.timetables()).size(), 1u) << what;
    };

    refused([&] { delivery::runDelivery(store::Store::ofUser(), document, folder.path(), someMoment); }, "delivery");
    refused([&] { delivery::restoreTimetable(store.timetables(), first.previousKept->id); }, "restore");
    fs::permissions(output, fs::perms::owner_write, fs::perm_options::add);
}

} // namespace
} // namespace quelvane::deliverytest
