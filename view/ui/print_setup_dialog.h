#pragma once
// "Drucker einrichten...": the printer to print on (or a PDF file), its paper and the paper's
// orientation. The orientation belongs to the document's page layout (view/print_job.h); the
// printer and the paper to the window's printer.
#include <functional>
#include <vector>

#include <QDialog>
#include <QPageSize>

class CPtpDoc;
class QComboBox;
class QPrinter;
class QRadioButton;

// The printer list ("drucker") holds the printers the print system knows and, last, a PDF file;
// the paper list ("papier") the paper sizes of the chosen printer; "Hochformat" and
// "Querformat" the orientation.
class CPrintSetupDialog : public QDialog {
    Q_OBJECT
public:
    CPrintSetupDialog(const QPrinter& printer, bool portrait, QWidget* parent = nullptr);
    // The chosen printer's name; empty for a PDF file.
    QString PrinterName() const;
    // Another printer (or the PDF file) than the one shown at the start was chosen.
    bool OtherPrinter() const;
    QPageSize PageSize() const;
    bool Portrait() const;

private:
    // Fills the paper list with the sizes of the chosen printer, keeping `keep` chosen.
    void FillPaper(const QPageSize& keep);

    QComboBox* m_printers = nullptr;
    int m_shownPrinter = 0;
    QComboBox* m_paper = nullptr;
    std::vector<QPageSize> m_sizes;  // the paper list's sizes, in its order
    QRadioButton* m_portrait = nullptr;
};

// Opens the dialog on the printer and the document's orientation (`exec` runs it; by default
// QDialog::exec). On OK the printer takes the chosen printer and paper and the document the
// orientation, each only where it differs; Cancel, and OK on what was shown, change nothing.
// Nothing is written to the project. True when something changed.
using PrintSetupRunner = std::function<int(CPrintSetupDialog&)>;
bool RunPrintSetup(CPtpDoc& doc, QPrinter& printer, QWidget* parent, const PrintSetupRunner& exec = {});
