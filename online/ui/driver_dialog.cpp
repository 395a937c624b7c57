/*
 * Builds two fixed-size dialogs that show driver names and versions side by side, and the entry
 * point that chooses between them by module type. For a kCP8312 module only offline data is shown.
 * For any other module, OpenDriverDialog opens a connection and hands the channel, or null, to
 * CDriverDialog. Its constructor asks StartDriverDialog what to show and whether loading is
 * allowed. A load runs a progress dialog, reads the module back and records whether the document
 * changed. OpenDriverDialog returns that flag and releases the channel before closing the
 * connection.
 */
#include "online/ui/driver_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "document/codes.h"
#include "document/ptp_doc.h"
#include "online/driver_load.h"
#include "online/driver_jobs.h"
#include "online/online_connection.h"
#include "online/station_trouble.h"
#include "online/ui/driver_progress_dialog.h"
#include "online/ui/pump.h"
#include "resources/strings.h"

namespace {

// The fields are read-only and never take focus, so tabbing moves only through the buttons.
QLineEdit* field(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    // room for a driver name of 8 characters and a little more
    e->setMinimumWidth(e->fontMetrics().averageCharWidth() * 14);
    return e;
}

// A group of a driver's name and version: "Treiber-Name:" and "Treiber-Version:".
QGroupBox* driverGroup(const QString& title, const char* name, QLineEdit* nameField, QLineEdit* versionField,
                       QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name);
    auto* grid = new QGridLayout(box);
    auto* nameLabel = new QLabel(QStringLiteral("Treiber-Name:"), box);
    auto* versionLabel = new QLabel(QStringLiteral("Treiber-Version:"), box);
    // The label names come from the group name, so "module" gives "moduleNameLabel" and
    // "moduleVersionLabel", and the labels stay distinct across both groups of one dialog.
    nameLabel->setObjectName(QString::fromLatin1(name) + "NameLabel");
    versionLabel->setObjectName(QString::fromLatin1(name) + "VersionLabel");
    nameLabel->setBuddy(nameField);
    versionLabel->setBuddy(versionField);
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(nameField, 0, 1);
    grid->addWidget(versionLabel, 1, 0);
    grid->addWidget(versionField, 1, 1);
    grid->setColumnStretch(1, 1);
    return box;
}

QPushButton* button(const QString& text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

void show(QLineEdit* nameField, QLineEdit* versionField, const online::DriverShown& d) {
    // The name is decoded as Latin-1, the version as UTF-8 through fromStdString.
    nameField->setText(QString::fromLatin1(d.name.c_str()));
    versionField->setText(QString::fromStdString(d.version));
}

}  // namespace

CDriverDialog::CDriverDialog(CPtpDoc& doc, online::ModuleChannel* channel, online::Pump pump, QWidget* parent)
    : QDialog(parent), m_doc(doc), m_channel(channel), m_pump(std::move(pump)) {
    setObjectName("CDriverDialog");
    setWindowTitle(QStringLiteral("Treiber laden auf CP731"));
    m_moduleName = field("moduleName", this);
    m_moduleVersion = field("moduleVersion", this);
    m_pgName = field("pgName", this);
    m_pgVersion = field("pgVersion", this);
    auto* module = driverGroup(QStringLiteral("Treiberversion online auf der Baugruppe"), "module", m_moduleName,
                               m_moduleVersion, this);
    auto* pg = driverGroup(QStringLiteral("Treiberversion offline auf dem PG"), "pg", m_pgName, m_pgVersion, this);
    auto* loadLabel = new QLabel(QStringLiteral("Laden auf die Baugruppe:"), this);
    loadLabel->setObjectName("loadLabel");
    m_load = button(QStringLiteral("Treiber laden"), "load", this);
    loadLabel->setBuddy(m_load);
    auto* close = button(QStringLiteral("Schließen"), "close", this);
    auto* helpButton = button(QStringLiteral("Hilfe"), "help", this);
    // Close is the default button, so Enter closes the dialog rather than starting a load.
    close->setDefault(true);

    auto* loadRow = new QHBoxLayout;
    loadRow->addWidget(loadLabel);
    loadRow->addWidget(m_load);
    loadRow->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    buttons->addWidget(helpButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(module);
    layout->addWidget(pg);
    layout->addLayout(loadRow);
    layout->addLayout(buttons);
    // SetFixedSize gives the dialog its layout's size and keeps it from being resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setTabOrder(m_load, close);
    setTabOrder(close, helpButton);

    connect(m_load, &QPushButton::clicked, this, &CDriverDialog::onLoad);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // help is an optional hook; while it is empty the button does nothing.
    connect(helpButton, &QPushButton::clicked, this, [this] {
        if (help) help();
    });
    // The default runs the progress dialog modally; replacing runProgress changes how it runs
    // without touching onLoad.
    runProgress = [](QDialog& d) { d.exec(); };

    // the start: the installed driver, and what the module reports, or that there is no connection
    const online::DriverDialogStart start = online::StartDriverDialog(m_doc, m_channel, m_pump);
    ::show(m_pgName, m_pgVersion, start.installed);
    showModule(start.module);
    // The button follows StartDriverDialog's verdict, but onLoad still checks for a channel on its
    // own.
    m_load->setEnabled(start.loadEnabled);
}

void CDriverDialog::showModule(const online::DriverShown& module) { ::show(m_moduleName, m_moduleVersion, module); }

void CDriverDialog::onLoad() {
    // A null channel means no connection was opened, so there is nothing to load to.
    if (!m_channel) return;
    // The user is asked first; declining leaves the dialog unchanged.
    if (!online::ConfirmDriverLoad(m_load->text().toStdString())) return;
    const std::uint16_t address = online::DriverModuleAddress(m_doc);
    // Made before the progress dialog, so troubles noted during the load and the read-back are all
    // shown afterwards.
    const online::StationTroubleWatch trouble;
    {
        // The inner scope destroys the progress dialog before the module is read back.
        CDriverProgressDialog progress(*m_channel, address, online::DriverComponentsOf(m_doc), this);
        runProgress(progress);
    }
    // what the module reports afterwards, whatever the load did
    const online::ReadBack back = online::ReadBackAfterLoad(m_doc, *m_channel, m_pump);
    showModule(back.module);
    // Once a load has changed the document, the flag stays set even if a later load does not
    // change it.
    m_changed = m_changed || back.documentChanged;
    ShowStationTrouble(trouble, res::text(online::driver::kCaption));
}

CDriverInfoDialog::CDriverInfoDialog(const CPtpDoc& doc, QWidget* parent) : QDialog(parent) {
    setObjectName("CDriverInfoDialog");
    setWindowTitle(QStringLiteral("Treiber info für CP831"));
    auto* projectName = field("projectName", this);
    auto* projectVersion = field("projectVersion", this);
    auto* pgName = field("pgName", this);
    auto* pgVersion = field("pgVersion", this);
    auto* project = driverGroup(QStringLiteral("Treiberversion offline im Projekt (SDB)"), "project", projectName,
                                projectVersion, this);
    auto* pg = driverGroup(QStringLiteral("Treiberversion offline auf dem PG"), "pg", pgName, pgVersion, this);
    auto* close = button(QStringLiteral("Schließen"), "close", this);
    auto* helpButton = button(QStringLiteral("Hilfe"), "help", this);
    close->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    buttons->addWidget(helpButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(project);
    layout->addWidget(pg);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(helpButton, &QPushButton::clicked, this, [this] {
        if (help) help();
    });
    ::show(projectName, projectVersion, online::ProjectDriver(doc));
    ::show(pgName, pgVersion, online::InstalledDriver(doc));
}

bool OpenDriverDialog(CPtpDoc& doc, QWidget* parent) {
    // For this type no connection is opened and false is returned, because the info dialog only
    // reads the document.
    if (doc.m_nModuleType == kCP8312) {
        CDriverInfoDialog dialog(doc, parent);
        dialog.exec();
        return false;
    }
    // the library route with rack and slot kept 0; when that stays closed, the direct route
    const online::StationTroubleWatch trouble;
    online::COnlineConnection connection(doc);
    std::uint32_t handle = 0, direct = 0;
    // The handle and direct values filled here are passed to CloseConnection at the end.
    if (!connection.OpenConnection(true, false, handle, direct)) connection.OpenConnection(true, true, handle, direct);
    std::unique_ptr<online::ModuleChannel> channel;
    // If neither route connected, the channel stays null and onLoad returns at once.
    if (connection.Connected()) channel = connection.Channel(reinterpret_cast<online::Y5Window>(parent));
    bool changed = false;
    {
        CDriverDialog dialog(doc, channel.get(), PumpMessages, parent);
        // This runs after the dialog's constructor has done its start reads, so troubles from both
        // the connect and those reads are shown.
        ShowStationTrouble(trouble, res::text(online::driver::kCaption));
        dialog.exec();
        // The flag is read while the dialog still exists, and the block ends the dialog before the
        // channel is dropped.
        changed = dialog.documentChanged();
    }
    // The channel is released before the connection it came from is closed.
    channel.reset();
    if (connection.Connected()) connection.CloseConnection(handle, direct);
    return changed;
}
