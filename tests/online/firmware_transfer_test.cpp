// The firmware transfer through record 239 against the simulated module: blocks, answers,
// faults, the checks of the update set, and what the module received.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <optional>

#include "online/firmware_transfer.h"
#include "tests/online/firmware_fixture.h"
#include "tests/support/memory_registry.h"
#include "tests/support/scratch_dir.h"
#include "tools/sample_firmware/sample_firmware.h"

namespace {

using fwtest::RecordingView;
using fwtest::RunToEnd;
using fwtest::StationLink;
using online::FirmwareTransfer;

// With smallRecord true, jobs are 206 bytes and carry 198 image bytes; with it false, they are 240
// bytes and carry 232. The transfer tests use the first form where the test name mentions Cp731.
online::FirmwareTarget target(bool cp731) {
    online::FirmwareTarget t;
    t.smallRecord = cp731;
    t.moduleAddress = fwtest::kModuleAddress;
    return t;
}

// Writes a sample update set into its own scratch folder. header() gives the path of the set's
// header.upd, which is the path handed to the transfer.
struct UpdateSetDir {
    explicit UpdateSetDir(const samplefw::Options& o = {}) : dir("fw") { samplefw::WriteUpdateSet(dir.path.string(), o); }
    std::string header() const { return (dir.path / "header.upd").string(); }
    support::ScratchDir dir;
};

// Returns the command of each recorded job in order. When blocks is given, it also collects the
// block number of every command-4 job, that is, of each data block.
std::vector<std::uint8_t> dataJobs(const cpsim::FirmwareRecords& m, std::vector<std::uint16_t>* blocks = nullptr) {
    std::vector<std::uint8_t> commands;
    for (const auto& j : m.Jobs()) {
        commands.push_back(j.command);
        if (blocks && j.command == 4) blocks->push_back(j.block);
    }
    return commands;
}

// The binary and trunc modes leave the file holding exactly the given text.
void writeFile(const support::ScratchDir& d, const char* name, const std::string& text) {
    std::ofstream(d / name, std::ios::binary | std::ios::trunc) << text;
}

// 400 bytes go out as 198, 198 and 4 in data blocks numbered from 2, so blocks 2, 3 and 4.
TEST(FirmwareTransfer, Cp731SendsA400ByteImageInBlocks2To4) {
    samplefw::Options o;
    o.size = 400;
    UpdateSetDir set(o);
    StationLink link;
    RecordingView view;
    support::MemoryRegistry registry;
    FirmwareTransfer transfer(link.channel.get(), target(true), set.header(), view, &registry);
    const auto run = RunToEnd(transfer);

    // The only question, 2033, gets the recording view's default yes.
    EXPECT_EQ(view.ids(), std::vector<int>{2035});
    EXPECT_EQ(view.asked, std::vector<int>{2033});
    EXPECT_TRUE(run.outcome.success);
    EXPECT_FALSE(run.outcome.firmwareMissing);
    std::vector<std::uint16_t> blocks;
    // The jobs run idle 0, introduction 8, three data jobs 4, then reset 9. These are the numbers
    // the diagnostic labels show in the last test.
    EXPECT_EQ(dataJobs(*link.firmware, &blocks), (std::vector<std::uint8_t>{0, 8, 4, 4, 4, 9}));
    EXPECT_EQ(blocks, (std::vector<std::uint16_t>{2, 3, 4}));
    const auto& jobs = link.firmware->Jobs();
    // Idle and reset jobs carry 6 bytes. Every other job carries 206: an 8-byte head plus 198
    // image bytes.
    for (const auto& j : jobs) EXPECT_EQ(j.data.size(), j.command == 0 || j.command == 9 ? 6u : 206u);
    EXPECT_EQ(jobs[2].count, 198);
    EXPECT_EQ(jobs[3].count, 198);
    EXPECT_EQ(jobs[4].count, 4);
    const auto& last = jobs[4].data;
    // The 4 bytes of the last chunk sit at offsets 8 to 11, so padding starts at 12.
    EXPECT_TRUE(std::all_of(last.begin() + 12, last.end(), [](std::uint8_t b) { return b == 0xFF; }))
        << "the rest of the last chunk is 0xFF";
    EXPECT_EQ(link.firmware->Image(), samplefw::MakeImage(400));
    // Progress is the percentage of bytes sent, rounded down: 198 of 400 is 49.5, shown as 49; 396
    // of 400 is 99; 400 of 400 is 100.
    EXPECT_EQ(view.progress, (std::vector<int>{49, 99, 100}));
    // After the success, the registry of the current user holds the path of the header that was
    // used.
    EXPECT_EQ(registry.read(host::Hive::CurrentUser, online::kFwRegistryKey, online::kFwRegistryValue),
              set.dir.path.string() + "/header.upd");
    EXPECT_TRUE(run.waits.empty()) << "a module that answers at once costs no fixed waits";
}

// What the module received equals the image byte for byte, for both job sizes and the lengths
// around a chunk.
TEST(FirmwareTransfer, ModuleReceivesTheImageByteForByte) {
    struct Case {
        bool cp731;
        std::size_t size;
        std::size_t blocks;
    };
    // Block counts come from 198 or 232 bytes per block. 199 and 233 each need a second block.
    // 10000 / 232 = 43.1 gives 44, and 10000 / 198 = 50.5 gives 51. A single byte still takes one
    // block.
    const Case cases[] = {
        {true, 1, 1},    {true, 198, 1},   {true, 199, 2},
        {false, 232, 1}, {false, 233, 2}, {false, 10000, 44}, {true, 10000, 51},
    };
    for (const auto& c : cases) {
        samplefw::Options o;
        o.size = c.size;
        UpdateSetDir set(o);
        StationLink link;
        RecordingView view;
        FirmwareTransfer transfer(link.channel.get(), target(c.cp731), set.header(), view, nullptr);
        const auto run = RunToEnd(transfer);
        EXPECT_EQ(view.ids(), std::vector<int>{2035}) << c.size;
        EXPECT_EQ(link.firmware->Image(), samplefw::MakeImage(c.size)) << c.size;
        EXPECT_EQ(transfer.BlocksWritten().size(), c.blocks) << c.size;
        EXPECT_EQ(run.outcome.bytesSent, c.size);
        EXPECT_EQ(link.firmware->Resets(), 1);
        const auto& intro = link.firmware->Introduction();
        // The introduction is as long as a job, 206 or 240 bytes. Bytes 6 to 9 hold the image size
        // high byte first, so 10000 is 00 00 27 10.
        ASSERT_EQ(intro.size(), c.cp731 ? 206u : 240u);
        EXPECT_EQ(intro[6] << 24 | intro[7] << 16 | intro[8] << 8 | intro[9], static_cast<int>(c.size));
    }
}

// In the introduction, byte 0 holds command 8, bytes 4 and 5 hold 1, byte 10 the entry count and
// byte 11 the structure selector. Entries of 26 bytes follow from byte 12: a two-byte id, 20 bytes
// of order number, and 4 version bytes.
TEST(FirmwareTransfer, IntroductionCarriesTheDescriptionEntries) {
    samplefw::Options o;
    o.entries = {{7, "9QX4 341-1AH01-0AE", "V2.1.3"},      // 18 characters: zero-filled
                 {0x1234, "9QX4 341-1AH01-0AE0", "V10.0.255"},  // 19: completed with a blank
                 {3, "9QX4 341-1AH01-0AE0X", "2.1"}};       // 20; a version without three numbers
    o.structureSelector = 200;
    UpdateSetDir set(o);
    StationLink link;
    RecordingView view;
    FirmwareTransfer transfer(link.channel.get(), target(false), set.header(), view, nullptr);
    RunToEnd(transfer);
    const auto& intro = link.firmware->Introduction();
    ASSERT_EQ(intro.size(), 240u);
    EXPECT_EQ(intro[0], 8);
    EXPECT_EQ(intro[4] << 8 | intro[5], 1);
    EXPECT_EQ(intro[10], 3);
    EXPECT_EQ(intro[11], 200);
    // Entry k spans bytes 12 + 26k up to 38 + 26k. The third entry therefore ends at 90, after
    // which the 240 bytes are all zero.
    auto entry = [&intro](int k) { return std::vector<std::uint8_t>(intro.begin() + 12 + 26 * k, intro.begin() + 38 + 26 * k); };
    const auto e1 = entry(0), e2 = entry(1), e3 = entry(2);
    EXPECT_EQ(e1[0] << 8 | e1[1], 7);
    EXPECT_EQ(std::string(e1.begin() + 2, e1.begin() + 22), std::string("9QX4 341-1AH01-0AE\0\0", 20));
    EXPECT_EQ((std::vector<std::uint8_t>(e1.begin() + 22, e1.end())), (std::vector<std::uint8_t>{'V', 2, 1, 3}));
    EXPECT_EQ(e2[0] << 8 | e2[1], 0x1234);
    EXPECT_EQ(std::string(e2.begin() + 2, e2.begin() + 22), "9QX4 341-1AH01-0AE0 ");
    EXPECT_EQ((std::vector<std::uint8_t>(e2.begin() + 22, e2.end())), (std::vector<std::uint8_t>{'V', 10, 0, 255}));
    EXPECT_EQ(std::string(e3.begin() + 2, e3.begin() + 22), "9QX4 341-1AH01-0AE0X");
    // "2.1" has no letter and only two numbers, so its version bytes are the all-zero result of a
    // refused version.
    EXPECT_EQ((std::vector<std::uint8_t>(e3.begin() + 22, e3.end())), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    EXPECT_TRUE(std::all_of(intro.begin() + 12 + 78, intro.end(), [](std::uint8_t b) { return b == 0; }));
}

// The update set is checked before anything is written; each refusal is followed by 2034.
TEST(FirmwareTransfer, UpdateSetChecks) {
    // change edits the options before the set is written, while damage edits the files afterwards.
    // entriesSent is the count expected in byte 10 of the introduction when the transfer goes
    // ahead.
    struct Case {
        const char* what;
        void (*change)(samplefw::Options&);
        const char* pathTail;  // appended to the folder instead of "header.upd"
        void (*damage)(const support::ScratchDir&);
        std::vector<int> messages;
        std::size_t entriesSent;  // when the set is taken
    };
    // Eight entries give 2026, yet the transfer still goes ahead and sends six of them.
    const Case cases[] = {
        {"path without header.upd", nullptr, "bg_abl.upd", nullptr, {2019, 2034}, 0},
        {"eight entries", [](samplefw::Options& o) {
             o.entries.clear();
             for (int k = 1; k <= 8; ++k) o.entries.push_back({k, "9QX4 341-1AH01-0AE" + std::to_string(k), "V1.0.0"});
         }, nullptr, nullptr, {2026, 2035}, 6},
        {"mlfb_2 of 11 characters", [](samplefw::Options& o) { o.entries[1].orderNo = "9QX4 341-1A"; }, nullptr, nullptr,
         {2020, 2034}, 0},
        // the first entry ends the check without a message of its own
        {"mlfb_1 of 11 characters", [](samplefw::Options& o) { o.entries[0].orderNo = "9QX4 341-1A"; }, nullptr, nullptr,
         {2034}, 0},
        {"version_stand_1 missing", nullptr, nullptr, [](const support::ScratchDir& d) {
             writeFile(d, "bg_abl.upd", "[bg_abl]\nkomp_name=bg_abl\nanzahl_einträge=1\nstrukturselektor=1\n"
                                        "[n_Einträge]\nablaufkennung_1=1\nmlfb_1=9QX4 341-1AH01-0AE0\n");
         }, {2034}, 0},
        {"no entries", [](samplefw::Options& o) { o.declaredEntries = 0; }, nullptr, nullptr, {2020, 2034}, 0},
        {"fewer entries than declared", [](samplefw::Options& o) { o.declaredEntries = 3; }, nullptr, nullptr,
         {2020, 2034}, 0},
        {"selector out of range", [](samplefw::Options& o) { o.structureSelector = 256; }, nullptr, nullptr,
         {2020, 2034}, 0},
        // the file the path names is the one opened, as it is written
        {"Header.upd named", nullptr, "Header.upd", [](const support::ScratchDir& d) {
             std::filesystem::rename(d / "header.upd", d / "Header.upd");
         }, {2035}, 2},
        {"Header.upd named, a broken header.upd beside it", nullptr, "Header.upd", [](const support::ScratchDir& d) {
             std::filesystem::copy_file(d / "header.upd", d / "Header.upd");
             writeFile(d, "header.upd", "[bg_abl]\nFILE_NAME_1=bg_abl\n[komp_1]\nfile_name_1=cpfw1\n");
         }, {2035}, 2},
        {"header.upd named, a broken Header.upd beside it", nullptr, nullptr, [](const support::ScratchDir& d) {
             writeFile(d, "Header.upd", "[bg_abl]\nFILE_NAME_1=bg_abl\n[komp_1]\nfile_name_1=cpfw1\n");
         }, {2035}, 2},
        {"Header.upd named, only header.upd there", nullptr, "Header.upd", nullptr, {2021, 2034}, 0},
        {"index file missing", nullptr, nullptr, [](const support::ScratchDir& d) { std::filesystem::remove(d / "header.upd"); },
         {2021, 2034}, 0},
        {"no reference to the description", nullptr, nullptr, [](const support::ScratchDir& d) {
             writeFile(d, "header.upd", "[BG_ABL]\nfile_name_1=other\n[komp_1]\nfile_name_1=cpfw01\n");
         }, {2024, 2034}, 0},
        {"image name of five characters", nullptr, nullptr, [](const support::ScratchDir& d) {
             writeFile(d, "header.upd", "[bg_abl]\nFILE_NAME_1=bg_abl\n[komp_1]\nfile_name_1=cpfw1\n");
         }, {2025, 2034}, 0},
        {"description missing", nullptr, nullptr, [](const support::ScratchDir& d) { std::filesystem::remove(d / "bg_abl.upd"); },
         {2022, 2034}, 0},
        {"description of another component", nullptr, nullptr, [](const support::ScratchDir& d) {
             writeFile(d, "bg_abl.upd", "[bg_abl]\nkomp_name=other\nanzahl_einträge=1\nstrukturselektor=1\n");
         }, {2020, 2034}, 0},
        {"image missing", nullptr, nullptr, [](const support::ScratchDir& d) { std::filesystem::remove(d / "cpfw01.upd"); },
         {2023, 2034}, 0},
    };
    for (const auto& c : cases) {
        samplefw::Options o;
        if (c.change) c.change(o);
        UpdateSetDir set(o);
        if (c.damage) c.damage(set.dir);
        StationLink link;
        RecordingView view;
        support::MemoryRegistry registry;
        // pathTail replaces the file name in the folder. Without it, the set's own header.upd is
        // used.
        const std::string path = c.pathTail ? (set.dir.path / c.pathTail).string() : set.header();
        FirmwareTransfer transfer(link.channel.get(), target(true), path, view, &registry);
        const auto run = RunToEnd(transfer);
        EXPECT_EQ(view.ids(), c.messages) << c.what;
        EXPECT_TRUE(run.outcome.closeDialog) << c.what;
        // A refused set leaves no job on the module, no registry value, and no start of sending on
        // the view.
        if (c.entriesSent == 0) {
            EXPECT_TRUE(link.firmware->Jobs().empty()) << c.what << ": nothing is written before the set is taken";
            EXPECT_TRUE(registry.values.empty()) << c.what;
            EXPECT_EQ(view.sendingStarts, 0) << c.what;
        } else {
            // A set that was taken must reach the module whole, with the expected entry count.
            EXPECT_EQ(link.firmware->Introduction()[10], c.entriesSent) << c.what;
            EXPECT_EQ(link.firmware->Image(), samplefw::MakeImage(o.size)) << c.what;
        }
    }
}

// An image that holds nothing is refused before the question (it would be "sent" and reported
// a success); one that is no regular file is refused when it is opened, after the question,
// without waiting on it.
TEST(FirmwareTransfer, ImagesThatCannotBeSent) {
    // make turns the image cpfw01.upd into an empty file, a FIFO or a folder. asked records
    // whether the question came before the refusal.
    struct Case {
        const char* what;
        void (*make)(const std::filesystem::path& image);
        std::vector<int> asked;
    };
    const Case cases[] = {
        {"no bytes", [](const std::filesystem::path& image) { std::ofstream(image, std::ios::trunc); }, {}},
        {"a FIFO", [](const std::filesystem::path& image) {
             std::filesystem::remove(image);
             ASSERT_EQ(::mkfifo(image.c_str(), 0600), 0);
         }, {2033}},
        {"a folder", [](const std::filesystem::path& image) {
             std::filesystem::remove(image);
             std::filesystem::create_directory(image);
         }, {2033}},
    };
    for (const auto& c : cases) {
        UpdateSetDir set;
        c.make(set.dir / "cpfw01.upd");
        StationLink link;
        RecordingView view;
        FirmwareTransfer transfer(link.channel.get(), target(true), set.header(), view, nullptr);
        const auto run = RunToEnd(transfer);
        // All three end with 2023 and 2034, and no job reaches the module.
        EXPECT_EQ(view.ids(), (std::vector<int>{2023, 2034})) << c.what;
        EXPECT_EQ(view.asked, c.asked) << c.what;
        EXPECT_TRUE(link.firmware->Jobs().empty()) << c.what;
        EXPECT_FALSE(run.outcome.success) << c.what;
    }
}

// A no to the question gives 2034 alone. Because nothing was written, the module is not marked as
// possibly without firmware.
TEST(FirmwareTransfer, NoToTheQuestionSendsNothing) {
    UpdateSetDir set;
    StationLink link;
    RecordingView view;
    view.answerYes = false;
    FirmwareTransfer transfer(link.channel.get(), target(true), set.header(), view, nullptr);
    const auto run = RunToEnd(transfer);
    EXPECT_EQ(view.ids(), std::vector<int>{2034});
    EXPECT_TRUE(link.firmware->Jobs().empty());
    EXPECT_FALSE(run.outcome.firmwareMissing);
}

// The controller's state and the connection decide whether anything starts.
TEST(FirmwareTransfer, ConnectionAndControllerState) {
    UpdateSetDir set;
    struct Case {
        const char* what;
        bool connected;
        int stateBits;
        bool moduleWithoutFirmware;
        std::vector<int> messages;
        bool closeDialog;
    };
    // Without a connection, the run gives 2002 and closes. RUN state or bits 5 give 2003, and the
    // dialog stays open. Bits 1 count as STOP, so the run completes with 2035.
    const Case cases[] = {
        {"not connected", false, cpsim::kStop, true, {2002}, true},
        {"RUN", true, cpsim::kRun, false, {2003}, false},
        {"no known state", true, 5, true, {2003}, false},
        {"STOP by bits 1", true, 1, false, {2035}, true},
    };
    for (const auto& c : cases) {
        StationLink link;
        link.station.SetState(c.stateBits);
        RecordingView view;
        online::FirmwareTarget t = target(true);
        t.moduleWithoutFirmware = c.moduleWithoutFirmware;
        FirmwareTransfer transfer(c.connected ? link.channel.get() : nullptr, t, set.header(), view, nullptr);
        const auto run = RunToEnd(transfer);
        EXPECT_EQ(view.ids(), c.messages) << c.what;
        EXPECT_EQ(run.outcome.closeDialog, c.closeDialog) << c.what;
        // On each refusal, firmwareMissing only echoes the flag the target was given, and no job
        // is written.
        if (c.messages.front() != 2035) {
            EXPECT_EQ(run.outcome.firmwareMissing, c.moduleWithoutFirmware) << c.what;
            EXPECT_TRUE(link.firmware->Jobs().empty()) << c.what;
        }
    }
}

TEST(FirmwareTransfer, UnreadableControllerStateEndsWith2037) {
    UpdateSetDir set;
    StationLink link;
    link.station.SetSzl(0x0424, {0x04, 0x24, 0, 0});  // too short to hold the state
    RecordingView view;
    FirmwareTransfer transfer(link.channel.get(), target(true), set.header(), view, nullptr);
    RunToEnd(transfer);
    // The unreadable state gives 2037 alone, with no 2034 after it.
    EXPECT_EQ(view.ids(), std::vector<int>{2037});
}

// How the module answers decides how the transfer ends; every end with bytes left says 2034,
// writes the idle job and marks the module as possibly without firmware.
TEST(FirmwareTransfer, ModuleAnswers) {
    using Opt = cpsim::FirmwareRecords::Options;
    // options shapes how the simulated module answers. waits lists the fixed waits that RunToEnd
    // recorded, in order.
    struct Case {
        const char* what;
        Opt options;
        std::vector<int> messages;
        bool complete;
        bool missing;  // the module may be without firmware afterwards
        std::vector<int> waits;
    };
    // Builds an Options with the fields that the given lambda sets.
    auto opt = [](auto set) {
        Opt o;
        set(o);
        return o;
    };
    // Against answers that never change, the transfer waits ten times, 1000 each, and then ends
    // with 2004.
    const std::vector<int> tenWaits(10, 1000);
    auto then = [](std::vector<int> first, const std::vector<int>& rest) {
        first.insert(first.end(), rest.begin(), rest.end());
        return first;
    };
    // The table pins several rules. 100 busy answers per job still complete, while 101 end with
    // 2005. The introduction statuses 2, 18, 34 and 66 give 2005, 2028, 2029 and 2030. Block
    // status 5 gives 2006. After 1000 messages 2018 in a row, the next answer ends the run with
    // 2005. A reset first costs two waits of 1000. When the idle job itself fails to write, 2018
    // stands alone.
    const Case cases[] = {
        {"untouched answers", opt([](Opt& o) { o.untouchedAnswers = -1; }), {2004, 2034}, false, false, tenWaits},
        // the count runs over the idle job and the introduction, and starts again with every block
        {"five untouched answers per job", opt([](Opt& o) { o.untouchedAnswers = 5; }), {2035}, true, false,
         std::vector<int>(5 * 8, 1000)},
        {"busy 100 times per job", opt([](Opt& o) { o.busyAnswers = 100; }), {2035}, true, false, {}},
        {"busy 101 times", opt([](Opt& o) { o.busyAnswers = 101; }), {2005, 2034}, false, false, {}},
        {"not responding", opt([](Opt& o) { o.introStatus = 2; }), {2005, 2034}, false, true, {}},
        {"wrong module type", opt([](Opt& o) { o.introStatus = 18; }), {2028, 2034}, false, true, {}},
        {"wrong module state", opt([](Opt& o) { o.introStatus = 34; }), {2029, 2034}, false, true, {}},
        {"wrong mode", opt([](Opt& o) { o.introStatus = 66; }), {2030, 2034}, false, true, {}},
        {"undefined status", opt([](Opt& o) { o.blockStatus = 5; }), {2006, 2034}, false, true, {}},
        {"wrong block number", opt([](Opt& o) { o.wrongBlock = 7; }), {2040, 2034}, false, true, {}},
        {"one stale acknowledgement", opt([](Opt& o) { o.staleAnswers = 1; }), {2035}, true, false, {}},
        // from the second in a row on, each one: two for each of the five blocks
        {"three stale acknowledgements", opt([](Opt& o) { o.staleAnswers = 3; }), then(std::vector<int>(10, 2018), {2035}),
         true, false, {}},
        // the answer after the thousandth that brings nothing forward ends it
        {"stale acknowledgements without end", opt([](Opt& o) { o.staleAnswers = 100000; }),
         then(std::vector<int>(1000, 2018), {2005, 2034}), false, true, {}},
        {"reset first", opt([](Opt& o) { o.resetFirst = true; }), {2035}, true, false, {1000, 1000}},
        {"idle job not taken", opt([](Opt& o) { o.failWrite = 1; }), {2018}, false, true, {}},
        {"first data block not taken", opt([](Opt& o) { o.failWrite = 3; }), {2018, 2034}, false, true, {}},
        {"answer unreadable", opt([](Opt& o) { o.failRead = 2; }), {2017, 2034}, false, true, {}},
    };
    for (const auto& c : cases) {
        samplefw::Options o;
        // 1000 bytes need six blocks of 198: five full ones and one of 10 bytes.
        o.size = 1000;
        UpdateSetDir set(o);
        StationLink link(c.options);
        RecordingView view;
        FirmwareTransfer transfer(link.channel.get(), target(true), set.header(), view, nullptr);
        const auto run = RunToEnd(transfer);
        EXPECT_EQ(view.ids(), c.messages) << c.what;
        EXPECT_EQ(run.outcome.success, c.complete) << c.what;
        EXPECT_EQ(run.outcome.firmwareMissing, c.missing) << c.what;
        EXPECT_EQ(run.waits, c.waits) << c.what;
        if (c.complete) {
            EXPECT_EQ(link.firmware->Image(), samplefw::MakeImage(o.size)) << c.what;
        }
        // Every failure that ends with 2034 leaves the idle job, command 0, as the last one
        // written.
        if (!c.complete && c.messages.back() == 2034) {
            EXPECT_EQ(link.firmware->Jobs().back().command, 0) << c.what;
        }
    }
}

// With 240-byte jobs and the module reporting block 7, the message inserts the expected block 2
// and the reported 7. Only block 2 has been written.
TEST(FirmwareTransfer, WrongBlockNamesBothNumbers) {
    cpsim::FirmwareRecords::Options options;
    options.wrongBlock = 7;
    UpdateSetDir set;
    StationLink link(options);
    RecordingView view;
    FirmwareTransfer transfer(link.channel.get(), target(false), set.header(), view, nullptr);
    RunToEnd(transfer);
    ASSERT_FALSE(view.shown.empty());
    EXPECT_EQ(view.shown[0].inserts, (std::vector<std::string>{"2", "7"}));
    EXPECT_EQ(transfer.BlocksWritten(), std::vector<std::uint16_t>{2}) << "nothing more is sent after a wrong number";
}

// 2000 bytes would need 11 blocks of 198. Next is stepped until two blocks are written, then
// Cancel stops the transfer before a third.
TEST(FirmwareTransfer, CancelEndsAtTheNextPoll) {
    samplefw::Options o;
    o.size = 2000;
    UpdateSetDir set(o);
    StationLink link;
    RecordingView view;
    FirmwareTransfer transfer(link.channel.get(), target(true), set.header(), view, nullptr);
    while (transfer.BlocksWritten().size() < 2) ASSERT_FALSE(transfer.Next().done);
    transfer.Cancel();
    const auto run = RunToEnd(transfer);
    EXPECT_EQ(view.ids(), std::vector<int>{2034});
    EXPECT_TRUE(run.outcome.firmwareMissing);
    EXPECT_FALSE(run.outcome.success);
    EXPECT_EQ(link.firmware->Jobs().back().command, 0) << "the idle job after a cancel";
    EXPECT_EQ(transfer.BlocksWritten().size(), 2u);
}

// The set's diagnostics flag fills controls 1440 to 1443 and 1436. Control 1442 shows the MPI
// address given in the target, 3, and control 1443 shows the module address. Control 1436 lists
// each command with its number.
TEST(FirmwareTransfer, DiagnosticFieldsWhenTheSetAsksForThem) {
    samplefw::Options o;
    o.diagnostics = true;
    o.size = 10;
    UpdateSetDir set(o);
    StationLink link;
    RecordingView view;
    online::FirmwareTarget t = target(true);
    t.mpiAddress = 3;
    FirmwareTransfer transfer(link.channel.get(), t, set.header(), view, nullptr);
    RunToEnd(transfer);
    auto has = [&view](int control, const std::string& text) {
        return std::find(view.diagnostics.begin(), view.diagnostics.end(), std::make_pair(control, text)) != view.diagnostics.end();
    };
    EXPECT_TRUE(has(1440, "MPI-Adr.:"));
    EXPECT_TRUE(has(1442, "3"));
    EXPECT_TRUE(has(1443, std::to_string(fwtest::kModuleAddress)));
    EXPECT_TRUE(has(1436, "BG-Idle      0"));
    EXPECT_TRUE(has(1436, "Typ Select  8"));
    EXPECT_TRUE(has(1436, "BG_Daten    4"));
    EXPECT_TRUE(has(1436, "BG-Reset   9"));

    // The same target with a set that lacks the flag shows no diagnostics, so the flag comes from
    // the set and not from the target.
    RecordingView quiet;
    UpdateSetDir plain;
    StationLink link2;
    FirmwareTransfer transfer2(link2.channel.get(), t, plain.header(), quiet, nullptr);
    RunToEnd(transfer2);
    EXPECT_TRUE(quiet.diagnostics.empty());
}

}  // namespace
