/*
 * The model behind a protocol property sheet. open() picks the sheet for the module and protocol,
 * fills a private State from the record, and marks page 0 initialised. set() tries each value on a
 * copy of that State through a Taker and keeps the copy only when the value is taken. selectPage()
 * and ok() run the page and sheet checks, and writeBack() encodes only initialised pages after
 * ok() accepted. The State sits behind the owned pointer s_, so the copy and move members copy or
 * hand it over by hand.
 */
#include "pages/sheet_model.h"

#include <cstdio>

#include "pages/sheet_state.h"
#include "resources/strings.h"

namespace rules {

using namespace sheet;

// Builds the text by the field's unit. Lists give their entries, and codes give the meaning
// sentence or else their enabled radio codes. Times and counts give a range only where a spin
// exists: spinMin 1 and spinMax 10 give "1 bis 10", while both 0 give an empty text.
std::string allowedValues(const FieldState& f) {
    std::string out;
    // The separator goes only before later entries, so "a" and "b" give "a, b".
    auto add = [&out](const std::string& v) { out += (out.empty() ? "" : ", ") + v; };
    switch (f.info->unit) {
    case Unit::Choice:
    case Unit::BitsPerSecond:
        for (const auto& c : f.choices) add(c);
        break;
    case Unit::Code:
        // The meaning sentence already names the codes, so the radios are not listed beside it.
        if (!f.meaning.empty()) return f.meaning;
        for (const auto& o : f.options)
            if (o.enabled) add(std::to_string(o.code));
        break;
    case Unit::Flag: out = "0 oder 1"; break;
    case Unit::Hex: out = "0 bis FF (hexadezimal)"; break;
    case Unit::Milliseconds:
    case Unit::Count:
        if (f.spinMin != 0 || f.spinMax != 0) out = std::to_string(f.spinMin) + " bis " + std::to_string(f.spinMax);
        break;
    }
    return out;
}

// The state's label wins over the table's, since it changes with the page. The '&' marks and any
// trailing colons and blanks are removed, so "&Zeit:" gives "Zeit".
std::string plainLabel(const FieldState& f) {
    std::string label = f.label ? *f.label : f.info->label;
    std::erase(label, '&');
    while (!label.empty() && (label.back() == ':' || label.back() == ' ')) label.pop_back();
    return label;
}

// ---- the model -----------------------------------------------------------------------

SheetModel::SheetModel() : s_(new State) {}
SheetModel::~SheetModel() { delete s_; }
// Deep-copies the State, so two models never share page values.
SheetModel::SheetModel(const SheetModel& o)
    : sheet_(o.sheet_), ctx_(o.ctx_), interfaceNo_(o.interfaceNo_), pages_(o.pages_), initialised_(o.initialised_),
      active_(o.active_), accepted_(o.accepted_), given_(o.given_), notices_(o.notices_), s_(new State(*o.s_)) {}
// Builds a whole copy first and then moves it in.
SheetModel& SheetModel::operator=(const SheetModel& o) {
    if (this != &o) {
        SheetModel copy(o);
        *this = std::move(copy);
    }
    return *this;
}
SheetModel::SheetModel(SheetModel&& o) noexcept
    : sheet_(o.sheet_), ctx_(o.ctx_), interfaceNo_(o.interfaceNo_), pages_(std::move(o.pages_)),
      initialised_(std::move(o.initialised_)), active_(o.active_), accepted_(o.accepted_), given_(o.given_),
      notices_(std::move(o.notices_)), s_(o.s_) {
    // Nulling the source's pointer keeps its destructor from deleting the State now owned here.
    o.s_ = nullptr;
}
SheetModel& SheetModel::operator=(SheetModel&& o) noexcept {
    if (this != &o) {
        // The State this model held is released before o's is taken over.
        delete s_;
        sheet_ = o.sheet_;
        ctx_ = o.ctx_;
        interfaceNo_ = o.interfaceNo_;
        pages_ = std::move(o.pages_);
        initialised_ = std::move(o.initialised_);
        active_ = o.active_;
        accepted_ = o.accepted_;
        given_ = o.given_;
        notices_ = std::move(o.notices_);
        s_ = o.s_;
        o.s_ = nullptr;
    }
    return *this;
}

// Gives nullopt where sheetFor finds no sheet. All pages start uninitialised, and openState may
// add notices while it reads the record.
std::optional<SheetModel> SheetModel::open(const SheetContext& ctx, const CDb& db) {
    const auto sheet = sheetFor(ctx.check.moduleType, ctx.protocol);
    if (!sheet) return std::nullopt;
    SheetModel m;
    m.sheet_ = *sheet;
    m.ctx_ = ctx.check;
    m.interfaceNo_ = ctx.interfaceNo;
    m.given_ = db;
    m.pages_ = sheetPages(*sheet, ctx.check);
    m.initialised_.assign(m.pages_.size(), false);
    *m.s_ = openState(ctx.check, *sheet, db, m.notices_);
    // Page 0 is the active page at the start, so its opening counts as done.
    m.initPage(0);
    return m;
}

const char* SheetModel::className() const { return sheetClassName(sheet_); }

// On a CP 8312, the title gains the interface number left-aligned in four places, so 2 gives "2
// ".
std::string SheetModel::title() const {
    std::string t = res::text(10470);
    if (ctx_.moduleType == kCP8312) {
        char no[16];
        std::snprintf(no, sizeof no, "%-4d", interfaceNo_);
        t += ":  " + res::text(10523) + " " + no;
    }
    return t;
}

// An index outside the pages is ignored.
void SheetModel::initPage(int index) {
    if (index >= 0 && index < static_cast<int>(initialised_.size())) initialised_[index] = true;
}

// Pages form the outer loop, so the fields are grouped in the sheet's page order and, within a
// page, follow allEntries. Entries the module lacks are skipped.
std::vector<FieldState> SheetModel::fields() const {
    std::vector<FieldState> out;
    for (const auto& page : pages_)
        for (const Entry* e : allEntries())
            if (e->info.page == page.kind && present(*e, *s_)) out.push_back(stateOf(*e, *s_));
    return out;
}

// Gives nullopt both for an unknown name and for a field whose page this sheet lacks.
std::optional<FieldState> SheetModel::field(std::string_view name) const {
    const Entry* e = findEntry(*s_, name);
    if (!e || pageOf(name) < 0) return std::nullopt;
    return stateOf(*e, *s_);
}

// Gives the index into pages_ of the page holding the entry.
int SheetModel::pageOf(std::string_view name) const {
    // byV24Signals is the fourth radio of the flow control.
    if (name == "byV24Signals") name = "byFlowCtrl";
    const Entry* e = findEntry(*s_, name);
    if (!e) return -1;
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].kind == e->info.page) return static_cast<int>(i);
    return -1;
}

SheetModel::SetResult SheetModel::set(std::string_view nameIn, std::string_view textIn) {
    SetResult out;
    std::string name(nameIn);
    const std::string text(textIn);
    // On an ASCII sheet not of a CP 830, byV24Signals is looked up as byFlowCtrl, while the Taker
    // still gets the name byV24Signals.
    const bool v24 = name == "byV24Signals" && isAscii(sheet_) && !is830(ctx_);
    const Entry* e = findEntry(*s_, v24 ? "byFlowCtrl" : name);
    const int page = pageOf(name);
    if (!e || page < 0) {
        out.verdict = plain(name + " kann bei diesem Modul und Protokoll nicht eingestellt werden.");
        out.why = Refusal::NotHere;
        return out;
    }
    if (ctx_.readOnly) {
        out.verdict = plain("Im Online-Betrieb können die Parameter nicht geändert werden.");
        out.why = Refusal::Disabled;
        return out;
    }
    initPage(page);
    // The text the field already shows changes nothing, also where the control is disabled.
    const FieldState now = stateOf(*e, *s_);
    // Hex fields compare read values and choices compare squeezed text. byV24Signals skips this
    // test because the shown text is byFlowCtrl's.
    if (!v24) {
        const bool same = e->info.unit == Unit::Hex ? readHex(text) == readHex(now.text) && !text.empty()
                          : e->info.unit == Unit::Choice ? squeeze(text) == squeeze(now.text)
                                                         : text == now.text;
        // An empty current text never counts as unchanged, so the value still goes through the
        // Taker.
        if (same && !now.text.empty()) return out;
    }
    // The Taker works on a copy, so a refusal leaves s_ untouched.
    State trial = *s_;
    Taker taker(trial, name, text);
    Outcome o = taker.take(*e);
    if (o.why == Why::Taken) {
        *s_ = trial;
        // Any change needs another accepting ok() before writeBack writes anything.
        accepted_ = false;
        return out;
    }
    out.verdict = o.verdict;
    out.verdict.accepted = false;
    out.why = o.why == Why::Disabled ? Refusal::Disabled : o.why == Why::NotHere ? Refusal::NotHere : Refusal::Value;
    // A value that is none of the field's choices: name them, unless the refusal already says.
    const std::string allowed = allowedValues(now);
    const std::string& said = out.verdict.plainText;
    // A period is added after the list unless the allowed text already ends with one.
    if (out.why == Refusal::Value && out.verdict.messageId == 0 && !allowed.empty() && said.ends_with("nicht zulässig."))
        out.verdict.plainText += " Zulässig: " + allowed + (allowed.ends_with('.') ? "" : ".");
    // What the page would have put into the field: the corrected value of a field check.
    if (o.verdict.messageId != 0 && o.verdict.focus != Field::None) {
        // The check's corrected number is tried on a second copy, written through hexText for hex
        // fields. correctedText is set only where that value is taken, and s_ stays unchanged
        // either way.
        State corrected = *s_;
        std::string value = std::to_string(o.verdict.value);
        if (e->info.unit == Unit::Hex) value = hexText(o.verdict.value);
        Taker fix(corrected, name, value);
        if (fix.take(*e).why == Why::Taken) out.correctedText = stateOf(*e, corrected).text;
    }
    return out;
}

// Gives false for a field this sheet does not have.
bool SheetModel::checksWhenLeft(std::string_view name, FocusGoesTo to) const {
    const Entry* e = findEntry(*s_, name);
    if (!e || pageOf(name) < 0) return false;
    const bool hex = e->info.unit == Unit::Hex;
    // The waits behind XOFF and before output, and the CPU receive box's DB number, are
    // checked before OK runs the page check.
    const bool checkedBeforeOk = name == "wXonWait" || name == "wOutputWait" || name == "wRecvDbNo";
    // The CP 730's ASCII sheet reads its XON wait also when Help is pressed.
    const bool ascii730Wait = name == "wXonWait" && isAscii(sheet_) && is730(ctx_);
    switch (to) {
    case FocusGoesTo::SamePage: return true;
    case FocusGoesTo::OkButton: return checkedBeforeOk;
    // Help runs the field check of every hex field, besides the CP 730 ASCII XON wait.
    case FocusGoesTo::HelpButton: return hex || ascii730Wait;
    case FocusGoesTo::Elsewhere: return false;
    }
    return false;
}

// An index outside the pages gives a default Verdict. The protocol page's check is chosen by sheet
// family: 3964-like, then ASCII, else printer. The interface page has no check.
Verdict SheetModel::checkPage(int index) {
    Verdict v;
    if (index < 0 || index >= static_cast<int>(pages_.size())) return v;
    auto& s = *s_;
    switch (pages_[index].kind) {
    case K::Protocol:
        if (is3964Like(sheet_)) return checkProtocolPage3964(s.ctx, s.proto);
        if (isAscii(sheet_)) return checkAsciiPage(s.ctx, s.ascii);
        return checkPrinterPage(s.ctx, s.printer);
    case K::Transmission: return checkTransmissionPage(s.ctx, s.trans);
    case K::Receive: return checkReceivePage(s.ctx, s.recv);
    case K::Interface: return v;
    }
    return v;
}

Verdict SheetModel::checkActivePage() { return checkPage(active_); }

Verdict SheetModel::selectPage(int index) {
    // Reselecting the active page or an index outside the pages runs no check and changes nothing.
    if (index == active_ || index < 0 || index >= static_cast<int>(pages_.size())) return Verdict{};
    Verdict v = checkActivePage();
    if (!v.accepted) return v;
    active_ = index;
    initPage(index);
    return v;
}

SheetModel::OkResult SheetModel::ok() {
    OkResult out;
    // Cleared first, so a refusal at any step leaves writeBack doing nothing.
    accepted_ = false;
    out.verdict = checkActivePage();
    if (!out.verdict.accepted) return out;
    if (isAscii(sheet_)) {
        out.verdict = checkAsciiSheet(s_->ctx, s_->ascii, s_->trans, s_->recv, s_->operatingMode);
        if (!out.verdict.accepted) return out;
    }
    if (is3964Like(sheet_)) {
        // The priority hint becomes a notice only and never refuses.
        Verdict hint = priorityHint(ctx_, s_->proto.priority);
        if (hint.hasMessage()) out.notices.push_back(hint);
    }
    accepted_ = true;
    return out;
}

void SheetModel::writeBack(CDb& db) const {
    // Pages never initialised are skipped, so their record items keep what was given. clearUnused
    // runs after them.
    if (!accepted_) return;
    for (size_t i = 0; i < pages_.size(); ++i)
        if (initialised_[i]) encodePage(pages_[i].kind, *s_, db);
    clearUnused(*s_, db);
}

}  // namespace rules
