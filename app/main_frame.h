#pragma once
// The main window of the program: menus, toolbar, status bar around the overview.
#include <QLabel>
#include <QMainWindow>
#include <functional>
#include <map>

#include "app/app_settings.h"
#include "app/lock_keys.h"
#include "document/ptp_doc.h"

class QAction;
class QComboBox;
class QPushButton;
class QToolBar;
class CPtpView;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(AppSettings& settings, QWidget* parent = nullptr);
    void SetDocument(CPtpDoc* doc) { m_pDoc = doc; UpdateCommands(); }
    // The overview whose focused button "Objekt öffnen" opens.
    void SetView(CPtpView* view);
    QAction* SaveAction() const { return m_pSave; }
    QAction* OpenObjectAction() const { return m_pOpenObject; }
    QToolBar* ToolBar() const { return m_pToolBar; }
    // The menu command of a number: 57603 "Speichern", 32773 "Eigenschaften...", 32774, 32781,
    // 32782 the "Gehe zu" commands, 32780 "Firmware Update..." and so on; null for others.
    QAction* Command(int id) const;
    // Every menu command by its number.
    const std::map<int, QAction*>& Commands() const { return m_commands; }
    // Opens a topic of the module's help file, 0 for its contents. By default the document's
    // help file in the desktop's browser.
    using HelpOpener = std::function<void(int topic)>;
    void SetHelpOpener(HelpOpener opener) { m_openHelp = std::move(opener); }
    void OpenHelp(int topic);
    // Enables "Speichern" exactly when the document is modified and not online, and the
    // driver and firmware commands by the document's rules; the title and the online
    // indicator follow the document.
    void UpdateCommands();
    // Where the lock keys' state comes from; by default the window system (app/lock_keys.h).
    void SetLockKeyReader(std::function<LockKeys()> reader);
    // The status bar's indicators UF, NUM and RF show the lock keys as they are now; a lock key
    // pressed anywhere in the program calls it.
    void UpdateLockKeys();

public slots:
    // Stores the document and says in the status bar what that did.
    void OnFileSave();
    // "Eigenschaften...": the module properties dialog.
    void OnFileProperties();
    void OnGoToProtocol();
    void OnGoToDriver();
    void OnFirmwareUpdate();
    void OnHelpFinder();
    void OnHelpIntroduction();
    void OnHelpUsing();
    void OnAppAbout();

protected:
    void closeEvent(QCloseEvent* e) override;
    // The lock keys may have changed while another program had the keyboard.
    void changeEvent(QEvent* e) override;
    // F1 on a menu item opens the item's help topic.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppSettings& m_settings;
    CPtpDoc* m_pDoc = nullptr;
    CPtpView* m_pView = nullptr;
    QAction* m_pSave = nullptr;
    QAction* m_pOpenObject = nullptr;
    QToolBar* m_pToolBar = nullptr;
    std::map<int, QAction*> m_commands;
    HelpOpener m_openHelp;
    std::function<LockKeys()> m_readLockKeys = ReadLockKeys;
    QLabel* m_pCaps = nullptr;
    QLabel* m_pNum = nullptr;
    QLabel* m_pScroll = nullptr;
    QLabel* m_pOnline = nullptr;
};

