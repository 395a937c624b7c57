// The page layout dialog's model: what it shows of the record, the checks of the number
// fields and of OK, and what OK writes into the record and the text-line lengths.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "document/records.h"
#include "printer/page_layout.h"

namespace {

using printer::PageLayoutModel;
using Lengths = std::array<uint16_t, 4>;

// Every test starts from the 'B' printer defaults, which the expectations below take as a left
// margin of 3 and 50 lines per page.
CDbdr record() {
    CDbdr r;
    SetPrinterDefaults(r, 'B');
    return r;
}

// Copies the bytes without a terminator into the line's fixed buffer. Bytes past the text keep
// what the record held, so only the length array marks where the line ends.
void putLine(CDbdr& r, int line, const char* text) { std::memcpy(r.achTextLine[line].data(), text, std::strlen(text)); }

// The stored length cuts each line, so "Kopf 1xxxx" with length 6 opens as "Kopf 1". Only the
// header and footer counts decide which lines are in use, which is why the second header opens
// empty.
TEST(PageLayout, OpeningShowsTheLinesInUseWithTheirStoredLength) {
    CDbdr r = record();
    putLine(r, 0, "Kopf 1xxxx");
    putLine(r, 1, "Kopf 2");
    putLine(r, 2, "Fuss\xE4");
    putLine(r, 3, "Fuss 2");
    r.byHeaderLines = 1;
    r.byFooterLines = 2;
    r.byLineEnd = 4;
    PageLayoutModel m(r, Lengths{6, 6, 5, 6}, false);
    EXPECT_EQ(m.lines[PageLayoutModel::kHeader1], "Kopf 1");
    EXPECT_EQ(m.lines[PageLayoutModel::kHeader2], "");  // one header line in use
    EXPECT_EQ(m.lines[PageLayoutModel::kFooter1], "Fuss\xC3\xA4");
    EXPECT_EQ(m.lines[PageLayoutModel::kFooter2], "Fuss 2");
    EXPECT_EQ(m.leftMargin, "3");
    EXPECT_EQ(m.linesPerPage, "50");
    // The record's byLineEnd of 4 opens as choice 3, and lineEndNames is indexed by that choice.
    EXPECT_EQ(m.lineEnd, 3);
    EXPECT_EQ(PageLayoutModel::lineEndNames()[3], "LF CR");
}

TEST(PageLayout, NumberFieldsAreLimitedWhenLeft) {
    // Each case gives the field, the text typed, the verdict, the message and the text after
    // leaving. "300" in the left margin becomes 255 with 530, and "256" in lines per page becomes
    // 255 with 531. An empty field takes the spin's position, 3 or 50.
    struct Case { bool left; const char* typed; bool accepted; int message; int value; };
    const Case cases[] = {
        {true, "300", false, 530, 255},  {true, "", false, 550, 3},    {true, "255", true, 0, 255},
        {true, "0", true, 0, 0},         {false, "256", false, 531, 255}, {false, "", false, 550, 50},
        {false, "2", true, 0, 2},
    };
    for (const Case& c : cases) {
        PageLayoutModel m(record(), Lengths{}, false);
        (c.left ? m.leftMargin : m.linesPerPage) = c.typed;
        const rules::Verdict v = c.left ? m.leaveLeftMargin() : m.leaveLinesPerPage();
        EXPECT_EQ(v.accepted, c.accepted) << c.left << " " << c.typed;
        EXPECT_EQ(v.messageId, c.message) << c.typed;
        // Caption 421 goes with the left margin and 422 with lines per page.
        EXPECT_EQ(v.captionId, c.accepted ? 0 : c.left ? 421 : 422) << c.typed;
        // Leaving a field moves no spin: its position stays the record's value.
        EXPECT_EQ(c.left ? m.leftMarginPosition() : m.linesPerPagePosition(), c.left ? 3 : 50) << c.typed;
        EXPECT_EQ(c.left ? m.leftMargin : m.linesPerPage, std::to_string(c.value)) << c.typed;
        if (c.message == 550) {
            EXPECT_EQ(v.inserts, std::vector<std::string>{std::to_string(c.value)});
        }
    }
}

TEST(PageLayout, AnEmptiedFieldFallsBackToTheSpinsPosition) {
    // The position is the record's value at the start and then what the arrows set last; a
    // value typed and taken is not the spin's position.
    using rules::Field;
    // The last case spins to 300 and finds the position capped at 255.
    struct Case { const char* name; Field field; std::optional<int> spun; const char* typed; int position; };
    const Case cases[] = {
        {"start", Field::LeftMargin, std::nullopt, nullptr, 3},
        {"arrows", Field::LeftMargin, 9, nullptr, 9},
        {"typed", Field::LeftMargin, std::nullopt, "7", 3},
        {"arrows, then typed", Field::LinesPerPage, 60, "200", 60},
        {"arrows past the range", Field::LinesPerPage, 300, nullptr, 255},
    };
    for (const Case& c : cases) {
        PageLayoutModel m(record(), Lengths{}, false);
        const bool left = c.field == Field::LeftMargin;
        std::string& text = left ? m.leftMargin : m.linesPerPage;
        auto leave = [&] { return left ? m.leaveLeftMargin() : m.leaveLinesPerPage(); };
        if (c.spun) m.spun(c.field, *c.spun);
        if (c.typed) {
            text = c.typed;
            ASSERT_TRUE(leave().accepted) << c.name;
        }
        text.clear();
        const rules::Verdict v = leave();
        EXPECT_EQ(v.messageId, 550) << c.name;
        EXPECT_EQ(v.inserts, std::vector<std::string>{std::to_string(c.position)}) << c.name;
        EXPECT_EQ(text, std::to_string(c.position)) << c.name;
        EXPECT_EQ(left ? m.leftMarginPosition() : m.linesPerPagePosition(), c.position) << c.name;
    }
}

TEST(PageLayout, OkStoresWhatTheFieldsHold) {
    // The arrows' value, or a value typed after them.
    PageLayoutModel m(record(), Lengths{}, false);
    m.spun(rules::Field::LinesPerPage, 40);
    m.spun(rules::Field::LeftMargin, 9);
    // spun also sets the field's text, since 40 is stored without any typing. The 12 typed
    // afterwards wins over the arrows' 9 in the left margin.
    m.leftMargin = "12";
    ASSERT_TRUE(m.ok().accepted);
    CDbdr r = record();
    Lengths lengths{};
    m.writeBack(r, lengths);
    EXPECT_EQ(r.byLinesPerPage, 40);
    EXPECT_EQ(r.byLeftMargin, 12);
}

TEST(PageLayout, LinesPerPageMustHoldTheHeaderAndFooterLines) {
    // Each side counts up to its last non-empty line, and the sum must not pass lines per page. ""
    // followed by "Kopf 2" is two headers, so 2 lines are enough, but adding "" and "Fuss 2" needs
    // 4.
    struct Case { const char* lines; const char* h1; const char* h2; const char* f1; const char* f2; bool accepted; };
    const Case cases[] = {
        {"2", "Kopf", "", "Fuss", "", true},
        {"2", "Kopf", "Kopf 2", "Fuss", "", false},
        {"0", "", "", "", "", true},
        {"0", "", "", "Fuss", "", false},
        {"2", "", "Kopf 2", "", "", true},  // an empty first header line still counts
        {"3", "", "Kopf 2", "", "Fuss 2", false},
        {"4", "a", "b", "c", "d", true},
    };
    for (const Case& c : cases) {
        PageLayoutModel m(record(), Lengths{}, false);
        m.linesPerPage = c.lines;
        m.lines = {c.h1, c.h2, c.f1, c.f2};
        const rules::Verdict v = m.ok();
        EXPECT_EQ(v.accepted, c.accepted) << c.lines << " " << c.h1 << "|" << c.h2 << "|" << c.f1 << "|" << c.f2;
        if (!c.accepted) {
            EXPECT_EQ(v.messageId, 542);
            EXPECT_EQ(v.captionId, 422);
            EXPECT_EQ(v.focus, rules::Field::LinesPerPage);
        }
    }
}

TEST(PageLayout, OkChecksTheNumberFieldsFirst) {
    // ok() checks the number fields first. The first call stops at the left margin with 530 and
    // sets it to 255; the second stops at 542, as 1 line cannot hold two headers.
    PageLayoutModel m(record(), Lengths{}, false);
    m.leftMargin = "999";
    m.linesPerPage = "1";
    m.lines = {"a", "b", "", ""};
    rules::Verdict v = m.ok();
    EXPECT_EQ(v.messageId, 530);
    EXPECT_EQ(m.leftMargin, "255");
    v = m.ok();
    EXPECT_EQ(v.messageId, 542);
}

// Only the second header is set, so two headers and no footer count. Its 8 UTF-8 bytes are stored
// as 7, one byte for the two-byte character, giving length 7, while every other length becomes 0.
TEST(PageLayout, OkWritesTheSettingsAndTheLinesInUse) {
    CDbdr r = record();
    putLine(r, 2, "alter Fuss");
    PageLayoutModel m(r, Lengths{0, 0, 10, 0}, false);
    m.leftMargin = "7";
    m.linesPerPage = "60";
    m.lineEnd = 1;  // LF
    m.lines = {"", "Seite \xC3\xBC", "", ""};
    ASSERT_TRUE(m.ok().accepted);
    Lengths lengths{9, 9, 9, 9};
    m.writeBack(r, lengths);
    EXPECT_EQ(r.byLeftMargin, 7);
    EXPECT_EQ(r.byLinesPerPage, 60);
    EXPECT_EQ(r.byLineEnd, 2);
    EXPECT_EQ(r.byHeaderLines, 2);
    EXPECT_EQ(r.byFooterLines, 0);
    EXPECT_EQ(lengths, (Lengths{0, 7, 0, 0}));
    EXPECT_EQ(std::string(r.achTextLine[1].data(), 8), "Seite \xFC ");
    // A line not in use keeps its text; its length 0 leaves it out.
    EXPECT_EQ(std::string(r.achTextLine[2].data(), 10), "alter Fuss");
}

// OK's write-back followed by a new model gives back the same lines: one header line and two
// footer lines, each cut by its stored length.
TEST(PageLayout, ReopeningShowsWhatOkStored) {
    CDbdr r = record();
    PageLayoutModel m(r, Lengths{}, false);
    m.lines = {"Firma", "", "Seite", "Ende"};
    m.linesPerPage = "40";
    ASSERT_TRUE(m.ok().accepted);
    Lengths lengths{};
    m.writeBack(r, lengths);
    PageLayoutModel again(r, lengths, false);
    EXPECT_EQ(again.lines, m.lines);
    EXPECT_EQ(again.linesPerPage, "40");
}

TEST(PageLayout, AFullHeaderOrFooterLineTellsSo) {
    // typing takes the length a header or footer line has reached: 59 gives no message, and 60
    // gives 532 under caption 423.
    EXPECT_FALSE(PageLayoutModel::typing(59).hasMessage());
    const rules::Verdict v = PageLayoutModel::typing(60);
    EXPECT_EQ(v.messageId, 532);
    EXPECT_EQ(v.captionId, 423);
}

}  // namespace
