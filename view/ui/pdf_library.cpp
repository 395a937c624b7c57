// ptpcfg_pdf.so: hands ptpcfg the renderer's PDF writer.
#include "view/pdf_library.h"
#include "view/ui/print_printout.h"

extern "C" printout::PdfWriter ptpcfg_pdf_writer() { return &printui::WritePrintoutPdf; }
