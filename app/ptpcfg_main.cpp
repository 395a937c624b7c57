#include <dlfcn.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/cli.h"
#include "app/configuration.h"

namespace {

// print --pdf draws the pages as the window prints them, with the renderer of the PDF library
// beside the program; it is loaded here, at the first PDF, and stays loaded.
std::string WritePdf(const printout::PrintSource& source, const std::string& file, printout::PrintedPages& printed) {
    static printout::PdfWriter writer = nullptr;
    static std::string failure;
    if (!writer && failure.empty()) {
        const std::string path = config::ProgramFolder() + "/" + printout::kPdfLibraryName;
        if (void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            using Entry = printout::PdfWriter (*)();
            if (auto entry = reinterpret_cast<Entry>(::dlsym(library, printout::kPdfEntryName))) writer = entry();
        }
        if (!writer) {
            const char* why = ::dlerror();
            failure = "die PDF-Bibliothek " + path + " kann nicht geladen werden" + (why ? std::string(": ") + why : "");
        }
    }
    return writer ? writer(source, file, printed) : failure;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    cli::SetPdfWriter(&WritePdf);
    std::string out;
    int rc = cli::kFailure;
    // Whatever goes wrong inside, the command ends with a line and an exit code, never an abort.
    try {
        rc = cli::Run(args, out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ptpcfg: abgebrochen: %s\n", e.what());
        return cli::kFailure;
    }
    std::fputs(out.c_str(), stdout);
    return rc;
}
