// The window's "Druckvorschau" of a printout, offscreen: the preview widget drawing every page
// through the program's renderer and leaving the job in the page-layout object of the project
// that QORB4_PROJECT names, against the same widget drawing the same lines bare, in one run.
//   bench_preview LINES_FILE [RUNS]
// Prints the median of each, the pages and the ratio.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "host/project.h"
#include "view/print_job.h"
#include "view/ui/print_printout.h"

namespace {

// Milliseconds from making the preview to all its pages drawn.
double timePreview(const std::function<void(QPrinter*)>& paint, int& pages) {
    QElapsedTimer timer;
    timer.start();
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    QPrintPreviewWidget preview(&printer);
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, paint);
    preview.resize(900, 800);
    preview.updatePreview();
    pages = preview.pageCount();
    return timer.nsecsElapsed() / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_preview LINES_FILE [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    host::OpenProjectFromEnvironment();
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) return 1;
    printout::PrintSource source;
    for (const QByteArray& line : in.readAll().split('\n')) source.lines.push_back(line.toStdString());
    source.texts = {"TARVIK Y5", "Anlage", "Halle", "Parlino", "Quenral AG", ""};
    const QStringList bare = [&] {
        QStringList l;
        for (const auto& s : source.lines) l << QString::fromStdString(s);
        return l;
    }();

    std::vector<double> program, baseline;
    int programPages = 0, baselinePages = 0;
    for (int run = 0; run < runs; ++run) {
        printout::PrintedPages printed;
        program.push_back(timePreview(
            [&](QPrinter* printer) {
                QPainter painter(printer);
                printed = printui::PrintPrintout(source, painter, *printer);
            },
            programPages));
        printout::RecordPrintedPages(source, printed);  // as the window does when the preview closes
        baseline.push_back(timePreview(
            [&](QPrinter* printer) {
                QPainter painter(printer);
                QFont font(QStringLiteral("Liberation Mono"));
                font.setPixelSize(std::max(1, 41 * printer->logicalDpiY() / 300));
                painter.setFont(font);
                const int height = QFontMetrics(font, printer).height();
                const int perPage = std::max(1, printer->height() / height - 1);
                for (int i = 0; i < bare.size(); ++i) {
                    if (i > 0 && i % perPage == 0) printer->newPage();
                    painter.drawText(0, (i % perPage + 1) * height, bare[i]);
                }
            },
            baselinePages));
    }
    const double p = median(program), b = median(baseline);
    std::printf("preview, program:  median %7.1f ms, %d pages\n", p, programPages);
    std::printf("preview, baseline: median %7.1f ms, %d pages (bare lines in the same widget)\n", b, baselinePages);
    std::printf("preview ratio:     %.2f (target at most 1.5)\n", p / b);
    return 0;
}
