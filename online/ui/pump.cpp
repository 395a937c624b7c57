/*
 * Keeps the event loop running during waits and shows the wait cursor and station trouble for the
 * online dialogs.
 */
#include "online/ui/pump.h"

#include "host/messages.h"
#include "online/online_connection.h"
#include "online/station_trouble.h"

#include <QEventLoop>
#include <QCursor>
#include <QGuiApplication>
#include <QTimer>

void PumpMessages(int milliseconds) {
    QEventLoop loop;
    // A negative wait is treated as 0, which still lets pending events run once before the loop
    // quits.
    QTimer::singleShot(milliseconds > 0 ? milliseconds : 0, &loop, &QEventLoop::quit);
    loop.exec();
}

namespace {
void waitCursor(bool busy) {
    // Returns without any change unless the application is a GUI application, so non-GUI runs
    // never touch the cursor.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    if (busy)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}
}  // namespace

void InstallWaitCursor() {
    online::SetWaitIndicator(waitCursor);
    // The slow-station notice ignores its text and number and only switches the cursor.
    online::SetSlowStationNotice([](bool waiting, const std::string&, int) { waitCursor(waiting); });
}

void ShowStationTrouble(const online::StationTroubleWatch& watch, const std::string& caption) {
    // Shows a message only when `News` returns something.
    if (auto news = watch.News()) host::plainMessage(caption, *news);
}
