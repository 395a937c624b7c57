/*
 * Turns the comma-separated start string into an Identification. Tokenize splits the string,
 * WithDefaults pads it and fills the empty slots, and Parse maps each fixed position to a field,
 * using ReadNumber for numbers and Fit for text of bounded length. ApplyOrderNumber then refines
 * the driver and interface data from the order number. Unusable and NotFromTheHost check a string
 * before use and return a German message, or an empty string when it can be used.
 */
#include "app/startup_string.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "document/codes.h"
#include "resources/strings.h"

namespace startup {
namespace {

std::string upper(std::string_view s) {
    std::string u(s);
    // The cast to unsigned char keeps std::toupper defined for bytes above 127.
    for (auto& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

bool contains(const std::string& hay, const char* needle) { return hay.find(needle) != std::string::npos; }

enum InterfaceNameId { kNoModule = 10640, kRs232 = 10641, kTty = 10642, kRs422 = 10643 };

}  // namespace

std::vector<std::string> Tokenize(std::string_view text) {
    // Text beyond kBufferSize - 1 characters is cut before splitting.
    if (text.size() > kBufferSize - 1) text = text.substr(0, kBufferSize - 1);
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ',') ++i;
        if (i >= text.size()) break;
        size_t end = text.find(',', i);
        if (end == std::string_view::npos) end = text.size();
        tokens.emplace_back(text.substr(i, end - i));
        i = end;
    }
    return tokens;
}

// Works like atoi: leading blanks, an optional sign, then digits up to the first non-digit; no
// digits gives 0.
int ReadNumber(std::string_view t) {
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    long long v = 0;
    for (; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i) {
        v = v * 10 + (t[i] - '0');
        // The magnitude is capped at INT_MAX + 1 while reading, so "-2147483648" gives INT_MIN and
        // "99999999999" clamps to INT_MAX.
        if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) v = -v;
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

std::string Fit(std::string_view text, size_t capacity) {
    // Keeps at most capacity - 1 characters, as a C buffer with its terminator would:
    // Fit("abcdef", 4) gives "abc", and capacity 0 gives "".
    return std::string(text.substr(0, capacity > 0 ? std::min(text.size(), capacity - 1) : 0));
}

std::vector<std::string> WithDefaults(std::vector<std::string> tokens) {
    static const char* const defaults[kTokenCount] = {
        "ptpsdb.sdb", "CP730", "0", "0", "CP    ", "9QX4 ...", "TARVIK", "0", "0",
        "0",          "0",     "0", "0", "0",      "0",        "0",      "0", "0"};
    // Tokens beyond kTokenCount are kept untouched. Because Tokenize never yields empty tokens,
    // only the padded slots receive defaults.
    tokens.resize(std::max(tokens.size(), kTokenCount));
    for (size_t i = 0; i < kTokenCount; ++i)
        if (tokens[i].empty()) tokens[i] = defaults[i];
    return tokens;
}

std::string InterfaceName(int code) {
    switch (code) {
    case kIfNone: return res::text(kNoModule);
    case kIfHostRs232:
    case kIfRs232: return res::text(kRs232);
    case kIfHostTty:
    case kIfTty: return res::text(kTty);
    case kIfHostRs422:
    case kIfRs422: return res::text(kRs422);
    // Host and module codes of the same kind share one name; unknown codes give "xxx".
    default: return "xxx";
    }
}

bool LookupModule(std::string_view token, int& moduleType, int& protocol) {
    struct Row { const char* token; int type; int protocol; };
    static const Row rows[] = {
        {"CP730", kCP730, kProt3964},   {"CP731", kCP731, kProt3964},    {"CP830", kCP830, kProtAscii},
        {"CP8311", kCP8311, kProt3964}, {"CP8312", kCP8312, kProtRk512}};
    const std::string u = upper(token);
    for (const Row& r : rows) {
        // The match is exact after uppercasing; with no match both outputs stay untouched, so
        // Parse keeps protocolBefore.
        if (u == r.token) {
            moduleType = r.type;
            protocol = r.protocol;
            return true;
        }
    }
    return false;
}

void ApplyOrderNumber(Identification& id) {
    const std::string order = upper(id.orderNo);
    if (contains(order, "831-2KK02") || contains(order, "831-2KK03") || contains(order, "831-2KK04") ||
        contains(order, "831-2KK05")) {
        id.driverParts = 5;
        id.driverHwMask = 2;
    }
    // Example: "...731-1L..." on a kCP731 module sets 5 driver parts with mask 256, then the TTY
    // interface.
    if (contains(order, "731-1")) {
        id.driverParts = 5;
        id.driverHwMask = 256;
    }
    auto setInterface = [&](int code) {
        id.interfaceCode = code;
        id.interfaceName = Fit(InterfaceName(code), 30);
    };
    // Each fragment is tested; a later match overrides an earlier one.
    auto variants = [&](const char* k, const char* l, const char* n) {
        if (contains(order, k)) setInterface(kIfRs232);
        if (contains(order, l)) setInterface(kIfTty);
        if (contains(order, n)) setInterface(kIfRs422);
    };
    if (id.moduleType == kCP730) variants("730-1K", "730-1L", "730-1N");
    if (id.moduleType == kCP731) variants("731-1K", "731-1L", "731-1N");
    // kCP830 always gets RS422, whatever the order number says.
    if (id.moduleType == kCP830) setInterface(kIfRs422);
}

Identification Parse(std::string_view commandLine, int protocolBefore) {
    const std::vector<std::string> t = WithDefaults(Tokenize(commandLine));
    Identification id;
    id.protocol = protocolBefore;
    id.transferFile = Fit(t[0], 200);
    // Only a token 0 of exactly "0" marks the data as coming from the project.
    id.fromProject = upper(t[0]) == "0" ? 1 : 0;
    LookupModule(t[1], id.moduleType, id.protocol);
    id.interfaceCode = ReadNumber(t[2]);
    id.interfaceName = Fit(InterfaceName(id.interfaceCode), 30);
    id.interfaceNo = ReadNumber(t[3]);
    id.moduleName = Fit(t[4], 30);
    id.orderNo = Fit(t[5], 30);
    ApplyOrderNumber(id);
    id.stationName = Fit(t[6], 50);
    id.rackText = t[7];
    // Rack and slot keep both their text and their number.
    id.rack = ReadNumber(t[7]);
    id.slotText = t[8];
    id.slot = ReadNumber(t[8]);
    id.online = ReadNumber(t[9]);
    // token 11 has no meaning
    id.stationAddress = ReadNumber(t[11]);
    for (int i = 0; i < 6; ++i) id.objectIds[i] = ReadNumber(t[12 + i]);
    return id;
}

std::string Unusable(std::string_view commandLine, bool projectOpen) {
    // An overlong string is rejected before parsing, because Tokenize would drop its tail, which
    // holds the object ids.
    if (commandLine.size() >= kBufferSize)
        return "Die Start-Parameterzeichenkette ist " + std::to_string(commandLine.size()) +
               " Zeichen lang; gelesen werden höchstens " + std::to_string(kBufferSize - 1) +
               ", die Angaben dahinter (die Objektkennungen) gingen verloren. Kürzen Sie Namen oder Pfad der Baugruppe.";
    const Identification id = Parse(commandLine);
    // A string names project objects when token 0 is "0" or any object id is nonzero.
    const bool namesProjectObjects =
        id.fromProject || std::any_of(std::begin(id.objectIds), std::end(id.objectIds), [](long v) { return v != 0; });
    if (namesProjectObjects && !projectOpen)
        return "Die Start-Parameterzeichenkette nennt Objekte eines Projekts, aber kein Projekt ist geöffnet: setzen Sie "
               "QORB4_PROJECT auf die Projektdatei (export QORB4_PROJECT=PROJEKT.qorb) oder starten Sie mit "
               "rackplan open PROJEKT BAUGRUPPE.";
    return {};
}

std::string NotFromTheHost(std::string_view commandLine) {
    const size_t tokens = Tokenize(commandLine).size();
    // The count is taken after Tokenize, so empty fields do not count: "a,,b" has 2 tokens.
    if (tokens >= kTokenCount) return {};
    // Quotes at most 60 characters and adds "..." when the string is longer.
    return "\"" + std::string(commandLine.substr(0, 60)) + (commandLine.size() > 60 ? "..." : "") + "\" ist keine " +
           "Start-Parameterzeichenkette: sie hat " + std::to_string(tokens) + " statt " + std::to_string(kTokenCount) +
           " Angaben. Die Zeichenkette einer Baugruppe gibt rackplan startup-string PROJEKT BAUGRUPPE aus.";
}

bool IsExtendedObjectType(long t) {
    // Tests membership in four fixed inclusive ranges.
    return (t >= 1322005 && t <= 1322009) || (t >= 2363921 && t <= 2363922) || (t >= 2365012 && t <= 2365013) ||
           (t >= 2366919 && t <= 2366921);
}

std::string DocumentTitle(const std::string& moduleName, const std::string& rack, const std::string& slot,
                          const std::string& stationPath) {
    // Example: ("CP", "0", "4", "S1") gives "CP  (R0/S4)  -- S1", with two spaces before "--"
    // because ") " and " -- " are joined.
    return moduleName + "  (R" + rack + "/S" + slot + ") " + " -- " + stationPath;
}

}  // namespace startup
