#include "view/ui/print_commands.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QVBoxLayout>

#include "document/ptp_doc.h"
#include "host/messages.h"
#include "view/print_job.h"
#include "view/ui/print_dialog_parts.h"
#include "view/ui/print_printout.h"
#include "view/ui/print_setup_dialog.h"

CPageSetupDialog::CPageSetupDialog(const pagelayout::Texts& texts, bool portrait, QWidget* parent) : QDialog(parent) {
    setObjectName("pageSetup");
    setWindowTitle("Seite einrichten");
    auto* layout = new QVBoxLayout(this);

    auto* textBox = new QGroupBox("Kopf- und Fußzeilen", this);
    textBox->setObjectName("texts");
    auto* form = new QFormLayout(textBox);
    for (int i = 0; i < pagelayout::kTextCount; ++i) {
        m_edits[i] = new QLineEdit(QString::fromStdString(texts[i]), textBox);
        m_edits[i]->setObjectName(QString("Zeile%1").arg(i + 1));
        auto* label = new QLabel(QString("Zeile &%1 (%2):").arg(i + 1).arg(i < 3 ? "Kopf" : "Fuß"), textBox);
        label->setObjectName(QString("labelZeile%1").arg(i + 1));
        label->setBuddy(m_edits[i]);
        form->addRow(label, m_edits[i]);
    }
    layout->addWidget(textBox);

    const OrientationChoice orientation = AddOrientationChoice(layout, this, portrait);
    m_portrait = orientation.portrait;
    m_landscape = orientation.landscape;
    AddOkCancel(layout, this);

    for (int i = 1; i < pagelayout::kTextCount; ++i) setTabOrder(m_edits[i - 1], m_edits[i]);
    setTabOrder(m_edits[pagelayout::kTextCount - 1], m_portrait);
    setTabOrder(m_portrait, m_landscape);
    resize(qMax(sizeHint().width(), 460), sizeHint().height());
}

pagelayout::Texts CPageSetupDialog::Texts() const {
    pagelayout::Texts t;
    for (int i = 0; i < pagelayout::kTextCount; ++i) t[i] = m_edits[i]->text().toStdString();
    return t;
}

bool CPageSetupDialog::Portrait() const { return m_portrait->isChecked(); }

bool RunPageSetup(CPtpDoc& doc, QWidget* parent, const DialogRunner& exec) {
    pagelayout::LayoutObject current = pagelayout::LayoutObject::Open(doc.m_nLayoutId);
    current.setTexts(doc.m_strPageLayout);
    // The object gets the document's texts before the dialog; an instance the project does not
    // hold yet is made only when the dialog changes something.
    if (current.handle()) current.Commit();
    CPageSetupDialog dialog(current.texts(), pagelayout::IsPortraitInstance(current.instance()), parent);
    const int result = exec ? exec(dialog) : dialog.exec();
    if (result != QDialog::Accepted) return false;

    // The instance of the chosen orientation is the page layout from now on.
    const long chosen = pagelayout::InstanceFor(current.instance(), dialog.Portrait());
    if (chosen == current.instance() && dialog.Texts() == current.texts()) return true;
    pagelayout::LayoutObject layout =
        chosen == current.instance() ? current : pagelayout::LayoutObject::Open(chosen);
    layout.setTexts(dialog.Texts());
    layout.Commit();
    doc.m_nLayoutId = chosen;
    doc.m_strPageLayout = layout.texts();
    return true;
}

CPrintCommands::CPrintCommands(QWidget* window, DocumentGetter document)
    : QObject(window), m_window(window), m_document(std::move(document)) {}

CPrintCommands::~CPrintCommands() = default;

QPrinter& CPrintCommands::Printer() {
    // Made at the first print command: a printer object loads the print system, which a window
    // that never prints need not wait for.
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>();
        m_printer->setDocName("Parameterausdruck");
    }
    // turned as the document's page layout says, whichever dialog turned it last
    if (CPtpDoc* doc = m_document()) printui::ApplyLayoutOrientation(doc->m_nLayoutId, *m_printer);
    return *m_printer;
}

bool CPrintCommands::HasPrinter() const { return m_printer != nullptr; }

void CPrintCommands::OnFilePrint() {
    CPtpDoc* doc = m_document();
    if (!doc) return;
    QPrinter& printer = Printer();
    const printout::PrintSource source = printout::SourceOf(*doc);
    const printui::PrintJob job = printui::BeginPrinting(source, printer);
    QPrintDialog dialog(&printer, m_window);
    dialog.setWindowTitle("Drucken");
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setMinMax(1, job.pageCount);
    if (dialog.exec() != QDialog::Accepted) return;
    // the print dialog's own page settings may have turned the paper: the document follows
    printout::SetPortrait(*doc, printer.pageLayout().orientation() == QPageLayout::Portrait);
    QPainter painter;
    if (!painter.begin(&printer)) {
        host::plainMessage("Drucken", "Der Drucker kann nicht verwendet werden.");
        return;
    }
    const bool range = printer.printRange() == QPrinter::PageRange;
    const printout::PrintedPages printed =
        printui::PrintPrintout(source, painter, printer, range ? printer.fromPage() : 0, range ? printer.toPage() : 0);
    painter.end();
    printout::RecordPrintedPages(source, printed);
}

void CPrintCommands::OnFilePrintPreview() {
    CPtpDoc* doc = m_document();
    if (!doc) return;
    QPrintPreviewDialog preview(&Printer(), m_window);
    preview.setObjectName("printPreview");
    preview.setWindowTitle("Druckvorschau");
    // large enough to read a page
    preview.resize(m_window ? m_window->size().expandedTo(QSize(900, 800)) : QSize(900, 800));
    // The preview draws its pages again at every change of zoom or paper; the printout is built
    // once, and the page-layout object written when the preview closes.
    const printout::PrintSource source = printout::SourceOf(*doc);
    printout::PrintedPages printed;
    connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* printer) {
        QPainter painter(printer);
        printed = printui::PrintPrintout(source, painter, *printer);
    });
    preview.exec();
    // the preview's buttons may have turned the paper: the document follows
    printout::SetPortrait(*doc, m_printer->pageLayout().orientation() == QPageLayout::Portrait);
    if (printed.lastPage > 0) printout::RecordPrintedPages(source, printed);
}

void CPrintCommands::OnFilePrintSetup() {
    if (CPtpDoc* doc = m_document()) RunPrintSetup(*doc, Printer(), m_window);
}

void CPrintCommands::OnFilePageSetup() {
    // the printer takes the orientation chosen here at the next print command
    if (CPtpDoc* doc = m_document()) RunPageSetup(*doc, m_window);
}
