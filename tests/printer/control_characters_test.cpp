// The control characters dialog's model: the rows of a stored table, the regrouping of typed
// sequences, the questions a change of a built-in emulation asks, adding and deleting user
// instructions, the checks of OK and the table it rebuilds (cut at 254 bytes).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "document/records.h"
#include "printer/control_characters.h"

namespace {

using printer::ControlCharacterModel;
using printer::CtrlRow;
using Model = ControlCharacterModel;

// Plays the user's answers to the dialog's questions: the i-th question gets script[i], and any
// question past the script gets Yes, so an empty script answers everything Yes. Every question
// must carry caption 424, and each message id is kept in order so a test can check which questions
// came and how many.
struct Answers {
    std::vector<bool> script;  // answers in order; Yes once it runs out
    std::vector<int> asked;
    printer::Ask ask() {
        return [this](const rules::Verdict& q) {
            EXPECT_EQ(q.captionId, 424);
            asked.push_back(q.messageId);
            const size_t i = asked.size() - 1;
            return i < script.size() ? script[i] : true;
        };
    }
};

// Code 1 builds the HP-LaserJet bytes, code 2 the IBM bytes, and any other code the HP-Deskjet
// bytes. The table is zeroed first so no default bytes stay behind the built length, and the count
// is set to five, the rows the model shows for a built-in emulation.
CDbdr withEmulation(int code) {
    CDbdr r;
    SetPrinterDefaults(r, 'B');
    r.abyCtrlTable.fill(0);
    switch (code) {
    case 1: r.byCtrlLength = static_cast<uint8_t>(BuildCtrlTableLaserjet(r.abyCtrlTable.data(), 255)); break;
    case 2: r.byCtrlLength = static_cast<uint8_t>(BuildCtrlTableIbm(r.abyCtrlTable.data(), 255)); break;
    default: r.byCtrlLength = static_cast<uint8_t>(BuildCtrlTableDeskjet(r.abyCtrlTable.data(), 255)); break;
    }
    r.byEmulation = static_cast<uint8_t>(code);
    r.byCtrlCount = 5;
    return r;
}

// A user emulation: the HP-Deskjet rows and `extra` (up to 21) more instructions, each with a
// letter of its own and a three-byte switch-on sequence.
CDbdr userEmulation(int extra = 0) {
    // Each entry costs its letter, one length byte per sequence and the sequence bytes, so an
    // extra row with three switch-on bytes and none to switch off adds 6 bytes to the Deskjet's 63
    // (18 extras: 63 + 108 = 171).
    std::vector<CtrlRow> rows = printer::ParseCtrlTable(withEmulation(0).abyCtrlTable.data(), 255, 5, 63);
    // The i-th extra row takes the i-th letter of the string and ends its sequence on the last
    // digit of i, so row 6 (i = 1) gets D and 1B 6B 31.
    for (int i = 0; i < extra; ++i) rows.push_back({static_cast<uint8_t>("ADFGHJKLMNOPQRSTVWXYZ"[i]), "1B 6B 3" + std::to_string(i % 10), ""});
    const printer::CtrlTable t = printer::BuildCtrlTable(rows);
    CDbdr r = withEmulation(0);
    std::copy(t.bytes.begin(), t.bytes.end(), r.abyCtrlTable.begin());
    r.byCtrlCount = static_cast<uint8_t>(t.count);
    r.byCtrlLength = static_cast<uint8_t>(t.length);
    // Emulation 255 marks the record as holding the user emulation; it is the data the model's
    // fourth list entry carries.
    r.byEmulation = 255;
    return r;
}

TEST(ControlCharacters, TypedSequencesAreRegroupedIntoPairs) {
    struct Case { const char* entry; std::optional<std::string> result; };
    // Hex digits are paired within each blank-separated group and upper-cased, so an odd group
    // leaves its last digit alone ("abc" gives "AB C") and single digits between blanks stay apart
    // ("1 b" gives "1  B"). A non-hex character gives no value, and so does a result that grows
    // too long: 29 characters pass and 32 fail.
    const Case cases[] = {
        {"1b2873", "1B 28 73"},
        {"1b 28", "1B 28"},
        {"1B28 73", "1B 28 73"},
        {"abc", "AB C"},
        {"1", "1"},
        {"1 b", "1  B"},
        {"", ""},
        {"1g", std::nullopt},
        {"1b,28", std::nullopt},
        {"0000000000000000000000000000000", std::nullopt},  // 31 characters typed
        {"00000000000000000000", "00 00 00 00 00 00 00 00 00 00"},  // 20 digits: 29 characters
        {"0000000000000000000000", std::nullopt},  // 22 digits would make 32 characters
    };
    for (const Case& c : cases) EXPECT_EQ(printer::RegroupSequence(c.entry), c.result) << '"' << c.entry << '"';
}

TEST(ControlCharacters, SequenceCellsReadAsBytes) {
    // A cell is read pair by pair, or digit by digit between blanks, so "1  B" is the two bytes 01
    // and 0B; SequenceText writes each byte back as two upper-case digits joined by blanks.
    EXPECT_EQ(printer::SequenceBytes("1B 28 73"), (std::vector<uint8_t>{0x1B, 0x28, 0x73}));
    EXPECT_EQ(printer::SequenceBytes("1  B"), (std::vector<uint8_t>{0x01, 0x0B}));
    EXPECT_EQ(printer::SequenceBytes(""), std::vector<uint8_t>{});
    EXPECT_EQ(printer::SequenceText({0x1B, 0x05}), "1B 05");
}

// With no user emulation, HP-Deskjet is entry 0 of three and Delete is not offered. Headers past
// the five named styles number the added instructions from 1, so row 5 is "1" and row 25 is "21".
TEST(ControlCharacters, OpeningWithHpDeskjetShowsItsFiveInstructions) {
    Model m(withEmulation(0), false);
    ASSERT_EQ(m.rowCount(), 5);
    EXPECT_EQ(m.selected(), 0);
    ASSERT_EQ(m.entries().size(), 3u);
    EXPECT_EQ(m.entries()[0].text, "HP-Deskjet");
    EXPECT_EQ(m.entries()[1].text, "HP-LaserJet");
    EXPECT_EQ(m.entries()[2].text, "IBM");
    EXPECT_FALSE(m.deleteOffered());
    EXPECT_EQ(m.cellText(0, Model::kLetter), "B");
    EXPECT_EQ(m.cellText(0, Model::kOn), "1B 28 73 33 42");
    EXPECT_EQ(m.cellText(0, Model::kOff), "1B 28 73 30 42");
    EXPECT_EQ(m.cellText(4, Model::kOn), "1B 26 64 44");
    const char* headers[] = {"Fettschrift", "Schmalschrift", "Breitschrift", "Kursiv", "Unterstrichen", "1", "2"};
    for (int row = 0; row < 7; ++row) EXPECT_EQ(Model::rowHeader(row), headers[row]);
}

// Emulation 255 adds the fourth list entry and selects it; the two extra rows follow the five
// Deskjet rows, and row 6 holds the second extra's letter, D.
TEST(ControlCharacters, OpeningWithAUserEmulationOffersDelete) {
    Model m(userEmulation(2), false);
    EXPECT_EQ(m.rowCount(), 7);
    EXPECT_EQ(m.selected(), Model::kUserIndex);
    ASSERT_EQ(m.entries().size(), 4u);
    EXPECT_EQ(m.entries()[3].text, "User-Defined");
    EXPECT_EQ(m.entries()[3].data, 255);
    EXPECT_TRUE(m.deleteOffered());
    EXPECT_EQ(m.cellText(6, Model::kLetter), "D");
    EXPECT_EQ(m.cellText(6, Model::kOn), "1B 6B 31");
}

// Yes turns the edited cell into part of a new user emulation built from all the LaserJet rows. No
// still reports the edit as taken, but its text is the old LaserJet cell, and entry 1 stays
// selected among three entries.
TEST(ControlCharacters, ChangingABuiltInEmulationAsksForAUserEmulation) {
    {
        Answers a;
        Model m(withEmulation(1), false);
        const auto e = m.edit(1, Model::kOn, "1b2873", a.ask());
        EXPECT_EQ(a.asked, std::vector<int>{573});
        EXPECT_TRUE(e.taken);
        EXPECT_EQ(e.text, "1B 28 73");
        EXPECT_EQ(m.cellText(1, Model::kOn), "1B 28 73");
        EXPECT_EQ(m.selected(), Model::kUserIndex);
        EXPECT_EQ(m.entries().size(), 4u);
        EXPECT_TRUE(m.deleteOffered());
        // The other rows are those of HP-LaserJet.
        EXPECT_EQ(m.cellText(1, Model::kOff), "1B 26 6B 34 53");
    }
    {
        Answers a;
        a.script = {false};
        Model m(withEmulation(1), false);
        const auto e = m.edit(1, Model::kOn, "1b2873", a.ask());
        EXPECT_TRUE(e.taken);
        EXPECT_EQ(e.text, "1B 26 6B 32 53");
        EXPECT_EQ(m.selected(), 1);
        EXPECT_EQ(m.entries().size(), 3u);
    }
    // With a user emulation in the background the question is whether to overwrite it.
    {
        // The stored user emulation has eight rows but IBM is shown; Yes to the overwrite question
        // puts the five IBM rows, with the change, in its place.
        Answers a;
        Model m(userEmulation(3), false);
        m.select(2);
        EXPECT_EQ(m.rowCount(), 5);
        ASSERT_TRUE(m.edit(0, Model::kLetter, "b", a.ask()).taken);
        EXPECT_EQ(a.asked, std::vector<int>{575});
        EXPECT_EQ(m.rowCount(), 5);  // the IBM rows with the change, not the old user rows
        EXPECT_EQ(m.cellText(0, Model::kOn), "1B 47");
    }
}

// Every case edits row 2 of a user emulation, so no question comes. The letter column takes one
// ASCII letter or a blank and refuses a digit, two characters, an empty entry, a two-byte UTF-8
// letter and an underscore. The sequence columns take hex digits with blanks or a tab; only the
// empty entry is refused there. A refused entry leaves the cell's text as it was.
TEST(ControlCharacters, CellEntriesAreCheckedPerColumn) {
    struct Case { int column; const char* entry; bool taken; };
    const Case cases[] = {
        {Model::kLetter, "x", true},  {Model::kLetter, "X", true},  {Model::kLetter, " ", true},
        {Model::kLetter, "1", false}, {Model::kLetter, "xy", false}, {Model::kLetter, "", false},
        {Model::kLetter, "\xC3\xA4", false}, {Model::kLetter, "_", false},
        {Model::kOn, "1b", true},     {Model::kOn, "1b 2", true},   {Model::kOn, "", false},
        {Model::kOn, "  ", true},     {Model::kOff, " ", true},     {Model::kOff, "zz", false},
        {Model::kOff, "0d0a", true},  {Model::kOff, "\t", true},
    };
    for (const Case& c : cases) {
        Answers a;
        Model m(userEmulation(), false);
        const std::string before = m.cellText(2, c.column);
        const auto e = m.edit(2, c.column, c.entry, a.ask());
        EXPECT_EQ(e.taken, c.taken) << c.column << " \"" << c.entry << '"';
        if (!c.taken) {
            EXPECT_EQ(m.cellText(2, c.column), before);
        }
        EXPECT_TRUE(a.asked.empty());
    }
}

TEST(ControlCharacters, AnEmptyEntryOnABuiltInEmulationAsksFirst) {
    // Yes makes the user emulation of the rows as shown, and the empty entry is refused all the
    // same; No ends the entry with the cell as it was.
    struct Case { int column; bool yes; bool taken; };
    // The question comes before the empty entry is checked, so even a refused entry can switch the
    // dialog to a user emulation, which then offers Delete.
    const Case cases[] = {{Model::kLetter, true, false}, {Model::kLetter, false, true},
                          {Model::kOn, true, false},     {Model::kOff, false, true}};
    for (const Case& c : cases) {
        Answers a;
        a.script = {c.yes};
        Model m(withEmulation(1), false);
        const std::string before = m.cellText(2, c.column);
        const auto e = m.edit(2, c.column, "", a.ask());
        EXPECT_EQ(a.asked, std::vector<int>{573}) << c.column << c.yes;
        EXPECT_EQ(e.taken, c.taken) << c.column << c.yes;
        if (e.taken) {
            EXPECT_EQ(e.text, before);
        }
        EXPECT_EQ(m.cellText(2, c.column), before);
        // Yes leaves the new user emulation selected; No keeps LaserJet, entry 1.
        EXPECT_EQ(m.selected(), c.yes ? Model::kUserIndex : 1) << c.column << c.yes;
        EXPECT_EQ(m.deleteOffered(), c.yes);
    }
}

// Three blanks are taken and shown as typed, but they hold no bytes. The bold row's five switch-on
// bytes (1B 28 73 33 42) drop out of the rebuilt table, so its length falls from 63 to 58.
TEST(ControlCharacters, BlanksAloneAreASequenceOfNoBytes) {
    Answers a;
    Model m(userEmulation(), false);
    const auto e = m.edit(0, Model::kOn, "   ", a.ask());
    ASSERT_TRUE(e.taken);
    EXPECT_EQ(e.text, "   ");
    ASSERT_TRUE(m.ok(a.ask()).close);
    CDbdr out;
    uint16_t length4 = 0;
    // writeBack fills the record and sets length4 through its second parameter, to the table
    // length plus 2 in the round-trip test.
    m.writeBack(out, length4);
    // The bold entry: its letter, no switch-on bytes, then its five switch-off bytes.
    EXPECT_EQ(out.abyCtrlTable[0], 'B');
    EXPECT_EQ(out.abyCtrlTable[1], 0);
    EXPECT_EQ(out.abyCtrlTable[2], 5);
    EXPECT_EQ(out.byCtrlLength, 63 - 5);
}

TEST(ControlCharacters, SwitchingEmulationsKeepsTheUserRowsAsStored) {
    Answers a;
    Model m(userEmulation(18), false);  // 171 bytes
    // Row 5's three switch-on bytes become one and row 6 gains two switch-off bytes, so the table
    // stays at 171 bytes and row 7 starts at byte 75.
    ASSERT_TRUE(m.edit(5, Model::kOn, "1", a.ask()).taken);
    ASSERT_TRUE(m.edit(6, Model::kOff, "1 b", a.ask()).taken);
    // Rows 8 to 20 get ten switch-off bytes each (16 bytes a row from byte 75 on): row 19
    // starts at byte 251 and crosses 254.
    const std::string ten = "01 02 03 04 05 06 07 08 09 0A";
    // Each of these rows grows to 16 bytes, so row 18 starts at 75 + 11 * 16 = 251. Its letter,
    // its length byte and its first switch-on byte fill bytes 251 to 253 before the cut.
    for (int row = 7; row < 20; ++row) ASSERT_TRUE(m.edit(row, Model::kOff, ten, a.ask()).taken);
    // Until the emulation is switched, the cell keeps the text as typed.
    EXPECT_EQ(m.cellText(5, Model::kOn), "1");
    const std::vector<CtrlRow> before = m.rows();
    // Switching away and back rereads the user rows from the table as stored, cut at 254 bytes, so
    // typed cells return in regrouped form.
    m.select(2);
    m.select(Model::kUserIndex);
    EXPECT_EQ(m.rowCount(), 23);
    EXPECT_EQ(m.cellText(5, Model::kOn), "01");
    EXPECT_EQ(m.cellText(6, Model::kOff), "01 0B");
    // Row 17 spans bytes 235 to 250 and comes back whole.
    EXPECT_EQ(m.rows()[17], before[17]);
    // The row that crosses the cut keeps what lies before it; the rows behind it are blank.
    EXPECT_EQ(m.rows()[18], (CtrlRow{'R', "1B", ""}));
    for (int row = 19; row < 23; ++row) EXPECT_EQ(m.rows()[row], CtrlRow{}) << row;
    // AsStored gives the same rows straight from a row list, without going through the dialog.
    EXPECT_EQ(printer::AsStored(before), m.rows());
    EXPECT_TRUE(a.asked.empty());
}

// Twenty-one additions take a user emulation from 5 to 26 rows, each new row added at the end with
// a blank letter, empty sequences and no notice. The 27th is refused with notice 536 and caption
// 424. No question is asked at any point, since the emulation is already the user's.
TEST(ControlCharacters, NewInstructionsUpToTwentySix) {
    Answers a;
    Model m(userEmulation(), false);
    for (int i = 0; i < 21; ++i) {
        const auto added = m.addInstruction(a.ask());
        ASSERT_TRUE(added.row) << i;
        EXPECT_EQ(*added.row, 5 + i);
        EXPECT_FALSE(added.notice.hasMessage());
    }
    EXPECT_EQ(m.rowCount(), 26);
    EXPECT_EQ(Model::rowHeader(25), "21");
    EXPECT_EQ(m.cellText(25, Model::kLetter), " ");
    EXPECT_EQ(m.cellText(25, Model::kOn), "");
    const auto refused = m.addInstruction(a.ask());  // the 27th row
    EXPECT_FALSE(refused.row);
    EXPECT_EQ(refused.notice.messageId, 536);
    EXPECT_EQ(refused.notice.captionId, 424);
    EXPECT_EQ(m.rowCount(), 26);
    EXPECT_TRUE(a.asked.empty());
}

// IBM must first become a user emulation: No to question 573 adds nothing and keeps IBM selected.
// The second call, on the same model, answers Yes; the new row lands at index 5, behind the IBM
// rows that the user emulation keeps.
TEST(ControlCharacters, NewInstructionOnABuiltInEmulationAsksFirst) {
    Answers no;
    no.script = {false};
    Model m(withEmulation(2), false);
    EXPECT_FALSE(m.addInstruction(no.ask()).row);
    EXPECT_EQ(no.asked, std::vector<int>{573});
    EXPECT_EQ(m.rowCount(), 5);
    EXPECT_EQ(m.selected(), 2);

    Answers yes;
    const auto added = m.addInstruction(yes.ask());
    ASSERT_TRUE(added.row);
    EXPECT_EQ(*added.row, 5);
    EXPECT_EQ(m.selected(), Model::kUserIndex);
    EXPECT_EQ(m.cellText(0, Model::kOn), "1B 47");
}

// userEmulation(3) has rows 0 to 7. In these cases a deletion goes through when every listed row
// exists and lies at index 5 or above; a row below 5, an empty list or a row past the end deletes
// nothing. Rows behind a deleted one move up, so after deleting row 5 its place holds D, the old
// row 6.
TEST(ControlCharacters, OnlyWholeUserRowsFromTheSixthOnAreDeleted) {
    struct Case { std::vector<int> rows; bool deleted; int rowsLeft; };
    const Case cases[] = {
        {{6}, true, 7},       {{5, 7}, true, 6},   {{7, 5, 6}, true, 5}, {{4, 5}, false, 8},
        {{0}, false, 8},      {{}, false, 8},      {{8}, false, 8},
    };
    for (const Case& c : cases) {
        Model m(userEmulation(3), false);
        EXPECT_EQ(m.deleteRows(c.rows), c.deleted) << testing::PrintToString(c.rows);
        EXPECT_EQ(m.rowCount(), c.rowsLeft) << testing::PrintToString(c.rows);
    }
    Model deleted(userEmulation(3), false);
    ASSERT_TRUE(deleted.deleteRows({5}));
    EXPECT_EQ(deleted.cellText(5, Model::kLetter), "D");
    // A built-in emulation shown: nothing goes.
    Model builtIn(userEmulation(3), false);
    builtIn.select(0);
    EXPECT_FALSE(builtIn.deleteRows({5}));
}

// LaserJet shows its own five rows; back on the user entry, all seven rows return with the edited
// switch-off sequence.
TEST(ControlCharacters, SwitchingToABuiltInEmulationAndBackKeepsTheUserRows) {
    Answers a;
    Model m(userEmulation(2), false);
    ASSERT_TRUE(m.edit(6, Model::kOff, "1b0d", a.ask()).taken);
    m.select(1);
    EXPECT_EQ(m.rowCount(), 5);
    EXPECT_EQ(m.cellText(1, Model::kOn), "1B 26 6B 32 53");
    m.select(Model::kUserIndex);
    EXPECT_EQ(m.rowCount(), 7);
    EXPECT_EQ(m.cellText(6, Model::kOff), "1B 0D");
}

// The two added rows get x and X. The check ignores case and points focusRow at the later row, 6,
// with message 537 and caption 424.
TEST(ControlCharacters, OkRefusesALetterGivenTwice) {
    Answers a;
    Model m(userEmulation(), false);
    ASSERT_TRUE(m.addInstruction(a.ask()).row);
    ASSERT_TRUE(m.addInstruction(a.ask()).row);
    ASSERT_TRUE(m.edit(5, Model::kLetter, "x", a.ask()).taken);
    ASSERT_TRUE(m.edit(6, Model::kLetter, "X", a.ask()).taken);
    const auto ok = m.ok(a.ask());
    EXPECT_FALSE(ok.close);
    EXPECT_EQ(ok.refusal.messageId, 537);
    EXPECT_EQ(ok.refusal.captionId, 424);
    EXPECT_EQ(ok.focusRow, 6);
    // A letter against a built-in one ('b' against 'B') counts too; blanks never do.
    ASSERT_TRUE(m.edit(6, Model::kLetter, "b", a.ask()).taken);
    EXPECT_EQ(m.ok(a.ask()).focusRow, 6);
    ASSERT_TRUE(m.edit(5, Model::kLetter, " ", a.ask()).taken);
    ASSERT_TRUE(m.edit(6, Model::kLetter, " ", a.ask()).taken);
    // With both letters blank, OK closes.
    EXPECT_TRUE(m.ok(a.ask()).close);
}

// LaserJet is shown while a user emulation is stored. No to question 574 keeps the dialog open
// without a refusal message. Yes closes it, and writeBack stores LaserJet: emulation 1, five
// instructions, 63 bytes, length4 = 63 + 2 = 65, and the LaserJet bytes.
TEST(ControlCharacters, OkWithABuiltInEmulationAsksBeforeTheUserEmulationIsLost) {
    {
        Answers no;
    no.script = {false};
        Model m(userEmulation(1), false);
        m.select(1);
        const auto ok = m.ok(no.ask());
        EXPECT_EQ(no.asked, std::vector<int>{574});
        EXPECT_FALSE(ok.close);
        EXPECT_FALSE(ok.refusal.hasMessage());
    }
    {
        Answers yes;
        Model m(userEmulation(1), false);
        m.select(1);
        ASSERT_TRUE(m.ok(yes.ask()).close);
        CDbdr out = userEmulation(1);
        uint16_t length4 = 0;
        m.writeBack(out, length4);
        const CDbdr laser = withEmulation(1);
        EXPECT_EQ(out.byEmulation, 1);
        EXPECT_EQ(out.byCtrlCount, 5);
        EXPECT_EQ(out.byCtrlLength, 63);
        EXPECT_EQ(length4, 65);
        EXPECT_TRUE(std::equal(out.abyCtrlTable.begin(), out.abyCtrlTable.begin() + 63, laser.abyCtrlTable.begin()));
    }
    // No user emulation: no question.
    Answers none;
    Model m(withEmulation(2), false);
    EXPECT_TRUE(m.ok(none.ask()).close);
    EXPECT_TRUE(none.asked.empty());
}

TEST(ControlCharacters, ATableTooLongIsNoticedAndCutAt254Bytes) {
    // 26 instructions of 1 + 2 + 10 bytes: 13 bytes each, 338 in all.
    std::vector<CtrlRow> rows;
    for (int i = 0; i < 26; ++i)
        rows.push_back({static_cast<uint8_t>('A' + i), "01 02 03 04 05", "06 07 08 09 0A"});
    EXPECT_EQ(printer::CtrlTableSize(rows), 338);
    // The count stays 26 while the bytes stop at 254.
    const printer::CtrlTable t = printer::BuildCtrlTable(rows);
    EXPECT_EQ(t.count, 26);
    EXPECT_EQ(t.length, 254);
    // Entries 1 to 19 end at 247; the 20th ('T') crosses 254 and is the last one, cut.
    EXPECT_EQ(t.bytes[247], 'T');
    EXPECT_EQ(t.bytes[248], 5);
    EXPECT_EQ(t.bytes[253], 0x05);
    // Reading back still yields 26 rows: T keeps its switch-on bytes and loses its switch-off
    // bytes, and rows 20 onward are blank.
    const auto back = printer::ParseCtrlTable(t.bytes.data(), t.bytes.size(), t.count, t.length);
    ASSERT_EQ(back.size(), 26u);
    EXPECT_EQ(back[18], rows[18]);
    EXPECT_EQ(back[19].letter, 'T');
    EXPECT_EQ(back[19].on, "01 02 03 04 05");
    EXPECT_EQ(back[19].off, "");
    EXPECT_EQ(back[20], CtrlRow{});

    // The edit that makes the table too long keeps its entry and tells so.
    Answers a;
    Model m(userEmulation(18), false);  // 63 bytes of the five built-in rows and 18 rows of 6: 171
    const std::string ten = "01 02 03 04 05 06 07 08 09 0A";
    int noticed = -1;
    // Each edit from row 5 on adds 10 bytes. After eight edits the table holds 251 bytes and still
    // fits; the loop stops at the first edit that carries a notice.
    for (int row = 5; row < m.rowCount() && noticed < 0; ++row) {
        const auto e = m.edit(row, Model::kOff, ten, a.ask());
        ASSERT_TRUE(e.taken);
        if (e.notice.hasMessage()) {
            EXPECT_EQ(e.notice.messageId, 536);
            noticed = row;
        }
    }
    EXPECT_EQ(noticed, 13);  // 171 + 9 * 10 = 261
    EXPECT_EQ(m.cellText(13, Model::kOff), ten);
    // OK still closes with the long table; writeBack stores all 23 rows counted but only 254
    // bytes, with length4 two more.
    ASSERT_TRUE(m.ok(a.ask()).close);
    CDbdr out;
    uint16_t length4 = 0;
    m.writeBack(out, length4);
    EXPECT_EQ(out.byCtrlCount, 23);
    EXPECT_EQ(out.byCtrlLength, 254);
    EXPECT_EQ(length4, 256);
}

// Without an edit, OK and writeBack give back the record's emulation, count, length and bytes,
// with length4 the length plus 2 in each case. The output table is pre-filled with 0xEE, so any
// byte not written would show.
TEST(ControlCharacters, RecordTableRecordIsUnchanged) {
    for (const CDbdr& in : {withEmulation(0), withEmulation(1), withEmulation(2), userEmulation(4)}) {
        Model m(in, false);
        ASSERT_TRUE(m.ok([](const rules::Verdict&) { return true; }).close);
        CDbdr out;
        out.abyCtrlTable.fill(0xEE);
        uint16_t length4 = 0;
        m.writeBack(out, length4);
        EXPECT_EQ(out.byEmulation, in.byEmulation);
        EXPECT_EQ(out.byCtrlCount, in.byCtrlCount);
        EXPECT_EQ(out.byCtrlLength, in.byCtrlLength);
        EXPECT_EQ(length4, in.byCtrlLength + 2);
        EXPECT_TRUE(std::equal(out.abyCtrlTable.begin(), out.abyCtrlTable.begin() + in.byCtrlLength,
                               in.abyCtrlTable.begin()));
    }
}

TEST(ControlCharacters, StoredTablesAreReadWithinTheirLength) {
    // More instructions counted than entries stored: the rest are blank rows.
    CDbdr r = withEmulation(2);
    // IBM's table holds five entries but the count says seven, so rows 5 and 6 come out blank,
    // each with a blank letter.
    r.byCtrlCount = 7;
    Model more(r, false);
    EXPECT_EQ(more.rowCount(), 7);
    EXPECT_EQ(more.cellText(6, Model::kLetter), " ");
    // Nonsense counts and lengths read nothing outside the table.
    std::array<uint8_t, 255> junk;
    junk.fill(0xFF);
    // With count and length both 255 over 255 bytes of 0xFF, reading keeps to 26 rows and to the
    // buffer. The first entry's switch-on sequence takes the 253 bytes left after its letter and
    // length byte, which leaves nothing for the other rows.
    const auto rows = printer::ParseCtrlTable(junk.data(), junk.size(), 255, 255);
    ASSERT_EQ(rows.size(), 26u);
    EXPECT_EQ(rows[0].letter, 0xFF);
    EXPECT_EQ(printer::SequenceBytes(rows[0].on).size(), 253u);
    EXPECT_EQ(rows[1], CtrlRow{});
    // An entry's bytes past the length are not read.
    const uint8_t cut[] = {'B', 3, 0x1B, 0x28, 0x73, 1, 0x42};
    // A length of 4 ends the read after B, the length byte 3 and two of the three bytes it
    // announces.
    const auto partial = printer::ParseCtrlTable(cut, sizeof cut, 1, 4);
    ASSERT_EQ(partial.size(), 1u);
    EXPECT_EQ(partial[0].on, "1B 28");
    EXPECT_EQ(partial[0].off, "");
}

}  // namespace
