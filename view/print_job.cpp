/*
 * Links the document to a print job. SourceOf gathers what to print, IsPortrait and SetPortrait
 * read and turn the orientation through the parity of m_nLayoutId, and RecordPrintedPages writes
 * the job's results into the page-layout object.
 */
#include "view/print_job.h"

#include "document/ptp_doc.h"
#include "view/printout.h"

namespace printout {

PrintSource SourceOf(const CPtpDoc& doc) {
    PrintSource s;
    s.lines = BuildPrintout(doc);
    s.texts = doc.m_strPageLayout;
    s.layoutId = doc.m_nLayoutId;
    s.title = "Parameterausdruck " + ModuleName(doc);
    return s;
}

bool IsPortrait(const CPtpDoc& doc) { return pagelayout::IsPortraitInstance(doc.m_nLayoutId); }

bool SetPortrait(CPtpDoc& doc, bool portrait) {
    const long instance = pagelayout::InstanceFor(doc.m_nLayoutId, portrait);
    // An instance that already has that orientation comes back unchanged (portrait 3 stays 3), so
    // false is returned.
    if (instance == doc.m_nLayoutId) return false;
    doc.m_nLayoutId = instance;
    return true;
}

bool RecordPrintedPages(const PrintSource& source, const PrintedPages& printed) {
    pagelayout::LayoutObject layout = pagelayout::LayoutObject::Open(printed.instance);
    layout.setTexts(source.texts);
    layout.setRect(printed.lineArea);
    // With lastPage 0 the page attribute stays as the project held it.
    if (printed.lastPage > 0) layout.setPage(printed.lastPage);
    return layout.Commit();
}

}  // namespace printout
