// The message-text flow as a user sees it, offscreen: the style buttons, Eintragen and the size
// counter, OK and Cancel against the document, read-only online, the file title check.
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

#include "document/codes.h"
#include "printer/ui/choice_dialog.h"
#include "printer/ui/messages_dialog.h"
#include "tests/support/module_factory.h"
#include "tests/support/scratch_dir.h"

// Qt Test runs each private slot as one test, in declaration order, and calls cleanup after each.
// A slot ending in _data supplies the rows for the slot of the same name.
class MessagesDialogTest : public QObject {
    Q_OBJECT
private slots:
    // Several tests install their own prompts with SetMessageTextsPrompts, and that setting
    // outlives the test, so the defaults are put back after every test.
    void cleanup();
    void boldButtonPutsTheCaretBetweenTheMarkers();
    void styleButtonWrapsTheSelection();
    void hiddenStyleButton();
    void enterPutsTheTextIntoTheList();
    void numberAboveTheModuleLimit();
    void typingPastTheLimitSaysWhy();
    void okChangesTheDocumentCancelDoesNot();
    void deleteSdbRemovesTheTexts();
    void readOnlyWhenOnline();
    void fileTitleOfNineCharactersIsRefused();
    void choiceDialogButtons();
    void okToATextFileChangesTheDocument_data();
    void okToATextFileChangesTheDocument();
    void fileDialogsProposeTheirNames_data();
    void fileDialogsProposeTheirNames();
    void helpOpensTheDialogsTopic();
};

namespace {

// Sets up an empty list taken from the SDB. The style letters fill the style buttons in order: the
// first gives "styleF" its \B marker and the last gives "styleU" its \U marker.
printer::MessagesModel::Setup emptySdb(bool readOnly = false) {
    printer::MessagesModel::Setup s;
    s.source = printer::TextSource::Sdb;
    s.limits = printer::LimitsFor(731, 0);
    s.styles = {'B', 'C', 'E', 'I', 'U'};
    s.readOnly = readOnly;
    return s;
}

// A missing control stops the whole run with qFatal instead of letting a test use a null pointer.
template <class T> T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c) qFatal("no control %s", name);
    return c;
}

// Shows the dialog and gives it the focus, as a user finds it.
void showActive(QWidget& w) {
    // Several tests check hasFocus, which a widget reports only inside the active window. A window
    // that does not become active only draws a warning.
    w.show();
    QApplication::setActiveWindow(&w);
    if (!QTest::qWaitForWindowActive(&w)) qWarning("the window did not become active");
}

// Types into a field and leaves it with Tab, as a user does.
void typeInto(QLineEdit* e, const QString& text) {
    // selectAll makes the typed text replace the field's content. Tab then leaves the field so its
    // leave check runs, as when 1000 in the number field becomes 999.
    e->setFocus(Qt::TabFocusReason);
    e->selectAll();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Tab);
}

// Runs `act` on the messages dialog once the flow has opened it.
void whenOpen(std::function<void(CMessagesDialog*)> act) {
    // A zero-time single shot fires once control is back in an event loop, here the modal loop the
    // flow runs for the dialog, so activeModalWidget is the dialog by then.
    QTimer::singleShot(0, [act] {
        // none open: the flow ended before the dialog (the test's checks tell)
        if (auto* d = qobject_cast<CMessagesDialog*>(QApplication::activeModalWidget())) act(d);
    });
}

// The ids of the messages shown since `from` messages had been shown (setting up a document shows
// its own).
std::vector<int> idsSince(const support::MessageRecorder& m, size_t from) {
    // from is clamped to the count, so with 3 messages shown and from 5 the result is empty rather
    // than starting past the end.
    const std::vector<int> all = m.ids();
    return std::vector<int>(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end());
}

// The choice prompt answers open for mode 0 and store for any other mode. Every file-name request
// gets file, whatever name is proposed.
MessageTextsPrompts answering(printer::Choice open, printer::Choice store, QString file = {}) {
    MessageTextsPrompts p;
    p.choose = [open, store](int mode, QWidget*) { return mode == 0 ? open : store; };
    p.fileName = [file](bool, const QString&, QWidget*) { return file; };
    return p;
}

}  // namespace

void MessagesDialogTest::cleanup() { SetMessageTextsPrompts(DefaultMessageTextsPrompts()); }

// With the caret after "Kessel" at 6, styleF inserts "\B\-B" and leaves the caret at 8, just after
// "\B". The focus goes back to the text, so "leer" lands between the markers.
void MessagesDialogTest::boldButtonPutsTheCaretBetweenTheMarkers() {
    support::MessageRecorder messages;
    CMessagesDialog d(emptySdb());
    showActive(d);
    auto* text = child<QLineEdit>(&d, "text");
    text->setFocus();
    QTest::keyClicks(text, "Kessel");
    QTest::mouseClick(child<QPushButton>(&d, "styleF"), Qt::LeftButton);
    QCOMPARE(text->text(), QStringLiteral("Kessel\\B\\-B"));
    QCOMPARE(text->cursorPosition(), 8);
    QVERIFY(text->hasFocus());
    QTest::keyClicks(text, "leer");
    QCOMPARE(text->text(), QStringLiteral("Kessel\\Bleer\\-B"));
    QVERIFY(messages.ids().empty());
}

// The selection "hoch" (start 6, length 4) is wrapped in the U markers, and the caret moves to the
// end of the text.
void MessagesDialogTest::styleButtonWrapsTheSelection() {
    support::MessageRecorder messages;
    CMessagesDialog d(emptySdb());
    showActive(d);
    auto* text = child<QLineEdit>(&d, "text");
    text->setFocus();
    QTest::keyClicks(text, "Druck hoch");
    text->setSelection(6, 4);
    QTest::mouseClick(child<QPushButton>(&d, "styleU"), Qt::LeftButton);
    QCOMPARE(text->text(), QStringLiteral("Druck \\Uhoch\\-U"));
    QCOMPARE(text->cursorPosition(), text->text().size());
}

// A blank style letter hides its button.
void MessagesDialogTest::hiddenStyleButton() {
    printer::MessagesModel::Setup s = emptySdb();
    s.styles = {'B', ' ', 'E', 'I', 'U'};
    CMessagesDialog d(s);
    showActive(d);
    QVERIFY(child<QPushButton>(&d, "styleF")->isVisible());
    QVERIFY(!child<QPushButton>(&d, "styleS")->isVisible());
}

// The counter starts at 37. Entering 12 with 13 bytes of text gives 37 + 2 + 13 = 52. Adding 2
// with "zwei" counts every number from 2 to 12 at 2 bytes each: 37 + 22 + 17 = 76. The list stays
// sorted and the entered item becomes current. The blank after each number keeps, say, 520 from
// matching.
void MessagesDialogTest::enterPutsTheTextIntoTheList() {
    support::MessageRecorder messages;
    CMessagesDialog d(emptySdb());
    showActive(d);
    auto* size = child<QLabel>(&d, "size");
    auto* list = child<QTreeWidget>(&d, "messages");
    QVERIFY(size->text().contains("37 "));
    typeInto(child<QLineEdit>(&d, "number"), "12");
    typeInto(child<QLineEdit>(&d, "text"), "Druck zu hoch");
    QTest::mouseClick(child<QPushButton>(&d, "enter"), Qt::LeftButton);
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("12"));
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("Druck zu hoch"));
    QCOMPARE(list->currentItem(), list->topLevelItem(0));
    QVERIFY2(size->text().contains(QString::number(37 + 2 + 13) + " "), qPrintable(size->text()));

    // a second number below it: sorted in, selected, the gap counted
    typeInto(child<QLineEdit>(&d, "number"), "2");
    typeInto(child<QLineEdit>(&d, "text"), "zwei");
    QTest::mouseClick(child<QPushButton>(&d, "enter"), Qt::LeftButton);
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("2"));
    QCOMPARE(list->currentItem(), list->topLevelItem(0));
    QVERIFY2(size->text().contains(QString::number(37 + 2 * 11 + 17) + " "), qPrintable(size->text()));
    QVERIFY(messages.ids().empty());

    // Löschen takes it out again
    QTest::mouseClick(child<QPushButton>(&d, "remove"), Qt::LeftButton);
    QCOMPARE(list->topLevelItemCount(), 1);
    QVERIFY2(size->text().contains(QString::number(37 + 2 + 13) + " "), qPrintable(size->text()));
}

void MessagesDialogTest::numberAboveTheModuleLimit() {
    support::MessageRecorder messages;
    printer::MessagesModel::Setup s = emptySdb();
    // With LimitsFor(730, 0), leaving the number field with 1000 shows kMsgBadNumber, sets 999 and
    // returns the focus. QTRY_VERIFY retries until the focus is back.
    s.limits = printer::LimitsFor(730, 0);
    CMessagesDialog d(s);
    showActive(d);
    auto* number = child<QLineEdit>(&d, "number");
    typeInto(number, "1000");
    QCOMPARE(number->text(), QStringLiteral("999"));
    QCOMPARE(messages.ids(), std::vector<int>{printer::kMsgBadNumber});
    QTRY_VERIFY(number->hasFocus());
}

void MessagesDialogTest::typingPastTheLimitSaysWhy() {
    // Each field takes its full content without a message: 150 characters of text, 8 of name or 4
    // digits of number. The next key is refused, the text stays, and the field's own message is
    // shown.
    struct Case { const char* field; QString full; int message; };
    const Case cases[] = {
        {"text", QString(150, 'x'), printer::kMsgTextFull},
        {"name", QStringLiteral("ABCDEFGH"), printer::kMsgBadName},
        {"number", QStringLiteral("1234"), printer::kMsgTooManyDigits},
    };
    for (const Case& c : cases) {
        support::MessageRecorder messages;
        CMessagesDialog d(emptySdb());
        showActive(d);
        auto* e = child<QLineEdit>(&d, c.field);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, c.full);
        QVERIFY2(messages.ids().empty(), c.field);
        QTest::keyClick(e, Qt::Key_5);
        QCOMPARE(e->text(), c.full);
        QCOMPARE(messages.ids(), std::vector<int>{c.message});
    }
}

void MessagesDialogTest::okChangesTheDocumentCancelDoesNot() {
    // EditMessageTexts returns true on OK and false on Cancel. OK marks text present, modifies the
    // document, stores text 7 and the name upper-cased and blank-padded to 8 bytes, "meld1"
    // becoming "MELD1   ". Cancel changes nothing, and neither shows a message.
    for (const bool ok : {true, false}) {
        support::ModuleDocument f(kCP731, kProtPrinter, 26);
        const size_t before = f.messages.shown.size();
        SetMessageTextsPrompts(answering(printer::Choice::Sdb, printer::Choice::Sdb));
        whenOpen([ok](CMessagesDialog* d) {
            typeInto(child<QLineEdit>(d, "name"), "meld1");
            typeInto(child<QLineEdit>(d, "number"), "7");
            typeInto(child<QLineEdit>(d, "text"), "sieben");
            QTest::mouseClick(child<QPushButton>(d, "enter"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(d, ok ? "ok" : "cancel"), Qt::LeftButton);
        });
        QCOMPARE(EditMessageTexts(f.doc, nullptr), ok);
        QCOMPARE(f.doc.m_bTextPresent, ok ? 1 : 0);
        QCOMPARE(f.doc.IsModified(), ok);
        QCOMPARE(std::string(f.doc.m_pTexts->text(7)), std::string(ok ? "sieben" : ""));
        if (ok) QCOMPARE(std::string(f.doc.m_CurTextName.achName.data(), 8), std::string("MELD1   "));
        QCOMPARE(idsSince(f.messages, before), std::vector<int>{});
    }
}

void MessagesDialogTest::deleteSdbRemovesTheTexts() {
    // The document starts with text 3 and two blocks. deleteSdb asks kMsgDeleteSdb and the
    // recorder's queued yes confirms it. Afterwards no text is present and one block remains, and
    // EditMessageTexts still returns true.
    support::ModuleDocument f(kCP731, kProtPrinter, 26);
    f.doc.m_bTextPresent = 1;
    f.doc.m_nBlockCount = 2;
    f.doc.m_pTexts->setText(3, "drei");
    f.doc.m_TextHead.wFirstIndex = f.doc.m_TextHead.wLastIndex = 3;
    const size_t before = f.messages.shown.size();
    SetMessageTextsPrompts(answering(printer::Choice::Sdb, printer::Choice::Sdb));
    f.messages.answer(host::kYes);
    whenOpen([](CMessagesDialog* d) {
        QCOMPARE(child<QTreeWidget>(d, "messages")->topLevelItemCount(), 1);
        QTest::mouseClick(child<QPushButton>(d, "deleteSdb"), Qt::LeftButton);
    });
    QVERIFY(EditMessageTexts(f.doc, nullptr));
    QCOMPARE(idsSince(f.messages, before), std::vector<int>{printer::kMsgDeleteSdb});
    QCOMPARE(f.doc.m_bTextPresent, 0);
    QCOMPARE(f.doc.m_nBlockCount, 1);
}

void MessagesDialogTest::readOnlyWhenOnline() {
    support::ModuleDocument f(kCP731, kProtPrinter, 26);
    // Online, OK and deleteSdb are disabled, and after edits neither a click on OK nor Return
    // closes the dialog. Cancel is the only way out, and the document stays unchanged.
    f.doc.m_bOnline = 1;
    SetMessageTextsPrompts(answering(printer::Choice::Sdb, printer::Choice::Sdb));
    whenOpen([](CMessagesDialog* d) {
        auto* ok = child<QPushButton>(d, "ok");
        QVERIFY(!ok->isEnabled());
        QVERIFY(!child<QPushButton>(d, "deleteSdb")->isEnabled());
        typeInto(child<QLineEdit>(d, "name"), "X");
        typeInto(child<QLineEdit>(d, "text"), "t");
        QTest::mouseClick(child<QPushButton>(d, "enter"), Qt::LeftButton);
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(d->isVisible());
        QTest::keyClick(d, Qt::Key_Return);  // the default button is disabled too
        QVERIFY(d->isVisible());
        QTest::mouseClick(child<QPushButton>(d, "cancel"), Qt::LeftButton);
    });
    QVERIFY(!EditMessageTexts(f.doc, nullptr));
    QCOMPARE(f.doc.m_bTextPresent, 0);
    QVERIFY(!f.doc.IsModified());
}

void MessagesDialogTest::fileTitleOfNineCharactersIsRefused() {
    // The chosen file's title "MELDUNG12" has nine characters, one more than the name field takes.
    // The flow shows kMsgBadName and returns false before the dialog ever opens.
    support::ModuleDocument f(kCP731, kProtPrinter, 26);
    bool opened = false;
    const size_t before = f.messages.shown.size();
    SetMessageTextsPrompts(answering(printer::Choice::File, printer::Choice::Sdb, "/tmp/MELDUNG12.ptp"));
    whenOpen([&opened](CMessagesDialog* d) {
        opened = true;
        d->reject();
    });
    QVERIFY(!EditMessageTexts(f.doc, nullptr));
    QCOMPARE(idsSince(f.messages, before), std::vector<int>{printer::kMsgBadName});
    QVERIFY(!opened);
}

void MessagesDialogTest::choiceDialogButtons() {
    // The mode picks the question text. choose() runs the dialog modally and returns the Choice of
    // the clicked button, which a single shot bound to the dialog clicks once its loop runs.
    struct Case { int mode; const char* button; printer::Choice result; const char* text; };
    const Case cases[] = {
        {0, "sdb", printer::Choice::Sdb, "Wollen Sie die Meldetexte"},
        {0, "file", printer::Choice::File, "Wollen Sie die Meldetexte"},
        {1, "cancel", printer::Choice::Cancel, "Sollen die Meldetexte"},
    };
    for (const Case& c : cases) {
        CTextChoiceDialog d(c.mode);
        QVERIFY(child<QLabel>(&d, "question")->text().startsWith(QString::fromUtf8(c.text)));
        QTimer::singleShot(0, &d, [&d, &c] { QTest::mouseClick(child<QPushButton>(&d, c.button), Qt::LeftButton); });
        QCOMPARE(d.choose(), c.result);
    }
}

// OK with "Datei" writes the texts to the file and hands the document its own text block back
// under the name and version OK checked, so the document is modified; a file that cannot be
// written says why and keeps the dialog open.
void MessagesDialogTest::okToATextFileChangesTheDocument_data() {
    QTest::addColumn<QString>("saveAs");  // below the scratch folder
    QTest::addColumn<bool>("written");
    QTest::newRow("written") << "MELD.ptp" << true;
    QTest::newRow("folder missing") << "fehlt/MELD.ptp" << false;
}

// Opening MELD.ptp in the scratch folder yields no version, so kMsgBadVersionLine is shown and the
// version becomes 0.1, whose 1 ends up in byVerLo. The save prompt proposes "MELD", taken from
// that title. A missing folder shows kMsgFileNotWritten and keeps the dialog open, so the test
// cancels it.
void MessagesDialogTest::okToATextFileChangesTheDocument() {
    QFETCH(QString, saveAs);
    QFETCH(bool, written);
    support::ScratchDir dir("messages-dialog");
    const QString folder = QString::fromStdString(dir.path.string());
    support::ModuleDocument f(kCP731, kProtPrinter, 26);
    // Cleared so that IsModified reflects only what OK does.
    f.doc.SetModifiedFlag(false);
    const size_t before = f.messages.shown.size();
    QStringList proposed;
    MessageTextsPrompts p = answering(printer::Choice::File, printer::Choice::File);
    p.fileName = [&](bool save, const QString& name, QWidget*) {
        proposed << name;
        return folder + (save ? "/" + saveAs : QString("/MELD.ptp"));
    };
    SetMessageTextsPrompts(p);
    bool openAfterOk = false;
    whenOpen([&openAfterOk](CMessagesDialog* d) {
        typeInto(child<QLineEdit>(d, "number"), "7");
        typeInto(child<QLineEdit>(d, "text"), "sieben");
        QTest::mouseClick(child<QPushButton>(d, "enter"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(d, "ok"), Qt::LeftButton);
        openAfterOk = d->isVisible();
        if (openAfterOk) QTest::mouseClick(child<QPushButton>(d, "cancel"), Qt::LeftButton);
    });
    QCOMPARE(EditMessageTexts(f.doc, nullptr), written);
    QCOMPARE(openAfterOk, !written);
    QCOMPARE(proposed, QStringList({"*.ptp", "MELD"}));
    QCOMPARE(f.doc.IsModified(), written);
    QCOMPARE(f.doc.m_bTextPresent, 0);  // the texts went to the file, not into a text SDB
    const std::vector<int> shown = idsSince(f.messages, before);
    if (written) {
        QCOMPARE(shown, std::vector<int>{printer::kMsgBadVersionLine});  // the new file has no version
        QFile file(folder + "/" + saveAs);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file holds the version 0.1 and the one entry, nothing more.
        QCOMPARE(file.readAll(), QByteArray("0.1\r\n7:sieben\r\n"));
        QCOMPARE(std::string(f.doc.m_CurTextName.achName.data(), 8), std::string("MELD    "));
        QCOMPARE(int(f.doc.m_CurTextName.byVerLo), 1);
    } else {
        QCOMPARE(shown, (std::vector<int>{printer::kMsgBadVersionLine, printer::kMsgFileNotWritten}));
    }
}

// The file dialogs as they open: the open dialog proposes "*.ptp", the save dialog the name field.
void MessagesDialogTest::fileDialogsProposeTheirNames_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("name");
    QTest::newRow("open") << false << "*.ptp";
    QTest::newRow("save") << true << "MELD";
}

void MessagesDialogTest::fileDialogsProposeTheirNames() {
    // The default fileName prompt runs a real QFileDialog. A zero-time single shot reads its
    // settings from inside its loop and rejects it, so the prompt returns empty. Comparing happens
    // afterwards, since a failing QCOMPARE inside the lambda would only return from the lambda.
    QFETCH(bool, save);
    QFETCH(QString, name);
    // What the dialog shows is read while it runs and compared once it is closed.
    bool seen = false;
    QString title, suffix, shownName;
    QStringList filters;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dlg) return;
        seen = true;
        title = dlg->windowTitle();
        filters = dlg->nameFilters();
        suffix = dlg->defaultSuffix();
        mode = dlg->acceptMode();
        // If no child named "fileNameEdit" exists, shownName stays empty and the comparison below
        // fails.
        if (auto* edit = dlg->findChild<QLineEdit*>("fileNameEdit")) shownName = edit->text();
        dlg->reject();
    });
    QVERIFY(DefaultMessageTextsPrompts().fileName(save, name, nullptr).isEmpty());
    QVERIFY(seen);
    QCOMPARE(title, QStringLiteral("Parlino"));
    QCOMPARE(filters, QStringList{"SdB Files (*.ptp)"});
    QCOMPARE(suffix, QStringLiteral("ptp"));
    QCOMPARE(mode, save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    QCOMPARE(shownName, name);
}

void MessagesDialogTest::helpOpensTheDialogsTopic() {
    // The help prompt records each topic it receives. One click passes the single topic 0x20000 +
    // 163, and the dialog stays open without a message.
    QList<int> topics;
    MessageTextsPrompts p;
    p.help = [&topics](int topic) { topics << topic; };
    SetMessageTextsPrompts(p);
    support::MessageRecorder messages;
    CMessagesDialog d(emptySdb());
    showActive(d);
    QTest::mouseClick(child<QPushButton>(&d, "help"), Qt::LeftButton);
    QCOMPARE(topics, QList<int>{0x20000 + 163});
    QVERIFY(d.isVisible());
    QVERIFY(messages.ids().empty());
}

QTEST_MAIN(MessagesDialogTest)
#include "messages_dialog_test.moc"
