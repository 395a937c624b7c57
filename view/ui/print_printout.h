#pragma once
// Printing the parameter printout: one renderer for the printer, the print preview and PDF
// files. It draws each page's frame (view/ui/page_layout.h) and puts the printout lines into
// the rectangle the frame leaves. It draws from memory only and never touches the project: the
// caller leaves the finished job in the page-layout object (printout::RecordPrintedPages).
// Needs QtGui only.
#include <string>

#include <QFont>
#include <QRect>

#include "view/print_job.h"

class QPainter;
class QPaintDevice;
class QPagedPaintDevice;

namespace printui {

// What the start of a print job finds for a device.
struct PrintJob {
    long instance = 1;   // the page-layout object for the paper's orientation
    QRect area;          // the device's drawing area
    QRect lineArea;      // what the page frame leaves for the lines
    QFont font;          // the print font for the device
    int lineHeight = 1;  // character height + external leading
    int charWidth = 1;   // average character width
    int ascent = 0;
    int linesPerPage = 1;
    int pageCount = 1;
};

// Begins printing on `device`: takes the page-layout instance of the paper's orientation, lets
// the page frame reduce the device's area, and counts lines per page and pages.
PrintJob BeginPrinting(const printout::PrintSource& source, const QPaintDevice& device);

// Prints page `page` (from 1) of the job: the page frame with the page number, then the page's
// lines, the k-th at x = 2 average character widths and y = k line heights inside the frame.
void PrintPage(const printout::PrintSource& source, const PrintJob& job, QPainter& painter, const QPaintDevice& device,
               int page);

// Prints pages `fromPage` to `toPage` (0: from the first, to the last) on the painter's paged
// device, a new page between them. Returns what was printed.
printout::PrintedPages PrintPrintout(const printout::PrintSource& source, QPainter& painter, QPagedPaintDevice& device,
                                     int fromPage = 0, int toPage = 0);

// Turns the device's paper as the page setup chose (odd page-layout instance: portrait).
void ApplyLayoutOrientation(long layoutId, QPagedPaintDevice& device);

// Writes the printed pages as a PDF file (A4, 300 dots per inch, the page setup's orientation).
// Starts a window-system-free application for it when the program has none. Empty on success
// (`printed` then says what was printed), else why the file was not written; an existing file
// is then left as it was.
std::string WritePrintoutPdf(const printout::PrintSource& source, const std::string& file,
                             printout::PrintedPages& printed);

}  // namespace printui
