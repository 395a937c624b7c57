#pragma once
// The parameter printout: the document's parameters as plain text lines in a fixed-pitch
// layout — the module's identification, then the section of the configured protocol (for
// the printer also page layout, character set, control characters and message texts; for a
// loadable driver the lines its library's DoDruck adds). Print, preview, PDF and
// `ptpcfg print` all render this one list.
#include <cstddef>
#include <string>
#include <vector>

#include "view/print_pages.h"

class CPtpDoc;

namespace printout {

// The printout lines of the document, in order; an empty string is an empty line. Changes
// nothing in the document. A driver library that cannot be loaded or has no DoDruck leaves
// the driver section with its head lines.
std::vector<std::string> BuildPrintout(const CPtpDoc& doc);

// The module's name in the printout: its object name, or its name from the start-up string
// when it has none.
std::string ModuleName(const CPtpDoc& doc);

// The text padded with blanks to `width` characters (UTF-8 counted by character), left- or
// right-aligned as printf's "%-Ns" and "%Ns" do; longer texts are kept whole.
std::string PadRight(const std::string& text, size_t width);
std::string PadLeft(const std::string& text, size_t width);
// Characters of a UTF-8 text.
size_t CharCount(const std::string& text);

}  // namespace printout
