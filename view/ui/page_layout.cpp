/*
 * Draws the page frame around the printout and supplies the print font, both sized from the paint
 * device's vertical logical resolution so the same millimetre sizes hold on screen, printer and
 * PDF. DrawPageFrame first works out the frame, the head row, the foot row and the inner line
 * area, and returns that area even without a painter, so a caller can lay out lines before
 * painting. With a painter it also draws the lines and the texts in their cells. ToQRect and
 * FromQRect convert between the object's Rect and QRect.
 */
#include "view/ui/page_layout.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

namespace pagelayout {

// Rect's right and bottom are exclusive edges, so width is right − left; {10,20,110,70} becomes a
// QRect at (10,20) of 100×50.
QRect ToQRect(const Rect& r) {
    return QRect(QPoint(int(r.left), int(r.top)), QSize(int(r.right - r.left), int(r.bottom - r.top)));
}

Rect FromQRect(const QRect& r) { return {r.left(), r.top(), long(r.left()) + r.width(), long(r.top()) + r.height()}; }

namespace {

// Device units of a length in millimetres.
int mm(const QPaintDevice& device, double millimetres) {
    // At 300 dpi, 3.2 mm gives lround(37.8) = 38 pixels and 0.3 mm gives 4; the result is at least
    // 1, so a thin pen never vanishes.
    return std::max(1, int(std::lround(millimetres * device.logicalDpiY() / 25.4)));
}

// A pixel size rather than a point size keeps the frame text the same physical height on every
// device; either listed family serves.
QFont frameFont(const QPaintDevice& device, bool bold) {
    QFont f;
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(mm(device, 3.2));
    f.setBold(bold);
    return f;
}

// One cell of a row: its text, elided to the cell, vertically centred.
void drawCell(QPainter& p, const QPaintDevice& device, const QRect& cell, int pad, const QString& text, bool bold,
              Qt::Alignment align = Qt::AlignLeft) {
    const QFont font = frameFont(device, bold);
    const QFontMetrics fm(font, &device);
    const QRect box = cell.adjusted(pad, 0, -pad, 0);
    p.setFont(font);
    p.drawText(box, int(align | Qt::AlignVCenter), fm.elidedText(text, Qt::ElideRight, box.width()));
}

}  // namespace

QRect DrawPageFrame(QPainter* painter, const QPaintDevice& device, const QRect& area, const Texts& texts,
                    long page) {
    const QFontMetrics fm(frameFont(device, true), &device);
    const int pad = mm(device, 1.5);
    const int pen = mm(device, 0.3);
    // A row holds one line of bold frame text plus padding above and below.
    const int rowHeight = fm.height() + 2 * pad;
    // The frame's line lies inside the area.
    const QRect frame = area.adjusted(pen / 2, pen / 2, -(pen - pen / 2), -(pen - pen / 2));
    const QRect head(frame.left(), frame.top(), frame.width(), rowHeight);
    const QRect foot(frame.left(), frame.top() + frame.height() - rowHeight, frame.width(), rowHeight);
    // The line area starts below the head's dividing line plus padding and ends above the foot's;
    // the sides keep pen and padding clear, and max(0, …) stops a too-small area from getting a
    // negative size.
    const int top = head.top() + head.height() + pen + pad;
    const int bottom = foot.top() - pen - pad;
    const QRect inner(frame.left() + pen + pad, top, std::max(0, frame.width() - 2 * (pen + pad)),
                      std::max(0, bottom - top));
    // Without a painter only the geometry is computed, as BeginPrinting needs for measuring.
    if (!painter) return inner;

    painter->save();
    painter->setPen(QPen(Qt::black, pen));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(frame);
    const int headBottom = head.top() + head.height();
    painter->drawLine(frame.left(), headBottom, frame.left() + frame.width(), headBottom);
    painter->drawLine(frame.left(), foot.top(), frame.left() + frame.width(), foot.top());

    // The head: texts 1 to 3 and the page number; the foot: texts 4 to 6.
    auto cells = [&](const QRect& row, std::initializer_list<double> shares) {
        std::vector<QRect> out;
        int x = row.left();
        size_t i = 0;
        for (double share : shares) {
            // Each cell takes its share of the row width, truncated to int, and the last cell ends
            // at the row's right edge so rounding leaves no gap; a 1000-pixel head splits into
            // 300, 300, 250 and the remaining 150.
            const int right = ++i == shares.size() ? row.left() + row.width() : x + int(row.width() * share);
            out.emplace_back(x, row.top(), right - x, row.height());
            x = right;
        }
        // Dividers go at each cell's left edge except the first, which the frame line already
        // covers.
        for (size_t c = 1; c < out.size(); ++c)
            painter->drawLine(out[c].left(), row.top(), out[c].left(), row.top() + row.height());
        return out;
    };
    const auto headCells = cells(head, {0.30, 0.30, 0.25, 0.15});
    const auto footCells = cells(foot, {1.0 / 3, 1.0 / 3, 1.0 / 3});
    for (int i = 0; i < 3; ++i) {
        // Only the first head text is bold.
        drawCell(*painter, device, headCells[i], pad, QString::fromStdString(texts[i]), i == 0);
        drawCell(*painter, device, footCells[i], pad, QString::fromStdString(texts[3 + i]), false);
    }
    // Page 0 is the measuring call and gets no number; otherwise, for example, "Seite 3" is
    // right-aligned in the narrow fourth head cell.
    if (page > 0) drawCell(*painter, device, headCells[3], pad, QStringLiteral("Seite %1").arg(page), false, Qt::AlignRight);
    painter->restore();
    return inner;
}

QFont PrintFont(const QPaintDevice& device) {
    // Chosen where the system has no font of that name: the one with the same widths.
    static const bool substituted = [] {
        QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
        return true;
    }();
    (void)substituted;
    QFont f;
    f.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")});
    f.setStyleHint(QFont::TypeWriter, QFont::PreferMatch);
    f.setFixedPitch(true);
    // The height is 41 pixels at 300 dpi, scaled by integer arithmetic: at 96 dpi, 41·96/300
    // truncates to 13, and it is never below 1.
    f.setPixelSize(std::max(1, 41 * device.logicalDpiY() / 300));
    f.setWeight(QFont::Normal);
    // Without kerning every character keeps the same advance, so the columns of the fixed-pitch
    // layout line up.
    f.setKerning(false);
    return f;
}

}  // namespace pagelayout
