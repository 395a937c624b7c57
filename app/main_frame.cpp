/*
 * Builds the program's main window around a document and its overview. The constructor makes each
 * menu command through one helper that files it in m_commands by number, gives it its status and
 * tool tips and wires it to a handler, then adds the toolbar, an online indicator and three
 * lock-key indicators. SetDocument and SetView supply the document and overview later; until then
 * the commands that need them stay disabled, and UpdateCommands recomputes enablement, title and
 * online indicator when the document changes, a save is done or the Datei, Bearbeiten or Extras
 * menu opens. Help goes through OpenHelp, and F1 on a highlighted menu item reaches it through the
 * frame's filter on its menus.
 */
#include "app/main_frame.h"
#include "app/ptp_view.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>

#include "app/help.h"
#include "app/module_properties_dialog.h"
#include "host/messages.h"
#include "online/ui/firmware_dialog.h"
#include "resources/pictures/pictures.h"
#include "resources/strings.h"
#include "view/frame_commands.h"
#include "view/module_properties.h"
#include "view/ui/print_commands.h"

namespace {
// The numbers of the frame's commands.
enum Command : int {
    // Each number is the key in m_commands, the suffix of the action's object name "cmd<id>", and
    // what CommandPromptOf and CommandHelpTopic look up, so changing one changes that item's
    // prompt and help topic.
    kCmdSave = 57603,
    kCmdProperties = 32773,
    kCmdPrint = 57607,
    kCmdPrintPreview = 57609,
    kCmdPrintSetup = 57606,
    kCmdPageSetup = 32778,
    kCmdExit = 57665,
    kCmdGoToProtocol = 32774,
    kCmdGoToDriverLoad = 32781,
    kCmdGoToDriverInfo = 32782,
    kCmdOpenObject = 32775,
    kCmdToolBar = 59392,
    kCmdStatusBar = 59393,
    kCmdFirmwareUpdate = 32780,
    kCmdHelpFinder = 57666,
    kCmdHelpIntroduction = 32779,
    kCmdHelpUsing = 57668,
    kCmdAbout = 57664,
};
// Nonzero, so OpenHelp sends it to OpenHelpTopic rather than to the contents.
constexpr int kIntroductionTopic = 65671;
constexpr int kFirmwareTitle = 614;
// Each is both the res::text key of the indicator's label and the suffix of its object name
// "indicator<id>".
constexpr int kIndicatorCaps = 59137, kIndicatorNum = 59138, kIndicatorScroll = 59139, kIndicatorOnline = 59160;
constexpr int kOnlineNotice = 2045;

// Watches the key strokes of the whole program for the lock keys: whichever window has the
// focus, the status bar's indicators follow them.
class LockKeyWatch : public QObject {
public:
    LockKeyWatch(std::function<void()> changed, QObject* parent) : QObject(parent), m_changed(std::move(changed)) {}

protected:
    // As an application filter it sees every event of every object, so it looks only at key
    // presses and releases. Returning false lets each event reach its target, so the lock keys
    // still work as usual.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_ScrollLock) m_changed();
        }
        return false;
    }

private:
    std::function<void()> m_changed;
};
}  // namespace

// MainFrameTitle(nullptr) gives the title without a document; UpdateCommands replaces it once one
// is set.
CMainFrame::CMainFrame(AppSettings& settings, QWidget* parent) : QMainWindow(parent), m_settings(settings) {
    setWindowTitle(QString::fromStdString(MainFrameTitle(nullptr)));
    // the desktop entry's picture, which the task bar shows
    setWindowIcon(pictures::ProgramIcon());
    move(10, 20);
    resize(717, 497);

    // Every command must go through here: all later lookups, F1 help and UpdateCommands find
    // actions only through m_commands. The tool tip is set only when non-empty, so otherwise Qt's
    // default from the action's text stays.
    auto add = [this](QMenu* menu, int id, const QString& text, const QKeySequence& key = {}) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QString("cmd%1").arg(id));
        if (!key.isEmpty()) a->setShortcut(key);
        // fly-by help: the status bar says what the highlighted item does; the toolbar's tip
        const CommandPrompt prompt = CommandPromptOf(id);
        a->setStatusTip(QString::fromStdString(prompt.statusTip));
        if (!prompt.toolTip.empty()) a->setToolTip(QString::fromStdString(prompt.toolTip));
        // A second add with the same number would replace the first entry in the map.
        m_commands[id] = a;
        return a;
    };

    QMenu* file = menuBar()->addMenu("&Datei");
    m_pSave = add(file, kCmdSave, "&Speichern", QKeySequence(Qt::CTRL | Qt::Key_S));
    // The object name "cmd57603" is replaced, but the map still holds the action by its number.
    m_pSave->setObjectName("save");
    m_pSave->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    connect(m_pSave, &QAction::triggered, this, &CMainFrame::OnFileSave);
    connect(add(file, kCmdProperties, "&Eigenschaften..."), &QAction::triggered, this, &CMainFrame::OnFileProperties);
    file->addSeparator();
    QAction* print = add(file, kCmdPrint, "&Drucken...", QKeySequence(Qt::CTRL | Qt::Key_P));
    // the theme's printer where there is one, else the overview's own printer drawing
    print->setIcon(QIcon::hasThemeIcon("document-print") ? QIcon::fromTheme("document-print")
                                                         : QIcon(":/pictures/drucker.svg"));
    add(file, kCmdPrintPreview, "Druck&vorschau");
    add(file, kCmdPrintSetup, "Drucker einri&chten...");
    file->addSeparator();
    add(file, kCmdPageSetup, "Seite ei&nrichten...");
    // Printing, its preview and the page setup: view/ui/print_commands.h.
    auto* printing = new CPrintCommands(this, [this] { return m_pDoc; });
    connect(print, &QAction::triggered, printing, &CPrintCommands::OnFilePrint);
    // These three actions were not kept by name, so they are fetched back from the map.
    connect(m_commands[kCmdPrintPreview], &QAction::triggered, printing, &CPrintCommands::OnFilePrintPreview);
    connect(m_commands[kCmdPrintSetup], &QAction::triggered, printing, &CPrintCommands::OnFilePrintSetup);
    connect(m_commands[kCmdPageSetup], &QAction::triggered, printing, &CPrintCommands::OnFilePageSetup);
    file->addSeparator();
    // close() runs closeEvent, so leaving through the menu also asks about unsaved changes.
    connect(add(file, kCmdExit, "&Beenden", QKeySequence(Qt::ALT | Qt::Key_F4)), &QAction::triggered, this,
            &QWidget::close);

    QMenu* edit = menuBar()->addMenu("&Bearbeiten");
    connect(add(edit, kCmdGoToProtocol, "&Gehe zu <Protokoll>", QKeySequence(Qt::CTRL | Qt::Key_E)),
            &QAction::triggered, this, &CMainFrame::OnGoToProtocol);
    connect(add(edit, kCmdGoToDriverLoad, "G&ehe zu <Treiber laden>", QKeySequence(Qt::CTRL | Qt::Key_L)),
            &QAction::triggered, this, &CMainFrame::OnGoToDriver);
    connect(add(edit, kCmdGoToDriverInfo, "Ge&he zu <Treiber info>", QKeySequence(Qt::CTRL | Qt::Key_I)),
            &QAction::triggered, this, &CMainFrame::OnGoToDriver);
    edit->addSeparator();
    m_pOpenObject = add(edit, kCmdOpenObject, "&Objekt öffnen", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_O));
    m_pOpenObject->setObjectName("openObject");
    // Stays disabled until SetView connects it to an overview; UpdateCommands never touches it.
    m_pOpenObject->setEnabled(false);

    m_pToolBar = new QToolBar("Funktionsleiste", this);
    m_pToolBar->setObjectName("toolBar");
    // The toolbar shares the menu's QAction objects, so UpdateCommands enables or disables both
    // places at once.
    m_pToolBar->addAction(m_pSave);
    m_pToolBar->addSeparator();
    m_pToolBar->addAction(print);
    m_pToolBar->addSeparator();
    m_pToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_pToolBar->setMovable(true);
    addToolBar(Qt::TopToolBarArea, m_pToolBar);

    statusBar()->setObjectName("statusBar");
    // The message pane shows its idle text while no message and no command's help stands there.
    auto* idle = new QLabel(QString::fromStdString(IdleMessage()), statusBar());
    idle->setObjectName("idleMessage");
    // Added as a normal widget, so QStatusBar hides it while showMessage shows text and brings it
    // back after clearMessage.
    statusBar()->addWidget(idle, 1);
    auto indicator = [this](int id) {
        auto* label = new QLabel(QString::fromStdString(res::text(id)), statusBar());
        label->setObjectName(QString("indicator%1").arg(id));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        // Permanent widgets stay at the right and are not hidden by status messages.
        statusBar()->addPermanentWidget(label);
        return label;
    };
    // Online the parameters can only be looked at: the indicator says so while it lasts.
    m_pOnline = indicator(kIndicatorOnline);
    m_pOnline->setToolTip(QString::fromStdString(res::text(kOnlineNotice)));
    QFont bold = m_pOnline->font();
    bold.setBold(true);
    m_pOnline->setFont(bold);
    // Hidden until UpdateCommands finds the document online.
    m_pOnline->hide();
    // A lock key's indicator is dimmed while the key is off.
    m_pCaps = indicator(kIndicatorCaps);
    m_pNum = indicator(kIndicatorNum);
    m_pScroll = indicator(kIndicatorScroll);
    // The watch is parented to the frame, so it is destroyed with it and drops out of the
    // application's filters then.
    qApp->installEventFilter(new LockKeyWatch([this] { UpdateLockKeys(); }, this));
    // Must follow the creation of the three labels, which UpdateLockKeys dereferences.
    UpdateLockKeys();

    QMenu* view = menuBar()->addMenu("&Ansicht");
    QAction* toolBar = add(view, kCmdToolBar, "&Funktionsleiste");
    toolBar->setCheckable(true);
    toolBar->setChecked(true);
    connect(toolBar, &QAction::toggled, m_pToolBar, &QWidget::setVisible);
    connect(m_pToolBar, &QToolBar::visibilityChanged, toolBar, [this, toolBar] {
        // Only while the frame itself is visible, so hiding the whole window does not uncheck the
        // command.
        if (isVisible()) toolBar->setChecked(m_pToolBar->isVisible());
    });
    QAction* status = add(view, kCmdStatusBar, "&Statuszeile");
    status->setCheckable(true);
    status->setChecked(true);
    connect(status, &QAction::toggled, statusBar(), &QWidget::setVisible);

    QMenu* extras = menuBar()->addMenu("E&xtras");
    connect(add(extras, kCmdFirmwareUpdate, "Firmware &Update..."), &QAction::triggered, this,
            &CMainFrame::OnFirmwareUpdate);

    QMenu* help = menuBar()->addMenu("&Hilfe");
    connect(add(help, kCmdHelpFinder, "&Hilfethemen...", QKeySequence(Qt::Key_F1)), &QAction::triggered, this,
            &CMainFrame::OnHelpFinder);
    connect(add(help, kCmdHelpIntroduction, "&Einführung"), &QAction::triggered, this,
            &CMainFrame::OnHelpIntroduction);
    connect(add(help, kCmdHelpUsing, "Hilfe &benutzen"), &QAction::triggered, this, &CMainFrame::OnHelpUsing);
    help->addSeparator();
    connect(add(help, kCmdAbout, "Inf&o..."), &QAction::triggered, this, &CMainFrame::OnAppAbout);

    // The view and help menus hold nothing UpdateCommands changes.
    for (QMenu* m : {file, edit, extras}) connect(m, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommands);
    for (QMenu* m : {file, edit, view, extras, help}) m->installEventFilter(this);
    // With no document and no view yet this disables Speichern, Eigenschaften, printing, the Gehe
    // zu and firmware commands.
    UpdateCommands();
}

void CMainFrame::OpenHelp(int topic) {
    // An installed opener takes every topic, contents included.
    if (m_openHelp) {
        m_openHelp(topic);
        return;
    }
    // Without a document the file name is empty, which the help functions report as a missing
    // file.
    const std::string file = m_pDoc ? m_pDoc->App().currentHelp : std::string();
    if (topic == 0)
        OpenHelpContents(file);
    else
        OpenHelpTopic(file, topic);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    auto* menu = qobject_cast<QMenu*>(watched);
    // Only F1 pressed on one of the frame's menus; the highlighted action is matched against
    // m_commands by a linear search.
    if (menu && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        if (QAction* active = menu->activeAction()) {
            for (const auto& [id, action] : m_commands)
                if (action == active) {
                    if (const int topic = CommandHelpTopic(id)) {
                        // The menu is closed first, so the help window comes up over the frame
                        // rather than behind an open menu.
                        menu->close();
                        OpenHelp(topic);
                    }
                    // F1 is eaten for any known command, even one without a topic, so there it
                    // does nothing else.
                    return true;
                }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::SetLockKeyReader(std::function<LockKeys()> reader) {
    m_readLockKeys = std::move(reader);
    UpdateLockKeys();
}

void CMainFrame::UpdateLockKeys() {
    // Without a reader all three indicators show off.
    const LockKeys keys = m_readLockKeys ? m_readLockKeys() : LockKeys{};
    m_pCaps->setEnabled(keys.caps);
    m_pNum->setEnabled(keys.num);
    m_pScroll->setEnabled(keys.scroll);
}

void CMainFrame::changeEvent(QEvent* e) {
    // Only on gaining activation, before the base class handles the event.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) UpdateLockKeys();
    QMainWindow::changeEvent(e);
}

QAction* CMainFrame::Command(int id) const {
    auto it = m_commands.find(id);
    return it == m_commands.end() ? nullptr : it->second;
}

void CMainFrame::SetView(CPtpView* view) {
    m_pView = view;
    // "Objekt öffnen" opens the overview's button that has the focus.
    connect(m_pOpenObject, &QAction::triggered, view, &CPtpView::OpenFocusedObject);
    // Any document change re-runs the enablement rules, so Speichern lights up on the first edit.
    connect(view, &CPtpView::documentChanged, this, &CMainFrame::UpdateCommands);
    // what the last "Speichern" said is no longer so once the document changes again
    connect(view, &CPtpView::documentChanged, statusBar(), &QStatusBar::clearMessage);
    m_pOpenObject->setEnabled(true);
}

void CMainFrame::UpdateCommands() {
    // Same test as OnFileProperties uses, so the item is enabled exactly when the dialog would
    // open.
    m_pSave->setEnabled(m_pDoc && m_pDoc->IsModified() && !m_pDoc->m_bOnline);
    // Indexing with operator[] relies on the constructor having added every one of these numbers.
    m_commands[kCmdProperties]->setEnabled(m_pDoc && DescribeModuleProperties(*m_pDoc).form !=
                                                         ModuleProperties::Form::None);
    m_commands[kCmdGoToProtocol]->setEnabled(m_pView != nullptr);
    m_commands[kCmdGoToDriverLoad]->setEnabled(m_pView && m_pDoc && GoToDriverLoadEnabled(*m_pDoc));
    m_commands[kCmdGoToDriverInfo]->setEnabled(m_pView && m_pDoc && GoToDriverInfoEnabled(*m_pDoc));
    m_commands[kCmdFirmwareUpdate]->setEnabled(m_pDoc && FirmwareUpdateEnabled(*m_pDoc));
    // These four need only a document, whatever its state.
    for (int id : {kCmdPrint, kCmdPrintPreview, kCmdPrintSetup, kCmdPageSetup}) m_commands[id]->setEnabled(m_pDoc != nullptr);
    setWindowTitle(QString::fromStdString(MainFrameTitle(m_pDoc)));
    m_pOnline->setVisible(m_pDoc && m_pDoc->m_bOnline);
}

void CMainFrame::OnFileSave() {
    if (!m_pDoc) return;
    // The outcome text stays until the next message or document change; UpdateCommands then
    // re-reads the modified flag for Speichern.
    statusBar()->showMessage(QString::fromStdString(StoreOutcomeText(StoreDocument(*m_pDoc))));
    UpdateCommands();
}

void CMainFrame::OnFileProperties() {
    if (!m_pDoc) return;
    const ModuleProperties properties = DescribeModuleProperties(*m_pDoc);
    if (properties.form == ModuleProperties::Form::None) return;
    // The dialog's help goes through OpenHelp, so it also uses an installed opener.
    CModulePropertiesDialog dialog(properties, [this](int topic) { OpenHelp(topic); }, this);
    dialog.exec();
}

void CMainFrame::OnGoToProtocol() {
    if (m_pView) m_pView->ProtocolButton()->setFocus(Qt::ShortcutFocusReason);
}

void CMainFrame::OnGoToDriver() {
    if (!m_pView) return;
    // The driver's button; while the overview does not show it, its protocol button.
    QWidget* button = m_pView->DriverButton();
    // isHidden checks only the driver button's own hidden flag, not its parents'.
    if (button->isHidden()) button = m_pView->ProtocolButton();
    button->setFocus(Qt::ShortcutFocusReason);
}

void CMainFrame::OnFirmwareUpdate() {
    // The rule is checked again since the slot can be called directly, not only from the enabled
    // menu item.
    if (!m_pDoc || !FirmwareUpdateEnabled(*m_pDoc)) return;
    // A nonzero refusal is the message number shown instead of the dialog; zero lets the update go
    // ahead.
    if (const int refusal = FirmwareUpdateRefusal(*m_pDoc)) {
        host::showMessage(res::text(kFirmwareTitle), refusal);
        return;
    }
    const online::FirmwareModel model = online::FirmwareModelOf(*m_pDoc);
    OpenFirmwareDialog(*m_pDoc, this, model.first, model.second);
}

void CMainFrame::OnHelpFinder() { OpenHelp(0); }

void CMainFrame::OnHelpIntroduction() { OpenHelp(kIntroductionTopic); }

void CMainFrame::OnHelpUsing() {
    host::plainMessage("Hilfe benutzen",
                       "Die Hilfe wird im Browser des Desktops angezeigt.\n\n"
                       "\"Hilfethemen...\" (F1) zeigt die Themen der Hilfedatei der Baugruppe, \"Einführung\" "
                       "den Einstieg. Die Schaltfläche \"Hilfe\" eines Dialogs zeigt das Thema dieses Dialogs.");
}

void CMainFrame::OnAppAbout() {
    QDialog about(this);
    about.setObjectName("about");
    about.setWindowTitle("Info");
    // The layout and widgets are children of the stack dialog and go with it when the method
    // returns.
    auto* layout = new QVBoxLayout(&about);
    layout->addWidget(new QLabel(QString::fromStdString(res::text(130)), &about));
    auto* version = new QLabel(QString::fromStdString(m_settings.versionString), &about);
    version->setObjectName("version");
    layout->addWidget(version);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &about);
    connect(buttons, &QDialogButtonBox::accepted, &about, &QDialog::accept);
    layout->addWidget(buttons);
    about.exec();
}

void CMainFrame::closeEvent(QCloseEvent* e) {
    // SaveModified returning false keeps the window open; the commands are refreshed since the
    // question may have changed the document's state.
    if (m_pDoc && !m_pDoc->SaveModified()) {
        e->ignore();
        UpdateCommands();
        return;
    }
    e->accept();
}
