/*
 * Builds the firmware update dialog, shows the module's firmware version and the update set named
 * by the path field, and runs a transfer without blocking the event loop. A transfer is held in
 * three members that exist together: `trouble_`, `connection_` and `transfer_`. The nested `View`
 * receives the transfer's callbacks and writes them into the dialog's widgets. `step` polls the
 * transfer and re-arms a single-shot timer until it reports done, then `finish` drops it. While a
 * transfer exists, Cancel, Escape and closing the window only ask it to stop. `ReadModule` should
 * run before the transfer, because it sets the flag that `StartTransfer` passes on.
 */
#include "online/ui/firmware_dialog.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/configuration.h"
#include "document/codes.h"
#include "document/ptp_doc.h"
#include "host/messages.h"
#include "host/registry.h"
#include "online/ui/pump.h"
#include "online/update_files.h"
#include "resources/strings.h"

namespace {

// The dialog's texts: German, and English for a CP 830 in language E.
struct Texts {
    const char* title;
    const char* moduleInfo;
    const char* moduleVersion;
    const char* sources;
    const char* selectedVersion;
    const char* done;
    // The "&" in the button texts marks the letter Qt uses as the Alt shortcut.
    const char* find;
    const char* load;
    const char* cancel;
    const char* help;
};
// `kGerman` is used for every module type and language except the one pair that selects
// `kEnglish`.
constexpr Texts kGerman{"Firmware-Update", "Baugruppen-Info:  ", "aktueller BG-FW-Stand:",
                        "Quellen für das Firmware-Update  (PG -> BG)", "ausgewählter FW-Stand:", "erledigt:",
                        "&Datei suchen...", "&Firmware laden", "Abbrechen", "Hilfe"};
constexpr Texts kEnglish{"Firmware Update", "Module Info:  ", "Current module firmware status:",
                         "Sources for firmware update  (PG -> module)", "Status of selected firmware:", "Done:",
                         "&Find File...", "&Load Firmware", "Cancel", "Help"};

// The C-string overload decodes UTF-8, which the German texts need for "ü" and "ä".
QString q(const char* s) { return QString::fromUtf8(s); }
QString q(const std::string& s) { return QString::fromStdString(s); }

// `isCP831` is tested first, then `kCP731`; any other type, unknown ones included, gets the CP830
// text.
QString moduleText(int type) {
    if (isCP831(type)) return QStringLiteral(" CP831");
    if (type == kCP731) return QStringLiteral(" CP731");
    return QStringLiteral(" CP830");
}

}  // namespace

// What the transfer shows goes to the message service and into the dialog's fields.
class CFirmwareDialog::View : public online::HostFirmwareView {
public:
    // Holds a reference to the dialog, which owns this object through `view_`, so the view never
    // outlives the widgets it writes to.
    explicit View(CFirmwareDialog& d) : d_(d) {}
    // Locks the path field and both buttons so the update set cannot change during a transfer;
    // `finish` unlocks them when the dialog stays open.
    void SendingStarts() override {
        d_.load_->setEnabled(false);
        d_.find_->setEnabled(false);
        d_.path_->setEnabled(false);
    }
    // Writes the same number to the text label and the bar, whose range is set to 0..100 in the
    // constructor.
    void Progress(int percent) override {
        d_.percent_->setText(QString::number(percent));
        d_.progress_->setValue(percent);
    }
    // A control id with no label in `diagnostics_` is dropped silently by `setDiagnostic`.
    void Diagnostic(int control, const std::string& text) override { d_.setDiagnostic(control, q(text)); }

private:
    CFirmwareDialog& d_;
};

CFirmwareDialog::CFirmwareDialog(CPtpDoc& doc, bool first, bool second, host::Registry* registry, QWidget* parent)
    : QDialog(parent), doc_(doc), model_{first, second}, registry_(registry) {
    // With no registry given, the dialog makes and owns an ini-backed one in the program folder;
    // `registry_` then points into `ownRegistry_`.
    if (!registry_) {
        ownRegistry_ = std::make_unique<host::IniRegistry>(config::ProgramFolder());
        registry_ = ownRegistry_.get();
    }
    setObjectName(QStringLiteral("firmwareDialog"));
    // English is chosen only when both hold: the module type is `kCP830` and the application
    // language is 'E'.
    const bool english = doc.m_nModuleType == kCP830 && doc.App().language == 'E';
    const Texts& t = english ? kEnglish : kGerman;
    setWindowTitle(q(t.title));

    auto* outer = new QVBoxLayout(this);

    auto* module = new QGroupBox(this);
    auto* moduleGrid = new QGridLayout(module);
    auto* infoLabel = new QLabel(q(t.moduleInfo), module);
    infoLabel->setObjectName(QStringLiteral("moduleInfoLabel"));
    moduleLabel_ = new QLabel(moduleText(doc.m_nModuleType), module);
    moduleLabel_->setObjectName(QStringLiteral("moduleLabel"));
    auto* versionLabel = new QLabel(q(t.moduleVersion), module);
    versionLabel->setObjectName(QStringLiteral("moduleVersionLabel"));
    moduleVersion_ = new QLabel(q(online::kNoVersion), module);
    moduleVersion_->setObjectName(QStringLiteral("moduleVersion"));
    moduleVersion_->setFrameShape(QFrame::StyledPanel);
    moduleGrid->addWidget(infoLabel, 0, 0);
    moduleGrid->addWidget(moduleLabel_, 0, 1);
    moduleGrid->addWidget(versionLabel, 1, 0);
    moduleGrid->addWidget(moduleVersion_, 1, 1);
    moduleGrid->setColumnStretch(1, 1);
    outer->addWidget(module);

    auto* sources = new QGroupBox(q(t.sources), this);
    sources->setObjectName(QStringLiteral("sources"));
    auto* sourceGrid = new QGridLayout(sources);
    path_ = new QLineEdit(sources);
    path_->setObjectName(QStringLiteral("indexPath"));
    // 118 equals `kPathTextLength` in the update file code, which reads no more than that many
    // characters of the path.
    path_->setMaxLength(118);
    // About 48 average-width characters, so a typical path is visible without scrolling.
    path_->setMinimumWidth(path_->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 48);
    find_ = new QPushButton(q(t.find), sources);
    find_->setObjectName(QStringLiteral("findFile"));
    auto* selectedLabel = new QLabel(q(t.selectedVersion), sources);
    selectedLabel->setObjectName(QStringLiteral("selectedVersionLabel"));
    selectedVersion_ = new QLabel(q(online::kNoVersion), sources);
    selectedVersion_->setObjectName(QStringLiteral("selectedVersion"));
    selectedVersion_->setFrameShape(QFrame::StyledPanel);
    sourceGrid->addWidget(path_, 0, 0, 1, 2);
    sourceGrid->addWidget(find_, 0, 2);
    sourceGrid->addWidget(selectedLabel, 1, 0);
    sourceGrid->addWidget(selectedVersion_, 1, 1, 1, 2);
    sourceGrid->setColumnStretch(1, 1);
    outer->addWidget(sources);

    auto* transfer = new QGridLayout;
    load_ = new QPushButton(q(t.load), this);
    load_->setObjectName(QStringLiteral("loadFirmware"));
    auto* doneLabel = new QLabel(q(t.done), this);
    doneLabel->setObjectName(QStringLiteral("doneLabel"));
    percent_ = new QLabel(QStringLiteral("0"), this);
    percent_->setObjectName(QStringLiteral("percent"));
    percent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Wide enough for "100", so the label does not resize as the percentage grows.
    percent_->setMinimumWidth(percent_->fontMetrics().horizontalAdvance(QStringLiteral("100")));
    auto* percentSign = new QLabel(QStringLiteral("%"), this);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    transfer->addWidget(load_, 0, 0);
    transfer->addWidget(doneLabel, 0, 1);
    transfer->addWidget(percent_, 0, 2);
    transfer->addWidget(percentSign, 0, 3);
    transfer->addWidget(progress_, 0, 4);
    transfer->setColumnStretch(4, 1);
    outer->addLayout(transfer);

    // The diagnostic fields, shown only when the update set asks for them.
    auto* diag = new QGridLayout;
    // Each control id is paired with its {row, column} in the diagnostic grid; these ids are the
    // keys a transfer passes to `View::Diagnostic`.
    const std::pair<int, std::pair<int, int>> cells[] = {
        {1440, {0, 0}}, {1442, {0, 1}}, {1441, {0, 2}}, {1443, {0, 3}},
        {1437, {1, 0}}, {1436, {1, 1}}, {1438, {1, 2}}, {1439, {1, 3}}, {1448, {1, 4}},
    };
    // Every label starts empty and hidden, and `setDiagnostic` shows it the first time it gets
    // text, so unused fields take no space.
    for (const auto& [id, cell] : cells) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("diag%1").arg(id));
        label->hide();
        diag->addWidget(label, cell.first, cell.second);
        diagnostics_[id] = label;
    }
    outer->addLayout(diag);

    auto* buttons = new QHBoxLayout;
    cancel_ = new QPushButton(q(t.cancel), this);
    cancel_->setObjectName(QStringLiteral("cancel"));
    auto* helpButton = new QPushButton(q(t.help), this);
    helpButton->setObjectName(QStringLiteral("help"));
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(helpButton);
    outer->addLayout(buttons);

    // Enter presses nothing here: no button is the default.
    for (QPushButton* b : {find_, load_, cancel_, helpButton}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // Tab order follows the work sequence: path, find, load, cancel, help.
    setTabOrder(path_, find_);
    setTabOrder(find_, load_);
    setTabOrder(load_, cancel_);
    setTabOrder(cancel_, helpButton);

    connect(find_, &QPushButton::clicked, this, &CFirmwareDialog::findFile);
    connect(load_, &QPushButton::clicked, this, &CFirmwareDialog::StartTransfer);
    connect(cancel_, &QPushButton::clicked, this, &CFirmwareDialog::reject);
    // `help` is an optional hook; when unset, the Help button does nothing.
    connect(helpButton, &QPushButton::clicked, this, [this] {
        if (help) help();
    });
    // `editingFinished` fires on Enter or when focus leaves the field, so the version shown
    // follows what was typed.
    connect(path_, &QLineEdit::editingFinished, this, &CFirmwareDialog::showSelected);

    // The view is created before any transfer can start, because `StartTransfer` hands `*view_` to
    // the transfer.
    view_ = std::make_unique<View>(*this);
    // Loads the path stored in the registry; a stored path without the index file name ends up
    // cleared by `SetIndexPath`.
    SetIndexPath(q(online::ReadFirmwarePath(*registry_)));
}

CFirmwareDialog::~CFirmwareDialog() = default;

// Sets the field, refreshes the selected version, and clears the field when `SelectUpdateSet`
// finds no index file name in the path.
void CFirmwareDialog::SetIndexPath(const QString& path) {
    path_->setText(path);
    showSelected();
    // a path that names no index file is not offered
    if (!online::SelectUpdateSet(path.toStdString()).valid) path_->clear();
}

// `SelectUpdateSet` reads the description file on every call, so each finished edit re-reads it
// from disk.
void CFirmwareDialog::showSelected() {
    selectedVersion_->setText(q(online::SelectUpdateSet(path_->text().toStdString()).version));
}

// `std::nullopt` shows `kNoVersion`, the same text both version labels start with.
void CFirmwareDialog::ShowModuleVersion(const std::optional<std::string>& version) {
    moduleVersion_->setText(q(version.value_or(online::kNoVersion)));
}

void CFirmwareDialog::ReadModule() {
    AUTSetErrorTitle(res::text(online::kFwCaption));
    // The watch spans the module read, so `ShowStationTrouble` can report what it collected.
    const online::StationTroubleWatch trouble;
    const online::ModuleInfo info = online::ReadModuleInfo(doc_);
    // Both "firmware missing" flags are reset first, so a failed or disconnected read leaves them
    // false.
    doc_.m_bFirmwareMissing = 0;
    moduleWithoutFirmware_ = false;
    if (!info.connected) {
        ShowModuleVersion(std::nullopt);
        host::showMessage(res::text(online::kFwCaption), online::kFwNotConnected);
        ShowStationTrouble(trouble, res::text(online::kFwCaption));
        return;
    }
    ShowModuleVersion(info.version);
    // Connected but with no version means the module has no firmware; `StartTransfer` passes
    // `moduleWithoutFirmware_` on to the transfer.
    if (!info.version) {
        doc_.m_bFirmwareMissing = 1;
        moduleWithoutFirmware_ = true;
    }
}

void CFirmwareDialog::findFile() {
    QString chosen;
    // When the `chooseFile` hook is set, it replaces the file dialog; an empty result counts as
    // cancelled.
    if (chooseFile) {
        chosen = chooseFile(this);
    } else {
        QFileDialog dialog(this);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters({QStringLiteral("UpDate-File (header.upd)"), QStringLiteral("ALL Files (*.*)")});
        // Preselects "header.upd", the name `SelectUpdateSet` looks for in a path.
        dialog.selectFile(QStringLiteral("header.upd"));
        dialog.setOption(QFileDialog::ReadOnly, false);
        // Only an accepted dialog with at least one selected file gives a path; otherwise `chosen`
        // stays empty.
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) chosen = dialog.selectedFiles().first();
    }
    if (chosen.isEmpty()) return;
    // A name that does not exist, or is a folder or other non-file, shows message 2021 and keeps
    // the previous path.
    if (!QFile::exists(chosen) || !QFileInfo(chosen).isFile()) {
        host::showMessage(res::text(online::kFwCaption), 2021);
        return;
    }
    SetIndexPath(chosen);
}

// Unknown ids are ignored, so a transfer can report controls this dialog has no field for.
void CFirmwareDialog::setDiagnostic(int control, const QString& text) {
    auto it = diagnostics_.find(control);
    if (it == diagnostics_.end()) return;
    it->second->setText(text);
    it->second->show();
}

void CFirmwareDialog::StartTransfer() {
    // A second click or call while a transfer exists does nothing.
    if (transfer_) return;
    doc_.m_bFirmwareMissing = 0;
    online::FirmwareTarget target;
    // `smallRecord` comes from the `first` flag given to the constructor.
    target.smallRecord = model_.first;
    target.moduleAddress = online::FirmwareModuleAddress(doc_);
    target.mpiAddress = doc_.m_nStationAddress;
    target.moduleWithoutFirmware = moduleWithoutFirmware_;
    // The trouble watch is created before the connection opens, as in `ReadModule`, and lives
    // until `finish`.
    trouble_ = std::make_unique<online::StationTroubleWatch>();
    connection_ = std::make_unique<online::FirmwareConnection>(doc_, online::FirmwareConnection::Purpose::Transfer);
    // The transfer gets the path text exactly as typed, the connection's channel, the view for its
    // callbacks, and the registry.
    transfer_ = std::make_unique<online::FirmwareTransfer>(connection_->Channel(), target, path_->text().toStdString(),
                                                           *view_, registry_);
    // The first step runs at once, inside the click handler; later steps run from timers.
    step();
}

void CFirmwareDialog::step() {
    // Guards a timer that fires after the transfer has already been dropped.
    if (!transfer_) return;
    const online::FirmwareTransfer::Step s = transfer_->Next();
    if (s.done) {
        finish();
        return;
    }
    // A single-shot timer with `this` as context keeps the event loop running between steps, so
    // Cancel and repaint still work, and the timer is discarded if the dialog is destroyed.
    QTimer::singleShot(s.waitMs, this, &CFirmwareDialog::step);
}

void CFirmwareDialog::finish() {
    // The outcome is read before the transfer is reset, because the reset destroys the object that
    // holds it.
    const online::FirmwareTransfer::Outcome outcome = transfer_->Result();
    transfer_.reset();
    // The connection is released after the transfer that uses its channel.
    connection_.reset();
    // The document's flag takes the transfer's verdict, overriding the reset done in
    // `StartTransfer`.
    doc_.m_bFirmwareMissing = outcome.firmwareMissing ? 1 : 0;
    if (trouble_) ShowStationTrouble(*trouble_, res::text(online::kFwCaption));
    trouble_.reset();
    // A finished transfer may close the dialog itself; success maps to Accepted and anything else
    // to Rejected.
    if (outcome.closeDialog) {
        done(outcome.success ? QDialog::Accepted : QDialog::Rejected);
        return;
    }
    load_->setEnabled(true);
    find_->setEnabled(true);
    path_->setEnabled(true);
}

// The Cancel button and Escape both arrive here.
void CFirmwareDialog::reject() {
    // during a transfer Cancel only asks it to end; it ends at its next poll
    if (transfer_) {
        transfer_->Cancel();
        return;
    }
    QDialog::reject();
}

void CFirmwareDialog::keyPressEvent(QKeyEvent* event) {
    // Return and Enter are swallowed, so they neither trigger a button nor close the dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CFirmwareDialog::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open while the cancel request takes effect.
    if (transfer_) {
        transfer_->Cancel();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void OpenFirmwareDialog(CPtpDoc& doc, QWidget* parent, bool first, bool second) {
    // With a null registry, the dialog uses its own ini registry; the module is read before the
    // modal loop starts.
    CFirmwareDialog dialog(doc, first, second, nullptr, parent);
    dialog.ReadModule();
    dialog.exec();
}
