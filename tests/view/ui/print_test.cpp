// Printing the parameter printout: the page-layout object and its instance per orientation, what
// a print job finds on a device, the pages printed, the preview, the page-setup dialog and the
// window's print commands. Offscreen; with PTP_PRINT_SHOTS=DIR the preview and the dialog are
// also saved there as PNG files to look at.
#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "app/main_frame.h"
#include "document/codes.h"
#include "printer/cp1252.h"
#include "tests/support/memory_project.h"
#include "tests/support/module_factory.h"
#include "view/printout.h"
#include "view/ui/page_layout.h"
#include "view/ui/print_commands.h"
#include "view/ui/print_printout.h"
#include "view/ui/print_setup_dialog.h"

class PrintTest : public QObject {
    Q_OBJECT
private slots:
    void instanceOfTheOrientation();
    void layoutObjectKeepsItsAttributesInTheProject();
    void layoutObjectWithoutProject();
    void jobLeavesTheTextsAndAreaInTheInstanceOfThePaperInOneWrite();
    void printFontScalesWithTheDevice();
    void linesPerPageFollowTheFontNotTheResolution();
    void pagesPrintedAndTheirRange();
    void previewShowsEveryPage();
    void pageSetupWritesTheTextsBackOrChangesNothing();
    void pageSetupDialogLabelsAndOrder();
    void windowCommandsReachTheDocument();
    void printerSetupAndOneOrientation();
};

namespace {

// A CP 731 printer with message texts: a printout of three portrait pages.
struct LongDocument : support::ModuleDocument {
    LongDocument() : ModuleDocument(kCP731, kProtPrinter, kIfRs232, 2) {
        doc.m_CurParams = support::DefaultRecord(kCP731, kProtPrinter);
        doc.m_szModuleName = "CP 731";
        doc.m_strModuleObjectName = "CP 731 (R0/S5)";
        doc.m_bTextPresent = 1;
        for (int n = 1; n <= 120; ++n) doc.m_pTexts->setText(n, "Meldung " + std::to_string(n));
        doc.m_pTexts->setText(2, printer::Utf8ToCp1252(kUmlauts));  // stored in code page 1252
    }
    static constexpr const char* kUmlauts = "Füllstand über Grenzwert: äöüß ÄÖÜ €";
};

// A PDF writer into memory: A4, 10 mm margins.
struct Pdf {
    explicit Pdf(int dpi = 300, QPageLayout::Orientation orientation = QPageLayout::Portrait) {
        buffer.open(QIODevice::WriteOnly);
        writer = std::make_unique<QPdfWriter>(&buffer);
        writer->setResolution(dpi);
        writer->setPageSize(QPageSize(QPageSize::A4));
        writer->setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        writer->setPageOrientation(orientation);
    }
    // Pages in the finished file.
    int pages() {
        const QString text = QString::fromLatin1(buffer.data());
        return int(text.count(QRegularExpression("/Type\\s*/Page[^s]")));
    }
    QBuffer buffer;
    std::unique_ptr<QPdfWriter> writer;
};

std::string attrText(support::MemoryProject& p, host::ObjectHandle h, long attr) {
    return p.project().getString(h, attr).value_or("<none>");
}
long attrLong(support::MemoryProject& p, host::ObjectHandle h, long attr) {
    return p.project().getLong(h, attr).value_or(-1);
}

// The widget Tab goes to from `w`.
QWidget* nextTabStop(QWidget* w) {
    for (QWidget* next = w->nextInFocusChain(); next && next != w; next = next->nextInFocusChain())
        if ((next->focusPolicy() & Qt::TabFocus) && next->isEnabled()) return next;
    return nullptr;
}

// Triggers the window's command and hands its modal dialog of type T to `act`; true when the
// dialog came.
template <typename T>
bool onModal(CMainFrame& frame, int command, const std::function<void(T*)>& act) {
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog) return;
        seen = true;
        act(dialog);
    });
    frame.Command(command)->trigger();
    return seen;
}

void saveShot(QWidget& w, const QString& name) {
    const QString dir = qEnvironmentVariable("PTP_PRINT_SHOTS");
    if (!dir.isEmpty()) w.grab().save(dir + "/" + name + ".png");
}

}  // namespace

void PrintTest::instanceOfTheOrientation() {
    const struct {
        long instance;
        bool portrait;
        long expected;
    } cases[] = {
        {1, true, 1}, {2, true, 1}, {3, true, 3}, {4, true, 3},
        {1, false, 2}, {2, false, 2}, {3, false, 4}, {6, false, 6},
    };
    for (const auto& c : cases) {
        QCOMPARE(pagelayout::InstanceFor(c.instance, c.portrait), c.expected);
        QCOMPARE(pagelayout::IsPortraitInstance(c.expected), c.portrait);
    }
    // narrower than high is portrait; a square sheet counts as landscape
    QCOMPARE(pagelayout::InstanceForArea(2, 2100, 2970), 1L);
    QCOMPARE(pagelayout::InstanceForArea(1, 2970, 2100), 2L);
    QCOMPARE(pagelayout::InstanceForArea(1, 2000, 2000), 2L);
}

void PrintTest::layoutObjectKeepsItsAttributesInTheProject() {
    support::MemoryProject project;
    host::Project& p = project.project();
    p.setString(project.layout, 52, "gespeichert");
    p.setLong(project.layout, 202, 500);
    pagelayout::LayoutObject first = pagelayout::LayoutObject::Open(1);
    QCOMPARE(first.handle(), project.layout);
    // what the project held when it was opened
    QCOMPARE(first.text(2), std::string("gespeichert"));
    QCOMPARE(first.rect().right, 500L);

    // set here, written on Commit: all of it in one transaction
    first.setTexts({"A", "B", "C", "D", "E", "F"});
    first.setPage(7);
    first.setRect({10, 20, 310, 420});
    QCOMPARE(attrText(project, project.layout, 50), std::string("<none>"));
    const uint64_t before = p.commits();
    QVERIFY(first.Commit());
    QCOMPARE(p.commits(), before + 1);
    const char* expected[] = {"A", "B", "C", "D", "E", "F"};
    for (int i = 0; i < 6; ++i) QCOMPARE(attrText(project, project.layout, 50 + i), std::string(expected[i]));
    QCOMPARE(attrLong(project, project.layout, 65), 7L);
    const long rect[] = {10, 20, 310, 420};  // left, top, right, bottom
    for (int i = 0; i < 4; ++i) QCOMPARE(attrLong(project, project.layout, 200 + i), rect[i]);
    // nothing changed: no write at all; a changed page: one more
    QVERIFY(first.Commit());
    QVERIFY(pagelayout::LayoutObject::Open(1).Commit());
    QCOMPARE(p.commits(), before + 1);
    first.setPage(8);
    QVERIFY(first.Commit());
    QCOMPARE(p.commits(), before + 2);
    QCOMPARE(attrLong(project, project.layout, 65), 8L);

    // the landscape instance is made beside the first one, with its own attributes, when first written
    pagelayout::LayoutObject second = pagelayout::LayoutObject::Open(2);
    QCOMPARE(second.handle(), host::ObjectHandle(0));
    second.setText(0, "quer");
    QVERIFY(second.Commit());
    QCOMPARE(p.commits(), before + 3);
    QVERIFY(second.handle() != 0);
    QVERIFY(second.handle() != first.handle());
    const auto row = p.row(second.handle());
    QVERIFY(row.has_value());
    QCOMPARE(row->ids.objType, kPageLayoutObjectType);
    QCOMPARE(row->ids.objId, 2L);
    QCOMPARE(row->env, project.env);
    QCOMPARE(attrText(project, second.handle(), 50), std::string("quer"));
    QCOMPARE(attrText(project, project.layout, 50), std::string("A"));
    QCOMPARE(pagelayout::LayoutObject::Open(2).handle(), second.handle());
}

void PrintTest::layoutObjectWithoutProject() {
    // No project, or a project without a page layout: the object lives in the program only.
    for (bool emptyProject : {false, true}) {
        std::unique_ptr<support::MemoryProject> project;
        if (emptyProject) project = std::make_unique<support::MemoryProject>(support::MemoryProject::Empty{});
        pagelayout::LayoutObject object = pagelayout::LayoutObject::Open(2);
        QCOMPARE(object.handle(), host::ObjectHandle(0));
        object.setText(5, "sechs");
        object.setPage(3);
        object.setRect({1, 2, 31, 42});
        QVERIFY(object.Commit());
        QCOMPARE(object.handle(), host::ObjectHandle(0));
        QCOMPARE(object.text(5), std::string("sechs"));
        QCOMPARE(object.page(), 3L);
        QCOMPARE(object.rect(), (pagelayout::Rect{1, 2, 31, 42}));
        if (project) QVERIFY(project->project().objects().empty());
    }
}

void PrintTest::jobLeavesTheTextsAndAreaInTheInstanceOfThePaperInOneWrite() {
    const struct {
        long remembered;
        QPageLayout::Orientation paper;
        long instance;
    } cases[] = {
        {1, QPageLayout::Portrait, 1},
        {1, QPageLayout::Landscape, 2},
        {2, QPageLayout::Portrait, 1},
        {2, QPageLayout::Landscape, 2},
    };
    for (const auto& c : cases) {
        support::MemoryProject project;
        LongDocument m;
        m.doc.m_strPageLayout = {"TARVIK Y5", "Anlage 7", "Halle 2", "Parlino", "Quenral AG", "Prüfer"};
        m.doc.m_nLayoutId = c.remembered;
        const printout::PrintSource source = printout::SourceOf(m.doc);
        QCOMPARE(source.lines, printout::BuildPrintout(m.doc));
        Pdf pdf(300, c.paper);
        const printui::PrintJob job = printui::BeginPrinting(source, *pdf.writer);
        QCOMPARE(job.instance, c.instance);
        QCOMPARE(job.area, QRect(0, 0, pdf.writer->width(), pdf.writer->height()));
        QVERIFY(job.area.contains(job.lineArea));
        QVERIFY(job.lineArea.height() < job.area.height() - 2 * job.lineHeight);  // head and foot take room

        // drawing the pages writes nothing; the finished job is one write, a second job none
        const uint64_t before = project.project().commits();
        QPainter painter(pdf.writer.get());
        const printout::PrintedPages printed = printui::PrintPrintout(source, painter, *pdf.writer);
        painter.end();
        QCOMPARE(project.project().commits(), before);
        QCOMPARE(printed.instance, c.instance);
        QCOMPARE(printed.lastPage, job.pageCount);
        QVERIFY(printout::RecordPrintedPages(source, printed));
        QCOMPARE(project.project().commits(), before + 1);
        QVERIFY(printout::RecordPrintedPages(source, printed));
        QCOMPARE(project.project().commits(), before + 1);

        const host::ObjectHandle h = pagelayout::LayoutObject::Open(c.instance).handle();
        for (int i = 0; i < 6; ++i) QCOMPARE(attrText(project, h, 50 + i), m.doc.m_strPageLayout[i]);
        // the frame's area for the lines and the last page are what the object holds
        QCOMPARE(attrLong(project, h, 200), long(job.lineArea.left()));
        QCOMPARE(attrLong(project, h, 203), long(job.lineArea.top() + job.lineArea.height()));
        QCOMPARE(attrLong(project, h, 65), long(job.pageCount));
        QCOMPARE(m.doc.m_nLayoutId, c.remembered);  // printing keeps the page setup's choice
    }
}

void PrintTest::printFontScalesWithTheDevice() {
    for (int dpi : {72, 300, 1200}) {
        Pdf pdf(dpi);
        const QFont font = pagelayout::PrintFont(*pdf.writer);
        QCOMPARE(font.pixelSize(), 41 * dpi / 300);
        QCOMPARE(font.weight(), QFont::Normal);
        const QFontInfo info(font);
        QVERIFY2(info.family() == "Courier New" || info.family() == "Liberation Mono", qPrintable(info.family()));
        QVERIFY(info.fixedPitch());
    }
}

void PrintTest::linesPerPageFollowTheFontNotTheResolution() {
    LongDocument m;
    for (auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
        Pdf reference(300, orientation);
        const printui::PrintJob ref = printui::BeginPrinting(printout::SourceOf(m.doc), *reference.writer);
        QVERIFY(ref.linesPerPage > 20);
        for (int dpi : {150, 600, 1200}) {
            Pdf pdf(dpi, orientation);
            const printui::PrintJob job = printui::BeginPrinting(printout::SourceOf(m.doc), *pdf.writer);
            QVERIFY2(std::abs(job.linesPerPage - ref.linesPerPage) <= 1,
                     qPrintable(QString("%1 dpi: %2 lines, at 300 dpi %3").arg(dpi).arg(job.linesPerPage).arg(ref.linesPerPage)));
            // the last line of a full page ends above the foot; one more would not
            const int lastBottom = job.lineArea.top() + (job.linesPerPage + 1) * job.lineHeight;
            QVERIFY(lastBottom <= job.lineArea.top() + job.lineArea.height());
            QVERIFY(lastBottom + job.lineHeight > job.lineArea.top() + job.lineArea.height());
            const std::vector<std::string> lines = printout::BuildPrintout(m.doc);
            QCOMPARE(job.pageCount, printout::PageCount(lines.size(), job.linesPerPage));
            // 2 characters of indent plus the widest line (without its trailing blanks) stay
            // inside the frame
            size_t widest = 0;
            for (const auto& l : lines) widest = std::max(widest, printout::CharCount(l.substr(0, l.find_last_not_of(' ') + 1)));
            QVERIFY(int(widest + 2) * job.charWidth <= job.lineArea.width());
        }
    }
    Pdf portrait(300, QPageLayout::Portrait), landscape(300, QPageLayout::Landscape);
    const auto p = printui::BeginPrinting(printout::SourceOf(m.doc), *portrait.writer), l = printui::BeginPrinting(printout::SourceOf(m.doc), *landscape.writer);
    QVERIFY(l.linesPerPage < p.linesPerPage);
    QCOMPARE(p.pageCount, 3);
    QVERIFY(l.pageCount > p.pageCount);
}

void PrintTest::pagesPrintedAndTheirRange() {
    LongDocument m;
    const struct {
        int from, to, printed;
    } cases[] = {{0, 0, 3}, {1, 3, 3}, {2, 3, 2}, {2, 2, 1}, {3, 99, 1}, {4, 0, 0}};
    for (const auto& c : cases) {
        Pdf pdf;
        QPainter painter(pdf.writer.get());
        QCOMPARE(printui::PrintPrintout(printout::SourceOf(m.doc), painter, *pdf.writer, c.from, c.to).pages, c.printed);
        painter.end();
        QCOMPARE(pdf.pages(), std::max(1, c.printed));
    }
}

void PrintTest::previewShowsEveryPage() {
    support::MemoryProject project;
    LongDocument m;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrintPreviewDialog preview(&printer);
    connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&m](QPrinter* p) {
        QPainter painter(p);
        printui::PrintPrintout(printout::SourceOf(m.doc), painter, *p);
    });
    preview.resize(900, 800);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    auto* widget = preview.findChild<QPrintPreviewWidget*>();
    QVERIFY(widget);
    QCOMPARE(widget->pageCount(), printui::BeginPrinting(printout::SourceOf(m.doc), printer).pageCount);
    QCOMPARE(widget->pageCount(), 3);
    saveShot(preview, "print_preview");
    preview.close();

    // to look at in full resolution: the same pages in landscape as a PDF file
    const QString dir = qEnvironmentVariable("PTP_PRINT_SHOTS");
    if (!dir.isEmpty()) {
        m.doc.m_strPageLayout = {"TARVIK Y5", "Anlage 7 mit einem sehr langen Namen, der nicht in sein Feld passt", "Halle 2",
                                 "Parlino", "Quenral AG", "Prüfer Ö"};
        QPdfWriter pdf(dir + "/printout_landscape.pdf");
        pdf.setResolution(300);
        pdf.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        pdf.setPageOrientation(QPageLayout::Landscape);
        QPainter painter(&pdf);
        printui::PrintPrintout(printout::SourceOf(m.doc), painter, pdf);
    }

    // What the preview draws, as text: the same drawing into a PDF file, read back.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) QSKIP("pdftotext is not installed: the drawn text is not checked");
    QTemporaryDir scratch;
    const QString file = scratch.filePath("preview.pdf");
    {
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(file);
        QPainter painter(&pdf);
        printui::PrintPrintout(printout::SourceOf(m.doc), painter, pdf);
    }
    QProcess text;
    text.start("pdftotext", {file, "-"});
    QVERIFY(text.waitForFinished());
    const QString drawn = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(drawn.contains(QString::fromUtf8(LongDocument::kUmlauts)), qPrintable(drawn.left(2000)));
}

void PrintTest::pageSetupWritesTheTextsBackOrChangesNothing() {
    const pagelayout::Texts typed = {"Zeile eins", "Anlage 7", "Halle 2", "Parlino", "Quenral AG", "Prüfer Ö"};
    const struct {
        const char* name;
        bool ok;
        bool landscape;
        long layoutId;
    } cases[] = {
        {"OK portrait", true, false, 1},
        {"OK landscape", true, true, 2},
        {"Cancel after editing", false, true, 1},
    };
    for (const auto& c : cases) {
        support::MemoryProject project;
        LongDocument m;
        const pagelayout::Texts before = m.doc.m_strPageLayout;
        QCOMPARE(before[0], std::string("TARVIK Y5"));
        pagelayout::Texts shown;
        bool shownPortrait = false;
        const bool accepted = RunPageSetup(m.doc, nullptr, [&](CPageSetupDialog& dialog) {
            shown = dialog.Texts();
            shownPortrait = dialog.findChild<QRadioButton*>("Hochformat")->isChecked();
            for (int i = 0; i < 6; ++i) {
                auto* edit = dialog.findChild<QLineEdit*>(QString("Zeile%1").arg(i + 1));
                edit->selectAll();
                edit->insert(QString::fromStdString(typed[i]));  // as typed: over the selection
            }
            if (c.landscape) dialog.findChild<QRadioButton*>("Querformat")->click();
            if (c.ok) saveShot(dialog, "page_setup");
            return c.ok ? QDialog::Accepted : QDialog::Rejected;
        });
        QCOMPARE(accepted, c.ok);
        QCOMPARE(shown, before);
        QVERIFY(shownPortrait);
        QCOMPARE(m.doc.m_nLayoutId, c.layoutId);
        const pagelayout::Texts expected = c.ok ? typed : before;
        QCOMPARE(m.doc.m_strPageLayout, expected);
        const host::ObjectHandle h = pagelayout::LayoutObject::Open(c.layoutId).handle();
        for (int i = 0; i < 6; ++i) QCOMPARE(attrText(project, h, 50 + i), expected[i]);
        // Cancel makes no landscape instance
        if (!c.ok) QCOMPARE(host::currentProject()->find({kPageLayoutObjectType, 2, 0, 0, 0, 0}), host::ObjectHandle(0));
    }
    // a landscape setup opens the next time in landscape, and portrait goes back to instance 1
    support::MemoryProject project;
    LongDocument m;
    m.doc.m_nLayoutId = 2;
    bool portrait = true;
    RunPageSetup(m.doc, nullptr, [&](CPageSetupDialog& dialog) {
        portrait = dialog.Portrait();
        dialog.findChild<QRadioButton*>("Hochformat")->click();
        return int(QDialog::Accepted);
    });
    QVERIFY(!portrait);
    QCOMPARE(m.doc.m_nLayoutId, 1L);
}

void PrintTest::pageSetupDialogLabelsAndOrder() {
    CPageSetupDialog dialog({"1", "2", "3", "4", "5", "6"}, false);
    QWidget* previous = nullptr;
    for (int i = 1; i <= 6; ++i) {
        auto* edit = dialog.findChild<QLineEdit*>(QString("Zeile%1").arg(i));
        auto* label = dialog.findChild<QLabel*>(QString("labelZeile%1").arg(i));
        QVERIFY(edit && label);
        QCOMPARE(label->buddy(), edit);
        QVERIFY(label->text().startsWith(QString("Zeile &%1").arg(i)));
        if (previous) QCOMPARE(nextTabStop(previous), edit);
        previous = edit;
    }
    QCOMPARE(nextTabStop(previous), dialog.findChild<QRadioButton*>("Hochformat"));
    QVERIFY(dialog.findChild<QRadioButton*>("Querformat")->isChecked());
    QCOMPARE(dialog.findChild<QAbstractButton*>("ok")->text(), QString("OK"));
    QCOMPARE(dialog.findChild<QAbstractButton*>("cancel")->text(), QString("Abbrechen"));
}

void PrintTest::windowCommandsReachTheDocument() {
    support::MemoryProject project;
    AppSettings settings;
    LongDocument m;
    CMainFrame frame(settings);
    for (int id : {57607, 57609, 57606, 32778}) QVERIFY(!frame.Command(id)->isEnabled());
    frame.SetDocument(&m.doc);
    for (int id : {57607, 57609, 57606, 32778}) QVERIFY2(frame.Command(id)->isEnabled(), qPrintable(QString::number(id)));
    // the printer (and the print system behind it) waits for the first print command
    auto* printing = frame.findChild<CPrintCommands*>();
    QVERIFY(printing && !printing->HasPrinter());
    QCOMPARE(frame.Command(57607)->text(), QString("&Drucken..."));
    QCOMPARE(frame.Command(32778)->text(), QString("Seite ei&nrichten..."));

    // "Seite einrichten..." opens the page-setup dialog on the document
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CPageSetupDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        seen = true;
        dialog->findChild<QLineEdit*>("Zeile2")->setText("Anlage 9");
        dialog->findChild<QRadioButton*>("Querformat")->setChecked(true);
        dialog->accept();
    });
    frame.Command(32778)->trigger();
    QVERIFY(seen);
    QCOMPARE(m.doc.m_strPageLayout[1], std::string("Anlage 9"));
    QCOMPARE(m.doc.m_nLayoutId, 2L);
    QVERIFY(!printing->HasPrinter());

    // "Druckvorschau" shows the pages, now in landscape
    seen = false;
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!preview) return;
        seen = true;
        auto* widget = preview->findChild<QPrintPreviewWidget*>();
        widget->updatePreview();
        QCOMPARE(widget->orientation(), QPageLayout::Landscape);
        QVERIFY(widget->pageCount() > 3);
        saveShot(*preview, "print_preview_landscape");
        preview->reject();
    });
    const uint64_t before = project.project().commits();
    frame.Command(57609)->trigger();
    QVERIFY(seen);
    QVERIFY(printing->HasPrinter());
    // however often the preview drew its pages, the job is one write into the landscape instance
    QCOMPARE(project.project().commits(), before + 1);
    const host::ObjectHandle landscape = pagelayout::LayoutObject::Open(2).handle();
    QVERIFY(landscape != 0);
    QVERIFY(attrLong(project, landscape, 65) > 3);
    QCOMPARE(attrText(project, landscape, 51), std::string("Anlage 9"));
}

// "Drucker einrichten..." chooses the printer (or a PDF file), the paper and the orientation. The
// orientation is one: the printer setup, the page setup and the preview show and turn the same,
// and what a dialog shows and is confirmed unchanged writes nothing to the project.
void PrintTest::printerSetupAndOneOrientation() {
    support::MemoryProject project;
    AppSettings settings;
    LongDocument m;
    CMainFrame frame(settings);
    frame.SetDocument(&m.doc);
    auto* printing = frame.findChild<CPrintCommands*>();
    const uint64_t start = project.project().commits();
    const QString a5 = QPageSize(QPageSize::A5).name();
    bool seen = false;
    auto shows = [](CPrintSetupDialog* d, const QString& paper, bool portrait) {
        QCOMPARE(d->findChild<QComboBox*>("papier")->currentText(), paper);
        QCOMPARE(d->Portrait(), portrait);
    };

    // the printers of the print system and a PDF file; A5 in landscape taken
    seen = onModal<CPrintSetupDialog>(frame, 57606, [&](CPrintSetupDialog* d) {
        auto* printers = d->findChild<QComboBox*>("drucker");
        QStringList names;
        for (int i = 0; i < printers->count(); ++i) names << printers->itemText(i);
        QCOMPARE(names, QPrinterInfo::availablePrinterNames() << "PDF-Datei");
        QVERIFY(d->Portrait());
        auto* paper = d->findChild<QComboBox*>("papier");
        paper->setCurrentIndex(paper->findText(a5));
        d->findChild<QRadioButton*>("Querformat")->click();
        saveShot(*d, "printer_setup");
        d->accept();
    });
    QVERIFY(seen);
    QPrinter& printer = printing->Printer();
    QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A5);
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
    QCOMPARE(m.doc.m_nLayoutId, 2L);
    QCOMPARE(project.project().commits(), start);

    // shown again as chosen; OK on it, and Cancel after a change, change nothing
    for (bool ok : {true, false}) {
        seen = onModal<CPrintSetupDialog>(frame, 57606, [&](CPrintSetupDialog* d) {
            shows(d, a5, false);
            if (ok) {
                d->accept();
            } else {
                d->findChild<QRadioButton*>("Hochformat")->click();
                d->reject();
            }
        });
        QVERIFY(seen);
    }
    QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A5);
    QCOMPARE(m.doc.m_nLayoutId, 2L);

    // the page setup shows the same orientation; OK on what it shows writes nothing, not even
    // the landscape instance the project does not hold yet
    seen = onModal<CPageSetupDialog>(frame, 32778, [](CPageSetupDialog* d) {
        QVERIFY(!d->Portrait());
        d->accept();
    });
    QVERIFY(seen);
    QCOMPARE(m.doc.m_nLayoutId, 2L);
    QCOMPARE(project.project().commits(), start);
    QCOMPARE(host::currentProject()->find({kPageLayoutObjectType, 2, 0, 0, 0, 0}), host::ObjectHandle(0));

    // the preview shows it too; turned to portrait there, it is portrait everywhere
    seen = onModal<QPrintPreviewDialog>(frame, 57609, [](QPrintPreviewDialog* preview) {
        auto* widget = preview->findChild<QPrintPreviewWidget*>();
        widget->updatePreview();
        QCOMPARE(widget->orientation(), QPageLayout::Landscape);
        widget->setPortraitOrientation();
        widget->updatePreview();
        preview->reject();
    });
    QVERIFY(seen);
    QCOMPARE(m.doc.m_nLayoutId, 1L);
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Portrait);
    seen = onModal<CPrintSetupDialog>(frame, 57606, [&](CPrintSetupDialog* d) {
        shows(d, a5, true);
        d->reject();
    });
    QVERIFY(seen);
}

QTEST_MAIN(PrintTest)
#include "print_test.moc"
