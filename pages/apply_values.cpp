/*
 * Applies "name=value" assignments to a copy of a module's parameter record the way the dialog
 * pages would. parseLines turns text into pairs. applyValues opens a SheetModel over the record,
 * sorts the values into page order and sets them page by page. It then takes the printer
 * page-layout values (CDbdr) apart from the rest, runs the sheet's OK check and writes back. Any
 * refusal returns the original CDb and CDbdr with the message and the name concerned.
 * describePages writes the current values as lines that parseLines and applyValues accept again.
 */
#include "pages/apply_values.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "widgets/pattern.h"

namespace rules {
namespace {

// The unsigned char cast keeps isspace defined for bytes above 127, such as UTF-8 umlauts. It also
// trims a trailing CR, so CRLF text parses.
std::string trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

Verdict notTaken(std::string text) {
    Verdict v;
    v.accepted = false;
    v.plainText = std::move(text);
    return v;
}

// ---- the page layout of the printer output (its dialog's OK) -----------------------

const char* const kLineEnds[] = {"CR", "LF", "CR LF", "LF CR"};

// `lineEnd` is a 1-based index into kLineEnds: 1 CR, 2 LF, 3 CR LF, 4 LF CR.
struct Layout {
    int leftMargin = 0, linesPerPage = 0, lineEnd = 1;
};

Layout layoutOf(const CDbdr& dr) {
    // A stored line end outside 1..4, e.g. 0, is read as 1 (CR), so kLineEnds[lineEnd - 1] stays
    // in range.
    return {dr.byLeftMargin, dr.byLinesPerPage, dr.byLineEnd >= 1 && dr.byLineEnd <= 4 ? dr.byLineEnd : 1};
}

// nullopt: taken.
std::optional<Verdict> takeLayout(Layout& l, const std::string& fullName, const std::string& name,
                                  const std::string& value) {
    if (name == "byLeftMargin" || name == "byLinesPerPage") {
        // Text the page's pattern calls invalid is refused before any number is read. Otherwise
        // the page's own check decides, and its corrected value is what gets stored.
        if (ptp::matchPattern("[0-9]{3}", value) == ptp::MatchResult::Invalid)
            return notTaken("Der Wert \"" + value + "\" ist für " + fullName + " nicht zulässig.");
        const bool left = name == "byLeftMargin";
        Verdict f = left ? checkLeftMargin(readNumber(value), l.leftMargin)
                         : checkLinesPerPage(readNumber(value), l.linesPerPage);
        if (!f.accepted) return f;
        (left ? l.leftMargin : l.linesPerPage) = f.value;
        return std::nullopt;
    }
    if (name == "byLineEnd") {
        // The match is exact: "CR LF" gives 3, while "crlf" or "CRLF" is refused.
        for (int i = 0; i < 4; ++i)
            if (value == kLineEnds[i]) {
                l.lineEnd = i + 1;
                return std::nullopt;
            }
        return notTaken("Der Wert \"" + value + "\" ist für " + fullName + " nicht zulässig. CR, LF, CR LF oder LF CR.");
    }
    return notTaken(fullName + " kann bei diesem Modul und Protokoll nicht eingestellt werden.");
}

// The names a sheet takes, for the message about a name it does not know.
std::string knownNames(const SheetModel& sheet) {
    // Names are listed in field order, each once, even when several fields share a name. Printer
    // sheets add the three layout names.
    std::string out;
    std::set<std::string> seen;
    for (const auto& f : sheet.fields())
        if (seen.insert(f.info->name).second) out += (out.empty() ? "" : ", ") + std::string(f.info->name);
    if (sheet.sheet() == Sheet::CP730_Printer || sheet.sheet() == Sheet::CP731_Printer)
        out += ", CDbdr.byLeftMargin, CDbdr.byLinesPerPage, CDbdr.byLineEnd";
    return out;
}

}  // namespace

// Splits at the first '=', so "a = b=c" gives name "a" and value "b=c". An empty name is refused;
// an empty value is allowed.
std::optional<NameValue> parseAssignment(std::string_view text) {
    const size_t eq = text.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    NameValue nv{trim(text.substr(0, eq)), trim(text.substr(eq + 1))};
    if (nv.name.empty()) return std::nullopt;
    return nv;
}

// Line numbers count every line from 1, blank and '#' lines included. The first line with no '='
// stops parsing: `badLine` holds its number and `values` keeps the lines before it.
ParsedLines parseLines(std::string_view text) {
    ParsedLines out;
    int number = 0;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        const std::string line = trim(text.substr(0, nl));
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        ++number;
        if (line.empty() || line[0] == '#') continue;
        auto nv = parseAssignment(line);
        if (!nv) {
            out.badLine = number;
            return out;
        }
        out.values.push_back(*nv);
    }
    return out;
}

ApplyResult applyValues(const SheetContext& sctx, const CDb& db, const CDbdr& dr,
                        const std::vector<NameValue>& values) {
    ApplyResult out;
    out.db = db;
    out.dr = dr;
    // Restores the original records, so a refusal never hands back values that were already set.
    // It returns a copy of `out`.
    auto refuse = [&](Verdict v, const std::string& name) {
        v.accepted = false;
        out.ok = false;
        out.refusal = v;
        out.text = messageText(v);
        out.name = name;
        out.db = db;
        out.dr = dr;
        return out;
    };
    // An empty list opens no sheet, so it gets no OK check and no notices.
    if (values.empty()) {
        out.ok = true;
        return out;
    }
    auto sheet = SheetModel::open(sctx, db);
    if (!sheet) return refuse(notTaken("Für dieses Modul und Protokoll gibt es keine Parameterseiten."), values.front().name);
    if (sheet->readOnly())
        return refuse(notTaken("Im Online-Betrieb können die Parameter nicht geändert werden."), values.front().name);

    // Sort the values into the order the pages take them; a name given twice is an error.
    const auto fields = sheet->fields();
    // byV24Signals is sorted into byFlowCtrl's place but is set under its own name. -1 marks a
    // name the sheet does not have.
    auto orderOf = [&](const std::string& name) -> int {
        const std::string& key = name == "byV24Signals" ? std::string("byFlowCtrl") : name;
        for (size_t i = 0; i < fields.size(); ++i)
            if (key == fields[i].info->name) return static_cast<int>(i);
        return -1;
    };
    struct Item {
        const NameValue* nv;
        std::string name;  // without "CDb."
        int order;
    };
    std::vector<Item> items;
    std::vector<std::pair<const NameValue*, std::string>> layoutItems;
    std::set<std::string> seen;
    const bool printer = sheet->sheet() == Sheet::CP730_Printer || sheet->sheet() == Sheet::CP731_Printer;
    for (const auto& nv : values) {
        std::string name = nv.name;
        // "CDb." is stripped before the duplicate check, so "byBaud" and "CDb.byBaud" count as the
        // same name and refuse each other. Layout names keep "CDbdr." in `seen`.
        const bool layout = name.rfind("CDbdr.", 0) == 0;
        if (name.rfind("CDb.", 0) == 0) name = name.substr(4);
        if (!seen.insert(layout ? name : "CDb." + name).second)
            return refuse(notTaken(nv.name + " ist mehrfach angegeben."), nv.name);
        if (layout) {
            name = name.substr(6);
            if (!printer)
                return refuse(notTaken(nv.name + " kann bei diesem Modul und Protokoll nicht eingestellt werden."), nv.name);
            layoutItems.emplace_back(&nv, name);
            continue;
        }
        const int order = orderOf(name);
        if (order < 0)
            return refuse(notTaken(nv.name + " kann bei diesem Modul und Protokoll nicht eingestellt werden. Möglich sind: " +
                                   knownNames(*sheet) + "."),
                          nv.name);
        items.push_back({&nv, name, order});
    }
    // Stable, so values with the same order keep the order they were given in.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.order < b.order; });

    // Page by page: show the page (the page left behind is checked), then its values.
    for (size_t i = 0; i < items.size();) {
        const int page = sheet->pageOf(items[i].name);
        std::vector<Item> pending;
        // Takes the following run of values on the same page. This relies on fields() being in
        // page order, so after sorting each page's values sit together.
        for (; i < items.size() && sheet->pageOf(items[i].name) == page; ++i) pending.push_back(items[i]);
        // Leaving the current page can be refused. That refusal belongs to no single value, so it
        // carries no name.
        Verdict left = sheet->selectPage(page);
        if (!left.accepted) return refuse(left, {});
        // A value whose control is disabled for now waits until the page's other values are in.
        while (!pending.empty()) {
            std::vector<Item> later;
            std::optional<std::pair<SheetModel::SetResult, Item>> firstBlocked;
            for (const auto& it : pending) {
                // wRecvDbNo=0 is the receive box left unused, as `show --pages` prints it.
                auto r = it.name == "wRecvDbNo" && it.nv->value == "0" ? sheet->setToggle(Toggle::CpuBox, false)
                                                                        : sheet->set(it.name, it.nv->value);
                if (r.verdict.accepted) continue;
                if (r.why != SheetModel::Refusal::Disabled) {
                    ApplyResult bad = refuse(r.verdict, it.nv->name);
                    // The correction is reported only when the page would put in a text other than
                    // the one given.
                    if (!r.correctedText.empty() && r.correctedText != it.nv->value)
                        bad.correction = "Die Seite würde " + it.nv->name + "=" + r.correctedText +
                                         " einsetzen; es wurde nichts gespeichert.";
                    return bad;
                }
                if (!firstBlocked) firstBlocked.emplace(r, it);
                later.push_back(it);
            }
            if (later.size() == pending.size()) return refuse(firstBlocked->first.verdict, firstBlocked->second.nv->name);
            pending = std::move(later);
        }
    }

    // The page layout dialog's OK: its header and footer lines are those already stored.
    if (!layoutItems.empty()) {
        // Starts from the stored layout and applies the given layout values in order. The result
        // is checked against the stored header and footer line counts, and it reaches `out.dr`
        // only after every check passes.
        Layout l = layoutOf(dr);
        for (const auto& [nv, name] : layoutItems)
            if (auto bad = takeLayout(l, nv->name, name, nv->value)) return refuse(*bad, nv->name);
        Verdict v = checkPageLayout(l.linesPerPage, dr.byHeaderLines >= 1, dr.byHeaderLines >= 2, dr.byFooterLines >= 1,
                                    dr.byFooterLines >= 2)
                        .verdict;
        if (!v.accepted) return refuse(v, {});
        out.dr.byLeftMargin = static_cast<uint8_t>(l.leftMargin);
        out.dr.byLinesPerPage = static_cast<uint8_t>(l.linesPerPage);
        out.dr.byLineEnd = static_cast<uint8_t>(l.lineEnd);
    }

    // The sheet's OK check runs over all pages like the dialog's OK button, and only then is the
    // record written back. Opening notices come first, then those from OK.
    auto ok = sheet->ok();
    if (!ok.verdict.accepted) return refuse(ok.verdict, {});
    sheet->writeBack(out.db);
    out.notices = sheet->openingNotices();
    out.notices.insert(out.notices.end(), ok.notices.begin(), ok.notices.end());
    out.ok = true;
    return out;
}

// Fills only the check context and the protocol; the rest of SheetContext keeps its defaults.
ApplyResult applyValues(const CheckContext& ctx, int protocol, const CDb& db, const CDbdr& dr,
                        const std::vector<NameValue>& values) {
    SheetContext s;
    s.check = ctx;
    s.protocol = protocol;
    return applyValues(s, db, dr, values);
}

// Writes one line for each field on each page, in field order, preceded by a comment with its
// label and allowed values. For printer sheets the layout follows in the forms takeLayout accepts,
// so the output can be read back through parseLines and applyValues.
std::string describePages(const SheetModel& sheet, const CDbdr* layout) {
    std::string out = "# " + std::string(sheet.className()) + " \"" + sheet.title() + "\"\n";
    const auto fields = sheet.fields();
    const auto& pages = sheet.pages();
    for (size_t p = 0; p < pages.size(); ++p) {
        out += "# Seite " + std::to_string(p + 1) + ": " + pages[p].title + " (" + pages[p].className + ")\n";
        for (const auto& f : fields) {
            if (sheet.pageOf(f.info->name) != static_cast<int>(p)) continue;
            // what the value means and which ones the field takes
            const std::string allowed = allowedValues(f);
            out += "# " + plainLabel(f) + (allowed.empty() ? "" : ": " + allowed) + "\n";
            out += std::string(f.info->name) + "=" + f.text + "\n";
        }
    }
    if (layout && (sheet.sheet() == Sheet::CP730_Printer || sheet.sheet() == Sheet::CP731_Printer)) {
        const Layout l = layoutOf(*layout);
        out += "# Seitenlayout\n";
        out += "CDbdr.byLeftMargin=" + std::to_string(l.leftMargin) + "\n";
        out += "CDbdr.byLinesPerPage=" + std::to_string(l.linesPerPage) + "\n";
        out += "CDbdr.byLineEnd=" + std::string(kLineEnds[l.lineEnd - 1]) + "\n";
    }
    return out;
}

}  // namespace rules
