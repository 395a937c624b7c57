/*
 * Shows a host::Message in a modal QMessageBox over parent_ and turns the pressed button back into
 * the host's answer codes.
 */
#include "app/message_box.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QString>

int MessageBoxService::show(const host::Message& m) {
    QMessageBox box(parent_);
    box.setWindowTitle(QString::fromStdString(m.title));
    box.setText(QString::fromStdString(m.text));
    using B = QMessageBox::StandardButton;
    switch (m.buttons) {
    case host::Buttons::Ok:
        // The warning flag matters only for an Ok box; every question box gets the question icon.
        box.setIcon(m.warning ? QMessageBox::Warning : QMessageBox::Information);
        box.setStandardButtons(B::Ok);
        break;
    case host::Buttons::YesNo:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(B::Yes | B::No);
        break;
    case host::Buttons::YesNoCancel:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(B::Yes | B::No | B::Cancel);
        break;
    }
    // kNo and kYes pick those buttons; any other default picks Ok.
    box.setDefaultButton(m.defaultButton == host::kNo ? B::No : m.defaultButton == host::kYes ? B::Yes : B::Ok);
    // With the mnemonics the box takes J and N as answers, with Alt and without, as the
    // host's own boxes do.
    if (auto* b = box.button(B::Yes)) b->setText("&Ja");
    if (auto* b = box.button(B::No)) b->setText("&Nein");
    if (auto* b = box.button(B::Cancel)) b->setText("Abbrechen");
    switch (box.exec()) {
    case B::Yes: return host::kYes;
    case B::No: return host::kNo;
    case B::Cancel: return host::kCancel;
    // Any other result, such as an Ok box closed, reads as kOk.
    default: return host::kOk;
    }
}
