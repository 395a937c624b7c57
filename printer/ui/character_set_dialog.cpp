/*
 * Qt dialog for a character set table: a list of sets above a grid of kRows rows showing each
 * character and its code in fixed grey cells, with an editable printer code beside them. Cell
 * entries reach the model through CGridTable's commit callback. The callback returns nullopt to
 * refuse an entry and keep the editor open, or the text the cell should show. After every edit and
 * every change of set, the set list is refilled from the model, because the model's question may
 * have changed its sets. EditCharacterSet runs the dialog on a copy of the document's record and
 * writes it back only when the dialog is accepted.
 */
#include "printer/ui/character_set_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "document/ptp_doc.h"
#include "printer/dialog_copy.h"
#include "printer/ui/dialog_support.h"
#include "printer/ui/grid_table.h"

namespace {
constexpr int kVisibleRows = 16;
enum Column { kCharacter = 0, kCode = 1, kPrinterCode = 2 };
}  // namespace

CCharacterSetDialog::CCharacterSetDialog(printer::CharacterSetModel& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
    setObjectName("CCharacterSetDialog");
    setWindowTitle("Zeichensatz");

    m_sets = new QComboBox(this);
    m_sets->setObjectName("byCharSet");
    m_sets->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Only m_sets is touched, so this can run before the grid exists.
    fillSets();

    m_grid = new CGridTable(this);
    m_grid->setObjectName("abyCharTable");
    m_grid->setFont(printerui::tableFont(font()));
    m_grid->setColumnCount(3);
    m_grid->setRowCount(printer::CharacterSetModel::kRows);
    m_grid->setHorizontalHeaderLabels({"Zeichen", "Hex", "Hex"});
    for (int row = 0; row < printer::CharacterSetModel::kRows; ++row) {
        m_grid->setItem(row, kCharacter,
                        CGridTable::fixedItem(QString::fromStdString(printer::CharacterSetModel::characterText(row))));
        m_grid->setItem(row, kCode, CGridTable::fixedItem(QString::fromStdString(printer::CharacterSetModel::codeText(row))));
        // The printer code cells start empty; fillPrinterCodes fills them from the model's
        // selected set.
        m_grid->setItem(row, kPrinterCode, CGridTable::editableItem(QString()));
        m_grid->item(row, kPrinterCode)->setTextAlignment(Qt::AlignCenter);
        m_grid->item(row, kCode)->setTextAlignment(Qt::AlignCenter);
        m_grid->item(row, kCharacter)->setTextAlignment(Qt::AlignCenter);
    }
    fillPrinterCodes();
    m_grid->resizeColumnsToContents();
    // Each row is the header's minimum section height plus half the font height.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->verticalHeader()->minimumSectionSize() +
                                                    m_grid->fontMetrics().height() / 2);
    // In a read-only dialog no cell opens for editing, and OK is disabled as well.
    if (m_model.readOnly()) m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setCommit([this](int row, int column, const QString& entry) -> std::optional<QString> {
        // Only the printer code column commits; the other two columns hold fixed items.
        if (column != kPrinterCode) return std::nullopt;
        const printer::CellEdit e = m_model.edit(row, entry.toStdString(), printerui::asker());
        fillSets();  // a Yes to the question made the user set, whether the entry is taken or not
        if (!e.taken) return std::nullopt;
        return QString::fromStdString(e.text);
    });

    // captionRow can widen the last column of a caption whose text is wider than its columns, so
    // the fixed grid width is set only afterwards.
    QWidget* captions = m_grid->captionRow({{"ANSI-Zeichensatz", {kCharacter, kCode}, "ansiCaption"},
                                            {"Druckerzeichen", {kPrinterCode}, "printerCaption"}});
    // The width includes room for the vertical scroll bar that more than kVisibleRows rows bring.
    m_grid->setFixedWidth(m_grid->contentWidth(true));
    m_grid->setMinimumHeight(m_grid->heightForRows(kVisibleRows));

    m_ok = new QPushButton("OK", this);
    m_ok->setObjectName("ok");
    m_ok->setDefault(true);
    m_ok->setEnabled(!m_model.readOnly());
    m_cancel = new QPushButton("Abbrechen", this);
    m_cancel->setObjectName("cancel");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_sets, 0, Qt::AlignLeft);
    layout->addWidget(captions);
    layout->addWidget(m_grid, 1, Qt::AlignLeft);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(m_sets, m_grid);
    setTabOrder(m_grid, m_ok);
    setTabOrder(m_ok, m_cancel);
    // Tab from the grid goes to OK, and Shift+Tab goes back to the set list.
    connect(m_grid, &CGridTable::tabOut, this, [this](bool forward) { (forward ? m_ok : static_cast<QWidget*>(m_sets))->setFocus(Qt::TabFocusReason); });
    connect(m_sets, &QComboBox::currentIndexChanged, this, &CCharacterSetDialog::onSetChosen);
    connect(m_ok, &QPushButton::clicked, this, &CCharacterSetDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CCharacterSetDialog::reject);

    m_grid->setCurrentCell(0, kPrinterCode);
    m_grid->setFocus();
}

void CCharacterSetDialog::fillSets() {
    // The blocker keeps clearing and refilling the list from calling onSetChosen.
    const QSignalBlocker block(m_sets);
    m_sets->clear();
    for (const auto& e : m_model.entries()) m_sets->addItem(QString::fromStdString(e.text), e.data);
    m_sets->setCurrentIndex(m_model.selected());
}

void CCharacterSetDialog::fillPrinterCodes() {
    for (int row = 0; row < printer::CharacterSetModel::kRows; ++row)
        m_grid->item(row, kPrinterCode)->setText(QString::fromStdString(m_model.printerText(row)));
}

void CCharacterSetDialog::onSetChosen(int index) {
    // The edited cell's entry is taken first; a refused one keeps the set shown.
    if (!m_grid->finishEditing()) return fillSets();
    // After the model takes the new set, both the list and the printer codes are redrawn from it.
    m_model.select(index);
    fillSets();
    fillPrinterCodes();
}

void CCharacterSetDialog::accept() {
    // A read-only dialog never closes through accept, only through Cancel.
    if (m_model.readOnly()) return;
    // An open cell editor blocks OK: the message is shown and the focus returns to the editor, so
    // the entry must first be ended, for example with Enter.
    if (m_grid->isEditing()) {
        printerui::showVerdict(printer::CharacterSetModel::stillEditing());
        m_grid->cellEditor()->setFocus();
        return;
    }
    QDialog::accept();
}

bool EditCharacterSet(CPtpDoc& doc, QWidget* parent) {
    printer::DialogCopy copy = printer::CopyForDialog(doc);
    printer::CharacterSetModel model(copy.record, copy.language, copy.readOnly);
    CCharacterSetDialog dialog(model, parent);
    // On Cancel the copy is dropped and the document stays untouched.
    if (dialog.exec() != QDialog::Accepted) return false;
    // The model writes into the copied record before the copy is handed back to the document.
    model.writeBack(copy.record);
    return printer::TakeDialogCopy(doc, printer::PrinterDialog::CharacterSet, copy);
}
