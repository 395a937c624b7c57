#pragma once
// The program's page-layout facility on the paint device: the page frame with the six texts
// and the page number around the printout, and the print font. Needs QtGui only, so the
// command line can print to PDF without a display. The page-layout object whose values it draws
// is core (view/page_layout_object.h).
#include <QFont>
#include <QRect>

#include "view/page_layout_object.h"

class QPainter;
class QPaintDevice;

namespace pagelayout {

// The page frame inside `area` (device units of `device`): a head row with texts 1 to 3 and
// "Seite N", a foot row with texts 4 to 6, a line around all. Page 0 leaves the page number
// out. Draws only with a painter; returns the area inside the frame for the lines.
QRect DrawPageFrame(QPainter* painter, const QPaintDevice& device, const QRect& area, const Texts& texts,
                    long page);

// The print font: "Courier New" 41 dots high at 300 dots per inch, scaled to the device's
// vertical resolution, normal weight, fixed pitch. Where the system has no "Courier New" it is
// Liberation Mono, the font of the same widths.
QFont PrintFont(const QPaintDevice& device);

// The object's rectangle on the device, and back.
QRect ToQRect(const Rect& rect);
Rect FromQRect(const QRect& rect);

}  // namespace pagelayout
