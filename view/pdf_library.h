#pragma once
// The PDF writer of `ptpcfg print --pdf`: the renderer on QtGui, in a library of its own that
// ptpcfg loads only when it draws a PDF, so that no other command pays for the GUI libraries.
#include <string>

#include "view/print_job.h"

namespace printout {

// Draws the printed pages of `source` into `file`. Empty on success (`printed` then says what
// was printed), else why the file was not written.
using PdfWriter = std::string (*)(const PrintSource& source, const std::string& file, PrintedPages& printed);

// The library, beside the programs, and its one export: extern "C" PdfWriter ptpcfg_pdf_writer().
constexpr const char kPdfLibraryName[] = "ptpcfg_pdf.so";
constexpr const char kPdfEntryName[] = "ptpcfg_pdf_writer";

}  // namespace printout
