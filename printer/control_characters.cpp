/*
 * Converts between the record's control-character table and grid rows, and regroups typed hex
 * sequences. ControlCharacterModel keeps the shown rows, a saved copy of the user emulation and
 * the selected combo entry. Built-in emulations are generated into a buffer and parsed each time
 * they are shown. Editing, adding and deleting need the user emulation, which is made once the
 * user agrees, and writeBack rebuilds the byte table from the rows.
 */
#include "printer/control_characters.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "pages/sheet_model.h"
#include "resources/strings.h"

namespace printer {

namespace {

constexpr size_t kMaxSequenceText = 30;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<CtrlRow> ParseCtrlTable(const uint8_t* table, size_t size, int count, int length) {
    // count is clamped to 0..26 and length to 0..size, so reads stay inside the buffer.
    count = std::clamp(count, 0, ControlCharacterModel::kMaxRows);
    length = std::clamp(length, 0, static_cast<int>(size));
    std::vector<CtrlRow> rows;
    int pos = 0;
    auto sequence = [&](std::string& cell) {
        std::vector<uint8_t> bytes;
        // A length byte at or beyond `length` reads as 0. The bytes it counts still advance pos,
        // but only those before `length` are kept.
        const int n = pos < length ? table[pos] : 0;
        ++pos;
        for (int k = 0; k < n; ++k, ++pos)
            if (pos < length) bytes.push_back(table[pos]);
        cell = SequenceText(bytes);
    };
    // An entry starts only while at least a letter and a length byte remain. With length 4, an
    // entry at pos 3 is not read.
    while (static_cast<int>(rows.size()) < count && pos <= length - 2) {
        CtrlRow r;
        r.letter = table[pos++];
        sequence(r.on);
        sequence(r.off);
        rows.push_back(std::move(r));
    }
    // Missing entries are padded as blank rows: letter ' ' and empty sequences.
    rows.resize(count);
    return rows;
}

CtrlTable BuildCtrlTable(const std::vector<CtrlRow>& rows) {
    CtrlTable t;
    // Blanks fill the table behind the last entry.
    t.bytes.fill(' ');
    int pos = 0;
    auto put = [&](uint8_t b) {
        // pos keeps counting past 254 without writing, so it records how far the rows would reach.
        if (pos < kCtrlTableBytes) t.bytes[pos] = b;
        ++pos;
    };
    for (const CtrlRow& r : rows) {
        put(r.letter);
        for (const std::string* cell : {&r.on, &r.off}) {
            const std::vector<uint8_t> bytes = SequenceBytes(*cell);
            put(static_cast<uint8_t>(bytes.size()));
            for (uint8_t b : bytes) put(b);
        }
        // The entry that crosses 254 bytes is the last one written. count still counts every row.
        if (pos > kCtrlTableBytes) break;
    }
    t.count = static_cast<int>(rows.size());
    t.length = std::min(pos, kCtrlTableBytes);
    return t;
}

std::vector<CtrlRow> AsStored(const std::vector<CtrlRow>& rows) {
    const CtrlTable t = BuildCtrlTable(rows);
    // The round trip shows the rows exactly as OK would store and read them back.
    return ParseCtrlTable(t.bytes.data(), t.bytes.size(), t.count, t.length);
}

int CtrlTableSize(const std::vector<CtrlRow>& rows) {
    int size = 0;
    for (const CtrlRow& r : rows)
        size += 3 + static_cast<int>(SequenceBytes(r.on).size() + SequenceBytes(r.off).size());
    return size;
}

std::optional<std::string> RegroupSequence(std::string_view entry) {
    // Entries longer than 30 characters are refused before regrouping.
    if (entry.size() > kMaxSequenceText) return std::nullopt;
    std::string out;
    int inGroup = 0;
    for (char c : entry) {
        const bool blank = isBlank(c);
        if (!blank && !std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        const char d = blank ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // A blank counts toward a group, and a blank after a full group closes it. For example,
        // "1b 2" gives "1B 2".
        if (inGroup < 2) {
            out.push_back(d);
            ++inGroup;
        } else if (blank) {
            out.push_back(' ');
            inGroup = 0;
        } else {
            out.push_back(' ');
            out.push_back(d);
            inGroup = 1;
        }
    }
    // Regrouping can add blanks. For example, 30 digits grow to 15 groups and 44 characters, which
    // is refused.
    if (out.size() > kMaxSequenceText) return std::nullopt;
    return out;
}

std::vector<uint8_t> SequenceBytes(std::string_view cell) {
    std::vector<uint8_t> out;
    size_t i = 0;
    while (i < cell.size()) {
        while (i < cell.size() && isBlank(cell[i])) ++i;
        const size_t start = i;
        while (i < cell.size() && !isBlank(cell[i])) ++i;
        if (i > start) {
            const std::string group(cell.substr(start, i - start));
            // Each blank-separated group is read as hex and only its low byte is kept. For
            // example, "1B" gives 0x1B and "123" gives 0x23.
            out.push_back(static_cast<uint8_t>(std::strtoul(group.c_str(), nullptr, 16) & 0xFF));
        }
    }
    return out;
}

std::string SequenceText(const std::vector<uint8_t>& bytes) {
    std::string out;
    for (uint8_t b : bytes) {
        if (!out.empty()) out.push_back(' ');
        out.append(HexByte(b));
    }
    return out;
}

// ---- the dialog's model ------------------------------------------------------------

ControlCharacterModel::ControlCharacterModel(const CDbdr& record, bool readOnly) : readOnly_(readOnly) {
    rows_ = ParseCtrlTable(record.abyCtrlTable.data(), record.abyCtrlTable.size(), record.byCtrlCount,
                           record.byCtrlLength);
    // In both branches the grid starts with the table stored in the record. Codes of 3 or more,
    // other than 255, select index 0.
    if (record.byEmulation == kUserCode) {
        userExists_ = true;
        selected_ = kUserIndex;
    } else {
        selected_ = record.byEmulation < kUserIndex ? record.byEmulation : 0;
    }
}

std::vector<ControlCharacterModel::Entry> ControlCharacterModel::entries() const {
    // The three built-in entries carry data 0; only the user entry carries 255.
    std::vector<Entry> out{{0, res::text(10477)}, {0, res::text(10478)}, {0, res::text(10475)}};
    if (userExists_) out.push_back({kUserCode, res::text(10476)});
    return out;
}

std::string ControlCharacterModel::rowHeader(int row) {
    // The first five rows take consecutive string resources. Later rows are numbered from 1, so
    // row 5 shows "1".
    if (row < kBuiltInRows) return res::text(10612 + row);
    return std::to_string(row - kBuiltInRows + 1);
}

std::string ControlCharacterModel::cellText(int row, int column) const {
    // at() throws for a row outside rows_.
    const CtrlRow& r = rows_.at(row);
    switch (column) {
    case kLetter: return rules::asciiDisplay(r.letter);
    case kOn: return r.on;
    default: return r.off;
    }
}

CellEdit ControlCharacterModel::edit(int row, int column, std::string_view entry, const Ask& ask) {
    CellEdit out;
    if (row < 0 || row >= rowCount() || column < kLetter || column > kOff) return out;
    std::string text;
    if (column == kLetter) {
        if (entry.size() > 1) return out;
        if (!entry.empty()) {
            const char c = entry[0];
            // Only a blank or an ASCII letter is taken, with its case kept.
            if (c != ' ' && !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return out;
            text.assign(1, c);
        }
    } else {
        // Blanks alone are an entry: a sequence of no bytes.
        auto grouped = RegroupSequence(entry);
        if (!grouped) return out;
        text = *grouped;
    }
    if (!userActive()) {
        // On a No the cell's current content is returned as taken, so the grid restores it.
        if (!askForUser(ask)) {
            out.taken = true;
            out.text = cellText(row, column);
            return out;
        }
        makeUser();
    }
    // Nothing typed is refused only now: a Yes above has made the user emulation all the same,
    // and a No has ended the entry.
    if (text.empty()) return out;
    CtrlRow& r = rows_[row];
    if (column == kLetter) r.letter = static_cast<uint8_t>(text[0]);
    else (column == kOn ? r.on : r.off) = text;
    out.taken = true;
    out.text = text;
    // Going past 254 bytes gives a notice only; the entry is kept.
    if (CtrlTableSize(rows_) > kCtrlTableBytes) out.notice = Notice(kTooMany, kCaption);
    return out;
}

ControlCharacterModel::Added ControlCharacterModel::addInstruction(const Ask& ask) {
    Added out;
    if (!userActive()) {
        if (!askForUser(ask)) return out;
        makeUser();
    }
    // At most 26 rows. Declining the question above returns neither a row nor a notice.
    if (rowCount() + 1 > kMaxRows) {
        out.notice = Notice(kTooMany, kCaption);
        return out;
    }
    rows_.push_back(CtrlRow{});
    out.row = rowCount() - 1;
    return out;
}

bool ControlCharacterModel::deleteRows(std::vector<int> rows) {
    if (!userActive() || rows.empty()) return false;
    // The rows are sorted and duplicates dropped. Any row among the first five or beyond the last
    // refuses the whole deletion.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.front() < kBuiltInRows || rows.back() >= rowCount()) return false;
    // Rows are erased from the highest index down, so the remaining indices stay valid.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) rows_.erase(rows_.begin() + *it);
    return true;
}

void ControlCharacterModel::select(int index) {
    // Choosing the current index, an index out of range, or "User-Defined" before it exists is
    // ignored.
    if (index == selected_ || index < 0 || index > kUserIndex || (index == kUserIndex && !userExists_)) return;
    // The user emulation is kept as OK would store it, so that it comes back as stored.
    if (userActive()) userRows_ = AsStored(rows_);
    selected_ = index;
    rows_ = index == kUserIndex ? userRows_ : builtIn(index);
}

ControlCharacterModel::Ok ControlCharacterModel::ok(const Ask& ask) {
    Ok out;
    // When a user emulation exists but a built-in one is shown, a No leaves close false with no
    // refusal.
    if (userExists_ && !userActive() && !ask(Notice(kAskDrop, kCaption))) return out;
    if (userActive()) {
        for (int i = 0; i < rowCount(); ++i) {
            const uint8_t a = rows_[i].letter;
            // Blank letters may repeat.
            if (a == ' ') continue;
            for (int j = 0; j < i; ++j) {
                // The letters are compared without case, so 'b' and 'B' clash. The later row is
                // the one reported.
                if (std::toupper(rows_[j].letter) == std::toupper(a)) {
                    out.refusal = Notice(kRepeatedLetter, kCaption);
                    out.focusRow = i;
                    return out;
                }
            }
        }
    }
    out.close = true;
    return out;
}

void ControlCharacterModel::writeBack(CDbdr& record, uint16_t& subBlock4Length) const {
    const CtrlTable t = BuildCtrlTable(rows_);
    // A built-in emulation is stored as its combo index.
    record.byEmulation = userActive() ? kUserCode : static_cast<uint8_t>(selected_);
    // All 254 bytes are copied, including the blanks behind the last entry.
    std::copy(t.bytes.begin(), t.bytes.end(), record.abyCtrlTable.begin());
    record.byCtrlCount = static_cast<uint8_t>(t.count);
    record.byCtrlLength = static_cast<uint8_t>(t.length);
    subBlock4Length = static_cast<uint16_t>(t.length + 2);
}

void ControlCharacterModel::makeUser() {
    userExists_ = true;
    // The rows shown now become the user emulation's starting rows.
    selected_ = kUserIndex;
}

bool ControlCharacterModel::askForUser(const Ask& ask) const {
    return ask(Notice(userExists_ ? kAskOverwrite : kAskCreate, kCaption));
}

std::vector<CtrlRow> ControlCharacterModel::builtIn(int index) const {
    std::array<uint8_t, CDbdr::kCtrlTableSize> buf{};
    int length = 0;
    switch (index) {
    case 1: length = BuildCtrlTableLaserjet(buf.data(), buf.size()); break;
    case 2: length = BuildCtrlTableIbm(buf.data(), buf.size()); break;
    // Index 0, and any index not listed, gives the Deskjet table.
    default: length = BuildCtrlTableDeskjet(buf.data(), buf.size()); break;
    }
    // A built-in emulation always has exactly five rows.
    return ParseCtrlTable(buf.data(), buf.size(), kBuiltInRows, length);
}

}  // namespace printer
