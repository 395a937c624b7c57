/*
 * Takes one typed value for a named field into the sheet state s_ and answers with an Outcome:
 * taken, a refused value with an optional message, a field disabled in the current state, or a
 * field not on this page. take picks a handler by the entry's page, and on the protocol page also
 * by the sheet kind. Each handler then matches name_ and parses value_ with choice, code, flag,
 * number or hex. Where number or hex returns an outcome, that outcome goes back unchanged;
 * otherwise the parsed slot goes to a check whose result field turns into the answer. Several
 * handlers read state that earlier takes set, such as the end criterion, the standard flag or the
 * operating mode, so a field's outcome can depend on which fields were taken before it.
 */
#include "pages/sheet_state.h"

#include <algorithm>
#include <cstdlib>

#include "resources/strings.h"
#include "widgets/pattern.h"

namespace rules::sheet {


// Accepts only a whole decimal number found in the baud list for this sheet and context. The empty
// test is needed because strtol leaves end at the start of an empty string, where *end is already
// the terminator. Trailing characters are refused, so "9600x" fails on *end == 'x', while leading
// white space is skipped by strtol. With a list of 2400 and 9600 the refusal reads "Mögliche
// Baudraten: 2400, 9600.".
Outcome Taker::takeBaud() {
    const auto list = baudRates(s_.sheet, ctx());
    char* end = nullptr;
    const long rate = std::strtol(value_.c_str(), &end, 10);
    if (value_.empty() || *end != '\0' || std::find(list.begin(), list.end(), rate) == list.end()) {
        std::string rates;
        for (int r : list) rates += (rates.empty() ? "" : ", ") + std::to_string(r);
        return badValue("Mögliche Baudraten: " + rates + ".");
    }
    // The rate is written to both the protocol and the ASCII record, whichever page the value came
    // from.
    s_.proto.baudRate = s_.ascii.baudRate = static_cast<int>(rate);
    return taken();
}

// BREAK monitoring of the CP 730, the same on each of its pages; on RS 422/485 the
// interface page's preset decides it.
Outcome Taker::takeBreakOff() {
    // On this interface code the field is disabled before the value is even parsed.
    if (ctx().interfaceCode == kIfRs422) return disabled();
    auto f = flag();
    if (!f) return badValue();
    // The record keeps the inverse, so flag 0 means monitoring on and 1 switches it off.
    s_.breakMonitoring = *f == 0;
    return taken();
}

// Stores the index of the matching parity text into whichever record's parity the caller passes.
Outcome Taker::takeParity(int& parity) {
    auto c = choice(parityTexts(ctx()));
    if (!c) return badValue();
    parity = *c;
    return taken();
}

// Matches name_ against each protocol field in turn; a name that matches none yields notHere.
Outcome Taker::takeProto() {
    auto& p = s_.proto;
    const std::string& n = name_;
    if (n == "byBaud") return takeBaud();
    if (n == "byParity") return takeParity(p.parity);
    if (n == "byPriority") {
        auto c = choice({res::text(10450), res::text(10451)});
        if (!c) return badValue();
        p.priority = *c;
        return taken();
    }
    if (n == "byDataBits") {
        // With RK 512 the data bits are fixed: only the text "8" is accepted, any other value
        // counts as disabled, and the record is left untouched.
        if (p.rk512) return value_ == "8" ? taken() : disabled();
        if (auto r = number(p.dataBits)) return *r;
        return field(checkDataBits(p.dataBits, 7));
    }
    if (n == "byStopBits") {
        if (auto r = number(p.stopBits)) return *r;
        return field(checkStopBits(p.stopBits));
    }
    if (n == "byMode") {
        // CP 830 keeps no byMode: the same two checkboxes, block check goes into its own byte
        // and the standard values are recognised from the four values.
        auto c = code();
        // The four codes combine two choices: 1 standard without block check, 2 standard with it,
        // 3 free values without, 4 free values with. For example, code 2 sets standard and
        // blockCheck and copies the standard values for block check into the four timing and retry
        // fields.
        if (!c || *c < 1 || *c > 4)
            return badValue(codeMeaning(name_, s_));
        s_.standard = *c <= 2;
        s_.blockCheck = *c == 2 || *c == 4;
        if (s_.standard) {
            const auto sv = standardValues(s_.blockCheck);
            p.charDelay = sv.charDelay;
            p.ackDelay = sv.ackDelay;
            p.connectTries = sv.connectTries;
            p.sendTries = sv.sendTries;
        }
        return taken();
    }
    // While standard values are chosen, these four fields are disabled, because byMode has already
    // filled them from standardValues.
    const bool parameter = n == "wCharDelay" || n == "wAckDelay" || n == "byConnectTries" || n == "bySendTries";
    if (parameter && s_.standard) return disabled();
    if (n == "wCharDelay") {
        if (auto r = number(p.charDelay)) return *r;
        return field(checkCharDelay3964(p.charDelay, p.baudRate));
    }
    if (n == "wAckDelay") {
        if (auto r = number(p.ackDelay)) return *r;
        return field(checkAckDelay3964(p.ackDelay, p.baudRate));
    }
    if (n == "byConnectTries") {
        if (auto r = number(p.connectTries)) return *r;
        return field(checkConnectTries(p.connectTries));
    }
    if (n == "bySendTries") {
        if (auto r = number(p.sendTries)) return *r;
        return field(checkSendTries(p.sendTries));
    }
    if (n == "wReactionWait") {
        // When the reaction wait is not enabled, only "0" is accepted.
        if (!reactionWaitEnabled(ctx())) return value_ == "0" ? taken() : disabled();
        auto v = readNumber(value_);
        if (!v || !fits("[0-9]{1,5}")) return badValue();
        // The value must be one to five digits, and only whether it is nonzero is kept; the number
        // itself is not stored.
        s_.reactionBaud = *v != 0;
        return taken();
    }
    if (n == "byBreakOff") return takeBreakOff();
    return notHere();
}

// Handles the protocol page of ASCII sheets, with the same name-by-name matching as takeProto.
Outcome Taker::takeAscii() {
    auto& a = s_.ascii;
    const std::string& n = name_;
    if (n == "byBaud") return takeBaud();
    if (n == "byParity") return takeParity(a.parity);
    if (n == "byDataBits") {
        if (auto r = number(a.dataBits)) return *r;
        return field(checkDataBits(a.dataBits, 7));
    }
    if (n == "byStopBits") {
        if (auto r = number(a.stopBits)) return *r;
        return field(checkStopBits(a.stopBits));
    }
    if (n == "wCharDelay") {
        if (auto r = number(a.charDelay)) return *r;
        // The lowest allowed delay depends on the character frame. Unset data bits and stop bits
        // count as 7 and 1 here, so a delay taken before the stop bits is checked against a
        // one-stop-bit frame.
        const int m = minCharDelayAscii(ctx(), a.baudRate, static_cast<int>(a.dataBits.value_or(7)),
                                        static_cast<int>(a.stopBits.value_or(1)), a.parity);
        return field(checkCharDelayAscii(a.charDelay, m));
    }
    if (n == "wTelegramLen") {
        if (auto r = number(a.telegramLen)) return *r;
        return field(checkTelegramLen(a.telegramLen, maxTelegramLen(ctx())));
    }
    struct EndChar {
        const char* name;
        std::optional<int>* slot;
        Field field;
    };
    // Maps each end-character field to its record slot and its check Field, so all four share one
    // parse-and-check path.
    const EndChar ends[] = {{"byRecvEnd1", &a.recvEnd1, Field::RecvEnd1},
                            {"byRecvEnd2", &a.recvEnd2, Field::RecvEnd2},
                            {"bySendEnd1", &a.sendEnd1, Field::SendEnd1},
                            {"bySendEnd2", &a.sendEnd2, Field::SendEnd2}};
    for (const auto& e : ends) {
        if (n != e.name) continue;
        if (auto r = hex(*e.slot)) return *r;
        return field(checkEndChar(*e.slot, e.field));
    }
    if (n == "byRecvEndCount" || n == "bySendEndCount") {
        auto c = code();
        // The count checkbox sends "1" or "2"; any other code is refused.
        if (!c || (*c != 1 && *c != 2)) return badValue();
        (n == "byRecvEndCount" ? a.recvEndCount : a.sendEndCount) = static_cast<int>(*c);
        return taken();
    }
    if (n == "byMode") {
        auto c = code();
        if (!c || *c < 1 || *c > 3) return badValue(codeMeaning(name_, s_));
        a.endCriterion = static_cast<int>(*c);
        // On CP 730 only the criterion is stored. Other modules also derive sendMode: criterion 1
        // gives 0. Criterion 2 gives 0x20 unless the context is extended; there 0x22 and 0x23 stay
        // and anything else becomes 0x21. Criterion 3 keeps 0x31 or else sets 0x30.
        if (is730(ctx())) return taken();
        // the radios set the send mode as they do when clicked
        if (a.endCriterion == 1) a.sendMode = 0;
        else if (a.endCriterion == 2)
            a.sendMode = !ctx().extended ? 0x20 : (a.sendMode == 0x22 || a.sendMode == 0x23) ? a.sendMode : 0x21;
        else
            a.sendMode = a.sendMode == 0x31 ? 0x31 : 0x30;
        return taken();
    }
    if (n == "endCriterion") {
        // CP 830: the criterion radios, as they set byEndCrit830 when clicked
        auto c = code();
        if (!c || *c < 1 || *c > 3) return badValue(codeMeaning(name_, s_));
        a.endCriterion = static_cast<int>(*c);
        // Criterion 1 stores 0x10. Criterion 2 keeps 0x20 or 0x22 and otherwise sets 0x21.
        // Criterion 3 keeps 0x31 and otherwise sets 0x30. So a previous send mode survives the
        // switch when it fits the new criterion.
        if (*c == 1) a.sendMode = 0x10;
        else if (*c == 2) a.sendMode = a.sendMode == 0x20 || a.sendMode == 0x22 ? a.sendMode : 0x21;
        else a.sendMode = a.sendMode == 0x31 ? 0x31 : 0x30;
        return taken();
    }
    if (n == "sendPause") {
        auto f = flag();
        if (!f) return badValue();
        // The flag is parsed before the criterion test, so a malformed value is refused as bad
        // even while the field is disabled. Checked stores 0x30, unchecked 0x31.
        if (a.endCriterion != 3) return disabled();
        a.sendMode = *f ? 0x30 : 0x31;
        return taken();
    }
    if (n == "bySendMode") {
        auto c = code();
        // The allowed codes depend on the criterion already stored: 0x21 to 0x23 under criterion
        // 2, 0x30 or 0x31 under criterion 3; under criterion 1 every code is refused.
        const bool ends2 = a.endCriterion == 2 && c && (*c == 0x21 || *c == 0x22 || *c == 0x23);
        const bool fixed = a.endCriterion == 3 && c && (*c == 0x30 || *c == 0x31);
        if (!ends2 && !fixed)
            return badValue(codeMeaning(name_, s_));
        a.sendMode = static_cast<int>(*c);
        return taken();
    }
    if (n == "byEndCrit830") {
        auto c = code();
        static constexpr int kCodes[] = {0x10, 0x20, 0x21, 0x22, 0x30, 0x31};
        if (!c || std::find(std::begin(kCodes), std::end(kCodes), *c) == std::end(kCodes)) return badValue();
        a.sendMode = static_cast<int>(*c);
        // Here the send mode comes first and the criterion is derived from it, the reverse of the
        // endCriterion field.
        a.endCriterion = criterionOf830(a.sendMode);
        return taken();
    }
    if (n == "byEndLink830") {
        auto c = choice({res::text(10589), res::text(10519)});
        if (!c) return badValue();
        // The text is validated before the enable test, and the link applies only with criterion 2
        // and two receive end characters; the first text stores 0x20, the second 0x21.
        if (a.endCriterion != 2 || a.recvEndCount != 2) return disabled();
        s_.endLink830 = *c == 0 ? 0x20 : 0x21;
        return taken();
    }
    if (n == "byBreakOff") return takeBreakOff();
    return notHere();
}

Outcome Taker::takeTrans() {
    auto& t = s_.trans;
    const std::string& n = name_;
    // RS 232-only settings of this page count as available only off CP 830.
    const bool rs = rs232(ctx()) && !is830(ctx());
    if (n == "byFlowCtrl") {
        // The value may be one of the flow texts or, failing that, a numeric code up to 2.
        auto c = choice(flowTexts(false));
        if (!c) {
            auto k = code();
            if (!k || *k > 2) return badValue();
            c = static_cast<int>(*k);
        }
        // Every flow code from RTS/CTS upwards requires RS 232.
        if (*c >= kFlowRtsCts && !rs) return badValue("Nur bei RS 232.");
        t.flow = *c;
        return taken();
    }
    if (n == "byV24Signals") {
        auto f = flag();
        if (!f) return badValue();
        if (*f && !rs) return badValue("Nur bei RS 232.");
        // Checking sets V.24 flow; unchecking falls back to no flow only when V.24 was the mode,
        // so another flow choice is left alone.
        if (*f) t.flow = kFlowV24;
        else if (t.flow == kFlowV24) t.flow = kFlowNone;
        return taken();
    }
    if (n == "byXonChar" || n == "byXoffChar") {
        auto& slot = n == "byXonChar" ? t.xon : t.xoff;
        if (auto r = hex(slot)) return *r;
        return field(checkXonXoffChar(slot, n == "byXonChar" ? Field::Xon : Field::Xoff));
    }
    if (n == "wXonWait") {
        if (auto r = number(t.xonWait)) return *r;
        return field(checkXonWait(t.xonWait, false));
    }
    if (n == "wRtsOffTime" || n == "wOutputWait") {
        auto& slot = n == "wRtsOffTime" ? t.rtsOffTime : t.outputWait;
        if (auto r = number(slot)) return *r;
        return field(n == "wRtsOffTime" ? checkRtsOffTime(slot) : checkOutputWait(slot));
    }
    return notHere();
}

Outcome Taker::takeRecv() {
    auto& r = s_.recv;
    const std::string& n = name_;
    const auto& c = ctx();
    if (n == "byBufferedTelegrams") {
        if (is830(c)) {
            // CP 830 takes 255 as the whole receive buffer, without a range check; any other
            // parsed number clears that flag before its check.
            if (value_ == "255") {
                r.wholeBuffer = true;
                return taken();
            }
            if (auto x = number(r.bufferedTelegrams)) return *x;
            r.wholeBuffer = false;
            return field(checkBufferedTelegrams(r.bufferedTelegrams, kCP830));
        }
        // Outside CP 830 the count can be edited only while noOverwrite is set.
        if (!r.noOverwrite) return disabled();
        if (auto x = number(r.bufferedTelegrams)) return *x;
        // Only a value that passes its check reaches onBufferedTelegramsChanged, which may require
        // clearRecvBuf to be unchecked.
        if (auto x = field(checkBufferedTelegrams(r.bufferedTelegrams, c.moduleType)); x.why != Why::Taken) return x;
        auto change = onBufferedTelegramsChanged(c, r.bufferedTelegrams, r.noOverwrite);
        if (change.clearUnchecked) s_.clearRecvBuf = false;
        return taken();
    }
    if (n == "byNoOverwrite") {
        auto f = flag();
        if (!f) return badValue();
        if (is830(c)) {
            r.noOverwrite = *f;
            return taken();
        }
        // Outside CP 830 the click goes through onNoOverwriteClicked, with an unset count taken as
        // 1. A verdict carrying a message refuses the change as disabled and passes that verdict
        // on.
        auto click = onNoOverwriteClicked(*f, r.bufferedTelegrams.value_or(1));
        if (click.verdict.hasMessage()) return {Why::Disabled, click.verdict};
        r.noOverwrite = click.noOverwrite;
        return taken();
    }
    if (n == "byClearRecvBuf") {
        auto f = flag();
        if (!f) return badValue();
        // Enabled by default. ASCII outside CP 830 follows the same rule as the buffer count,
        // while the non-ASCII protocols of the CP 731 family always disable it.
        bool enabled = true;
        if (r.ascii && !is830(c))
            enabled = onBufferedTelegramsChanged(c, r.bufferedTelegrams, r.noOverwrite).clearEnabled;
        else if (!r.ascii && isCP731Family(c.moduleType))
            enabled = false;  // 3964(R) and RK 512 of CP 731/831 only show it
        // A disabled checkbox still accepts its current state, so restating the stored value
        // succeeds and only a change is refused.
        if (!enabled) return *f == (s_.clearRecvBuf ? 1 : 0) ? taken() : disabled();
        s_.clearRecvBuf = *f;
        return taken();
    }
    if (n == "wRecvDbNo") {
        // An unused receive box shows 0. In a used one, 0 is the DB number the user typed:
        // the page's check refuses it (518); unchecking the box is the toggle's.
        if (value_ == "0" && !r.useCpuBox) return taken();
        if (auto x = number(r.dbNo)) return *x;
        // Once a number parses, the receive box counts as used, even if the check then refuses the
        // number.
        r.useCpuBox = true;
        return field(checkRecvDbNo(r.dbNo));
    }
    if (n == "byExtErrDisplay") {
        auto f = flag();
        if (!f) return badValue();
        // When the display is not available, only 0 is accepted.
        if (!extErrDisplayEnabled(c)) return *f == 0 ? taken() : disabled();
        s_.extErrDisplay = *f;
        return taken();
    }
    return notHere();
}

// Handles the protocol page of sheets that are neither 3964-like nor ASCII.
Outcome Taker::takePrinter() {
    auto& p = s_.printer;
    const std::string& n = name_;
    if (n == "byBaud") return takeBaud();
    if (n == "byParity") return takeParity(p.parity);
    if (n == "byDataBits") {
        if (auto r = number(p.dataBits)) return *r;
        // The data and stop bit checks get the record's dataBitsSpin and stopBitsSpin as their
        // second argument.
        return field(checkDataBits(p.dataBits, p.dataBitsSpin));
    }
    if (n == "byStopBits") {
        if (auto r = number(p.stopBits)) return *r;
        return field(checkStopBits(p.stopBits, p.stopBitsSpin));
    }
    if (n == "byFlowCtrl") {
        auto c = choice(flowTexts(true));
        if (!c) {
            auto k = code();
            if (!k || *k > 2) return badValue();
            c = static_cast<int>(*k);
        }
        // Unlike the transmission page, only the RTS/CTS code itself is tied to RS 232 here, and
        // CP 830 is not singled out.
        if (*c == kFlowRtsCts && !rs232(ctx())) return badValue("Nur bei RS 232.");
        p.flow = *c;
        return taken();
    }
    if (n == "byXonChar" || n == "byXoffChar") {
        auto& slot = n == "byXonChar" ? p.xon : p.xoff;
        if (auto r = hex(slot)) return *r;
        return field(checkXonXoffChar(slot, n == "byXonChar" ? Field::Xon : Field::Xoff));
    }
    if (n == "wXonWait") {
        if (auto r = number(p.xonWait)) return *r;
        return field(checkXonWait(p.xonWait, true));
    }
    if (n == "byBreakOff") return takeBreakOff();
    return notHere();
}

Outcome Taker::takeInterface() {
    const std::string& n = name_;
    auto c = code();
    const InterfacePage page = interfacePageOf(s_.sheet);
    // Any field other than byLinePreset is taken as the operating mode code: 0 or 1, or 0 to 3 on
    // CP 830.
    if (n != "byLinePreset") {
        const long last = is830(ctx()) ? 3 : 1;
        if (!c || *c > last) return badValue();
        s_.operatingMode = static_cast<int>(*c);
        // A new operating mode recomputes the line preset and may set BREAK monitoring along with
        // it.
        PresetState st = onOperatingMode(page, s_.operatingMode, s_.linePreset);
        s_.linePreset = st.preset;
        if (st.breakMonitoring) s_.breakMonitoring = *st.breakMonitoring;
        return taken();
    }
    // Codes 0, 1 and 2 pick the none, five-volt and zero-volt preset. Each is allowed only where
    // the state for the current operating mode enables it, so with fiveVoltEnabled false, code 1
    // is disabled and the preset stays.
    if (!c || *c > 2) return badValue(codeMeaning(name_, s_));
    PresetState st = onOperatingMode(page, s_.operatingMode, s_.linePreset);
    const bool enabled = *c == 0 ? st.noneEnabled : *c == 1 ? st.fiveVoltEnabled : st.zeroVoltEnabled;
    if (!enabled) return disabled();
    s_.linePreset = static_cast<int>(*c);
    // A preset may also fix BREAK monitoring; when no value comes back, the current setting stays.
    if (auto b = breakMonitoringForPreset(ctx(), s_.linePreset)) s_.breakMonitoring = *b;
    return taken();
}

Outcome Taker::take(const Entry& e) {
    // pattern_ is set for each entry before dispatch, so no handler sees the pattern of a previous
    // entry.
    pattern_ = fieldPattern(e, s_);
    switch (e.info.page) {
    case K::Interface: return takeInterface();
    case K::Transmission: return takeTrans();
    case K::Receive: return takeRecv();
    case K::Protocol:
        // Protocol entries are split by sheet kind: 3964-like, then ASCII, and anything else as
        // printer.
        if (is3964Like(s_.sheet)) return takeProto();
        if (isAscii(s_.sheet)) return takeAscii();
        return takePrinter();
    }
    // Reached only for a page value that no case covers.
    return notHere();
}


}  // namespace rules::sheet
