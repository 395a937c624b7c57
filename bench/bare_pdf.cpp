// The yardstick of the PDF measurement: the same lines as a printout, through a bare QPdfWriter
// (A4, 300 dots per inch, the print font, as many lines a page as fit), without page frame,
// document or project.
//   bare_pdf LINES_FILE OUT.pdf
#include <QFile>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextStream>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    static char name[] = "bare_pdf", option[] = "-platform", platform[] = "offscreen";
    static char* args[] = {name, option, platform, nullptr};
    int count = 3;
    QGuiApplication app(count, args);
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) return 1;
    const QStringList lines = QString::fromUtf8(in.readAll()).split('\n');
    QPdfWriter pdf(QString::fromLocal8Bit(argv[2]));
    pdf.setResolution(300);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    QPainter painter(&pdf);
    QFont font(QStringLiteral("Liberation Mono"));
    font.setPixelSize(41);
    painter.setFont(font);
    const QFontMetrics fm(font, &pdf);
    const int perPage = pdf.height() / fm.height() - 1;
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0 && i % perPage == 0) pdf.newPage();
        painter.drawText(0, (i % perPage + 1) * fm.height(), lines[i]);
    }
    return 0;
}
