// The firmware dialog offscreen against a station in this process: what it shows of the module
// and the update set, the transfer with its progress and messages, Cancel, Enter, a controller
// not in STOP, and the English texts of a CP 830.
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

#include "app/app_settings.h"
#include "document/codes.h"
#include "document/ptp_doc.h"
#include "host/messages.h"
#include "online/firmware_transfer.h"
#include "online/online_connection.h"
#include "online/station_trouble.h"
#include "online/ui/firmware_dialog.h"
#include "online/ui/pump.h"
#include "online/y5lib.h"
#include "tests/support/memory_registry.h"
#include "tools/cpsim/firmware_records.h"
#include "tools/cpsim/ident_records.h"
#include "tools/cpsim/station.h"
#include "tools/sample_firmware/sample_firmware.h"

namespace {

// A station with one module (every module address) and an update set in a folder of its own.
struct Bench {
    // The Bench constructor wires the firmware and ident record servers into the in-process
    // station. It routes the default access point there and writes an update set of size bytes
    // into the temporary folder. It then stores that set's header path in the registry and starts
    // recording messages; the dialogs in the tests find the station and the set only through these
    // steps.
    explicit Bench(cpsim::FirmwareRecords::Options options = {}, std::size_t size = 3000,
                   cpsim::IdentRecords::Form form = cpsim::IdentRecords::Form::Long)
        : firmware(std::make_shared<cpsim::FirmwareRecords>(options)) {
        station.AddRecordServer(firmware);
        station.AddRecordServer(std::make_shared<cpsim::IdentRecords>(form, cpsim::ModuleIdent()));
        // Connections to the default access point now reach the in-process station; the destructor
        // routes it back to nothing so later tests do not inherit this station.
        online::RouteAccessPoint(online::kDefaultAccessPoint, cpsim::InProcess(station));
        samplefw::Options o;
        o.size = size;
        samplefw::WriteUpdateSet(dir.path().toStdString(), o);
        // The dialog reads this current-user value to fill its index path, which is why the tests
        // compare indexPath with header().
        registry.write(host::Hive::CurrentUser, online::kFwRegistryKey, online::kFwRegistryValue, header());
        // The service is created last and, being declared after messages, is destroyed before it,
        // so it never outlives the recorder it forwards to.
        service = std::make_unique<host::ScopedMessageService>(messages);
    }
    ~Bench() { online::RouteAccessPoint(online::kDefaultAccessPoint, {}); }
    std::string header() const { return dir.path().toStdString() + "/header.upd"; }
    // The messages shown, without the document's note that there is no project.
    QList<int> ids() const {
        // Only a message with id 0 whose text starts with kNoObjectSetMessage is skipped; any
        // other id 0 message is still listed, so a test expecting no messages fails on it.
        QList<int> out;
        for (const auto& m : messages.shown)
            if (m.id != 0 || !m.text.starts_with(kNoObjectSetMessage)) out << m.id;
        return out;
    }

    // QTemporaryDir removes the folder with the update set when the Bench goes away, so each test
    // writes its own set.
    QTemporaryDir dir;
    cpsim::Station station;
    // Shared with the station so a test can inspect what the station received through Image() and
    // Jobs().
    std::shared_ptr<cpsim::FirmwareRecords> firmware;
    support::MemoryRegistry registry;
    // Collects every message box the code under test shows; answer() preloads the reply given to a
    // question.
    host::RecordingMessages messages;
    std::unique_ptr<host::ScopedMessageService> service;
};

// Looks the name up as a label, then a button, then a line edit; a missing widget yields a text
// naming it, so QCOMPARE prints which name was not found.
QString text(QWidget& w, const char* name) {
    if (auto* l = w.findChild<QLabel*>(name)) return l->text();
    if (auto* b = w.findChild<QPushButton*>(name)) return b->text();
    if (auto* e = w.findChild<QLineEdit*>(name)) return e->text();
    return QString("<missing %1>").arg(name);
}

}  // namespace

class FirmwareDialogTest : public QObject {
    Q_OBJECT
private slots:
    void showsModuleAndSelectedVersion() {
        Bench bench;
        AppSettings app;
        CPtpDoc doc(app);
        doc.m_nModuleType = kCP731;
        CFirmwareDialog dialog(doc, true, true, &bench.registry);
        // Reading the module asks the station, here the one routed by Bench, for the ident records
        // that fill the labels below.
        dialog.ReadModule();
        QCOMPARE(text(dialog, "moduleLabel"), QString(" CP731"));
        QCOMPARE(text(dialog, "moduleVersion"), QString("V2.1.3"));
        QCOMPARE(text(dialog, "selectedVersion"), QString("V2.1.3"));
        QCOMPARE(text(dialog, "indexPath"), QString::fromStdString(bench.header()));
        QVERIFY(bench.ids().isEmpty());
        // The Long ident form reports firmware, so the document is not flagged.
        QCOMPARE(doc.m_bFirmwareMissing, 0);

        // a path without "header.upd" is emptied and names no version
        dialog.SetIndexPath(bench.dir.path() + "/bg_abl.upd");
        QCOMPARE(text(dialog, "indexPath"), QString());
        QCOMPARE(text(dialog, "selectedVersion"), QString("- - - - - - - -"));
    }

    void moduleWithoutFirmware() {
        // The Missing ident form reports no firmware version; the update set is only 100 bytes
        // since nothing is transferred.
        Bench bench({}, 100, cpsim::IdentRecords::Form::Missing);
        AppSettings app;
        CPtpDoc doc(app);
        doc.m_nModuleType = kCP830;
        CFirmwareDialog dialog(doc, false, true, &bench.registry);
        dialog.ReadModule();
        QCOMPARE(text(dialog, "moduleVersion"), QString("- - - - - - - -"));
        // A station that answers without firmware sets the flag, unlike the unreachable station in
        // the next test.
        QCOMPARE(doc.m_bFirmwareMissing, 1);
    }

    // Without a station nothing is read and nothing is sent: the module is not taken for one
    // without firmware (closing the program must not ask about it), and after the messages the
    // user reads where no station was found and what to check.
    void noStationMarksNoFirmwareMissing() {
        // a port that refuses connections: bound, never listening
        const int closed = ::socket(AF_INET, SOCK_STREAM, 0);
        // Port 0 from the zeroed address lets the system pick a free port; getsockname reads it
        // back for the endpoint.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QVERIFY(::bind(closed, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0);
        socklen_t length = sizeof a;
        QVERIFY(::getsockname(closed, reinterpret_cast<sockaddr*>(&a), &length) == 0);
        const QString endpoint = QString("127.0.0.1:%1").arg(ntohs(a.sin_port));
        support::MemoryRegistry registry;
        // The access point's Endpoint under the local-machine hive points the connection at the
        // refusing port.
        registry.write(host::Hive::LocalMachine, std::string(online::kAccessPointKey) + online::kDefaultAccessPoint,
                       "Endpoint", endpoint.toStdString());
        // The global registry is replaced for online code here and must be reset to null at the
        // end, or later tests would still see this endpoint.
        online::SetRegistry(&registry);
        host::RecordingMessages messages;
        host::ScopedMessageService service(messages);
        // Both modules are tried with the same unreachable endpoint; messages are cleared each
        // round so the index checks see only this round's messages.
        for (int module : {kCP731, kCP830}) {
            messages.shown.clear();
            AppSettings app;
            CPtpDoc doc(app);
            doc.m_nModuleType = module;
            CFirmwareDialog dialog(doc, module == kCP731, true, &registry);
            dialog.ReadModule();
            QCOMPARE(text(dialog, "moduleVersion"), QString("- - - - - - - -"));
            QCOMPARE(doc.m_bFirmwareMissing, 0);
            QVERIFY(!messages.shown.empty());
            // The next-to-last message carries kFwNotConnected, and the last one is a German plain
            // text that must name the endpoint tried.
            QCOMPARE(messages.shown[messages.shown.size() - 2].id, online::kFwNotConnected);
            const QString plain = QString::fromStdString(messages.shown.back().text);
            QVERIFY2(plain.startsWith("Keine Verbindung zur Station: unter " + endpoint), qPrintable(plain));
        }
        online::SetRegistry(nullptr);
        ::close(closed);
    }

    // The window shows the wait cursor while a station keeps it waiting, and only then.
    void waitCursorWhileAStationKeepsUsWaiting() {
        // The override cursor must stay unset until a station is reported slow.
        InstallWaitCursor();
        QVERIFY(!QGuiApplication::overrideCursor());
        online::TellSlowStation(true, "127.0.0.1:1", 5000);
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Reporting the same station as no longer slow removes the wait cursor again.
        online::TellSlowStation(false, "127.0.0.1:1", 5000);
        QVERIFY(!QGuiApplication::overrideCursor());
        // Both hooks are cleared so later tests run without the notice and indicator installed
        // here.
        online::SetSlowStationNotice({});
        online::SetWaitIndicator({});
    }

    void transferToTheEnd() {
        Bench bench({}, 3000);
        AppSettings app;
        CPtpDoc doc(app);
        doc.m_nModuleType = kCP731;
        CFirmwareDialog dialog(doc, true, true, &bench.registry);
        dialog.show();
        // The reply is queued before the click so the question asked before the transfer is
        // answered Yes.
        bench.messages.answer(host::kYes);
        QTest::mouseClick(dialog.findChild<QPushButton*>("loadFirmware"), Qt::LeftButton);
        // The transfer runs while the event loop is pumped; 20 seconds bound the wait.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.TransferRunning(), 20000);
        QCOMPARE(bench.ids(), (QList<int>{2033, 2035}));
        QCOMPARE(QString::fromStdString(bench.messages.shown.back().title), QString("Firmware laden"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(text(dialog, "percent"), QString("100"));
        QCOMPARE(dialog.findChild<QProgressBar*>("progress")->value(), 100);
        // The station's image must match the sample image built with the same 3000 bytes Bench
        // wrote.
        QVERIFY(bench.firmware->Image() == samplefw::MakeImage(3000));
        QCOMPARE(doc.m_bFirmwareMissing, 0);
    }

    void cancelDuringTheTransfer() {
        cpsim::FirmwareRecords::Options slow;
        slow.untouchedAnswers = 1;  // one second's wait per block: time to press Cancel
        Bench bench(slow, 3000);
        AppSettings app;
        CPtpDoc doc(app);
        doc.m_nModuleType = kCP731;
        CFirmwareDialog dialog(doc, true, true, &bench.registry);
        dialog.show();
        bench.messages.answer(host::kYes);
        // Starting directly, not by click, lets the test check the running state at once.
        dialog.StartTransfer();
        QVERIFY(dialog.TransferRunning());
        // QTRY waits, since the controls may be disabled only after events are processed.
        QTRY_VERIFY(!dialog.findChild<QPushButton*>("loadFirmware")->isEnabled());
        QVERIFY(!dialog.findChild<QPushButton*>("findFile")->isEnabled());
        QVERIFY(!dialog.findChild<QLineEdit*>("indexPath")->isEnabled());
        QTest::mouseClick(dialog.findChild<QPushButton*>("cancel"), Qt::LeftButton);
        QVERIFY2(dialog.isVisible(), "Cancel during a transfer only asks it to end");
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.TransferRunning(), 20000);
        QCOMPARE(bench.ids(), (QList<int>{2033, 2034}));
        // A cancelled transfer leaves the module flagged as missing firmware.
        QCOMPARE(doc.m_bFirmwareMissing, 1);
        // The last job the station received has command 0.
        QCOMPARE(bench.firmware->Jobs().back().command, 0);
        QVERIFY(!dialog.isVisible());
    }

    void controllerNotInStopKeepsTheDialog() {
        Bench bench;
        // With the controller in run state the transfer stops before any job reaches the station,
        // and the dialog stays open for another try.
        bench.station.SetState(cpsim::kRun);
        AppSettings app;
        CPtpDoc doc(app);
        doc.m_nModuleType = kCP731;
        CFirmwareDialog dialog(doc, true, true, &bench.registry);
        dialog.show();
        dialog.StartTransfer();
        QTRY_VERIFY(!dialog.TransferRunning());
        QCOMPARE(bench.ids(), (QList<int>{2003}));
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.findChild<QPushButton*>("loadFirmware")->isEnabled());
        QVERIFY(bench.firmware->Jobs().empty());
    }

    void enterPressesNothing() {
        Bench bench;
        AppSettings app;
        CPtpDoc doc(app);
        doc.m_nModuleType = kCP731;
        CFirmwareDialog dialog(doc, true, true, &bench.registry);
        dialog.show();
        // Return is pressed with focus on each of these three widgets; none may close the dialog
        // or start a transfer.
        for (const char* focus : {"indexPath", "loadFirmware", "cancel"}) {
            dialog.findChild<QWidget*>(focus)->setFocus();
            QTest::keyClick(&dialog, Qt::Key_Return);
            QVERIFY2(dialog.isVisible(), focus);
            QVERIFY2(!dialog.TransferRunning(), focus);
        }
        QVERIFY(bench.ids().isEmpty());
    }

    void englishTextsForACp830InLanguageE() {
        Bench bench;
        struct Case {
            int module;
            char language;
            const char* title;
            const char* load;
            const char* find;
            const char* label;
        };
        // Only a CP830 with language 'E' gets English texts; language 'A' or another module keeps
        // the German ones.
        const Case cases[] = {
            {kCP830, 'E', "Firmware Update", "&Load Firmware", "&Find File...", " CP830"},
            {kCP830, 'A', "Firmware-Update", "&Firmware laden", "&Datei suchen...", " CP830"},
            {kCP731, 'E', "Firmware-Update", "&Firmware laden", "&Datei suchen...", " CP731"},
            {kCP8312, 'E', "Firmware-Update", "&Firmware laden", "&Datei suchen...", " CP831"},
        };
        for (const auto& c : cases) {
            AppSettings app;
            app.language = c.language;
            CPtpDoc doc(app);
            doc.m_nModuleType = c.module;
            // The third argument is false only for the CP8312, whose label still reads CP831.
            CFirmwareDialog dialog(doc, c.module == kCP731, c.module != kCP8312, &bench.registry);
            QCOMPARE(dialog.windowTitle(), QString(c.title));
            QCOMPARE(text(dialog, "loadFirmware"), QString(c.load));
            QCOMPARE(text(dialog, "findFile"), QString(c.find));
            QCOMPARE(text(dialog, "moduleLabel"), QString(c.label));
        }
    }

    void findFileTakesTheChosenIndex() {
        Bench bench;
        AppSettings app;
        CPtpDoc doc(app);
        doc.m_nModuleType = kCP731;
        CFirmwareDialog dialog(doc, true, true, &bench.registry);
        // The path is emptied first so the later comparison shows it was filled by the chosen
        // file.
        dialog.SetIndexPath(QString());
        // A header in a folder that does not exist yields message 2021 and leaves the index path
        // empty.
        QString chosen = bench.dir.path() + "/missing/header.upd";
        // The file picker is replaced by this hook, which returns whatever chosen holds at the
        // time of each click.
        dialog.chooseFile = [&chosen](QWidget*) { return chosen; };
        QTest::mouseClick(dialog.findChild<QPushButton*>("findFile"), Qt::LeftButton);
        QCOMPARE(bench.ids(), (QList<int>{2021}));
        QCOMPARE(text(dialog, "indexPath"), QString());
        chosen = QString::fromStdString(bench.header());
        QTest::mouseClick(dialog.findChild<QPushButton*>("findFile"), Qt::LeftButton);
        QCOMPARE(text(dialog, "indexPath"), chosen);
        QCOMPARE(text(dialog, "selectedVersion"), QString("V2.1.3"));
    }
};

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed
// because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(FirmwareDialogTest)
#include "firmware_dialog_test.moc"
