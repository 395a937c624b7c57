// The update files as read (profile form, encodings, the selected set) and the module version
// read through SZL 0x0011 and the identification records.
#include <gtest/gtest.h>

#include <fstream>

#include "online/firmware_version.h"
#include "online/update_files.h"
#include "tests/online/firmware_fixture.h"
#include "tests/support/scratch_dir.h"
#include "tools/cpsim/ident_records.h"

namespace {

TEST(UpdateFiles, ProfileNamesIgnoreCaseAndTheEncodingOfUmlauts) {
    const std::string text =
        "; comment\r\n[BG_ABL]\r\n  KOMP_NAME = \"bg_abl\" \r\nanzahl_eintr\xE4ge=7abc\r\n[n_Eintr\xC3\x84ge]\r\nmlfb_1=x\r\n"
        "[bg_abl]\r\nkomp_name=second\r\n";
    const auto p = online::Profile::Parse(text);
    // The value is trimmed of blanks and its quotes are dropped, so `  KOMP_NAME = "bg_abl" `
    // reads as bg_abl. The key and section names match without regard to case. A Latin-1 byte for
    // ä and its UTF-8 form both match the ä written here. Where a section appears twice, the first
    // one's value is the one returned.
    EXPECT_EQ(p.Get("bg_abl", "komp_name", 19), "bg_abl");
    // A number is taken from the leading digits of the value, so "7abc" reads as 7.
    EXPECT_EQ(p.GetNumber("bg_abl", "anzahl_einträge"), 7);
    EXPECT_EQ(p.Get("n_einträge", "MLFB_1", 19), "x");
    // A key is looked up only in the section that is named. komp_name exists under bg_abl but not
    // under n_Einträge, so the second lookup finds nothing.
    EXPECT_EQ(p.Get("bg_abl", "missing", 19), std::nullopt);
    EXPECT_EQ(p.Get("n_einträge", "komp_name", 19), std::nullopt);
    // The last argument caps the length of the returned value: 19 leaves "bg_abl" whole, while 3
    // cuts it to "bg_".
    EXPECT_EQ(p.Get("bg_abl", "komp_name", 3), "bg_");
}

// EncodeVersion takes a letter followed by three dot-separated numbers of 0 to 255 each. Anything
// else gives four zero bytes.
TEST(UpdateFiles, VersionAndOrderNumberBytes) {
    struct Case {
        const char* text;
        std::array<std::uint8_t, 4> bytes;
    };
    // Each of these is refused: 256 is out of range, two or four numbers, a missing letter, an
    // empty number between dots, and the empty string.
    const Case cases[] = {
        {"V2.1.3", {'V', 2, 1, 3}}, {"V255.0.10", {'V', 255, 0, 10}}, {"X0.0.0", {'X', 0, 0, 0}},
        {"V256.0.0", {}},           {"V2.1", {}},                     {"V2.1.3.4", {}},
        {"2.1.3", {}},              {"V2..3", {}},                    {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(online::EncodeVersion(c.text), c.bytes) << c.text;

    // An order number fills 20 bytes. With 19 characters, index 19 gets a blank. With 18
    // characters, index 18 stays zero. With 20 characters, all of them are kept.
    EXPECT_EQ(online::EncodeOrderNo("9QX4 341-1AH01-0AE0")[19], ' ') << "19 characters get a blank";
    EXPECT_EQ(online::EncodeOrderNo("9QX4 341-1AH01-0AE")[18], 0);
    EXPECT_EQ(online::EncodeOrderNo("9QX4 341-1AH01-0AE0X")[19], 'X');
}

// SelectUpdateSet takes the text of the path field and returns whether it is usable, the folder
// with its trailing slash, and the version shown from that folder's bg_abl.upd.
TEST(UpdateFiles, SelectedSetFromThePathField) {
    support::ScratchDir dir("fwsel");
    // Only the description is written and header.upd is never created, yet the set counts as
    // valid. Validity therefore rests on the file name in the text, not on the file being there.
    std::ofstream(dir / "bg_abl.upd") << "[n_Einträge]\nVersion_Stand_1=V2.1.3 ; first\n";
    const std::string folder = dir.path.string() + "/";
    struct Case {
        std::string text;
        bool valid;
        std::string folder;
        std::string version;
    };
    // Backslashes are accepted as separators; the returned folder has forward slashes again.
    std::string backslashed = folder + "header.upd";
    for (char& c : backslashed)
        if (c == '/') c = '\\';
    // Only header.upd and Header.upd are accepted as names. A folder that does not exist is still
    // valid but shows the dashed placeholder. A path of 130 characters is refused.
    const Case cases[] = {
        {folder + "header.upd", true, folder, "V2.1.3"},
        {folder + "Header.upd", true, folder, "V2.1.3"},
        {backslashed, true, folder, "V2.1.3"},
        {folder + "HEADER.UPD", false, "", "- - - - - - - -"},
        {folder + "bg_abl.upd", false, "", "- - - - - - - -"},
        {"/nowhere/header.upd", true, "/nowhere/", "- - - - - - - -"},
        {std::string(120, 'x') + "header.upd", false, "", "- - - - - - - -"},
    };
    for (const auto& c : cases) {
        const auto s = online::SelectUpdateSet(c.text);
        EXPECT_EQ(s.valid, c.valid) << c.text;
        EXPECT_EQ(s.folder, c.folder) << c.text;
        EXPECT_EQ(s.version, c.version) << c.text;
    }
}

TEST(UpdateFiles, ShownVersionIsCutAtBlankTabOrSemicolon) {
    support::ScratchDir dir("fwver");
    const std::string folder = dir.path.string() + "/";
    const std::pair<const char*, const char*> cases[] = {
        {"V2.1.3\tx", "V2.1.3"}, {"V2.1.3;x", "V2.1.3"}, {"V12.100.200.5", "V12.100.200."}, {"", ""},
    };
    for (const auto& [value, shown] : cases) {
        // The description is rewritten for each case, with the key in lower case.
        std::ofstream(dir / "bg_abl.upd", std::ios::trunc) << "[n_Einträge]\nversion_stand_1=" << value << "\n";
        EXPECT_EQ(online::SelectUpdateSet(folder + "header.upd").version, shown) << value;
    }
}

// The module version as the dialog shows it.
TEST(ModuleVersion, ThroughRecords248AndTheSzl) {
    using Form = cpsim::IdentRecords::Form;
    // The firmware bytes are shown as the letter followed by three decimal numbers, here V3.0.12.
    cpsim::ModuleIdent ident;
    ident.firmware = {'V', 3, 0, 12};
    struct Case {
        const char* what;
        Form form;
        std::optional<std::string> version;
    };
    // The short form yields the number handed to IdentRecords, 517, as text. Both forms without an
    // identification yield no version at all.
    const Case cases[] = {
        {"identification list", Form::Long, "V3.0.12"},
        {"short identification", Form::Short, "517"},
        {"directory without an identification", Form::NoEntry, std::nullopt},
        {"no directory", Form::Missing, std::nullopt},
    };
    for (const auto& c : cases) {
        fwtest::StationLink link({}, cpsim::IdentRecords(c.form, ident, 517));
        EXPECT_EQ(online::ReadModuleVersion(*link.channel, false, fwtest::kModuleAddress), c.version) << c.what;
    }
    // With the second argument true, the version is read from SZL 0x0011 instead. The plain
    // station has no such list until SetSzl adds one.
    fwtest::StationLink link;
    EXPECT_EQ(online::ReadModuleVersion(*link.channel, true, fwtest::kModuleAddress), std::nullopt) << "no SZL 0x0011";
    link.station.SetSzl(0x0011, cpsim::ModuleIdentList(ident));
    EXPECT_EQ(online::ReadModuleVersion(*link.channel, true, fwtest::kModuleAddress), "V3.0.12");
}

// The list built from a default ident reads as V2.1.3. Each case then changes one part of a copy
// of it.
TEST(ModuleVersion, IdentificationListsThatDoNotFit) {
    cpsim::ModuleIdent ident;
    const auto good = cpsim::ModuleIdentList(ident);
    ASSERT_EQ(online::VersionFromIdentList(good, true), "V2.1.3");
    struct Case {
        const char* what;
        void (*change)(std::vector<std::uint8_t>&);
        bool needLetter;
    };
    // In the list, l[1] is the low byte of the SZL id, l[5] the record length of 28, and l[7] the
    // record count, with records from offset 8. The version sits in the record with index 7, which
    // is the second one here: its index byte is at 37 and its letter at 60.
    const Case cases[] = {
        {"another SZL id", [](std::vector<std::uint8_t>& l) { l[1] = 0x12; }, false},
        {"record length 27", [](std::vector<std::uint8_t>& l) { l[5] = 27; }, false},
        {"seven records", [](std::vector<std::uint8_t>& l) { l[7] = 7; }, false},
        {"count beyond the data", [](std::vector<std::uint8_t>& l) { l[7] = 6; l.resize(8 + 28 + 10); }, false},
        {"no record 7", [](std::vector<std::uint8_t>& l) { l[8 + 28 + 1] = 8; }, false},
        {"letter 0 where one is needed", [](std::vector<std::uint8_t>& l) { l[8 + 28 + 24] = 0; }, true},
        {"cut short", [](std::vector<std::uint8_t>& l) { l.resize(5); }, false},
    };
    for (const auto& c : cases) {
        auto list = good;
        c.change(list);
        EXPECT_EQ(online::VersionFromIdentList(list, c.needLetter), std::nullopt) << c.what;
    }
    struct DirCase {
        const char* what;
        std::vector<std::uint8_t> data;
        bool found;
    };
    // A directory has an 8-byte head in which bytes 0 and 1 read 1, bytes 4 and 5 give the entry
    // length, and bytes 6 and 7 give the count. Entries of 4 bytes follow: here 0x0011 and 249. A
    // count of 50, entries past the end, or an entry length of 2 are each refused.
    const DirCase dirs[] = {
        {"one long entry", {0, 1, 0, 0, 0, 4, 0, 1, 0x00, 0x11, 0, 249}, true},
        {"wrong head", {0, 2, 0, 0, 0, 4, 0, 1, 0x00, 0x11, 0, 249}, false},
        {"length 0", {0, 1, 0, 0, 0, 0, 0, 1, 0x00, 0x11, 0, 249}, false},
        {"too many entries", {0, 1, 0, 0, 0, 4, 0, 50, 0x00, 0x11, 0, 249}, false},
        {"entries past the data", {0, 1, 0, 0, 0, 4, 0, 3}, false},
        {"entries too short for a record number", {0, 1, 0, 0, 0, 2, 0, 2, 0x00, 0x11, 0, 249}, false},
    };
    for (const auto& d : dirs) EXPECT_EQ(online::ParseIdentDirectory(d.data).has_value(), d.found) << d.what;
}

}  // namespace
