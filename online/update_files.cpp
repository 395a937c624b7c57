/*
 * Reads the firmware update set: the index file named in a path, the description file beside it,
 * and the image file the index names. A small ini parser (`Profile`) folds section and key names
 * so lookups ignore case and the "ä" encodings. `SelectUpdateSet` derives the file paths and the
 * version to show. `CheckUpdateSetTexts` validates both texts in a fixed order and builds the
 * entries to send.
 */
#include "online/update_files.h"

#include <sys/stat.h>

#include <iterator>

#include "document/transfer_file.h"

namespace online {
namespace {

// Message ids returned in `UpdateSetCheck::message` and `notices`; 2021 is also shown by the
// dialog for a missing file.
constexpr int kMsgInvalidSelection = 2019;
constexpr int kMsgDescriptionInvalid = 2020;
constexpr int kMsgIndexUnreadable = 2021;
constexpr int kMsgDescriptionUnreadable = 2022;
constexpr int kMsgNoDescriptionReference = 2024;
constexpr int kMsgNoImageReference = 2025;
constexpr int kMsgOnlySixEntries = 2026;

// Byte limits: `Get` cuts values to these lengths before they are compared or encoded.
constexpr size_t kPathTextLength = 118;
constexpr size_t kValueLength = 19;
constexpr size_t kOrderNoLength = 20;
constexpr size_t kShownVersionLength = 12;
// An order number shorter than this makes an entry invalid.
constexpr size_t kMinOrderNoLength = 12;

// Section and key names compare folded: ASCII letters lower case, "ä"/"Ä" in UTF-8 or
// Windows-1252 as one form.
std::string fold(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c - 'A' + 'a');
        } else if (c == 0xC4 || c == 0xE4) {
            // A single 0xC4 or 0xE4 byte (the Windows-1252 forms) becomes the UTF-8 "ä" bytes C3
            // A4.
            out += "\xC3\xA4";
        } else if (c == 0xC3 && i + 1 < s.size() &&
                   (static_cast<unsigned char>(s[i + 1]) == 0x84 || static_cast<unsigned char>(s[i + 1]) == 0xA4)) {
            // C3 84 and C3 A4 (UTF-8 "Ä" and "ä") also become C3 A4, and the second byte is
            // skipped.
            out += "\xC3\xA4";
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Strips ASCII whitespace at both ends; the '\r' case handles CRLF line endings.
std::string_view trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Cuts a text at `maxChars` characters; a UTF-8 sequence is not split.
std::string cut(std::string s, size_t maxChars) {
    if (s.size() <= maxChars) return s;
    size_t end = maxChars;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
    s.resize(end);
    return s;
}

std::optional<std::string> readText(const std::string& path, size_t limit) {
    const transfer::ReadResult r = transfer::ReadWholeFile(path, limit);
    // Any read status other than Ok, including the file being over `limit`, gives no text.
    if (r.status != transfer::ReadStatus::Ok) return std::nullopt;
    return std::string(r.bytes.begin(), r.bytes.end());
}

bool equalsNoCase(std::string_view a, std::string_view b) { return fold(a) == fold(b); }

}  // namespace

Profile Profile::Parse(std::string_view text) {
    Profile p;
    std::string section;
    bool inSection = false;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = trim(text.substr(at, end - at));
        at = end + 1;
        // Blank lines and lines starting with ';' are skipped.
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            const size_t close = line.find(']');
            // A header without ']' takes the rest of the line as the section name.
            section = fold(trim(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
            inSection = true;
            continue;
        }
        const size_t eq = line.find('=');
        // Lines before the first section header, and lines with no '=', are dropped.
        if (!inSection || eq == std::string_view::npos) continue;
        std::string_view value = trim(line.substr(eq + 1));
        // One pair of surrounding double quotes is removed: "\"1.2\"" becomes "1.2".
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // Duplicate keys are all kept; `Get` returns the first one in file order.
        p.entries_.push_back({section, fold(trim(line.substr(0, eq))), std::string(value)});
    }
    return p;
}

std::optional<std::string> Profile::Get(std::string_view section, std::string_view key, size_t maxChars) const {
    const std::string s = fold(section), k = fold(key);
    for (const auto& e : entries_)
        if (e.section == s && e.key == k) return cut(e.value, maxChars);
    return std::nullopt;
}

// Parses an optional '-' then leading digits, stopping at the first non-digit: "12ab" gives 12, ""
// or "x" gives 0, and only a missing key gives no value.
std::optional<long> Profile::GetNumber(std::string_view section, std::string_view key) const {
    const auto text = Get(section, key, kValueLength);
    if (!text) return std::nullopt;
    std::string_view t = trim(*text);
    bool negative = false;
    if (!t.empty() && t.front() == '-') {
        negative = true;
        t.remove_prefix(1);
    }
    long value = 0;
    for (char c : t) {
        if (c < '0' || c > '9') break;
        // Accumulation stops once the value passes 100000000, so long digit strings cannot
        // overflow.
        if (value > 100000000) break;  // far past every limit that is checked
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

std::optional<Profile> ReadProfile(const std::string& path) {
    auto text = readText(path, kMaxProfileFile);
    if (!text) return std::nullopt;
    return Profile::Parse(*text);
}

SelectedSet SelectUpdateSet(std::string_view pathText) {
    SelectedSet s;
    // Only the first `kPathTextLength` bytes are looked at, and backslashes become '/'.
    std::string text(pathText.substr(0, kPathTextLength));
    for (char& c : text)
        if (c == '\\') c = '/';
    std::string_view name = "header.upd";
    // "header.upd" is searched anywhere in the text, and "Header.upd" only if it is absent; for
    // "C:\fw\header.upd" the folder is "C:/fw/".
    size_t match = text.find(name);
    if (match == std::string::npos) match = text.find(name = "Header.upd");
    if (match == std::string::npos) return s;
    s.valid = true;
    s.folder = text.substr(0, match);
    // the file the path names, as it is written: on a file system that tells the cases apart
    // "header.upd" beside it is another file
    s.indexPath = s.folder + std::string(name);
    s.descriptionPath = s.folder + "bg_abl.upd";
    // When the description cannot be read, `version` keeps its default from `SelectedSet`.
    if (const auto description = ReadProfile(s.descriptionPath)) {
        // The shown version is cut to 12 bytes and then ends at the first space, tab or ';'.
        std::string v = description->Get("n_Einträge", "Version_Stand_1", kShownVersionLength).value_or(kNoVersion);
        for (char stop : {' ', '\t', ';'})
            if (const size_t at = v.find(stop); at != std::string::npos) v.resize(at);
        s.version = v;
    }
    return s;
}

// Copies up to 20 bytes and pads with zero bytes; a 19-byte text gets a space in the last byte
// instead.
std::array<uint8_t, 20> EncodeOrderNo(std::string_view text) {
    std::array<uint8_t, 20> out{};
    const size_t n = std::min(text.size(), out.size());
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(text[i]);
    if (text.size() == out.size() - 1) out[out.size() - 1] = ' ';
    return out;
}

// Accepts a leading character followed by three dot-separated numbers of 1–4 digits, each at most
// 255: "V1.2.3" gives {'V', 1, 2, 3}. Any other form, or trailing text, gives all zeros.
std::array<uint8_t, 4> EncodeVersion(std::string_view text) {
    std::array<uint8_t, 4> out{};
    if (text.size() < 2) return out;
    std::array<int, 3> numbers{};
    size_t at = 1;
    for (int part = 0; part < 3; ++part) {
        size_t digits = 0;
        int value = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 4) {
            value = value * 10 + (text[at] - '0');
            ++at;
            ++digits;
        }
        if (digits == 0 || value > 255) return {};
        numbers[part] = value;
        if (part < 2) {
            if (at >= text.size() || text[at] != '.') return {};
            ++at;
        }
    }
    if (at != text.size()) return {};
    out[0] = static_cast<uint8_t>(text[0]);
    for (int i = 0; i < 3; ++i) out[i + 1] = static_cast<uint8_t>(numbers[i]);
    return out;
}

UpdateSetCheck CheckUpdateSetTexts(const SelectedSet& selected, const std::optional<std::string>& indexText,
                                   const std::optional<std::string>& descriptionText) {
    UpdateSetCheck r;
    r.set.selected = selected;
    // Each refusal returns a copy of `r`, carrying the selection and any fields filled in so far.
    auto refuse = [&r](int id) {
        r.refused = true;
        r.message = id;
        return r;
    };
    if (!selected.valid) return refuse(kMsgInvalidSelection);
    if (!indexText) return refuse(kMsgIndexUnreadable);
    const Profile index = Profile::Parse(*indexText);
    const auto description = index.Get("BG_ABL", "file_name_1", kValueLength);
    // The index must name "bg_abl" (case folded) as the description file.
    if (!description || !equalsNoCase(*description, "bg_abl")) return refuse(kMsgNoDescriptionReference);
    const auto image = index.Get("komp_1", "file_name_1", kValueLength);
    // The image name must be exactly 6 bytes with no path separator; it becomes folder + name +
    // ".upd".
    if (!image || image->size() != 6 || image->find('/') != std::string::npos || image->find('\\') != std::string::npos)
        return refuse(kMsgNoImageReference);
    r.set.imagePath = selected.folder + *image + ".upd";

    if (!descriptionText) return refuse(kMsgDescriptionUnreadable);
    const Profile d = Profile::Parse(*descriptionText);
    const auto name = d.Get("bg_abl", "komp_name", kValueLength);
    if (!name || !equalsNoCase(*name, "bg_abl")) return refuse(kMsgDescriptionInvalid);
    // The entry count must be positive, and the structure selector must fit in one byte.
    const auto count = d.GetNumber("bg_abl", "anzahl_einträge");
    if (!count || *count <= 0) return refuse(kMsgDescriptionInvalid);
    const auto selector = d.GetNumber("bg_abl", "strukturselektor");
    if (!selector || *selector < 0 || *selector > 255) return refuse(kMsgDescriptionInvalid);
    r.set.structureSelector = static_cast<int>(*selector);
    int entries = static_cast<int>(*count);
    // More than `kMaxEntries` entries is not refused: a notice is added and only the first
    // `kMaxEntries` are read.
    if (entries > kMaxEntries) {
        r.notices.push_back(kMsgOnlySixEntries);
        entries = kMaxEntries;
    }
    for (int k = 1; k <= entries; ++k) {
        const std::string n = std::to_string(k);
        const auto sequence = d.GetNumber("n_Einträge", "ablaufkennung_" + n);
        const auto orderNo = d.Get("n_Einträge", "mlfb_" + n, kOrderNoLength);
        const auto version = d.Get("n_Einträge", "version_stand_" + n, kValueLength);
        const bool entryTaken = orderNo && orderNo->size() >= kMinOrderNoLength && version;
        // the first entry's order number and version are looked at before the message is chosen
        if (k == 1 && !entryTaken) return refuse(0);
        // Each entry needs a sequence number of 0..0xFFFF, an order number of at least
        // `kMinOrderNoLength` bytes, and a version.
        if (!sequence || *sequence < 0 || *sequence > 0xFFFF || !entryTaken) return refuse(kMsgDescriptionInvalid);
        DescriptionEntry e;
        e.sequence = static_cast<uint16_t>(*sequence);
        e.orderNo = EncodeOrderNo(*orderNo);
        e.version = EncodeVersion(*version);
        r.set.entries.push_back(e);
    }
    const auto diagnostics = d.GetNumber("test", "DS_Ablauf_Info");
    // Any nonzero value turns the dialog's diagnostic fields on; a missing key leaves them off.
    r.set.diagnostics = diagnostics && *diagnostics != 0;
    return r;
}

UpdateSetCheck CheckUpdateSet(std::string_view pathText) {
    const SelectedSet selected = SelectUpdateSet(pathText);
    // Both files are read before the checks run; the check order still reports a bad index before
    // a bad description.
    if (!selected.valid) return CheckUpdateSetTexts(selected, std::nullopt, std::nullopt);
    // the checks look at the description only once the index has been taken
    return CheckUpdateSetTexts(selected, readText(selected.indexPath, kMaxProfileFile),
                               readText(selected.descriptionPath, kMaxProfileFile));
}

std::optional<std::vector<uint8_t>> ReadImage(const std::string& path) {
    transfer::ReadResult r = transfer::ReadWholeFile(path, kMaxImageSize);
    // A read that fails, or an empty file, gives no image; `EmptyImage` tells the empty case
    // apart.
    if (r.status != transfer::ReadStatus::Ok || r.bytes.empty()) return std::nullopt;
    return std::move(r.bytes);
}

bool EmptyImage(const std::string& path) {
    struct stat st;
    // True only for an existing regular file whose size is zero.
    return transfer::RegularFile(path) && ::stat(path.c_str(), &st) == 0 && st.st_size == 0;
}

}  // namespace online
