/*
 * Builds the dialog parts that the page setup and the printer setup share: an orientation group of
 * two radio buttons and an OK/Abbrechen button row, each appended to the given layout. The widgets
 * get Qt parents, which own and delete them.
 */
#include "view/ui/print_dialog_parts.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

OrientationChoice AddOrientationChoice(QBoxLayout* layout, QWidget* parent, bool portrait) {
    auto* box = new QGroupBox("Ausrichtung", parent);
    box->setObjectName("orientation");
    auto* row = new QHBoxLayout(box);
    OrientationChoice choice;
    choice.portrait = new QRadioButton("&Hochformat", box);
    choice.portrait->setObjectName("Hochformat");
    choice.landscape = new QRadioButton("&Querformat", box);
    choice.landscape->setObjectName("Querformat");
    (portrait ? choice.portrait : choice.landscape)->setChecked(true);
    row->addWidget(choice.portrait);
    row->addWidget(choice.landscape);
    row->addStretch();
    layout->addWidget(box);
    return choice;
}

void AddOkCancel(QBoxLayout* layout, QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    ok->setObjectName("ok");
    // As the default button, OK is pressed by Enter in the dialog.
    ok->setDefault(true);
    buttons->addButton("Abbrechen", QDialogButtonBox::RejectRole)->setObjectName("cancel");
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
}
