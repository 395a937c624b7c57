/*
 * Turns cpsim's command line into an Options value and then applies it to a Station. ParseOptions
 * walks argv once. It looks each argument up first among the options that take no value, then
 * among those that take the next argument. Each setter of the second kind checks its text with the
 * number, resultCode, version or driver helper and a range. The first unknown option, missing
 * value or rejected value stops parsing and leaves a message in error. Configure is meant to run
 * afterwards with the parsed options: it sets state and faults, adds the driver, firmware and
 * identification record servers for the module address, and installs the identification list.
 */
#include "tools/cpsim/cpsim_options.h"

#include <charconv>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>

namespace cpsim {

// Every option listed here has an entry in ParseOptions' maps. --help and -h are accepted there
// but not listed.
const char* const kUsage =
    "usage: cpsim [options]\n"
    "The controller:\n"
    "  --port P               listen on 127.0.0.1:P (0: a free port; the port is printed)\n"
    "  --detach               serve in the background once listening; the process number is printed\n"
    "  --register             make this station the one the programs reach: its address becomes the\n"
    "                         machine value Endpoint of the access point Y5ONLINE (in the registry\n"
    "                         of QORB4_REGISTRY), and the value before is put back when cpsim ends\n"
    "  --state S              operating state STOP, STARTUP, RUN, HOLD, DEFECT or 0..15 (default STOP)\n"
    "  --latency-ms N         wait N ms before every answer\n"
    "  --drop-after N         close a connection at its request N+1\n"
    "  --silent-after N       answer no request of a connection after its first N\n"
    "  --open-result C        refuse every open with the code C\n"
    "The module (records 200, 239, 248):\n"
    "  --module-address A     answer only this module address (default: every address)\n"
    "  --driver NAME[:H.L]    the loadable driver the module holds, with its version\n"
    "  --driver-present       answer every driver introduction with 'already present'\n"
    "  --driver-untouched N   leave N reads untouched after each driver job\n"
    "  --driver-busy N        answer busy N times after each driver job\n"
    "  --driver-stale N       answer N times for the block before\n"
    "  --driver-wrong-block B acknowledge every driver data block as block B\n"
    "  --driver-status S      the status of every driver answer\n"
    "  --driver-echo E        answer every driver job with the echo E instead of its own\n"
    "  --driver-ident-length N  claim N identification bytes in the driver identification answer\n"
    "  --driver-fail-write N  fail the N-th write of record 200 (--driver-fail-read N: the N-th read)\n"
    "  --fw-untouched N       leave N reads untouched after each firmware job (-1: every read)\n"
    "  --fw-busy N            answer busy N times after each firmware job\n"
    "  --fw-stale N           answer N times for the block before\n"
    "  --fw-wrong-block B     acknowledge every firmware data block as block B\n"
    "  --fw-intro-status S    the status of the answer to the firmware introduction\n"
    "  --fw-block-status S    the status of the answer to every firmware data block\n"
    "  --fw-reset-first       answer the first introduction with 'reset first'\n"
    "  --fw-fail-write N      fail the N-th write of record 239 (--fw-fail-read N: the N-th read)\n"
    "  --fail-code C          the code of the failed writes and reads (default -1)\n"
    "  --ident F              record 248: long, short, none or missing (default long)\n"
    "  --order-no TEXT        the module's order number\n"
    "  --hw-version A.B.C     its hardware version\n"
    "  --fw-version A.B.C     its firmware version\n"
    "  --short-version N      the number of the short identification\n";

namespace {

// Reads a whole string as a decimal or 0x-prefixed hex number with an optional leading minus and
// accepts it only inside [low, high]. For example, "-0x10" drops the minus, switches to base 16,
// parses 16 and ends as -16.
template <typename T>
bool number(const std::string& text, T& out, long long low, long long high) {
    long long v = 0;
    int base = 10;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    bool negative = false;
    if (first != last && *first == '-') {
        negative = true;
        ++first;
    }
    // The prefix is taken only when a digit can follow it, so a bare "0x" stays decimal and then
    // fails because the 'x' is left unparsed.
    if (last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
        base = 16;
        first += 2;
    }
    auto [end, ec] = std::from_chars(first, last, v, base);
    // first == last rejects an empty string and a lone "-". end != last rejects trailing text such
    // as "12ms".
    if (ec != std::errc() || end != last || first == last) return false;
    if (negative) v = -v;
    // The range is checked on the long long before narrowing, so callers must pass bounds that fit
    // T.
    if (v < low || v > high) return false;
    out = static_cast<T>(v);
    return true;
}

// An option that is unset unless given.
template <typename T>
bool number(const std::string& text, std::optional<T>& out, long long low, long long high) {
    // Parses into a local so that out stays unset when the text is rejected.
    T v{};
    if (!number(text, v, low, high)) return false;
    out = v;
    return true;
}

// A library result code: a signed 32-bit number or the same bits unsigned (-1 or 0xFFFFFFFF).
bool resultCode(const std::string& text, std::int32_t& out) {
    long long code = 0;
    // Accepts INT32_MIN up to 0xFFFFFFFF, so a code can be written signed or as its unsigned bit
    // pattern.
    if (!number(text, code, std::numeric_limits<std::int32_t>::min(), 0xFFFFFFFFLL)) return false;
    // Narrowing through uint32 maps 0xFFFFFFFF (4294967295) to -1 and leaves -1 as -1.
    out = static_cast<std::int32_t>(static_cast<std::uint32_t>(code));
    return true;
}

// "A.B.C" -> {'V', A, B, C}.
bool version(const std::string& text, std::array<std::uint8_t, 4>& out) {
    // The first byte is the fixed 'V'. The three parsed parts fill bytes 1 to 3.
    std::array<std::uint8_t, 4> v{'V', 0, 0, 0};
    std::size_t start = 0;
    for (int i = 1; i <= 3; ++i) {
        const std::size_t dot = text.find('.', start);
        if ((i < 3) != (dot != std::string::npos)) return false;
        if (!number(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start), v[i], 0, 255))
            return false;
        start = dot + 1;
    }
    // out is written only after all three parts are parsed, so a rejected text leaves it
    // unchanged.
    out = v;
    return true;
}

// "NAME" or "NAME:H.L".
bool driver(const std::string& text, DriverRecords::Options& d) {
    // Without a colon, substr(0, npos) takes the whole text as the name.
    const std::size_t colon = text.find(':');
    const std::string name = text.substr(0, colon);
    // The name must be 1 to 8 characters long.
    if (name.empty() || name.size() > 8) return false;
    // The name is stored before the version is checked, so a rejected "NAME:x" still leaves the
    // name in d. ParseOptions fails in that case all the same.
    d.driverName = name;
    if (colon == std::string::npos) return true;
    const std::string ver = text.substr(colon + 1);
    const std::size_t dot = ver.find('.');
    // The version must be "H.L" with each part between 0 and 255. "NAME:" or "NAME:1.2.3" fail,
    // because number will not parse an empty string or "2.3".
    return dot != std::string::npos && number(ver.substr(0, dot), d.verHi, 0, 255) &&
           number(ver.substr(dot + 1), d.verLo, 0, 255);
}

// The upper bound for the count options, such as answers or the N-th write.
constexpr long long kMaxInt = std::numeric_limits<int>::max();

}  // namespace

bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
    using Setter = std::function<bool(const std::string&)>;
    // Held apart from o until parsing ends, so --fail-code applies to both driver and firmware
    // options wherever it appears on the line. Without it the code is -1.
    std::int32_t failCode = -1;
    // These options take no value. Giving one again just sets the same flag again.
    const std::map<std::string, std::function<void()>> flags{
        {"--help", [&] { o.help = true; }},
        {"-h", [&] { o.help = true; }},
        {"--detach", [&] { o.detach = true; }},
        {"--register", [&] { o.registerEndpoint = true; }},
        {"--driver-present", [&] { o.driver.driverPresent = true; }},
        {"--fw-reset-first", [&] { o.firmware.resetFirst = true; }},
    };
    // Each setter receives the argument after its option and returns false to reject it. A
    // repeated option overwrites the earlier value.
    const std::map<std::string, Setter> valued{
        {"--port", [&](const std::string& v) { return number(v, o.port, 0, 65535); }},
        {"--state",
         [&](const std::string& v) {
             auto s = StateFromName(v);
             // o.state changes only when the name or number is recognised.
             if (s) o.state = *s;
             return s.has_value();
         }},
        {"--latency-ms", [&](const std::string& v) { return number(v, o.faults.latencyMs, 0, 600000); }},
        {"--drop-after", [&](const std::string& v) { return number(v, o.faults.dropAfter, 0, kMaxInt); }},
        {"--silent-after", [&](const std::string& v) { return number(v, o.faults.silentAfter, 0, kMaxInt); }},
        {"--open-result", [&](const std::string& v) { return resultCode(v, o.faults.openResult); }},
        {"--module-address", [&](const std::string& v) { return number(v, o.moduleAddress, 0, 0xFFFF); }},
        {"--driver", [&](const std::string& v) { return driver(v, o.driver); }},
        {"--driver-untouched", [&](const std::string& v) { return number(v, o.driver.untouchedAnswers, 0, kMaxInt); }},
        {"--driver-busy", [&](const std::string& v) { return number(v, o.driver.busyAnswers, 0, kMaxInt); }},
        {"--driver-stale", [&](const std::string& v) { return number(v, o.driver.staleAnswers, 0, kMaxInt); }},
        {"--driver-wrong-block", [&](const std::string& v) { return number(v, o.driver.wrongBlock, 0, 0xFFFF); }},
        {"--driver-status", [&](const std::string& v) { return number(v, o.driver.status, 0, 255); }},
        {"--driver-echo", [&](const std::string& v) { return number(v, o.driver.echo, 0, 255); }},
        {"--driver-ident-length", [&](const std::string& v) { return number(v, o.driver.identLength, 0, 0xFFFF); }},
        {"--driver-fail-write", [&](const std::string& v) { return number(v, o.driver.failWrite, 0, kMaxInt); }},
        {"--driver-fail-read", [&](const std::string& v) { return number(v, o.driver.failRead, 0, kMaxInt); }},
        {"--fw-untouched", [&](const std::string& v) { return number(v, o.firmware.untouchedAnswers, -1, kMaxInt); }},
        {"--fw-busy", [&](const std::string& v) { return number(v, o.firmware.busyAnswers, 0, kMaxInt); }},
        {"--fw-stale", [&](const std::string& v) { return number(v, o.firmware.staleAnswers, 0, kMaxInt); }},
        {"--fw-wrong-block", [&](const std::string& v) { return number(v, o.firmware.wrongBlock, 0, 0xFFFF); }},
        {"--fw-intro-status", [&](const std::string& v) { return number(v, o.firmware.introStatus, 0, 255); }},
        {"--fw-block-status", [&](const std::string& v) { return number(v, o.firmware.blockStatus, 0, 255); }},
        {"--fw-fail-write", [&](const std::string& v) { return number(v, o.firmware.failWrite, 0, kMaxInt); }},
        {"--fw-fail-read", [&](const std::string& v) { return number(v, o.firmware.failRead, 0, kMaxInt); }},
        {"--fail-code", [&](const std::string& v) { return resultCode(v, failCode); }},
        {"--ident",
         [&](const std::string& v) {
             // The only accepted words for record 248's form. Any other text is rejected.
             static const std::map<std::string, IdentRecords::Form> forms{{"long", IdentRecords::Form::Long},
                                                                          {"short", IdentRecords::Form::Short},
                                                                          {"none", IdentRecords::Form::NoEntry},
                                                                          {"missing", IdentRecords::Form::Missing}};
             auto it = forms.find(v);
             if (it == forms.end()) return false;
             o.identForm = it->second;
             return true;
         }},
        {"--order-no",
         [&](const std::string& v) {
             // The order number may be at most 20 characters long.
             if (v.size() > 20) return false;
             o.ident.orderNo = v;
             return true;
         }},
        {"--hw-version", [&](const std::string& v) { return version(v, o.ident.hardware); }},
        {"--fw-version", [&](const std::string& v) { return version(v, o.ident.firmware); }},
        {"--short-version", [&](const std::string& v) { return number(v, o.shortVersion, 0, 0xFFFF); }},
    };

    // Starts at 1 to skip the program name.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (auto f = flags.find(arg); f != flags.end()) {
            f->second();
            continue;
        }
        auto setter = valued.find(arg);
        if (setter == valued.end()) {
            error = "unknown option " + arg;
            return false;
        }
        // A valued option in last place has nothing after it to take.
        if (i + 1 >= argc) {
            error = "missing value after " + arg;
            return false;
        }
        // The next argument is consumed even if it looks like an option, so "--port --detach"
        // fails as a bad value for --port.
        const std::string value = argv[++i];
        if (!setter->second(value)) {
            error = "bad value '" + value + "' for " + arg;
            return false;
        }
    }
    // Copied only after a successful parse. On an earlier return neither options struct receives
    // the code.
    o.driver.failCode = failCode;
    o.firmware.failCode = failCode;
    return true;
}

// Expects options produced by a successful ParseOptions call.
void Configure(Station& station, const Options& o) {
    station.SetState(o.state);
    station.SetFaults(o.faults);
    // The three record servers are all registered for the same o.moduleAddress.
    station.AddRecordServer(std::make_shared<DriverRecords>(o.driver), o.moduleAddress);
    station.AddRecordServer(std::make_shared<FirmwareRecords>(o.firmware), o.moduleAddress);
    station.AddRecordServer(std::make_shared<IdentRecords>(o.identForm, o.ident, o.shortVersion), o.moduleAddress);
    // The list is built from the same o.ident that IdentRecords receives, so the record answers
    // and this list agree.
    station.SetSzl(0x0011, ModuleIdentList(o.ident));
}

}  // namespace cpsim
