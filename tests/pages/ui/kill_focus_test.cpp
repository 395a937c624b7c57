// Leaving an edit field of a property sheet: a value typed out of range is refused as soon as
// the focus goes to another control of the same page (message, corrected value, the cursor back
// with the whole text selected); moving to a tab or a sheet button leaves it to the page check,
// except the buttons a field is also checked for (Help for the hexadecimal characters and the
// CP 730's XON wait, OK for the waits behind XOFF and before output and the CPU receive box).
#include <QTabBar>

#include "tests/pages/ui/sheet_fixture.h"

using namespace sheettest;

namespace {

// Focus events reach a window only while it is the active one.
void activate(const Sheet& s) {
    QApplication::setActiveWindow(s.dialog.get());
    QVERIFY(QApplication::activeWindow() == s.dialog.get());
}

// Another control of the page that takes the focus: where a user would click or tab next.
QWidget* anotherControl(QWidget* page, QWidget* except) {
    for (QWidget* w : page->findChildren<QWidget*>()) {
        auto* edit = qobject_cast<QLineEdit*>(w);
        const bool takes = (w->focusPolicy() & Qt::TabFocus) && !(edit && edit->isReadOnly());
        if (w != except && takes && w->isVisibleTo(page) && w->isEnabled()) return w;
    }
    return nullptr;
}

enum class Move { SamePage, Tab, Cancel, Ok, Help };
const char* nameOf(Move m) {
    switch (m) {
    case Move::SamePage: return "field of the page";
    case Move::Tab: return "tab";
    case Move::Cancel: return "Abbrechen";
    case Move::Ok: return "OK";
    case Move::Help: return "Hilfe";
    }
    return "?";
}

struct Case {
    const char* what;
    Module module;
    std::function<void(CDb&)> record;  // makes the field enabled
    const char* field;
    const char* typed;
    int message;            // shown when the field is checked
    const char* corrected;  // what the field then holds
    bool onOk, onHelp;      // the sheet buttons that check the field too
};

const Module k3964{kCP731, kIfRs232, kProt3964, 2};
const Module kAscii731{kCP731, kIfRs232, kProtAscii, 2, 1};
const Module kAscii730{kCP730, kIfRs232, kProtAscii, 0};
const Module kAscii830{kCP830, kIfRs232, kProtAscii, 0};
const Module kAscii831{kCP8311, kIfHostRs232, kProtAscii, 5};
const Module k3964Cp831{kCP8311, kIfHostRs232, kProt3964, 5};
const Module kPrinter731{kCP731, kIfRs232, kProtPrinter, 2};

void ownValues(CDb& db) { db.byMode = 4; }
void endCharacters(CDb& db) { db.byMode = 2; }
void fixedLength(CDb& db) { db.byMode = 3; }
void xonXoff(CDb& db) { db.byFlowCtrl = 1; }
void v24Signals(CDb& db) { db.byV24Signals = 1; }
void fiveTelegrams(CDb& db) { db.byBufferedTelegrams = 5; }
void cpuBox(CDb& db) { db.wRecvDbNo = 42; }
void noOverwrite(CDb& db) { db.byNoOverwrite = 1; }

std::vector<Case> cases() {
    return {
        {"3964 character delay too high", k3964, ownValues, "wCharDelay", "99999", 513, "65530", false, false},
        {"3964 acknowledgement delay empty", k3964, ownValues, "wAckDelay", "", 550, "20", false, false},
        {"3964 acknowledgement delay below the minimum", k3964, ownValues, "wAckDelay", "10", 502, "20", false, false},
        {"3964 character delay off the raster", k3964, ownValues, "wCharDelay", "225", 523, "220", false, false},
        {"3964 connect attempts empty", k3964, ownValues, "byConnectTries", "", 550, "1", false, false},
        {"3964 send attempts too high", k3964, ownValues, "bySendTries", "256", 511, "255", false, false},
        {"3964 data bits empty", k3964, ownValues, "byDataBits", "", 550, "7", false, false},
        {"3964 CPU receive box", k3964Cp831, cpuBox, "wRecvDbNo", "65531", 520, "65530", true, false},
        {"ASCII character delay too high", kAscii731, {}, "wCharDelay", "65531", 513, "65530", false, false},
        {"ASCII telegram length empty", kAscii731, fixedLength, "wTelegramLen", "", 550, "1", false, false},
        {"ASCII end character empty", kAscii731, endCharacters, "byRecvEnd1", "", 550, "0", false, true},
        {"ASCII XON character empty", kAscii731, xonXoff, "byXonChar", "", 550, "0", false, true},
        {"ASCII XON wait too high", kAscii731, xonXoff, "wXonWait", "999999", 515, "65530", true, false},
        {"ASCII RTS off time too high", kAscii731, v24Signals, "wRtsOffTime", "65531", 525, "65530", false, false},
        {"ASCII output wait too high", kAscii731, v24Signals, "wOutputWait", "70000", 527, "65530", true, false},
        {"ASCII buffered telegrams too high", kAscii731, noOverwrite, "byBufferedTelegrams", "251", 517, "250", false, false},
        {"CP 830 buffered telegrams", kAscii830, fiveTelegrams, "byBufferedTelegrams", "11", 517, "10", false, false},
        {"CP 730 XON wait too low", kAscii730, xonXoff, "wXonWait", "10", 516, "20", true, true},
        {"CP 831 CPU receive box", kAscii831, cpuBox, "wRecvDbNo", "99999", 520, "65530", true, false},
        {"printer XON wait off the raster", kPrinter731, xonXoff, "wXonWait", "105", 523, "100", true, false},
        {"printer XOFF character empty", kPrinter731, xonXoff, "byXoffChar", "", 550, "0", false, true},
    };
}

}  // namespace

class KillFocusTest : public QObject {
    Q_OBJECT
private slots:
    void fieldIsCheckedWhereTheFocusGoes();
    void refusedOnOkKeepsTheSheetAndTheButtonUp();
    void unchangedOrAcceptedFieldsShowNothing();
};

// Every checked field of every kind of page, left for each place the focus can go.
void KillFocusTest::fieldIsCheckedWhereTheFocusGoes() {
    for (const Case& c : cases())
        for (Move move : {Move::SamePage, Move::Tab, Move::Cancel, Move::Ok, Move::Help}) {
            const QByteArray what = QByteArray(c.what) + " -> " + nameOf(move);
            Sheet s(c.module, recordOf(c.module, c.record));
            activate(s);
            const int page = s.model->pageOf(c.field);
            QVERIFY2(page >= 0, what);
            s.select(page);
            auto* edit = s.on<QLineEdit>(page, c.field);
            QVERIFY2(edit && edit->isVisible() && edit->isEnabled(), what);
            s.type(edit, c.typed);
            QVERIFY2(edit->text() == c.typed, what);

            QWidget* to = nullptr;
            switch (move) {
            case Move::SamePage: to = anotherControl(s.dialog->page(page), edit); break;
            case Move::Tab: to = s.dialog->tabs()->tabBar(); break;
            case Move::Cancel: to = s.dialog->findChild<QWidget*>("cancel"); break;
            case Move::Ok: to = s.dialog->okButton(); break;
            case Move::Help: to = s.dialog->findChild<QWidget*>("help"); break;
            }
            QVERIFY2(to, what);
            to->setFocus(Qt::TabFocusReason);

            const bool checked = move == Move::SamePage || (move == Move::Ok && c.onOk) || (move == Move::Help && c.onHelp);
            if (checked) {
                QVERIFY2(s.messages.ids() == std::vector<int>{c.message},
                         what + ": shown " + QByteArray::number(qulonglong(s.messages.ids().size())) + " messages, first " +
                             QByteArray::number(s.messages.ids().empty() ? 0 : s.messages.ids().front()));
                QVERIFY2(edit->text() == c.corrected, what + ": " + edit->text().toUtf8());
                QVERIFY2(s.dialog->focusWidget() == edit, what);
                QVERIFY2(edit->selectedText() == edit->text(), what);
            } else {
                QVERIFY2(s.messages.shown.empty(), what);
                QVERIFY2(edit->text() == c.typed, what);  // waits for the page check
                QVERIFY2(s.dialog->focusWidget() == to, what);
            }
        }
}

// A click on OK that takes the focus from a refused field shows the message once and does not
// also press OK: the sheet stays open with the corrected value, and the next click stores it.
void KillFocusTest::refusedOnOkKeepsTheSheetAndTheButtonUp() {
    Sheet s(kAscii731, recordOf(kAscii731, xonXoff));
    activate(s);
    s.select(1);
    auto* wait = s.on<QLineEdit>(1, "wXonWait");
    s.type(wait, "999999");
    QVERIFY(!s.ok());
    QCOMPARE(s.messages.ids(), std::vector<int>{515});
    QVERIFY(s.dialog->isVisible());
    QCoreApplication::processEvents();
    QVERIFY(!s.dialog->okButton()->isDown());
    QCOMPARE(wait->text(), "65530");
    QCOMPARE(s.dialog->focusWidget(), wait);
    QVERIFY(s.ok());
    QCOMPARE(int(s.record.wXonWait), 6553);
}

// Leaving a field whose text is unchanged or valid shows nothing and keeps the value typed.
void KillFocusTest::unchangedOrAcceptedFieldsShowNothing() {
    Sheet s(k3964, recordOf(k3964, ownValues));
    activate(s);
    auto* delay = s.on<QLineEdit>(0, "wCharDelay");
    auto* tries = s.on<QLineEdit>(0, "byConnectTries");
    delay->setFocus();
    tries->setFocus();
    s.type(delay, "500");
    tries->setFocus();
    QVERIFY(s.messages.shown.empty());
    QCOMPARE(delay->text(), "500");
    QCOMPARE(s.dialog->focusWidget(), tries);
    QVERIFY(s.ok());
    QCOMPARE(int(s.record.wCharDelay), 50);
}

QTEST_MAIN(KillFocusTest)
#include "kill_focus_test.moc"
