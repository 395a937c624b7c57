/*
 * Drives MessagesModel through its two sources: a text block handed in as TextData, and a text
 * file given as a title and its contents. Shown stands in for the message box: it records each
 * message and answers questions from a queue. type() mimics focus-in, typing and focus-out, so the
 * field checks run as they do in the dialog. The tests cover the name, version and byte size a
 * block shows, entering and removing numbered texts against the number and size limits, and
 * inserting styles. They also cover the checks of OK, and how finishToSdb, deleteSdb and
 * finishToFile shape result(), which ApplyTextData then writes into a document.
 */
#include "printer/messages_model.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "document/codes.h"
#include "printer/cp1252.h"
#include "tests/support/module_factory.h"
#include "tests/support/scratch_dir.h"

namespace printer {
namespace {

// Records every message the dialog shows and answers its questions from a queue (then No).
struct Shown {
    // Each message is recorded; only a question takes an answer, from the front of the queue, and
    // a question after the queue runs dry is answered No.
    std::vector<TextMessage> messages;
    std::deque<bool> answers;
    ShowMessage fn() {
        return [this](const TextMessage& m) {
            messages.push_back(m);
            // A message that is not a question also returns false.
            if (!IsQuestion(m.id) || answers.empty()) return false;
            const bool a = answers.front();
            answers.pop_front();
            return a;
        };
    }
    // Drops the inserts so a test can compare just the sequence of message ids.
    std::vector<int> ids() const {
        std::vector<int> out;
        for (const auto& m : messages) out.push_back(m.id);
        return out;
    }
};

// The name is padded with blanks to eight characters and the version split into two bytes; the
// model shows them as "MELD" and "3.7".
std::unique_ptr<TextData> sdbWith(std::initializer_list<std::pair<int, std::string>> texts) {
    auto data = std::make_unique<TextData>();
    for (const auto& [n, t] : texts) data->store.setText(n, t);
    data->present = true;
    data->name.achName = {'M', 'E', 'L', 'D', ' ', ' ', ' ', ' '};
    data->name.byVerHi = 3;
    data->name.byVerLo = 7;
    return data;
}

// In the size tests, the second member of the limits pair acts as the byte limit: 70 and 45 there.
MessagesModel::Setup sdbSetup(const TextData* data, MessageLimits limits = LimitsFor(731, 0)) {
    MessagesModel::Setup s;
    s.source = TextSource::Sdb;
    s.limits = limits;
    s.data = data;
    return s;
}

// In file mode, the title names the block and the contents are parsed as the file: a version line,
// then number:text lines.
MessagesModel::Setup fileSetup(std::string title, std::string contents, MessageLimits limits = LimitsFor(731, 0)) {
    MessagesModel::Setup s;
    s.source = TextSource::File;
    s.limits = limits;
    s.fileTitle = std::move(title);
    s.fileContents = std::move(contents);
    return s;
}

// Types into a field as the user does: focus in, text, focus out.
MsgVerdict type(MessagesModel& m, MsgField f, const std::string& text, Shown& shown) {
    // The field checks run on focus-out and may show messages there, so setting a field without it
    // skips them.
    m.focusIn(f);
    m.setField(f, text);
    return m.focusOut(f, shown.fn());
}

// The size is 37 bytes, plus 2 for every number from the first to the last whether used or not,
// plus the text bytes: 37 + 2 * 896 + 10 + 20 = 1859 for numbers 5 and 900. Opening selects the
// first entry and does not count as an edit.
TEST(MessagesModel, OpensTheTextSdbWithNameVersionAndSize) {
    auto data = sdbWith({{5, std::string(10, 'a')}, {900, std::string(20, 'b')}});
    Shown shown;
    MessagesModel m(sdbSetup(data.get()), shown.fn());
    EXPECT_TRUE(shown.messages.empty());
    EXPECT_EQ(m.name(), "MELD");
    EXPECT_EQ(m.version(), "3.7");
    EXPECT_EQ(m.size(), 1859);
    ASSERT_EQ(m.selected(), 0);
    EXPECT_EQ(m.number(), "5");
    EXPECT_EQ(m.text(), std::string(10, 'a'));
    EXPECT_FALSE(m.edited());
}

// Without data, the model starts empty at version 0.1 and marked edited. Entering 900 before 5
// gives the same 1859 bytes, since the span 5 to 900 is what counts.
TEST(MessagesModel, EnteringFiveAndNineHundredCounts1859Bytes) {
    Shown shown;
    MessagesModel m(sdbSetup(nullptr), shown.fn());
    EXPECT_EQ(m.version(), "0.1");
    EXPECT_TRUE(m.edited());  // a block without texts: OK first asks to enter
    for (const auto& [n, t] : {std::pair{"900", std::string(20, 'b')}, std::pair{"5", std::string(10, 'a')}}) {
        type(m, MsgField::Number, n, shown);
        type(m, MsgField::Text, t, shown);
        EXPECT_TRUE(m.enter(shown.fn()).accepted);
    }
    EXPECT_TRUE(shown.messages.empty());
    EXPECT_EQ(m.size(), 1859);
    EXPECT_EQ(m.number(), "5");  // the entry entered last is selected
    EXPECT_FALSE(m.edited());
}

// Each spelling is stored as number 12, and the field is rewritten without the zeros.
TEST(MessagesModel, LeadingZerosNameTheSameNumber) {
    for (const char* typed : {"0012", "00012", "12"}) {
        Shown shown;
        MessagesModel m(sdbSetup(nullptr), shown.fn());
        type(m, MsgField::Number, typed, shown);
        type(m, MsgField::Text, "zwölf", shown);
        EXPECT_TRUE(m.enter(shown.fn()).accepted) << typed;
        ASSERT_EQ(m.list().count(), 1u) << typed;
        EXPECT_EQ(m.list().entries()[0], (MessageEntry{12, "zwölf"})) << typed;
        EXPECT_EQ(m.number(), "12") << typed;
        EXPECT_TRUE(shown.messages.empty()) << typed;
    }
}

// A long text in a stored block is shown without text and shifts none of the texts behind it;
// a block larger than the module takes stops at the first number past the limit.
TEST(MessagesModel, OpeningAStoredBlockChecksEachText) {
    auto data = sdbWith({{2, "zwei"}, {3, std::string(151, 'x')}, {4, "vier"}});
    Shown shown;
    MessagesModel m(sdbSetup(data.get()), shown.fn());
    // The too-long text is reported once, with its number as the insert.
    EXPECT_EQ(shown.messages, (std::vector<TextMessage>{{kMsgTextTooLong, {"3"}}}));
    ASSERT_EQ(m.list().count(), 3u);
    EXPECT_EQ(m.list().entries()[1], (MessageEntry{3, ""}));
    EXPECT_EQ(m.list().entries()[2], (MessageEntry{4, "vier"}));

    Shown small;
    // Under a limit of 45 bytes, number 2 with "zwei" takes 37 + 2 + 4 = 43; reading stops after
    // it with kMsgTooLong and one entry left.
    MessagesModel cut(sdbSetup(data.get(), {1000, 37 + 2 + 4 + 2}), small.fn());
    EXPECT_EQ(small.ids(), (std::vector<int>{kMsgTooLong}));
    ASSERT_EQ(cut.list().count(), 1u);
    EXPECT_LE(cut.size(), 45);
}

// Leaving the number field under these limits puts 1000 back as 999 and the empty field as 0, each
// refused with its message; in every case the model counts as edited.
TEST(MessagesModel, NumberFieldCorrectsAndMarksEdited) {
    struct Case { const char* typed; const char* field; std::vector<TextMessage> shown; bool accepted; };
    const Case cases[] = {
        {"1000", "999", {{kMsgBadNumber, {"1000"}}}, false},
        {"", "0", {{kMsgNumberMinimum, {"0"}}}, false},
        {"12", "12", {}, true},
    };
    auto data = sdbWith({{1, "eins"}});
    for (const Case& c : cases) {
        Shown shown;
        MessagesModel m(sdbSetup(data.get(), LimitsFor(730, 0)), shown.fn());
        const MsgVerdict v = type(m, MsgField::Number, c.typed, shown);
        EXPECT_EQ(v.accepted, c.accepted) << c.typed;
        EXPECT_EQ(m.number(), c.field) << c.typed;
        EXPECT_EQ(shown.messages, c.shown) << c.typed;
        EXPECT_TRUE(m.edited()) << c.typed;
    }
}

// "3." is checked when the version field is left only while a name is entered; OK checks it
// always, after the name.
TEST(MessagesModel, VersionThreePoint) {
    auto data = sdbWith({{1, "eins"}});
    {
        Shown shown;
        MessagesModel m(sdbSetup(data.get()), shown.fn());
        const MsgVerdict v = type(m, MsgField::Version, "3.", shown);
        EXPECT_FALSE(v.accepted);
        EXPECT_EQ(v.focus, MsgField::Version);
        EXPECT_EQ(shown.ids(), (std::vector<int>{kMsgBadVersionField}));
    }
    Shown shown;
    MessagesModel m(sdbSetup(data.get()), shown.fn());
    type(m, MsgField::Name, "", shown);
    EXPECT_TRUE(type(m, MsgField::Version, "3.", shown).accepted);
    EXPECT_TRUE(shown.messages.empty());
    // OK first finds the empty name and sends focus there; only once a name is typed does it reach
    // the version and refuse "3.". The typed "meld" is upper-cased.
    MsgVerdict ok = m.checkOk(shown.fn());
    EXPECT_EQ(ok.focus, MsgField::Name);
    EXPECT_EQ(shown.ids(), (std::vector<int>{kMsgNoName}));
    type(m, MsgField::Name, "meld", shown);
    EXPECT_EQ(m.name(), "MELD");
    ok = m.checkOk(shown.fn());
    EXPECT_FALSE(ok.accepted);
    EXPECT_EQ(ok.focus, MsgField::Version);
    EXPECT_EQ(shown.ids(), (std::vector<int>{kMsgNoName, kMsgBadVersionField}));
}

// CheckFileTitle returns the message for a refused title and none for an accepted one; eight
// characters pass and nine do not.
TEST(MessagesModel, FileTitleOfNineCharactersIsRefused) {
    EXPECT_EQ(CheckFileTitle("MELDUNG12"), (TextMessage{kMsgBadName, {}}));
    EXPECT_EQ(CheckFileTitle("MELDUNGEN"), (TextMessage{kMsgBadName, {}}));
    EXPECT_FALSE(CheckFileTitle("MELDUNG1"));
    EXPECT_FALSE(CheckFileTitle("Größe"));  // five characters, more bytes
}

// Eintragen against the size limit S: which message, and the list unchanged on refusal.
TEST(MessagesModel, EnterAtTheSizeLimit) {
    // 10 and 20 hold 3 characters each: 37 + 2 * 11 + 6 = 65 bytes
    struct Case {
        const char* name; const char* number; std::string text; std::deque<bool> answers;
        std::vector<int> shown; bool accepted; long size;
    };
    const Case cases[] = {
        {"above all, fits", "21", "abc", {}, {}, true, 65 + 2 + 3},
        {"above all, too large", "22", "abc", {}, {kMsgTooLongOrNumber}, false, 65},
        {"below the highest, too large", "15", std::string(6, 'x'), {}, {kMsgTooLong}, false, 65},
        {"new lowest, too large", "7", "a", {}, {kMsgTooLong}, false, 65},
        {"new lowest, fits", "9", "a", {}, {}, true, 65 + 2 + 1},
        {"existing, Yes, fits", "20", "abcdef", {true}, {kMsgOverwriteNumber}, true, 68},
        {"existing, Yes, too large", "20", "abcdefghi", {true}, {kMsgOverwriteNumber, kMsgTooLong}, false, 65},
        {"existing, No", "20", "x", {false}, {kMsgOverwriteNumber}, false, 65},
    };
    // Numbers 10 to 20 are 11 slots. Within 70 bytes: 21 fits exactly (37 + 24 + 9 = 70), 22 needs
    // 72, and 15 with six characters needs 71. Number 7 widens the span to 14 slots and needs 72,
    // while 9 gives 37 + 24 + 7 = 68. Overwriting 20 swaps 3 characters for 6 (68) or for 9 (71).
    auto data = sdbWith({{10, "abc"}, {20, "abc"}});
    for (const Case& c : cases) {
        Shown shown;
        MessagesModel m(sdbSetup(data.get(), {1000, 70}), shown.fn());
        ASSERT_EQ(m.size(), 65);
        shown.answers = c.answers;
        type(m, MsgField::Number, c.number, shown);
        type(m, MsgField::Text, c.text, shown);
        // A refused entry leaves the list and the size as they were, and in every case the model's
        // size equals the list's.
        EXPECT_EQ(m.enter(shown.fn()).accepted, c.accepted) << c.name;
        EXPECT_EQ(shown.ids(), c.shown) << c.name;
        EXPECT_EQ(m.size(), c.size) << c.name;
        EXPECT_EQ(m.size(), m.list().size()) << c.name;
    }
}

// Removing the first entry selects the new first; removing another selects the one before it.
// Dropping 1 or 9 narrows the span to five numbers (37 + 10 + 2 = 49); dropping 5 only saves its
// one text byte (57).
TEST(MessagesModel, RemoveSelectsTheEntryBefore) {
    struct Case { int select; int selectedAfter; long size; };
    // 1, 5, 9 with one character each: 37 + 2 * 9 + 3 = 58
    for (const Case& c : {Case{0, 0, 37 + 2 * 5 + 2}, Case{1, 0, 58 - 1}, Case{2, 1, 37 + 2 * 5 + 2}}) {
        auto data = sdbWith({{1, "a"}, {5, "b"}, {9, "c"}});
        Shown shown;
        MessagesModel m(sdbSetup(data.get()), shown.fn());
        m.select(c.select);
        EXPECT_TRUE(m.removeSelected().accepted);
        EXPECT_EQ(m.selected(), c.selectedAfter) << c.select;
        EXPECT_EQ(m.size(), c.size) << c.select;
        EXPECT_EQ(m.number(), std::to_string(m.list().entries()[static_cast<size_t>(c.selectedAfter)].number));
    }
}

// StyleLetters reads the letters of the record's first five control instructions; a blank letter
// or a missing fifth instruction gives a blank.
TEST(MessagesModel, StyleButtons) {
    CDbdr dr;
    SetPrinterDefaults(dr, 'B');
    EXPECT_EQ(StyleLetters(dr), (std::array<char, 5>{'B', 'C', 'E', 'I', 'U'}));
    dr.abyCtrlTable[0] = ' ';  // bold with the character blank: its button is hidden
    dr.byCtrlCount = 4;        // and no fifth instruction
    EXPECT_EQ(StyleLetters(dr), (std::array<char, 5>{' ', 'C', 'E', 'I', ' '}));

    // Style 0 wraps the selection from start over length in \B and \-B, or inserts both at the
    // caret when nothing is selected. The caret returns after the closing mark when text was
    // selected, and between the two marks otherwise.
    struct Case { const char* text; int start, length; const char* result; int caret; };
    const Case cases[] = {
        {"Kessel", 6, 0, "Kessel\\B\\-B", 8},       // nothing selected, caret at the end
        {"Kessel leer", 0, 6, "\\BKessel\\-B leer", 11},
        {"", 0, 0, "\\B\\-B", 2},
        {"Größe", 2, 0, "Gr\\B\\-Böße", 4},
    };
    for (const Case& c : cases) {
        MessagesModel::Setup s = sdbSetup(nullptr);
        s.styles = {'B', 'C', 'E', 'I', 'U'};
        Shown shown;
        MessagesModel m(s, shown.fn());
        m.select(-1);
        m.setField(MsgField::Text, c.text);
        const auto r = m.applyStyle(0, c.start, c.length, shown.fn());
        EXPECT_TRUE(r.verdict.accepted) << c.text;
        EXPECT_EQ(m.text(), c.result) << c.text;
        EXPECT_EQ(r.caret, c.caret) << c.text;
        EXPECT_TRUE(m.edited());
    }
    // The two marks take five characters: 145 + 5 = 150 is allowed, while 146 + 5 = 151 is refused
    // with kMsgTextFull and leaves the text as it was.
    Shown shown;
    MessagesModel m(sdbSetup(nullptr), shown.fn());
    m.setField(MsgField::Text, std::string(146, 'x'));
    EXPECT_FALSE(m.applyStyle(0, 0, 0, shown.fn()).verdict.accepted);
    EXPECT_EQ(shown.ids(), (std::vector<int>{kMsgTextFull}));
    EXPECT_EQ(m.text(), std::string(146, 'x'));
    m.setField(MsgField::Text, std::string(145, 'x'));
    EXPECT_TRUE(m.applyStyle(0, 0, 0, shown.fn()).verdict.accepted);
}

// Yes to kMsgNotEntered enters the pending text and keeps the dialog open, so the second OK passes
// without a question; No closes without the text.
TEST(MessagesModel, OkWithAnUnenteredMessage) {
    auto data = sdbWith({{1, "eins"}});
    {  // Yes: entered, the dialog stays
        Shown shown;
        MessagesModel m(sdbSetup(data.get()), shown.fn());
        type(m, MsgField::Number, "2", shown);
        type(m, MsgField::Text, "zwei", shown);
        shown.answers = {true};
        EXPECT_FALSE(m.checkOk(shown.fn()).accepted);
        EXPECT_EQ(m.list().count(), 2u);
        EXPECT_TRUE(m.checkOk(shown.fn()).accepted);
        EXPECT_EQ(shown.ids(), (std::vector<int>{kMsgNotEntered}));
    }
    // No: goes on without it
    Shown shown;
    MessagesModel m(sdbSetup(data.get()), shown.fn());
    type(m, MsgField::Number, "2", shown);
    shown.answers = {false};
    EXPECT_TRUE(m.checkOk(shown.fn()).accepted);
    EXPECT_EQ(m.list().count(), 1u);
}

// What OK hands back, and what the document makes of it: the section count follows the
// present flag by one.
TEST(MessagesModel, SectionCountFollowsThePresentFlag) {
    enum class Action { ToSdb, DeleteSdb };
    struct Case { const char* name; bool present; Action action; bool presentAfter; int countAfter; };
    const Case cases[] = {
        {"texts added", false, Action::ToSdb, true, 3},
        {"texts kept", true, Action::ToSdb, true, 3},
        {"text SDB deleted", true, Action::DeleteSdb, false, 2},
    };
    for (const Case& c : cases) {
        support::ModuleDocument f(kCP8312, kProtPrinter, 81, 2);
        CPtpDoc& doc = f.doc;
        doc.m_nBlockCount = c.present ? 3 : 2;
        if (c.present) {
            doc.m_bTextPresent = 1;
            doc.m_pTexts->setText(7, "sieben");
            doc.m_CurTextName.achName = {'A', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
            doc.m_TextHead.wFirstIndex = doc.m_TextHead.wLastIndex = 7;
        }
        // The document starts unmodified so the test can see that applying the result marks it
        // modified.
        doc.SetModifiedFlag(false);
        auto data = TextDataOf(doc);
        Shown shown;
        MessagesModel m(sdbSetup(data.get(), LimitsOf(doc)), shown.fn());
        if (c.action == Action::ToSdb) {
            type(m, MsgField::Name, "neu", shown);
            type(m, MsgField::Number, "12", shown);
            type(m, MsgField::Text, "zwölf", shown);
            ASSERT_TRUE(m.enter(shown.fn()).accepted) << c.name;
            ASSERT_TRUE(m.checkOk(shown.fn()).accepted) << c.name;
            m.finishToSdb();
        } else {
            shown.answers = {true};
            ASSERT_TRUE(m.deleteSdb(shown.fn())) << c.name;
        }
        EXPECT_TRUE(m.changedData());
        ApplyTextData(doc, m.result());
        EXPECT_EQ(doc.m_bTextPresent, c.presentAfter ? 1 : 0) << c.name;
        EXPECT_EQ(doc.m_nBlockCount, c.countAfter) << c.name;
        EXPECT_TRUE(doc.IsModified()) << c.name;
        // A block that was present keeps text 7, so the head spans 7 to 12 and the store counts 12
        // - 7 + 1 = 6; a new block spans 12 alone.
        if (c.presentAfter) {
            EXPECT_EQ(std::string(doc.m_CurTextName.achName.data(), 8), "NEU     ");
            // The store holds the text in cp1252, converted from the UTF-8 typed.
            EXPECT_EQ(doc.m_pTexts->text(12), Utf8ToCp1252("zwölf"));
            EXPECT_EQ(doc.m_TextHead.wLastIndex, 12);
            EXPECT_EQ(doc.m_TextHead.wFirstIndex, c.present ? 7 : 12);
            EXPECT_EQ(doc.m_pTexts->count, doc.m_TextHead.wLastIndex - doc.m_TextHead.wFirstIndex + 1);
            // the image a store builds reads back as the same texts
            auto again = TextDataOf(doc);
            Shown reread;
            MessagesModel back(sdbSetup(again.get(), LimitsOf(doc)), reread.fn());
            EXPECT_EQ(back.list(), m.list());
            EXPECT_EQ(back.name(), "NEU");
        } else {
            EXPECT_EQ(doc.m_pTexts->count, 0);
        }
    }
}

// No to kMsgDeleteSdb keeps the block present and reports no changed data. Read-only turns off
// Delete and OK, and neither acts even with Yes queued; a file source never offers Delete.
TEST(MessagesModel, DeleteSdbAsksAndIsOnlyOfferedForTheSdbOffline) {
    auto data = sdbWith({{1, "eins"}});
    Shown shown;
    MessagesModel m(sdbSetup(data.get()), shown.fn());
    shown.answers = {false};
    EXPECT_FALSE(m.deleteSdb(shown.fn()));
    EXPECT_EQ(shown.ids(), (std::vector<int>{kMsgDeleteSdb}));
    EXPECT_TRUE(m.result().present);
    EXPECT_FALSE(m.changedData());

    MessagesModel::Setup online = sdbSetup(data.get());
    online.readOnly = true;
    MessagesModel ro(online, shown.fn());
    EXPECT_FALSE(ro.deleteSdbEnabled());
    EXPECT_FALSE(ro.okEnabled());
    shown.answers = {true};
    EXPECT_FALSE(ro.deleteSdb(shown.fn()));
    EXPECT_FALSE(ro.checkOk(shown.fn()).accepted);

    MessagesModel file(fileSetup("T", "1.0\r\n"), shown.fn());
    EXPECT_FALSE(file.deleteSdbEnabled());
    EXPECT_TRUE(file.okEnabled());
}

// The blanks around the first 12 are accepted. 5000 is refused with kMsgBadNumber, and the second
// 12 asks kMsgDuplicateNumber, whose queued Yes replaces the text with "neu". The name is the
// title up to the dot, upper-cased.
TEST(MessagesModel, FileModeShowsTheParseMessagesInLineOrder) {
    Shown shown;
    shown.answers = {true};
    MessagesModel m(fileSetup("meld.1", "2.5\r\n 12 :Text\r\n12a:x\r\n5000:y\r\n12:neu\r\n7:\r\n"), shown.fn());
    EXPECT_EQ(shown.messages, (std::vector<TextMessage>{{kMsgBadNumber, {"5000"}}, {kMsgDuplicateNumber, {"12"}}}));
    EXPECT_EQ(m.name(), "MELD");
    EXPECT_EQ(m.version(), "2.5");
    ASSERT_EQ(m.list().count(), 1u);
    EXPECT_EQ(m.text(), "neu");
    EXPECT_FALSE(m.edited());

    // An empty file lacks its version line, so the model falls back to the name Drucker and
    // version 0.1 with no texts.
    Shown empty;
    MessagesModel none(fileSetup("", ""), empty.fn());
    EXPECT_EQ(empty.ids(), (std::vector<int>{kMsgBadVersionLine}));
    EXPECT_EQ(none.name(), "Drucker");
    EXPECT_EQ(none.version(), "0.1");
    EXPECT_TRUE(none.list().empty());
}

TEST(MessagesModel, OkToAFileHandsBackTheDocumentsBlockUnderTheCheckedName) {
    // The texts went to the file; the document keeps its own text block (present or not), under
    // the name and version OK checked.
    for (const bool present : {true, false}) {
        support::ScratchDir dir("messages-ok");
        auto data = sdbWith({{3, "drei"}});
        data->present = present;
        Shown shown;
        MessagesModel::Setup setup = fileSetup("export", "2.5\r\n1:eins\r\n");
        setup.data = data.get();
        MessagesModel m(setup, shown.fn());
        // changedData turns true only once finishToFile has written. The name EXPORT comes from
        // the title and 2.5 from the file, while the file's text 1 stays out of the block.
        ASSERT_TRUE(m.checkOk(shown.fn()).accepted);
        EXPECT_FALSE(m.changedData());
        ASSERT_TRUE(m.finishToFile((dir / "EXPORT.ptp").string(), shown.fn()));
        EXPECT_TRUE(m.changedData());
        const TextData& r = m.result();
        EXPECT_EQ(r.present, present);
        EXPECT_EQ(r.store.text(3), "drei");
        EXPECT_EQ(r.store.text(1), "");
        EXPECT_EQ(std::string(r.name.achName.data(), 8), "EXPORT  ");
        EXPECT_EQ(r.name.byVerHi, 2);
        EXPECT_EQ(r.name.byVerLo, 5);
        EXPECT_TRUE(shown.messages.empty());
    }
}

// The file holds the version line, then one number:text line per entry in ascending order, each
// ended by CR LF, with the text as its cp1252 bytes.
TEST(MessagesModel, SavingToAFile) {
    support::ScratchDir dir("messages");
    const std::string path = (dir / "MELD.ptp").string();
    auto data = sdbWith({{3, "drei"}, {1, Utf8ToCp1252("Größe")}});
    Shown shown;
    MessagesModel m(sdbSetup(data.get()), shown.fn());
    ASSERT_TRUE(m.checkOk(shown.fn()).accepted);
    ASSERT_TRUE(m.finishToFile(path, shown.fn()));
    EXPECT_TRUE(m.changedData());  // OK: the document takes the dialog's result
    EXPECT_EQ(ReadTextFile(path), "3.7\r\n1:Gr\xf6\xdf" "e\r\n3:drei\r\n");
    // a file that cannot be written keeps the dialog open and says why
    const std::string missing = (dir / "no" / "x.ptp").string();
    // A path into a missing directory fails, and the message's first insert carries the path.
    EXPECT_FALSE(m.finishToFile(missing, shown.fn()));
    ASSERT_EQ(shown.ids(), (std::vector<int>{kMsgFileNotWritten}));
    EXPECT_NE(shown.messages[0].inserts.at(0).find(missing), std::string::npos);
}

}  // namespace
}  // namespace printer
