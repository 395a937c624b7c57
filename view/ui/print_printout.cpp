/*
 * Renders the printout lines onto a paged paint device, which may be a printer, the print
 * preview's printer or a PDF writer. BeginPrinting measures the page once (frame, line area, font
 * metrics, lines per page and page count), and PrintPage draws one page from that job.
 * PrintPrintout loops over a page range and reports which pages it printed. WritePrintoutPdf
 * creates an offscreen GUI application when none exists, so PDF output works from the command
 * line.
 */
#include "view/ui/print_printout.h"

#include <algorithm>
#include <memory>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include "view/printout.h"
#include "view/ui/page_layout.h"

namespace printui {

PrintJob BeginPrinting(const printout::PrintSource& source, const QPaintDevice& device) {
    PrintJob job;
    // This is the device's whole paintable size in device units, and the frame is placed within
    // it.
    job.area = QRect(0, 0, device.width(), device.height());
    job.instance = pagelayout::InstanceForArea(source.layoutId, job.area.width(), job.area.height());
    // A null painter only measures, giving the line area without drawing anything.
    job.lineArea = pagelayout::DrawPageFrame(nullptr, device, job.area, source.texts, 0);

    job.font = pagelayout::PrintFont(device);
    const QFontMetrics fm(job.font, &device);
    // The line step is the font height plus any positive leading, and at least 1 so it is never
    // zero.
    job.lineHeight = std::max(1, fm.height() + std::max(0, fm.leading()));
    job.charWidth = fm.averageCharWidth();
    job.ascent = fm.ascent();
    job.linesPerPage = printout::LinesPerPage(job.lineArea.height(), job.lineHeight);
    job.pageCount = printout::PageCount(source.lines.size(), job.linesPerPage);
    return job;
}

void PrintPage(const printout::PrintSource& source, const PrintJob& job, QPainter& painter, const QPaintDevice& device,
               int page) {
    const QRect area = pagelayout::DrawPageFrame(&painter, device, job.area, source.texts, page);
    painter.save();
    painter.setFont(job.font);
    painter.setPen(Qt::black);
    const auto range = printout::LinesOfPage(page, job.linesPerPage, source.lines.size());
    // Because k starts at 1, the first line sits one line step below the top of the line area,
    // leaving an empty line under the head.
    int k = 1;
    for (size_t i = range.first; i < range.end; ++i, ++k) {
        const int top = area.top() + k * job.lineHeight;
        // drawText takes the baseline, so the ascent is added to the line's top; each line is
        // indented by two average character widths.
        painter.drawText(area.left() + 2 * job.charWidth, top + job.ascent, QString::fromStdString(source.lines[i]));
    }
    painter.restore();
}

printout::PrintedPages PrintPrintout(const printout::PrintSource& source, QPainter& painter, QPagedPaintDevice& device,
                                     int fromPage, int toPage) {
    const PrintJob job = BeginPrinting(source, device);
    printout::PrintedPages printed;
    printed.instance = job.instance;
    printed.lineArea = pagelayout::FromQRect(job.lineArea);
    // A fromPage of 0 means page 1 and a toPage of 0 means the last page, and toPage is capped at
    // the page count; for a 5-page printout, pages 2 to 9 prints pages 2 to 5.
    const int first = std::max(1, fromPage);
    const int last = toPage > 0 ? std::min(toPage, job.pageCount) : job.pageCount;
    for (int page = first; page <= last; ++page) {
        // The device starts on its first page, so newPage comes only before later pages; if it
        // fails, printing stops and only the pages already drawn are counted.
        if (printed.lastPage > 0 && !device.newPage()) break;
        PrintPage(source, job, painter, device, page);
        printed.lastPage = page;
        ++printed.pages;
    }
    return printed;
}

void ApplyLayoutOrientation(long layoutId, QPagedPaintDevice& device) {
    // The device is portrait when the layout id is a portrait instance and landscape otherwise.
    device.setPageOrientation(pagelayout::IsPortraitInstance(layoutId) ? QPageLayout::Portrait : QPageLayout::Landscape);
}

std::string WritePrintoutPdf(const printout::PrintSource& source, const std::string& path,
                             printout::PrintedPages& printed) {
    // Fonts and painting need an application of the window system; this one needs no display.
    static int argc = 3;
    static char name[] = "ptpcfg", option[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    // The window system's notes about a session it does not need (no runtime folder and the
    // like) are no concern of a command; what goes wrong is reported as the result.
    static QtMessageHandler previous = nullptr;
    struct QuietWindowSystem {
        bool active = false;
        void begin() {
            active = true;
            previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
                // Only critical and fatal messages reach the previous handler; debug, info and
                // warning messages are dropped.
                if ((type == QtCriticalMsg || type == QtFatalMsg) && previous) previous(type, context, text);
            });
        }
        // Because quiet is declared before app, it is destroyed after it, so the application's
        // shutdown messages stay quiet too and the old handler returns on every exit path.
        ~QuietWindowSystem() {
            if (active) qInstallMessageHandler(previous);
        }
    } quiet;
    std::unique_ptr<QGuiApplication> app;
    // An existing GUI application is used as it is; a core-only application cannot render fonts,
    // so the function returns a message instead.
    if (!QCoreApplication::instance()) {
        quiet.begin();
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    else if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return "ohne grafische Anwendung kann kein PDF geschrieben werden";

    const QString file = QString::fromStdString(path);
    // QSaveFile writes to a temporary file and replaces the target only at commit, so a failed
    // export leaves an existing file untouched.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return "die Datei " + path + " kann nicht geschrieben werden: " + out.errorString().toStdString();
    QPdfWriter pdf(&out);
    // At 300 dpi the print font gets its 41-pixel base height; the 10 mm margins on A4 shrink the
    // paintable area that BeginPrinting measures.
    pdf.setResolution(300);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    ApplyLayoutOrientation(source.layoutId, pdf);
    pdf.setTitle(QString::fromStdString(source.title));
    pdf.setCreator(QStringLiteral("ptpcfg"));
    QPainter painter;
    if (!painter.begin(&pdf)) {
        // cancelWriting discards the temporary file.
        out.cancelWriting();
        return "die Datei " + path + " kann nicht geschrieben werden";
    }
    printed = PrintPrintout(source, painter, pdf);
    painter.end();
    if (!out.commit())
        return "die Datei " + path + " kann nicht geschrieben werden: " + out.errorString().toStdString();
    // An empty string means success; every failure returns a message instead.
    return {};
}

}  // namespace printui
