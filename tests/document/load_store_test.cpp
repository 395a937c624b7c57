/*
 * Checks how the parameter document loads and stores a module's parameters. They go either in the
 * project's parameter-block attribute of the module object, or in a data transfer file named by
 * the first token of the start-up string. Each test opens documents through the Store fixture and
 * changes fields, then calls Store or SaveModified. It checks the message ids and texts, the
 * modified flag, and the bytes left in the attribute or file. Answers to questions are queued with
 * messages.answer before the call that asks them. Tests clear messages.shown between phases so
 * ids() covers one phase only.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "document/ptp_doc.h"
#include "document/record_fields.h"
#include "sdb/container.h"
#include "tests/support/memory_project.h"
#include "tests/support/module_factory.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

using support::StartupString;

// A project with one module object, and a folder for data transfer files.
struct Store : ::testing::Test {
    // Records every message shown and hands out the queued answers in order, one per question
    // asked.
    support::MessageRecorder messages;
    AppSettings app;
    support::MemoryProject project;
    // Copied from the in-memory project once; attribute() reads the parameter block of this
    // handle.
    host::ObjectHandle module = project.module;
    support::ScratchDir dir{"ptp_store"};

    // Runs before the test body, so every document opened by a test sees this release version.
    void SetUp() override { app.releaseVersion = "5.1.2.3"; }
    // Each call builds a fresh document from the same settings, so a test can reopen what an
    // earlier document stored.
    std::unique_ptr<CPtpDoc> open(const std::string& line) { return support::OpenDocument(app, line); }
    // An absent attribute reads as an empty vector, which is how tests check that nothing was
    // written to the project.
    std::vector<uint8_t> attribute() { return host::currentProject()->binary(module, kAttrParameterBlock).value_or(std::vector<uint8_t>{}); }
};

// A file that cannot be opened yields an empty vector, because the stream buffer reports end of
// input at once.
std::vector<uint8_t> readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Time bytes of every block head (bytes 16 to 21 of a head) change with the clock.
void clearHeadTimes(std::vector<uint8_t>& container) {
    SdbRecordList* list = nullptr;
    // The unpacker returns the record count and allocates the list; on zero or a negative count
    // the ASSERT returns from this helper only.
    int n = SdbUnpackRecords(container.data(), container.size(), &list);
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; ++i) {
        const SdbRecord& r = list->pEntries[i];
        // Only records numbered 128 or 135 are treated as block heads; all other records keep
        // their bytes.
        if (r.byNumber == 128 || r.byNumber == 135) {
            // The record's data pointer points into the container itself, so its distance from
            // data() is its offset. Example: data at offset 40 clears bytes 56 to 61.
            size_t at = static_cast<size_t>(r.pData - container.data()) + 16;
            std::memset(container.data() + at, 0, 6);
        }
    }
    // Freed after the loop, because the record pointers are only valid while the list lives.
    SdbFreeRecordList(list);
}

}  // namespace

TEST_F(Store, NothingStoredGivesDefaultsReadErrorAndModified) {
    // First token "0" with no stored attribute: the only message shown has id 0.
    auto d = open(StartupString("0", "CP731", 81, "9QX4 731-1L"));
    EXPECT_EQ(messages.ids(), std::vector<int>{0});
    // the message, then what it means
    EXPECT_EQ(messages.shown[0].text, "Start ohne OM: Lesefehler bei GetData730()\n\nDie Baugruppe hat noch keine "
                                      "gespeicherten Parameter (neu angelegt oder nie gespeichert); angezeigt werden "
                                      "die Vorgaben. Speichern legt sie im Projekt ab.");
    // a module never stored starts modified, so that closing offers to store its defaults
    EXPECT_TRUE(d->IsModified());
    // The unary plus turns the field into an int, so a failure prints a number. 22 is the default
    // delay that later tests compare against.
    EXPECT_EQ(+d->m_CurParams.wCharDelay, 22);
}

TEST_F(Store, EmptyStoredBlockLoadsDefaultsQuietlyAndIsStoredAtExit) {
    // a container whose parameter record holds a head with bytes 0 and 6 both 0
    std::vector<uint8_t> empty(80, 0);
    // One record holding 80 zero bytes as record 128, packed into a 200-byte buffer that is large
    // enough for it.
    SdbRecordListPtr list(SdbNewRecordList(1));
    list->byKind = 2;
    list->wBlockType = 7363;
    list->pEntries[0] = {empty.data(), 1, 128, 80, 0};
    std::vector<uint8_t> container(200);
    // The packed size is both the success check and the number of bytes written to the attribute.
    int size = SdbPackRecords(list.get(), container.data(), container.size());
    ASSERT_GT(size, 0);
    ASSERT_TRUE(host::currentProject()->setBinary(module, kAttrParameterBlock, container.data(), size));

    auto d = open(StartupString("0", "CP731", 81, "9QX4 731-1L"));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(d->IsModified());
    // An empty block is replaced by defaults without a message and without the modified flag; only
    // m_bSaveOnExit marks that it must still be written.
    EXPECT_EQ(d->m_bSaveOnExit, 1);
    // 0x31 is the same protocol id a fresh default block carries in the driver test below.
    EXPECT_EQ(+d->m_CurParams.wProtocolId, 0x31);

    // Because m_bSaveOnExit is set, SaveModified stores at once instead of asking. The new block
    // is larger than the container of one empty record.
    EXPECT_EQ(d->SaveModified(), 1);
    EXPECT_TRUE(messages.shown.empty());  // no question
    EXPECT_GT(attribute().size(), static_cast<size_t>(size));
    EXPECT_EQ(d->m_bSaveOnExit, 0);
    EXPECT_FALSE(d->IsModified());
}

// Store, load, store again: the same fields and the same bytes but for the build time.
TEST_F(Store, RoundTripForEveryModuleAndProtocol) {
    struct Case { const char* model; int iface; const char* order; int protocol; };
    const Case cases[] = {
        {"CP730", 0, "9QX4 730-1KM00", kProt3964},         {"CP730", 0, "9QX4 730-1NM00", kProtAscii},
        {"CP730", 0, "9QX4 730-1LM02", kProtPrinter},      {"CP731", 0, "9QX4 731-1L", kProt3964},
        {"CP731", 0, "9QX4 731-1N", kProtAscii},           {"CP731", 0, "9QX4 731-1K", kProtRk512},
        {"CP731", 0, "9QX4 731-1NE02-0AB0", kProtPrinter}, {"CP830", 0, "9QX4 830", kProt3964},
        {"CP830", 0, "9QX4 830", kProtAscii},              {"CP8311", 81, "9QX4 831-1KK02", kProt3964},
        {"CP8311", 66, "9QX4 831-1KK02", kProtAscii},      {"CP8312", 67, "9QX4 831-2KK02", kProtRk512},
        {"CP8312", 66, "9QX4 831-2KK02", kProtPrinter},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " protocol " + std::to_string(c.protocol));
        // rfind at position 0 is a prefix test: "CP8311" and "CP8312" match, the other models use
        // the project attribute.
        const bool cp831 = std::string(c.model).rfind("CP831", 0) == 0;
        // Each section-file case gets its own file (m0.sdb, m1.sdb, and so on), so no case reads
        // what an earlier one left.
        const std::string file = cp831 ? (dir / ("m" + std::to_string(n++) + ".sdb")).string() : "0";
        const std::string line = StartupString(file, c.model, c.iface, c.order);

        auto d = open(line);
        d->m_nProtocol = c.protocol;
        // The protocol is set before BuildDefaults so that the defaults, and the current values
        // copied from them, fit that protocol.
        d->BuildDefaults(d->m_DefParams);
        d->m_CurParams = d->m_DefParams;
        d->m_CurPrinter = d->m_DefPrinter;
        d->m_CurParams.wCharDelay = 33;      // something that is not a default
        d->m_CurParams.byBaud = 9;
        // For protocol 4 a printer margin, two texts and a block count are set too, so the reload
        // can check that text blocks come back.
        if (c.protocol == 4) {
            d->m_CurPrinter.byLeftMargin = 7;
            d->m_pTexts->setText(5, "Kessel");
            d->m_pTexts->setText(7, "leer");
            d->m_bTextPresent = 1;
            d->m_nBlockCount = 2;
        }
        // Store is called with the flag set; the next line checks that a successful store clears
        // it.
        d->SetModifiedFlag(true);
        ASSERT_EQ(d->Store(), 1);
        EXPECT_FALSE(d->IsModified());
        std::vector<uint8_t> first = cp831 ? readAll(file) : attribute();
        // Fields are compared as formatted text, so the reload check does not depend on the byte
        // layout of the block.
        const std::string fields = FormatFields(DescribeDb(d->m_CurParams)) + FormatFields(DescribeDbdr(d->m_CurPrinter));

        messages.shown.clear();
        auto e = open(line);
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_FALSE(e->IsModified());
        EXPECT_EQ(e->m_nProtocol, c.protocol);
        EXPECT_EQ(FormatFields(DescribeDb(e->m_CurParams)) + FormatFields(DescribeDbdr(e->m_CurPrinter)), fields);
        EXPECT_EQ(e->BlockLengths, d->BlockLengths);
        if (c.protocol == 4) {
            EXPECT_EQ(e->m_bTextPresent, 1);
            EXPECT_EQ(e->m_pTexts->text(5), "Kessel");
            EXPECT_EQ(e->m_pTexts->text(7), "leer");
        }
        // The reloaded document stores again, so any field lost or altered by loading would show
        // up as a byte difference.
        e->SetModifiedFlag(true);
        ASSERT_EQ(e->Store(), 1);
        std::vector<uint8_t> second = cp831 ? readAll(file) : attribute();
        if (cp831) {
            // the section file: parameter head at 6 + 5, text head behind the parameter image
            ASSERT_EQ(first.size(), second.size());
            // The parameter head starts at 11, and its time bytes are 16 to 21 of the head, so
            // bytes 27 to 32 are cleared in both images.
            std::memset(first.data() + 11 + 16, 0, 6);
            std::memset(second.data() + 11 + 16, 0, 6);
            if (c.protocol == 4) {
                // The parameter length is read big-endian from bytes 7 to 10. Example: 00 00 01 20
                // gives 288, so the text head starts at 11 + 288 + 5 = 304 and its time bytes are
                // 320 to 325.
                size_t paramLen = (first[7] << 24) | (first[8] << 16) | (first[9] << 8) | first[10];
                size_t text = 11 + paramLen + 5;
                std::memset(first.data() + text + 16, 0, 6);
                std::memset(second.data() + text + 16, 0, 6);
            }
        } else {
            // Attribute containers are unpacked so that the time bytes of each block head are
            // cleared wherever the records sit.
            clearHeadTimes(first);
            clearHeadTimes(second);
        }
        EXPECT_EQ(first, second);
    }
}

TEST_F(Store, Cp831WithFirstTokenZeroUsesAFileNamedZero) {
    const fs::path cwd = fs::current_path();
    // Moving into the scratch folder makes a file named "0" land there instead of in the test's
    // working folder.
    fs::current_path(dir.path);
    {
        auto d = open(StartupString("0", "CP8311", 81, "9QX4 831-1KK00"));
        EXPECT_EQ(d->m_bFromProject, 1);
        ASSERT_EQ(messages.shown.size(), 1u);
        // 556 is shown on the first open because the file "0" does not exist yet.
        EXPECT_EQ(messages.shown[0].id, 556);  // no file yet
        d->m_CurParams.wCharDelay = 44;
        ASSERT_EQ(d->Store(), 1);
        EXPECT_TRUE(fs::exists(dir / "0"));
        // For this model a first token of "0" names a file; the project attribute stays empty.
        EXPECT_TRUE(attribute().empty());      // the project is not written
        messages.shown.clear();
        auto e = open(StartupString("0", "CP8311", 81, "9QX4 831-1KK00"));
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_EQ(+e->m_CurParams.wCharDelay, 44);
    }
    // The inner block ends first, so both documents are destroyed before the working folder is
    // restored.
    fs::current_path(cwd);
}

TEST_F(Store, OnlineStoresNothingAndAsksNothing) {
    // The fifth argument 1 gives the 2045 notice before the message with id 0. In this state
    // neither Store nor SaveModified writes or asks.
    auto d = open(StartupString("0", "CP731", 81, "9QX4 731-1L", 1));
    ASSERT_EQ(messages.ids(), (std::vector<int>{2045, 0}));
    messages.shown.clear();
    d->SetModifiedFlag(true);
    EXPECT_EQ(d->Store(), 1);
    EXPECT_EQ(d->SaveModified(), 1);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(attribute().empty());
}

TEST_F(Store, ExitQuestions) {
    auto d = open(StartupString("0", "CP731", 81, "9QX4 731-1L"));
    messages.shown.clear();
    // Cancel stays, No closes without storing
    messages.answer(host::kCancel);
    EXPECT_EQ(d->SaveModified(), 0);
    messages.answer(host::kNo);
    EXPECT_EQ(d->SaveModified(), 1);
    EXPECT_TRUE(attribute().empty());
    EXPECT_EQ(messages.ids(), (std::vector<int>{566, 566}));
    EXPECT_EQ(messages.shown[0].title, "Beenden von Punkt-zu-Punkt-Kopplung parametrieren");

    // a driver loaded in this run: No is asked again with 2041
    messages.shown.clear();
    // With a driver loaded in this run, a No to 566 leads to question 2041. The Yes given there
    // stores the block.
    d->m_bDriverLoaded = 1;
    messages.answer(host::kNo);
    messages.answer(host::kYes);
    EXPECT_EQ(d->SaveModified(), 1);
    EXPECT_EQ(messages.ids(), (std::vector<int>{566, 2041}));
    EXPECT_FALSE(attribute().empty());

    // missing firmware: Yes keeps the program open
    messages.shown.clear();
    // With firmware missing the question is 2032 instead of 566: Yes returns 0 and keeps the
    // program open, No returns 1.
    d->m_bFirmwareMissing = 1;
    messages.answer(host::kYes);
    EXPECT_EQ(d->SaveModified(), 0);
    messages.answer(host::kNo);
    EXPECT_EQ(d->SaveModified(), 1);
    EXPECT_EQ(messages.ids(), (std::vector<int>{2032, 2032}));

    // CP 731 with driver blocks and no driver on the module: a notice
    messages.shown.clear();
    d->m_bFirmwareMissing = 0;
    // Driver block mask set while the module reports driver version 0.0: SaveModified shows notice
    // 2042 without a question and returns 1.
    d->m_nDrvBlockMask = 1;
    d->m_byModuleDrvVerHi = d->m_byModuleDrvVerLo = 0;
    EXPECT_EQ(d->SaveModified(), 1);
    EXPECT_EQ(messages.ids(), std::vector<int>{2042});
}

TEST_F(Store, PendingDriverAsksBeforeStoring) {
    auto d = open(StartupString("0", "CP731", 81, "9QX4 731-1L"));
    messages.shown.clear();
    d->m_bDriverPending = 1;
    // A pending driver makes Store ask 2044 first: Yes returns 0 and No returns 1, and neither
    // answer writes the block.
    messages.answer(host::kYes);
    EXPECT_EQ(d->Store(), 0);
    messages.answer(host::kNo);
    EXPECT_EQ(d->Store(), 1);
    EXPECT_EQ(messages.ids(), (std::vector<int>{2044, 2044}));
    EXPECT_TRUE(attribute().empty());  // nothing stored either way
    // With product version 2 the same pending driver no longer causes a question, and the block is
    // written.
    d->m_nProductVersion = 2;           // from product version 2 on the module takes the driver itself
    EXPECT_EQ(d->Store(), 1);
    EXPECT_FALSE(attribute().empty());
}

TEST_F(Store, StoredLoadableDriverWithoutInstalledDrivers) {
    auto d = open(StartupString("0", "CP731", 81, "9QX4 731-1L"));
    std::memcpy(d->m_CurParams.achDriverName, "Y5WFPA1X", 8);
    // 0x1001 falls in the driver identifier range (see ProtocolFromIdentifier), so loading needs
    // an installed driver of that name.
    d->m_CurParams.wProtocolId = 0x1001;
    d->SetModifiedFlag(true);
    ASSERT_EQ(d->Store(), 1);
    const auto stored = attribute();

    // No: the program ends
    messages.shown.clear();
    messages.answer(host::kNo);
    // ParseStartupString is called directly so that its non-zero return on a No can be checked.
    CPtpDoc e(app);
    EXPECT_NE(e.ParseStartupString(StartupString("0", "CP731", 81, "9QX4 731-1L")), 0);
    ASSERT_EQ(messages.ids(), std::vector<int>{595});
    EXPECT_NE(messages.shown[0].text.find("\"MODBUS Master\""), std::string::npos);

    // Yes: the default protocol, modified
    messages.answer(host::kYes);
    auto f = open(StartupString("0", "CP731", 81, "9QX4 731-1L"));
    EXPECT_EQ(+f->m_CurParams.wProtocolId, 0x31);
    EXPECT_EQ(f->m_nProtocol, 1);
    EXPECT_TRUE(f->IsModified());
    EXPECT_EQ(attribute(), stored);  // nothing written by loading
}

TEST_F(Store, TooManyTextRecordsRefusesAndKeepsTheOldBlock) {
    auto d = open(StartupString("0", "CP731", 81, "9QX4 731-1L"));
    d->m_nProtocol = 4;
    d->BuildDefaults(d->m_DefParams);
    d->m_CurParams = d->m_DefParams;
    ASSERT_EQ(d->Store(), 1);
    const auto before = attribute();

    d->m_bTextPresent = 1;
    const std::string text(250, 'x');
    // Seventy texts of 250 characters each exceed the 65-record limit, so Store refuses.
    for (int n = 0; n < 70; ++n) d->m_pTexts->setText(n, text);  // more than 65 records
    d->SetModifiedFlag(true);
    messages.shown.clear();
    EXPECT_EQ(d->Store(), 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Die max. DS-Anzahl für Texte wurde überschritten!\nBitte Texte überprüfen");
    EXPECT_TRUE(d->IsModified());
    // A refused store leaves both the modified flag and the earlier attribute unchanged.
    EXPECT_EQ(attribute(), before);
}

TEST_F(Store, DataTransferFileSurvivesAFailedOrKilledStore) {
    const std::string file = (dir / "ptpsdb.sdb").string();
    auto d = open(StartupString(file, "CP730", 0, "9QX4 730-1KM00"));
    ASSERT_EQ(d->Store(), 1);
    const auto before = readAll(file);
    ASSERT_FALSE(before.empty());

    // Each pass fails exactly one write stage. Store must return 0 with message 556 and keep the
    // file's bytes.
    for (auto stage : {transfer::WriteStage::CreateTemp, transfer::WriteStage::Write, transfer::WriteStage::Sync,
                       transfer::WriteStage::Rename}) {
        messages.shown.clear();
        // Each pass changes the delay first, so a write that went through would show up as
        // different bytes.
        d->m_CurParams.wCharDelay += 1;
        d->SetModifiedFlag(true);
        d->m_writeFailure = [stage](transfer::WriteStage s) { return s == stage; };
        EXPECT_EQ(d->Store(), 0);
        EXPECT_EQ(messages.ids(), std::vector<int>{556});
        EXPECT_TRUE(d->IsModified());
        EXPECT_EQ(readAll(file), before);
    }
    // the process dies between writing the new data and the rename
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // In the child the hook ends the process at the Rename stage. Exit code 0 proves Store got
        // that far, and 1 means it returned earlier.
        d->m_writeFailure = [](transfer::WriteStage s) {
            if (s == transfer::WriteStage::Rename) _exit(0);
            return false;
        };
        d->Store();
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The killed store left the old bytes, so a new document still reads the delay 22 from the
    // first store.
    EXPECT_EQ(readAll(file), before);
    auto e = open(StartupString(file, "CP730", 0, "9QX4 730-1KM00"));
    EXPECT_EQ(+e->m_CurParams.wCharDelay, 22);

    // Without the hook the parent's document stores its delay of 26 (22 plus four passes), and the
    // file changes.
    d->m_writeFailure = {};
    ASSERT_EQ(d->Store(), 1);
    EXPECT_NE(readAll(file), before);
}

TEST_F(Store, ShowMarksTheObjectSetForSaving) {
    CPtpDoc d(app);
    app.initDone = 1;
    // The six numbers and the string are not checked; Show returns 0, sets m_bSaveObjectSet and
    // clears app.initDone.
    EXPECT_EQ(d.Show(1, 2, 3, 4, 5, 6, "x"), 0);
    EXPECT_EQ(d.m_bSaveObjectSet, 1);
    EXPECT_EQ(app.initDone, 0);
}

// Damaged stored blocks never stop the program: each loads to something usable.
TEST_F(Store, DamagedBlocksLoadWithoutHarm) {
    auto d = open(StartupString("0", "CP731", 81, "9QX4 731-1NE02-0AB0"));
    d->m_nProtocol = kProtPrinter;
    d->BuildDefaults(d->m_DefParams);
    d->m_CurParams = d->m_DefParams;
    d->m_bTextPresent = 1;
    d->m_pTexts->setText(3, "Text");
    ASSERT_EQ(d->Store(), 1);
    const auto good = attribute();

    uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed, so every run damages the same bytes in
    // the same rounds.
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 300; ++round) {
        auto bytes = good;
        // Each round changes 1 to 8 bytes, taking each new value from bits 16 to 23 of the next
        // number.
        const int flips = 1 + static_cast<int>(next() % 8);
        for (int i = 0; i < flips; ++i) bytes[next() % bytes.size()] = static_cast<uint8_t>(next() >> 16);
        // Every tenth round also cuts the block to a random shorter length. An empty result gets
        // one zero byte, so the attribute is never set empty.
        if (round % 10 == 0) bytes.resize(next() % bytes.size());
        if (bytes.empty()) bytes.push_back(0);
        ASSERT_TRUE(host::currentProject()->setBinary(module, kAttrParameterBlock, bytes.data(), bytes.size()));
        messages.shown.clear();
        messages.answer(host::kYes);  // a driver identifier met by chance: go on with the default
        CPtpDoc e(app);
        // The return values are ignored: the test passes as long as parsing and storing each
        // damaged block run to their end.
        e.ParseStartupString(StartupString("0", "CP731", 81, "9QX4 731-1NE02-0AB0"));
        e.SetModifiedFlag(true);
        e.Store();  // whatever was read can be stored again
    }
}
