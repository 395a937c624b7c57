/*
 * Parses and builds the message text files and reads and writes them on disk. ParseTextFile splits
 * the bytes into lines, takes the first as the version and fills a MessageList from "number:text"
 * lines within the given limits. It records every message in the order it arises and asks about
 * duplicate numbers through the answer function. BuildTextFile turns a version and a list back
 * into code page 1252 bytes and refuses output larger than the capacity. ReadTextFile and
 * WriteTextFile pass through the transfer layer, and NameFromFileTitle derives a display name.
 */
#include "printer/text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "document/transfer_file.h"
#include "printer/cp1252.h"

namespace printer {
namespace {

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A CR and an LF each end a line, and empty pieces are dropped, so CR LF gives no blank line and
// blank lines vanish. The loop runs up to i == size so that a last line without an ending is kept:
// "a\r\n\r\nb" gives {"a", "b"}.
std::vector<std::string_view> splitLines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i <= bytes.size(); ++i) {
        if (i == bytes.size() || bytes[i] == '\r' || bytes[i] == '\n') {
            if (i > start) lines.push_back(bytes.substr(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

bool allDigits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    // An empty string is no number, so a line that begins with its colon is skipped.
    return !s.empty();
}

// The number as a message shows it: without leading zeros.
std::string numberText(std::string_view digits) {
    // "007" gives "7", and "000" (every digit a zero) gives "0".
    const size_t first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? "0" : std::string(digits.substr(first));
}

}  // namespace

ParsedTextFile ParseTextFile(std::string_view bytes, const MessageLimits& limits, const DuplicateAnswer& answer,
                             const ParseNotice& notice) {
    ParsedTextFile r;
    auto note = [&](TextMessage m) {
        r.messages.push_back(m);
        if (notice) notice(m);
    };
    // Bytes past the capacity are cut before splitting, so a line that crosses the cut is read
    // shortened.
    const auto lines = splitLines(bytes.substr(0, kTextFileCapacity));
    const std::string_view first = lines.empty() ? std::string_view() : trimBlanks(lines[0]);
    // A missing first line counts as a wrong version line, just as one that ParseVersion rejects.
    const bool versionOk = !lines.empty() && ParseVersion(first).has_value();
    if (versionOk) {
        r.version = std::string(first);
    } else {
        r.version = kDefaultVersion;
        note({kMsgBadVersionLine, {}});
    }
    // A wrong first line takes the first of the N places.
    const size_t places = static_cast<size_t>(std::max(limits.numbers - (versionOk ? 0 : 1), 0));
    // Each line after the first uses up a place, whether or not it yields an entry.
    for (size_t i = 1; i < lines.size() && i - 1 < places; ++i) {
        const std::string_view line = lines[i];
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view digits = trimBlanks(line.substr(0, colon));
        if (!allDigits(digits)) continue;
        const std::string shown = numberText(digits);
        // The shown length is tested first, so stoi never sees too many digits. With 100 numbers,
        // "0099" passes, while "00099" (more than 4 digits) and "100" (above 99) are reported.
        if (shown.size() > static_cast<size_t>(kMaxNumberDigits) || digits.size() > 4 ||
            std::stoi(shown) > limits.numbers - 1) {
            note({kMsgBadNumber, {shown}});
            continue;
        }
        const int number = std::stoi(shown);
        // The text is everything after the first colon, untrimmed, so leading blanks stay part of
        // it.
        const std::string_view raw = line.substr(colon + 1);
        // The length limit applies to the code page 1252 bytes, before conversion to UTF-8.
        if (raw.size() > static_cast<size_t>(kMaxTextChars)) {
            note({kMsgTextTooLong, {shown}});
            continue;
        }
        // An empty text neither sets nor clears the number.
        if (raw.empty()) continue;
        std::string text = Cp1252ToUtf8(raw);
        // The duplicate question is recorded but not passed to notice. Without an answer function
        // the later text replaces the earlier one, and a false answer keeps the earlier one.
        if (r.list.find(number)) {
            TextMessage q{kMsgDuplicateNumber, {shown}};
            r.messages.push_back(q);
            if (answer && !answer(q)) continue;
        }
        // When adding this text would make the list exceed limits.size, reading stops altogether
        // rather than skipping the line.
        if (r.list.sizeWith(number, text) > limits.size) {
            note({kMsgFileTooLong, {}});
            r.cut = true;
            break;
        }
        r.list.set(number, std::move(text));
    }
    return r;
}

BuiltTextFile BuildTextFile(std::string_view version, const MessageList& list) {
    BuiltTextFile r;
    std::string out = Utf8ToCp1252(version);
    out += "\r\n";
    for (const MessageEntry& e : list.entries()) {
        out += std::to_string(e.number);
        out += ':';
        out += Utf8ToCp1252(e.text);
        out += "\r\n";
        // Stops as soon as the capacity is passed, without building the rest.
        if (out.size() > kTextFileCapacity) {
            r.refusal = TextMessage{kMsgTooLong, {}};
            return r;
        }
    }
    // Covers the version line alone exceeding the capacity when the list has no entries.
    if (out.size() > kTextFileCapacity) {
        r.refusal = TextMessage{kMsgTooLong, {}};
        return r;
    }
    r.bytes = std::move(out);
    return r;
}

std::optional<std::string> ReadTextFile(const std::string& path, std::string* why) {
    const transfer::ReadResult r = transfer::ReadFile(path, kTextFileCapacity);
    // Only a failure to open with ENOENT reads as an empty file; any other failure gives nullopt.
    if (r.status == transfer::ReadStatus::CannotOpen && r.error == ENOENT) return std::string();
    if (r.status != transfer::ReadStatus::Ok) {
        if (why) *why = r.why;
        return std::nullopt;
    }
    return std::string(r.bytes.begin(), r.bytes.end());
}

bool WriteTextFile(const std::string& path, std::string_view bytes, std::string* error) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    return transfer::WriteFile(path, std::span<const uint8_t>(data, bytes.size()), error);
}

std::string NameFromFileTitle(std::string_view title) {
    // Only ASCII letters are raised. "report.ptp" gives "REPORT", and ".ptp" gives an empty name,
    // so the default is returned.
    std::string name(title.substr(0, title.find('.')));
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name.empty() ? "Drucker" : name;
}

}  // namespace printer
