#include "app/help.h"

#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

#include "host/messages.h"

namespace {

// One help window for the program, reused by every topic; it closes with its close button.
QPointer<QTextBrowser>& window() {
    static QPointer<QTextBrowser> w;
    return w;
}

void openHelp(const std::string& helpFile, const QString& fragment) {
    const QString path = QString::fromStdString(helpFile);
    if (helpFile.empty() || !QFileInfo(path).isFile()) {
        host::plainMessage("Hilfe", "Die Hilfedatei \"" + helpFile + "\" ist nicht vorhanden.");
        return;
    }
    if (!window()) {
        auto* w = new QTextBrowser;
        w->setObjectName("helpWindow");
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setWindowTitle("Hilfe");
        // links within the help stay in it; a link to a web page goes to the desktop's browser
        w->setOpenLinks(true);
        w->setOpenExternalLinks(true);
        w->resize(720, 640);
        window() = w;
    }
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    if (!fragment.isEmpty()) url.setFragment(fragment);
    QTextBrowser* w = window();
    w->setSource(url);  // the same file again only scrolls to the topic
    w->show();
    w->raise();
    w->activateWindow();
}

}  // namespace

void OpenHelpTopic(const std::string& helpFile, int topic) { openHelp(helpFile, QString::number(topic)); }

void OpenHelpContents(const std::string& helpFile) { openHelp(helpFile, {}); }

QTextBrowser* HelpWindow() { return window(); }
