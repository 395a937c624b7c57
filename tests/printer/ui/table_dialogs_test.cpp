// The character set, control characters and page layout dialogs, opened on a document as the
// overview opens them: what they show, a typed value reaching the document on OK, Cancel
// leaving it alone, the messages of refused entries, and online nothing to change.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <functional>

#include "app/app_settings.h"
#include "document/codes.h"
#include "document/ptp_doc.h"
#include "printer/ui/character_set_dialog.h"
#include "printer/ui/control_characters_dialog.h"
#include "printer/ui/grid_table.h"
#include "printer/ui/page_layout_dialog.h"
#include "tests/support/message_recorder.h"

namespace {

// A CP 731 running the printer protocol, its printer record at the defaults.
struct PrinterDoc {
    // Declared first, so this recorder is constructed before `app` and `doc` (members are built in
    // declaration order) and is already in place while the document is set up; it is also
    // destroyed last.
    support::MessageRecorder quiet;  // the document finds no project
    // Builds the record every test starts from: the current printer record is a copy of the
    // default one, so the dialogs open on the built-in tables and the default page layout.
    explicit PrinterDoc(bool online = false) {
        app.language = 'B';
        doc.m_nModuleType = kCP731;
        doc.m_nProtocol = kProtPrinter;
        doc.m_nInterfaceCode = kIfRs232;
        // Done before the printer record is copied, so the document's parameters are complete when
        // the record is taken over.
        doc.BuildDefaults(doc.m_CurParams);
        doc.m_CurPrinter = doc.m_DefPrinter;
        doc.m_bOnline = online ? 1 : 0;
        // Cleared last so that the setup itself does not count as a change; every later
        // `IsModified()` check then sees only what a dialog wrote.
        doc.SetModifiedFlag(false);
    }
    // `app` must come before `doc`, which is built from it in its initialiser.
    AppSettings app;
    CPtpDoc doc{app};
};

// Compares the printer record field by field, including the control, character and text tables, so
// that the Cancel and online cases can show that nothing at all was written back.
bool samePrinter(const CDbdr& a, const CDbdr& b) {
    return a.byCharSet == b.byCharSet && a.byEmulation == b.byEmulation && a.byLinesPerPage == b.byLinesPerPage &&
           a.byLeftMargin == b.byLeftMargin && a.byHeaderLines == b.byHeaderLines &&
           a.byFooterLines == b.byFooterLines && a.byLineEnd == b.byLineEnd && a.byCtrlCount == b.byCtrlCount &&
           a.byCtrlLength == b.byCtrlLength && a.abyCtrlTable == b.abyCtrlTable && a.abyCharTable == b.abyCharTable &&
           a.achTextLine == b.achTextLine;
}

// Opens a dialog through its entry function and lets `drive` work on it while it runs; a
// dialog `drive` leaves open is cancelled.
template <class D>
bool run(const std::function<bool()>& open, const std::function<void(D&)>& drive) {
    // Set only once the queued call has found the dialog, so a dialog that never became the active
    // modal widget fails the test instead of passing unseen.
    bool driven = false;
    // `open()` only returns once its dialog has closed, so the work is queued beforehand with a
    // zero timeout and then runs from inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        // Null when no modal widget is active or the active one is not a `D`; the call then
        // returns without marking the run.
        auto* d = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!d) return;
        driven = true;
        drive(*d);
        // Closing a dialog that `drive` left open lets `open()` return; otherwise the test would
        // wait in the modal loop for ever.
        if (d->isVisible()) d->reject();
    });
    const bool changed = open();
    // `qFail` only records the failure and returns, so `changed` is still handed back.
    if (!driven) QTest::qFail("the dialog did not run", __FILE__, __LINE__);
    return changed;
}

// Types `text` into a cell and leaves the entry open, the editor holding the focus.
QLineEdit* startEntry(CGridTable* grid, int row, int column, const QString& text) {
    // Making the cell current before editing it leaves the grid as a user's click would, which
    // later `currentRow()` checks depend on.
    grid->setCurrentCell(row, column);
    grid->editItem(grid->item(row, column));
    QLineEdit* editor = grid->cellEditor();
    // No editor came up, for example on a cell that cannot be edited; callers check for null.
    if (!editor) return nullptr;
    editor->setFocus();
    // Selecting all makes the typed text replace the cell's contents: cell 0x41 shows "41", and
    // typing "4" must leave "4", not a mix of the two.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    return editor;
}

// Types `text` into a cell and ends the entry with Enter.
void typeIntoCell(CGridTable* grid, int row, int column, const QString& text) {
    QLineEdit* editor = startEntry(grid, row, column, text);
    // On failure `QVERIFY` returns from this helper only, so no Return is sent to a missing
    // editor.
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Return);
}

// Finds the push button by object name ("ok", "cancel", "newInstruction", "deleteInstructions")
// and clicks it with the mouse, so the click goes through the button as a user's does rather than
// calling `accept()` directly.
void click(QDialog& d, const char* button) {
    auto* b = d.findChild<QPushButton*>(button);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
}

// The two table dialogs, for the cases they share.
enum class Table { CharacterSet, ControlCharacters };

// Opens the table dialog through its entry function and lets `drive` work on it, the dialog
// active as a user finds it.
bool runTable(Table which, CPtpDoc& doc, const std::function<void(QDialog&, CGridTable*)>& drive) {
    // Makes the dialog the active window before driving it, so that focus and key events reach the
    // grid and its editor.
    auto driveActive = [&](QDialog& d) {
        QApplication::setActiveWindow(&d);
        CGridTable* grid = d.findChild<CGridTable*>();
        // Inside the lambda `QVERIFY` returns only from the lambda, so `drive` is never called
        // with a null grid.
        QVERIFY(grid);
        drive(d, grid);
    };
    // Each branch gives `run` the dialog class the entry function is expected to open; a different
    // active dialog leaves the run unmarked and fails it.
    if (which == Table::CharacterSet)
        return run<CCharacterSetDialog>([&] { return EditCharacterSet(doc, nullptr); },
                                        [&](CCharacterSetDialog& d) { driveActive(d); });
    return run<CControlCharactersDialog>([&] { return EditControlCharacters(doc, nullptr); },
                                         [&](CControlCharactersDialog& d) { driveActive(d); });
}

// The combo box of the sets or emulations.
QComboBox* tableChoice(QDialog& d) { return d.findChild<QComboBox*>(); }

}  // namespace

// QtTest runs each private slot as a test; a slot named with `_data` supplies the rows for the
// slot of the same name, read there with `QFETCH`.
class TableDialogsTest : public QObject {
    Q_OBJECT
private slots:
    // ---- character set ----
    void characterSetShowsTheBuiltInTable() {
        PrinterDoc d;
        support::MessageRecorder messages;
        run<CCharacterSetDialog>([&] { return EditCharacterSet(d.doc, nullptr); }, [&](CCharacterSetDialog& dlg) {
            // Each caption is compared as the dialog shows it with the language set in
            // `PrinterDoc`.
            QCOMPARE(dlg.windowTitle(), QString("Zeichensatz"));
            // Before any edit only the built-in set is offered; a user set is added as a second
            // entry once a code is changed.
            QCOMPARE(dlg.sets()->count(), 1);
            QCOMPARE(dlg.sets()->currentText(), QString("IBM"));
            CGridTable* grid = dlg.grid();
            // One row per byte value, 0 to 255, so a row index is the code itself.
            QCOMPARE(grid->rowCount(), 256);
            QCOMPARE(grid->horizontalHeaderItem(0)->text(), QString("Zeichen"));
            QCOMPARE(grid->horizontalHeaderItem(1)->text(), QString("Hex"));
            QCOMPARE(grid->horizontalHeaderItem(2)->text(), QString("Hex"));
            QCOMPARE(grid->item(2, 0)->text(), QString("STX"));
            QCOMPARE(grid->item(0x41, 0)->text(), QString("A"));
            // Column 1 holds the row's code in hex and column 2 the printer code; in the built-in
            // table row 0xC4 maps to 8E.
            QCOMPARE(grid->item(0x41, 1)->text(), QString("41"));
            QCOMPARE(grid->item(0xC4, 2)->text(), QString("8E"));
            // Of the three columns only the printer code is editable; the two read-only columns
            // are drawn grey.
            QVERIFY(!(grid->item(0x41, 0)->flags() & Qt::ItemIsEditable));
            QVERIFY(!(grid->item(0x41, 1)->flags() & Qt::ItemIsEditable));
            QVERIFY(grid->item(0x41, 2)->flags() & Qt::ItemIsEditable);
            QCOMPARE(grid->item(0x41, 0)->background().color(), QColor(0xC0, 0xC0, 0xC0));
            QVERIFY(grid->font().fixedPitch() || grid->font().styleHint() == QFont::TypeWriter);
            // The cursor starts in the editable column.
            QCOMPARE(grid->currentColumn(), 2);
            QVERIFY(dlg.findChild<QLabel*>("ansiCaption"));
            QCOMPARE(dlg.findChild<QLabel*>("printerCaption")->text(), QString("Druckerzeichen"));
            // Offline OK is enabled; the online case checks the opposite.
            QVERIFY(dlg.okButton()->isEnabled());
        });
        // Opening the dialog and closing it through `reject()` shows no message at all.
        QVERIFY(messages.shown.empty());
    }

    void characterSetTypedCodeReachesTheDocumentOnOk() {
        PrinterDoc d;
        support::MessageRecorder messages;
        // Answers Yes in advance to the question (570) that the first change to a built-in set
        // asks.
        messages.answer(host::kYes);
        const bool changed =
            run<CCharacterSetDialog>([&] { return EditCharacterSet(d.doc, nullptr); }, [&](CCharacterSetDialog& dlg) {
                typeIntoCell(dlg.grid(), 0x41, 2, "4");
                QCOMPARE(dlg.grid()->item(0x41, 2)->text(), QString("4"));
                // After Yes the user set is added to the choice and selected.
                QCOMPARE(dlg.sets()->count(), 2);
                QCOMPARE(dlg.sets()->currentText(), QString("User-Defined"));
                click(dlg, "ok");
            });
        QVERIFY(changed);
        QCOMPARE(messages.ids(), std::vector<int>{570});
        // A set number of 255 marks the user set in the record.
        QCOMPARE(d.doc.m_CurPrinter.byCharSet, uint8_t(255));
        QCOMPARE(d.doc.m_CurPrinter.abyCharTable[0x41], uint8_t(4));
        // Only the edited entry changes; its neighbour 0x42 keeps the built-in value, here its own
        // code.
        QCOMPARE(d.doc.m_CurPrinter.abyCharTable[0x42], uint8_t(0x42));
        QVERIFY(d.doc.IsModified());
    }

    void characterSetCancelLeavesTheDocument() {
        PrinterDoc d;
        // Copied before the dialog opens, for the comparison after Cancel.
        const CDbdr before = d.doc.m_CurPrinter;
        support::MessageRecorder messages;
        messages.answer(host::kYes);
        const bool changed =
            run<CCharacterSetDialog>([&] { return EditCharacterSet(d.doc, nullptr); }, [&](CCharacterSetDialog& dlg) {
                // Yes has already turned the shown table into a user set; Cancel must still drop
                // it along with the typed code.
                typeIntoCell(dlg.grid(), 0x41, 2, "4");
                click(dlg, "cancel");
            });
        QVERIFY(!changed);
        QVERIFY(samePrinter(d.doc.m_CurPrinter, before));
        QVERIFY(!d.doc.IsModified());
    }

    void characterSetRefusedEntryStaysAndOkSays547() {
        PrinterDoc d;
        support::MessageRecorder messages;
        run<CCharacterSetDialog>([&] { return EditCharacterSet(d.doc, nullptr); }, [&](CCharacterSetDialog& dlg) {
            // A three-digit entry is refused, and Enter does not end it.
            typeIntoCell(dlg.grid(), 0x41, 2, "123");
            QVERIFY(dlg.grid()->isEditing());
            QCOMPARE(dlg.grid()->cellEditor()->text(), QString("123"));
            // The refused text stays in the editor while the cell keeps its old value "41".
            QCOMPARE(dlg.grid()->item(0x41, 2)->text(), QString("41"));
            // Calls `accept()` directly: with the entry refused the dialog must stay open and say
            // 547.
            dlg.accept();
            QVERIFY(dlg.isVisible());
        });
        // Only 547 was shown: a refused entry never reached the table, so the user-set question
        // 570 was not asked.
        QCOMPARE(messages.ids(), std::vector<int>{547});
        QCOMPARE(messages.shown[0].title, std::string("Zeichensatz"));
        QVERIFY(!d.doc.IsModified());
    }

    void characterSetOnlineChangesNothing() {
        // Online, the dialog shows the record but may write nothing.
        PrinterDoc d(true);
        const CDbdr before = d.doc.m_CurPrinter;
        support::MessageRecorder messages;
        const bool changed =
            run<CCharacterSetDialog>([&] { return EditCharacterSet(d.doc, nullptr); }, [&](CCharacterSetDialog& dlg) {
                QVERIFY(!dlg.okButton()->isEnabled());
                dlg.grid()->setCurrentCell(0x41, 2);
                // Typing into the grid itself starts no editor while online.
                QTest::keyClicks(dlg.grid(), "4");
                QVERIFY(!dlg.grid()->isEditing());
                // Even `accept()`, bypassing the disabled button, neither changes the record nor
                // shows a message.
                dlg.accept();
            });
        QVERIFY(!changed);
        QVERIFY(samePrinter(d.doc.m_CurPrinter, before));
        QVERIFY(!d.doc.IsModified());
        QVERIFY(messages.shown.empty());
    }

    void tabLeavesTheGrids() {
        PrinterDoc d;
        support::MessageRecorder messages;
        messages.answer(host::kYes);
        run<CCharacterSetDialog>([&] { return EditCharacterSet(d.doc, nullptr); }, [&](CCharacterSetDialog& dlg) {
            QApplication::setActiveWindow(&dlg);
            // Tab and Backtab leave the grid altogether instead of moving between its cells:
            // forward to OK, back to the set choice.
            dlg.grid()->setFocus();
            QTest::keyClick(dlg.grid(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dlg.okButton()));
            dlg.grid()->setFocus();
            QTest::keyClick(dlg.grid(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dlg.sets()));
        });
        run<CControlCharactersDialog>([&] { return EditControlCharacters(d.doc, nullptr); },
                                      [&](CControlCharactersDialog& dlg) {
                                          QApplication::setActiveWindow(&dlg);
                                          dlg.grid()->setFocus();
                                          QTest::keyClick(dlg.grid(), Qt::Key_Tab);
                                          // "&Löschen" is not offered yet: the next control
                                          QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dlg.newButton()));
                                          // an entry ended with Tab goes on to "&Löschen" once it is offered
                                          dlg.grid()->setCurrentCell(0, 1);
                                          // Opened with `editItem` rather than `startEntry`, so
                                          // the cell's text is not selected first.
                                          dlg.grid()->editItem(dlg.grid()->item(0, 1));
                                          QTest::keyClicks(dlg.grid()->cellEditor(), "0d");
                                          QTest::keyClick(dlg.grid()->cellEditor(), Qt::Key_Tab);
                                          // Tab ends the entry by taking it, as Enter does.
                                          QVERIFY(!dlg.grid()->isEditing());
                                          QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dlg.deleteButton()));
                                      });
        // Only the control characters dialog asked anything; the character set dialog was only
        // tabbed through.
        QCOMPARE(messages.ids(), std::vector<int>{573});
    }

    // ---- control characters ----
    void controlCharactersShowTheEmulation() {
        PrinterDoc d;
        support::MessageRecorder messages;
        run<CControlCharactersDialog>([&] { return EditControlCharacters(d.doc, nullptr); },
                                      [&](CControlCharactersDialog& dlg) {
                                          QCOMPARE(dlg.windowTitle(), QString("Steuerzeichen"));
                                          // Three built-in emulations are offered, HP-Deskjet
                                          // shown on opening.
                                          QCOMPARE(dlg.emulations()->count(), 3);
                                          QCOMPARE(dlg.emulations()->currentText(), QString("HP-Deskjet"));
                                          CGridTable* grid = dlg.grid();
                                          // One row for each of the five instructions, named in
                                          // the row headers, with the instruction's letter in
                                          // column 0.
                                          QCOMPARE(grid->rowCount(), 5);
                                          QCOMPARE(grid->verticalHeaderItem(0)->text(), QString("Fettschrift"));
                                          QCOMPARE(grid->verticalHeaderItem(4)->text(), QString("Unterstrichen"));
                                          QCOMPARE(grid->horizontalHeaderItem(1)->text(), QString("Einschaltsequenz"));
                                          QCOMPARE(grid->item(0, 0)->text(), QString("B"));
                                          // Sequences are shown as spaced two-digit hex bytes;
                                          // column 1 switches the instruction on and column 2 off.
                                          QCOMPARE(grid->item(0, 1)->text(), QString("1B 28 73 33 42"));
                                          QCOMPARE(grid->item(0, 2)->text(), QString("1B 28 73 30 42"));
                                          // "&Löschen" appears only once a user emulation exists.
                                          QVERIFY(!dlg.deleteButton()->isVisible());
                                          QVERIFY(dlg.newButton()->isVisible());
                                          // With five rows there is no vertical scroll bar; seven
                                          // rows turn it on.
                                          QCOMPARE(grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
                                          // Choosing another emulation refills the grid with that
                                          // emulation's sequences.
                                          dlg.emulations()->setCurrentIndex(2);
                                          QCOMPARE(grid->item(0, 1)->text(), QString("1B 47"));
                                      });
        QVERIFY(messages.shown.empty());
    }

    void controlCharactersTypedSequenceReachesTheDocumentOnOk() {
        PrinterDoc d;
        // Set to a value of its own, so the check after OK shows this length is changed by the
        // same two bytes as the record rather than set anew: 65 − 2 = 63.
        d.doc.BlockLengths[4] = 65;
        support::MessageRecorder messages;
        messages.answer(host::kYes);
        const bool changed = run<CControlCharactersDialog>(
            [&] { return EditControlCharacters(d.doc, nullptr); }, [&](CControlCharactersDialog& dlg) {
                typeIntoCell(dlg.grid(), 1, 1, "1b2873");
                // The typed "1b2873" is shown as upper-case bytes in groups of two.
                QCOMPARE(dlg.grid()->item(1, 1)->text(), QString("1B 28 73"));
                QCOMPARE(dlg.emulations()->currentText(), QString("User-Defined"));
                QVERIFY(dlg.deleteButton()->isVisible());
                click(dlg, "ok");
            });
        QVERIFY(changed);
        QCOMPARE(messages.ids(), std::vector<int>{573});
        const CDbdr& p = d.doc.m_CurPrinter;
        QCOMPARE(p.byEmulation, uint8_t(255));
        QCOMPARE(p.byCtrlCount, uint8_t(5));
        // A five-byte sequence replaced by three bytes: 63 bytes before, 61 after.
        QCOMPARE(p.byCtrlLength, uint8_t(61));  // the condensed switch-on sequence lost two bytes
        QCOMPARE(d.doc.BlockLengths[4], uint16_t(63));
        // Entry 2 follows the bold entry's 13 bytes: letter C, 3, 1B 28 73.
        QCOMPARE(p.abyCtrlTable[13], uint8_t('C'));
        // Each entry is laid out as letter, length byte, sequence: [13] is 'C', [14] the length 3,
        // [15] to [17] the three bytes, so [17] is the last one, 0x73.
        QCOMPARE(p.abyCtrlTable[14], uint8_t(3));
        QCOMPARE(p.abyCtrlTable[17], uint8_t(0x73));
        QVERIFY(d.doc.IsModified());
    }

    void controlCharactersCancelLeavesTheDocument() {
        PrinterDoc d;
        const CDbdr before = d.doc.m_CurPrinter;
        // Copied as well, since OK would change these lengths together with the record.
        const auto lengths = d.doc.BlockLengths;
        support::MessageRecorder messages;
        messages.answer(host::kYes);
        const bool changed = run<CControlCharactersDialog>(
            [&] { return EditControlCharacters(d.doc, nullptr); }, [&](CControlCharactersDialog& dlg) {
                typeIntoCell(dlg.grid(), 1, 1, "1b2873");
                // A new instruction adds a sixth row; Cancel must drop it along with the edited
                // sequence.
                click(dlg, "newInstruction");
                QCOMPARE(dlg.grid()->rowCount(), 6);
                click(dlg, "cancel");
            });
        QVERIFY(!changed);
        QVERIFY(samePrinter(d.doc.m_CurPrinter, before));
        // The block lengths are unchanged, as is the record.
        QVERIFY(d.doc.BlockLengths == lengths);
        QVERIFY(!d.doc.IsModified());
    }

    void controlCharactersNewInstructionsAndARepeatedLetter() {
        PrinterDoc d;
        support::MessageRecorder messages;
        messages.answer(host::kYes);  // 573 for the first new instruction
        const bool changed = run<CControlCharactersDialog>(
            [&] { return EditControlCharacters(d.doc, nullptr); }, [&](CControlCharactersDialog& dlg) {
                CGridTable* grid = dlg.grid();
                // Each new instruction is added as a row at the bottom, its row header numbered
                // from 1.
                click(dlg, "newInstruction");
                click(dlg, "newInstruction");
                QCOMPARE(grid->rowCount(), 7);
                QCOMPARE(grid->verticalHeaderItem(5)->text(), QString("1"));
                QCOMPARE(grid->verticalHeaderItem(6)->text(), QString("2"));
                // The cursor goes to the letter cell of the last new row.
                QCOMPARE(grid->currentRow(), 6);
                QCOMPARE(grid->currentColumn(), 0);
                // With seven rows the vertical scroll bar is turned on.
                QCOMPARE(grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
                typeIntoCell(grid, 5, 0, "x");
                // "x" and "X" count as the same letter, so OK is refused with 537 and the cursor
                // goes to the second of them.
                typeIntoCell(grid, 6, 0, "X");
                click(dlg, "ok");
                QVERIFY(dlg.isVisible());
                QCOMPARE(grid->currentRow(), 6);
                QCOMPARE(grid->currentColumn(), 0);
                // A selection of some cells of row 7 deletes nothing; the whole row goes.
                grid->setCurrentCell(6, 1);
                grid->clearSelection();
                // Only columns 1 to 2 of row 6 are selected, so the delete button removes nothing.
                grid->setRangeSelected(QTableWidgetSelectionRange(6, 1, 6, 2), true);
                click(dlg, "deleteInstructions");
                QCOMPARE(grid->rowCount(), 7);
                grid->clearSelection();
                // With the whole row selected the instruction goes; the scroll bar stays on at six
                // rows.
                grid->selectRow(6);
                click(dlg, "deleteInstructions");
                QCOMPARE(grid->rowCount(), 6);
                QCOMPARE(grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
                click(dlg, "ok");
            });
        QVERIFY(changed);
        // 573 was asked for the first new instruction and 537 for the repeated letter; the second
        // OK went through without a message.
        QCOMPARE(messages.ids(), (std::vector<int>{573, 537}));
        QCOMPARE(d.doc.m_CurPrinter.byCtrlCount, uint8_t(6));
        // The five built-in entries fill bytes 0 to 62 (a length of 63, as the sequence test
        // shows), so the first new entry starts at 63 with its letter.
        QCOMPARE(d.doc.m_CurPrinter.abyCtrlTable[63], uint8_t('x'));
    }

    void controlCharactersOnlineChangeNothing() {
        PrinterDoc d(true);
        const CDbdr before = d.doc.m_CurPrinter;
        support::MessageRecorder messages;
        const bool changed = run<CControlCharactersDialog>(
            [&] { return EditControlCharacters(d.doc, nullptr); }, [&](CControlCharactersDialog& dlg) {
                // Online neither OK nor a new instruction is offered.
                QVERIFY(!dlg.okButton()->isEnabled());
                QVERIFY(!dlg.newButton()->isEnabled());
                dlg.grid()->setCurrentCell(0, 0);
                // Typing into the letter cell starts no editor while online.
                QTest::keyClicks(dlg.grid(), "x");
                QVERIFY(!dlg.grid()->isEditing());
                dlg.accept();
            });
        QVERIFY(!changed);
        QVERIFY(samePrinter(d.doc.m_CurPrinter, before));
        QVERIFY(!d.doc.IsModified());
        QVERIFY(messages.shown.empty());
    }

    // ---- both tables ----
    // OK while a cell is being edited says so and keeps the dialog and the entry open: the
    // focus going to the OK button does not end the entry.
    void okWhileEditingSays547_data() {
        // The table is passed as an `int`, a type QtTest can store in a data column without
        // further registration.
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("caption");
        QTest::newRow("character set, a code") << int(Table::CharacterSet) << 0x41 << 2 << "4" << "Zeichensatz";
        // A refused entry gives the same result as a valid one: either way OK says 547 first.
        QTest::newRow("character set, a refused code") << int(Table::CharacterSet) << 0x41 << 2 << "123" << "Zeichensatz";
        QTest::newRow("control characters, a sequence") << int(Table::ControlCharacters) << 1 << 1 << "1b" << "Steuerzeichen";
        QTest::newRow("control characters, a letter") << int(Table::ControlCharacters) << 0 << 0 << "x" << "Steuerzeichen";
    }
    void okWhileEditingSays547() {
        QFETCH(int, table);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, entry);
        QFETCH(QString, caption);
        PrinterDoc d;
        const CDbdr before = d.doc.m_CurPrinter;
        support::MessageRecorder messages;
        messages.answer(host::kYes);  // would make a user set, were the entry taken
        const bool changed = runTable(Table(table), d.doc, [&](QDialog& dlg, CGridTable* grid) {
            // Kept to show that OK did not write the typed entry into the cell.
            const QString shown = grid->item(row, column)->text();
            QLineEdit* editor = startEntry(grid, row, column, entry);
            QVERIFY(editor);
            QVERIFY(editor->hasFocus());
            // The click moves the focus to OK, yet the entry is neither ended nor taken.
            click(dlg, "ok");
            QVERIFY(dlg.isVisible());
            QVERIFY(grid->isEditing());
            QCOMPARE(grid->cellEditor()->text(), entry);
            QVERIFY(grid->cellEditor()->hasFocus());
            QCOMPARE(grid->item(row, column)->text(), shown);
            // The choice still has only its built-in entries (1 or 3), so no user table was made
            // despite the Yes that was held ready.
            QCOMPARE(tableChoice(dlg)->count(), table == int(Table::CharacterSet) ? 1 : 3);
        });
        // `run` cancelled the dialog that was still open, so nothing was changed.
        QVERIFY(!changed);
        QCOMPARE(messages.ids(), std::vector<int>{547});
        QCOMPARE(QString::fromStdString(messages.shown[0].title), caption);
        QVERIFY(samePrinter(d.doc.m_CurPrinter, before));
    }

    // An entry ends by being taken: a refused one stays in its cell whatever the user does,
    // a taken one moves on as the key or click says.
    void refusedEntryStaysInEditing_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("key");  // 0: a click on row 0x50, -1: a click on its row header
        QTest::addColumn<bool>("taken");
        QTest::addColumn<int>("rowAfter");
        // Ten ways of leaving the cell; a refused "1G" must stay in editing with the cursor still
        // on row 0x41 for every one, Escape and F2 included.
        for (const auto& [name, key] : std::vector<std::pair<const char*, int>>{
                 {"Down", Qt::Key_Down}, {"Up", Qt::Key_Up}, {"PageDown", Qt::Key_PageDown},
                 {"PageUp", Qt::Key_PageUp}, {"Escape", Qt::Key_Escape}, {"Return", Qt::Key_Return},
                 {"Tab", Qt::Key_Tab}, {"F2", Qt::Key_F2}, {"click on a cell", 0}, {"click on a row header", -1}})
            QTest::newRow(qPrintable(QString("refused, ") + name)) << "1G" << key << false << 0x41;
        // A taken entry moves on: Down to the next row, the click to row 0x50.
        QTest::newRow("taken, Down") << "4" << int(Qt::Key_Down) << true << 0x42;
        QTest::newRow("taken, click on a cell") << "4" << 0 << true << 0x50;
    }
    void refusedEntryStaysInEditing() {
        QFETCH(QString, entry);
        QFETCH(int, key);
        QFETCH(bool, taken);
        QFETCH(int, rowAfter);
        PrinterDoc d;
        support::MessageRecorder messages;
        messages.answer(host::kYes);
        runTable(Table::CharacterSet, d.doc, [&](QDialog&, CGridTable* grid) {
            QLineEdit* editor = startEntry(grid, 0x41, 2, entry);
            QVERIFY(editor);
            // A positive value is a key sent to the editor; 0 and −1 are mouse clicks.
            if (key > 0) {
                QTest::keyClick(editor, Qt::Key(key));
            } else {
                // Scrolled into view first, since an item outside the viewport has a rectangle
                // outside it too and the click would miss the row.
                grid->scrollToItem(grid->item(0x50, 2));
                const QRect cell = grid->visualItemRect(grid->item(0x50, 2));
                // The header click is made at the cell's height, in the middle of the header's
                // width, so it lands on row 0x50's header.
                if (key == 0)
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
                else
                    QTest::mouseClick(grid->verticalHeader()->viewport(), Qt::LeftButton, {},
                                      QPoint(grid->verticalHeader()->width() / 2, cell.center().y()));
            }
            QCOMPARE(grid->isEditing(), !taken);
            QCOMPARE(grid->currentRow(), rowAfter);
            if (taken) {
                // The taken "4" now shows in the cell.
                QCOMPARE(grid->item(0x41, 2)->text(), entry);
            } else {
                QCOMPARE(grid->cellEditor()->text(), entry);
                QVERIFY(grid->cellEditor()->hasFocus());
                // The cell keeps its old value, and the focus stays in the editor.
                QCOMPARE(grid->item(0x41, 2)->text(), QString("41"));
            }
        });
        // A taken code asks the user-set question 570 once; a refused one asks nothing.
        QCOMPARE(messages.ids(), taken ? std::vector<int>{570} : std::vector<int>{});
    }

    // An emptied cell while a built-in table is shown asks first: Yes makes the user table and
    // keeps the cell in editing (an empty cell is refused), No ends the entry with the old value.
    void emptyEntryAsksFirst_data() {
        QTest::addColumn<int>("table");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("question");
        QTest::newRow("character set, Yes") << int(Table::CharacterSet) << true << 570;
        QTest::newRow("character set, No") << int(Table::CharacterSet) << false << 570;
        QTest::newRow("control characters, Yes") << int(Table::ControlCharacters) << true << 573;
        QTest::newRow("control characters, No") << int(Table::ControlCharacters) << false << 573;
    }
    void emptyEntryAsksFirst() {
        QFETCH(int, table);
        QFETCH(bool, yes);
        QFETCH(int, question);
        const bool characterSet = table == int(Table::CharacterSet);
        // Cells that hold a value on opening: code 0x41's printer code, or the second
        // instruction's switch-on sequence.
        const int row = characterSet ? 0x41 : 1, column = characterSet ? 2 : 1;
        PrinterDoc d;
        support::MessageRecorder messages;
        messages.answer(yes ? host::kYes : host::kNo);
        runTable(Table(table), d.doc, [&](QDialog& dlg, CGridTable* grid) {
            const QString shown = grid->item(row, column)->text();
            // Types nothing, but leaves the whole text selected, so Delete then empties the
            // editor.
            QLineEdit* editor = startEntry(grid, row, column, "");
            QVERIFY(editor);
            QTest::keyClick(editor, Qt::Key_Delete);
            QTest::keyClick(editor, Qt::Key_Return);
            // After Yes the emptied cell stays in editing; after No the entry has ended.
            QCOMPARE(grid->isEditing(), yes);
            // Either way the cell still shows its old value.
            QCOMPARE(grid->item(row, column)->text(), shown);
            // No keeps the choice on the built-in table, which this case expects to be the first
            // entry.
            QCOMPARE(tableChoice(dlg)->currentText(), yes ? QString("User-Defined") : tableChoice(dlg)->itemText(0));
            if (!characterSet)
                QCOMPARE(dlg.findChild<QPushButton*>("deleteInstructions")->isVisible(), yes);
        });
        // Exactly one question, whichever the answer.
        QCOMPARE(messages.ids(), std::vector<int>{question});
    }

    // Another emulation chosen while a cell is edited takes the entry first; the user emulation
    // is kept as it would be stored, so a one-digit group comes back as two digits.
    void controlCharactersChoosingAnEmulationTakesTheEntry() {
        PrinterDoc d;
        support::MessageRecorder messages;
        messages.answer(host::kYes);
        runTable(Table::ControlCharacters, d.doc, [&](QDialog& dlg, CGridTable* grid) {
            // A one-digit "1" is left in the bold entry's switch-on cell.
            QVERIFY(startEntry(grid, 0, 1, "1"));
            // Choosing IBM (index 2) first takes the entry, making the user emulation after the
            // Yes, then shows IBM.
            tableChoice(dlg)->setCurrentIndex(2);
            QVERIFY(!grid->isEditing());
            QCOMPARE(tableChoice(dlg)->currentText(), QString("IBM"));
            QCOMPARE(grid->item(0, 1)->text(), QString("1B 47"));
            // Index 3 is the user emulation, added after the three built-in ones; the taken "1"
            // comes back as the byte "01".
            tableChoice(dlg)->setCurrentIndex(3);
            QCOMPARE(grid->item(0, 1)->text(), QString("01"));
            // a refused entry keeps the emulation shown
            QVERIFY(startEntry(grid, 1, 1, "xy"));
            // With "xy" refused the choice is not carried out: the editor stays open and the user
            // emulation stays selected.
            tableChoice(dlg)->setCurrentIndex(0);
            QVERIFY(grid->isEditing());
            QCOMPARE(tableChoice(dlg)->currentText(), QString("User-Defined"));
        });
        // The second edit went into the existing user emulation and asked nothing more.
        QCOMPARE(messages.ids(), std::vector<int>{573});
    }

    // ---- page layout ----
    void pageLayoutShowsTheRecord() {
        PrinterDoc d;
        support::MessageRecorder messages;
        run<CPageLayoutDialog>([&] { return EditPageLayout(d.doc, nullptr); }, [&](CPageLayoutDialog& dlg) {
            QCOMPARE(dlg.windowTitle(), QString("Seitenlayout"));
            // The default record's values: left margin 3, 50 lines per page, CR LF line ends,
            // empty text lines of at most 60 characters.
            QCOMPARE(dlg.findChild<QLineEdit*>("byLeftMargin")->text(), QString("3"));
            QCOMPARE(dlg.findChild<QLineEdit*>("byLinesPerPage")->text(), QString("50"));
            QCOMPARE(dlg.findChild<QComboBox*>("byLineEnd")->currentText(), QString("CR LF"));
            QCOMPARE(dlg.findChild<QLineEdit*>("achTextLine1")->text(), QString());
            QCOMPARE(dlg.findChild<QLineEdit*>("achTextLine1")->maxLength(), 60);
            // The "&R" gives the field a keyboard shortcut.
            QCOMPARE(dlg.findChild<QLabel*>("byLeftMarginLabel")->text(), QString("Linker &Rand (Anzahl Zeichen):"));
            // The header lines label leads to the first text line, so its shortcut lands there.
            QCOMPARE(dlg.findChild<QLabel*>("headerLinesLabel")->buddy(), dlg.findChild<QWidget*>("achTextLine1"));
        });
        QVERIFY(messages.shown.empty());
    }

    void pageLayoutTypedValuesReachTheDocumentOnOk() {
        PrinterDoc d;
        support::MessageRecorder messages;
        const bool changed = run<CPageLayoutDialog>([&] { return EditPageLayout(d.doc, nullptr); }, [&](CPageLayoutDialog& dlg) {
            auto* left = dlg.findChild<QLineEdit*>("byLeftMargin");
            left->selectAll();
            // The left margin's text was selected first, so "7" replaces "3".
            QTest::keyClicks(left, "7");
            dlg.findChild<QComboBox*>("byLineEnd")->setCurrentIndex(1);
            QTest::keyClicks(dlg.findChild<QLineEdit*>("achTextLine2"), "Kopf");
            QTest::keyClicks(dlg.findChild<QLineEdit*>("achTextLine3"), "Fuß");
            click(dlg, "ok");
        });
        QVERIFY(changed);
        QVERIFY(messages.shown.empty());
        const CDbdr& p = d.doc.m_CurPrinter;
        QCOMPARE(p.byLeftMargin, uint8_t(7));
        // Combo index 1 is stored as line end 2.
        QCOMPARE(p.byLineEnd, uint8_t(2));
        QCOMPARE(p.byHeaderLines, uint8_t(2));
        QCOMPARE(p.byFooterLines, uint8_t(1));
        // The block lengths of the four text lines: "" is 0, "Kopf" 4, and "Fuß" 3, since ß is
        // stored as a single byte.
        QCOMPARE(d.doc.BlockLengths[6], uint16_t(0));
        QCOMPARE(d.doc.BlockLengths[7], uint16_t(4));
        QCOMPARE(d.doc.BlockLengths[8], uint16_t(3));
        QCOMPARE(d.doc.BlockLengths[9], uint16_t(0));
        // `achTextLine[2]` is the third text line; its ß is the byte 0xDF, as in Latin-1, not
        // UTF-8's two bytes.
        QCOMPARE(std::string(p.achTextLine[2].data(), 3), std::string("Fu\xDF"));
        QVERIFY(d.doc.IsModified());
    }

    void pageLayoutRefusesTooFewLinesPerPage() {
        PrinterDoc d;
        const CDbdr before = d.doc.m_CurPrinter;
        support::MessageRecorder messages;
        const bool changed = run<CPageLayoutDialog>([&] { return EditPageLayout(d.doc, nullptr); }, [&](CPageLayoutDialog& dlg) {
            auto* lines = dlg.findChild<QLineEdit*>("byLinesPerPage");
            // Set with `setText`, so no keystroke check takes part.
            lines->setText("2");
            dlg.findChild<QLineEdit*>("achTextLine1")->setText("a");
            dlg.findChild<QLineEdit*>("achTextLine2")->setText("b");
            // Three filled text lines give two header lines and one footer line, three in all
            // against 2 lines per page.
            dlg.findChild<QLineEdit*>("achTextLine3")->setText("c");
            // OK is refused with 542 under the lines-per-page caption, and the dialog stays open.
            click(dlg, "ok");
            QVERIFY(dlg.isVisible());
            click(dlg, "cancel");
        });
        QVERIFY(!changed);
        QCOMPARE(messages.ids(), std::vector<int>{542});
        QCOMPARE(messages.shown[0].title, std::string("Zeilen pro Seite"));
        QVERIFY(samePrinter(d.doc.m_CurPrinter, before));
        QVERIFY(!d.doc.IsModified());
    }

    void pageLayoutLimitsTheLeftMarginAndFullLines() {
        PrinterDoc d;
        support::MessageRecorder messages;
        run<CPageLayoutDialog>([&] { return EditPageLayout(d.doc, nullptr); }, [&](CPageLayoutDialog& dlg) {
            auto* left = dlg.findChild<QLineEdit*>("byLeftMargin");
            // 300 does not fit a byte: `accept()` is refused with 530, and the field is set back
            // to 255.
            left->setText("300");
            dlg.accept();
            QVERIFY(dlg.isVisible());
            QCOMPARE(left->text(), QString("255"));
            auto* footer = dlg.findChild<QLineEdit*>("achTextLine4");
            footer->setText(QString(60, 'x'));
            // A 61st character is refused with 532 and the text keeps its 60 characters.
            QTest::keyClick(footer, Qt::Key_Y);
            QCOMPARE(footer->text(), QString(60, 'x'));
        });
        // The two refusals each show one message, in the order they happened.
        QCOMPARE(messages.ids(), (std::vector<int>{530, 532}));
        QCOMPARE(messages.shown[0].title, std::string("Linker Rand"));
        QCOMPARE(messages.shown[1].title, std::string("Kopf-/Fußzeilen"));
    }

    // An emptied number field falls back to its spin's position: the record's value, or what
    // the arrows (or Up and Down in the field) set last; a typed value moves no spin.
    void pageLayoutEmptiedFieldTakesTheSpinsPosition_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("steps");  // u, d: Up/Down keys; U, D: the arrow buttons; a number: typed and left
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("caption");
        // Up and Down in the field move the spin by one each: 3 + 2 = 5.
        QTest::newRow("left margin, as opened") << "byLeftMargin" << "" << "3" << "Linker Rand";
        QTest::newRow("left margin, two Up keys") << "byLeftMargin" << "uu" << "5" << "Linker Rand";
        // Typing 7 and leaving keeps 7 but leaves the spin at 3, which emptying then brings back.
        QTest::newRow("left margin, typed 7") << "byLeftMargin" << "7" << "3" << "Linker Rand";
        QTest::newRow("lines per page, down arrow") << "byLinesPerPage" << "D" << "49" << "Zeilen pro Seite";
        // The up arrow sets 51; typing 20 afterwards does not move it, so emptying gives 51.
        QTest::newRow("lines per page, up arrow then typed") << "byLinesPerPage" << "U20" << "51" << "Zeilen pro Seite";
    }
    void pageLayoutEmptiedFieldTakesTheSpinsPosition() {
        QFETCH(QString, field);
        QFETCH(QString, steps);
        QFETCH(QString, position);
        QFETCH(QString, caption);
        PrinterDoc d;
        support::MessageRecorder messages;
        run<CPageLayoutDialog>([&] { return EditPageLayout(d.doc, nullptr); }, [&](CPageLayoutDialog& dlg) {
            QApplication::setActiveWindow(&dlg);
            auto* edit = dlg.findChild<QLineEdit*>(field);
            // The spin is a separate widget named after its field plus "Spin"; its arrow buttons
            // are its children "up" and "down".
            auto* spin = dlg.findChild<QWidget*>(field + "Spin");
            QVERIFY(edit && spin);
            edit->setFocus();
            QString typed;
            // Tab moves the focus out of the field, which makes the dialog check it, and the focus
            // is then put back for the next step.
            auto leave = [&] {
                QTest::keyClick(edit, Qt::Key_Tab);
                edit->setFocus();
            };
            // Digits are gathered and typed only after all arrow and key steps, whatever their
            // place in `steps`: "U20" is the up arrow, then "20".
            for (const QChar c : steps) {
                if (c.isDigit()) {
                    typed += c;
                    continue;
                }
                if (c == 'u' || c == 'd') QTest::keyClick(edit, c == 'u' ? Qt::Key_Up : Qt::Key_Down);
                else QTest::mouseClick(spin->findChild<QWidget*>(c == 'U' ? "up" : "down"), Qt::LeftButton);
            }
            if (!typed.isEmpty()) {
                edit->selectAll();
                QTest::keyClicks(edit, typed);
                leave();
                // A typed value survives leaving the field unchanged and without a message.
                QCOMPARE(edit->text(), typed);
            }
            QVERIFY(messages.shown.empty());
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            leave();
            // The emptied field takes the spin's position on leaving.
            QCOMPARE(edit->text(), position);
        });
        QCOMPARE(messages.ids(), std::vector<int>{550});
        // The single message 550 carries the restored value as its one insert, under the field's
        // caption.
        QCOMPARE(messages.shown[0].inserts, std::vector<std::string>{position.toStdString()});
        QCOMPARE(QString::fromStdString(messages.shown[0].title), caption);
    }

    void pageLayoutOnlineChangesNothing() {
        PrinterDoc d(true);
        const CDbdr before = d.doc.m_CurPrinter;
        support::MessageRecorder messages;
        const bool changed = run<CPageLayoutDialog>([&] { return EditPageLayout(d.doc, nullptr); }, [&](CPageLayoutDialog& dlg) {
            // Online OK is disabled, and a value set directly plus `accept()` still write nothing.
            QVERIFY(!dlg.okButton()->isEnabled());
            dlg.findChild<QLineEdit*>("byLeftMargin")->setText("9");
            dlg.accept();
        });
        QVERIFY(!changed);
        QVERIFY(samePrinter(d.doc.m_CurPrinter, before));
        QVERIFY(!d.doc.IsModified());
    }
};

// `QTEST_MAIN` builds the `QApplication` the dialogs need and runs the slots; the moc output is
// included here because the `Q_OBJECT` class is declared in this .cpp file.
QTEST_MAIN(TableDialogsTest)
#include "table_dialogs_test.moc"
