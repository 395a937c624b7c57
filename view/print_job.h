#pragma once
// A print job seen from the document: what it prints (the printout lines, the page-layout texts
// and the instance the page setup chose) and, once the pages are out, what the job leaves in
// the page-layout object. Print, print preview, the PDF of `ptpcfg print` and the window's PDF
// all go this way; the drawing itself is the renderer's (view/ui/print_printout.h).
#include <string>
#include <vector>

#include "view/page_layout_object.h"

class CPtpDoc;

namespace printout {

struct PrintSource {
    std::vector<std::string> lines;  // the printout
    pagelayout::Texts texts;         // the six page-layout texts of the document
    long layoutId = 1;               // the page-layout instance the page setup chose
    std::string title;               // "Parameterausdruck <module>"
};

// What a finished job printed.
struct PrintedPages {
    long instance = 1;          // the page-layout instance of the paper's orientation
    pagelayout::Rect lineArea;  // what the page frame left for the lines
    int lastPage = 0;           // the last page printed; 0: none
    int pages = 0;              // pages printed
};

// Builds the printout and takes the document's page layout.
PrintSource SourceOf(const CPtpDoc& doc);

// The paper's orientation has one place, the document's page-layout instance (odd: portrait):
// the page setup, the printer setup, the print dialog and the preview turn it there, and the
// printer of every print command takes it from there.
bool IsPortrait(const CPtpDoc& doc);
// Turns the document's page layout to the instance of that orientation; true when it changed.
// Nothing is written to the project: a print job or the page setup writes the instance it uses.
bool SetPortrait(CPtpDoc& doc, bool portrait);

// Leaves the job in the page-layout object of the paper's orientation as the host expects it
// after printing (the six texts, the lines' rectangle, the last page printed), in one write of
// what changed: a second job of the same pages writes nothing. False when the project refused
// the write; the printed pages are not affected by it.
bool RecordPrintedPages(const PrintSource& source, const PrintedPages& printed);

}  // namespace printout
