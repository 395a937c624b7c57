#pragma once
// What the page setup and the printer setup share: the paper's orientation as two radio buttons
// ("Hochformat", "Querformat") and the row of "OK" and "Abbrechen" ("ok", "cancel").
class QBoxLayout;
class QDialog;
class QRadioButton;
class QWidget;

struct OrientationChoice {
    QRadioButton* portrait = nullptr;
    QRadioButton* landscape = nullptr;
};

// The group "Ausrichtung" added to `layout`, `portrait` chosen.
OrientationChoice AddOrientationChoice(QBoxLayout* layout, QWidget* parent, bool portrait);
// OK accepts the dialog and is its default button, Abbrechen rejects it.
void AddOkCancel(QBoxLayout* layout, QDialog* dialog);
