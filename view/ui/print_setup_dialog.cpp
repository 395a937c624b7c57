/*
 * Shows the print-setup dialog for a printer and applies the user's choice back to it. The printer
 * list holds the print system's printers plus a last entry with empty data for a PDF file.
 * Changing the printer refills the paper list and keeps the chosen size. m_sizes matches the paper
 * list entry for entry, so PageSize reads a size by its index. RunPrintSetup applies only what
 * differs from the printer and the document, then turns the paper to match the document's layout.
 */
#include "view/ui/print_setup_dialog.h"

#include <algorithm>

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QVBoxLayout>

#include "document/ptp_doc.h"
#include "view/print_job.h"
#include "view/ui/print_dialog_parts.h"
#include "view/ui/print_printout.h"

namespace {

// The paper offered for a PDF file, or for a printer that names none.
const QPageSize::PageSizeId kCommonPaper[] = {QPageSize::A4, QPageSize::A3, QPageSize::A5, QPageSize::B5,
                                              QPageSize::Letter, QPageSize::Legal};

}  // namespace

CPrintSetupDialog::CPrintSetupDialog(const QPrinter& printer, bool portrait, QWidget* parent) : QDialog(parent) {
    setObjectName("printSetup");
    setWindowTitle("Drucker einrichten");
    auto* layout = new QVBoxLayout(this);

    auto* printerBox = new QGroupBox("Drucker", this);
    auto* printerForm = new QFormLayout(printerBox);
    m_printers = new QComboBox(printerBox);
    m_printers->setObjectName("drucker");
    for (const QString& name : QPrinterInfo::availablePrinterNames()) m_printers->addItem(name, name);
    m_printers->addItem("PDF-Datei", QString());
    // A printer set to PDF output, or one with no name, is shown as the PDF entry.
    const bool pdf = printer.outputFormat() == QPrinter::PdfFormat || printer.printerName().isEmpty();
    // findData gives -1 for a printer that is no longer listed; the first entry is then shown
    // instead.
    const int current = pdf ? m_printers->count() - 1 : m_printers->findData(printer.printerName());
    m_shownPrinter = current >= 0 ? current : 0;
    m_printers->setCurrentIndex(m_shownPrinter);
    printerForm->addRow("&Name:", m_printers);
    layout->addWidget(printerBox);

    auto* paperBox = new QGroupBox("Papier", this);
    auto* paperForm = new QFormLayout(paperBox);
    m_paper = new QComboBox(paperBox);
    m_paper->setObjectName("papier");
    paperForm->addRow("&Größe:", m_paper);
    layout->addWidget(paperBox);
    FillPaper(printer.pageLayout().pageSize());
    // PageSize() still reads the old list here, so the size chosen before the switch stays
    // selected where the new list has it.
    connect(m_printers, &QComboBox::currentIndexChanged, this, [this] { FillPaper(PageSize()); });

    m_portrait = AddOrientationChoice(layout, this, portrait).portrait;
    AddOkCancel(layout, this);
    resize(qMax(sizeHint().width(), 380), sizeHint().height());
}

void CPrintSetupDialog::FillPaper(const QPageSize& keep) {
    m_sizes.clear();
    const QString name = PrinterName();
    if (!name.isEmpty()) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(name);
        for (const QPageSize& size : info.supportedPageSizes())
            if (size.isValid()) m_sizes.push_back(size);
    }
    // Used for the PDF entry and for a printer that reports no valid sizes.
    if (m_sizes.empty())
        for (QPageSize::PageSizeId id : kCommonPaper) m_sizes.emplace_back(id);
    // the paper in use stays on offer, even where the list has no such size
    auto kept = std::find_if(m_sizes.begin(), m_sizes.end(), [&](const QPageSize& s) { return s.isEquivalentTo(keep); });
    // An unlisted valid size goes first; insert returns its position, so kept stays valid.
    if (kept == m_sizes.end() && keep.isValid()) kept = m_sizes.insert(m_sizes.begin(), keep);
    // Blocks the index-change signals that clear and addItem would send while the list is rebuilt.
    const QSignalBlocker quiet(m_paper);
    m_paper->clear();
    for (const QPageSize& size : m_sizes) m_paper->addItem(size.name());
    // With an invalid `keep` that matches nothing, the first size is selected.
    m_paper->setCurrentIndex(kept == m_sizes.end() ? 0 : int(kept - m_sizes.begin()));
}

QString CPrintSetupDialog::PrinterName() const { return m_printers->currentData().toString(); }

bool CPrintSetupDialog::OtherPrinter() const { return m_printers->currentIndex() != m_shownPrinter; }

QPageSize CPrintSetupDialog::PageSize() const {
    const int i = m_paper->currentIndex();
    // An empty list gives index -1, and then A4 is returned.
    return i >= 0 && i < int(m_sizes.size()) ? m_sizes[i] : QPageSize(QPageSize::A4);
}

bool CPrintSetupDialog::Portrait() const { return m_portrait->isChecked(); }

bool RunPrintSetup(CPtpDoc& doc, QPrinter& printer, QWidget* parent, const PrintSetupRunner& exec) {
    CPrintSetupDialog dialog(printer, printout::IsPortrait(doc), parent);
    const int result = exec ? exec(dialog) : dialog.exec();
    if (result != QDialog::Accepted) return false;
    bool changed = false;
    if (dialog.OtherPrinter()) {
        const QString name = dialog.PrinterName();
        // Empty data marks the PDF entry.
        if (name.isEmpty())
            printer.setOutputFormat(QPrinter::PdfFormat);
        else
            printer.setPrinterName(name);
        changed = true;
    }
    if (!printer.pageLayout().pageSize().isEquivalentTo(dialog.PageSize())) {
        printer.setPageSize(dialog.PageSize());
        changed = true;
    }
    // SetPortrait is called first, so the || cannot skip it when something already changed.
    changed = printout::SetPortrait(doc, dialog.Portrait()) || changed;
    // Runs even when nothing changed, so the printer always follows the document's layout
    // orientation.
    printui::ApplyLayoutOrientation(doc.m_nLayoutId, printer);
    return changed;
}
